// The reference pages a dialogue outside console/ shows. A leaf: it includes
// nothing of the program, so any folder's prompt may use it.
#ifndef PELOR_CONSOLE_PAGE_H
#define PELOR_CONSOLE_PAGE_H

// Shows the MR modeler's help page kv/kvsketch.txt on the console up to its
// first "$" or 2000 characters (a line naming the file when it cannot be
// read); no return prompt. Uses fp2 and rdbuf.
void readpmenu();

#endif
