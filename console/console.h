// Console and menus: the main menu loop, the page viewers, the option menus
// and the bolometric-angle calculator.
#ifndef PELOR_CONSOLE_H
#define PELOR_CONSOLE_H

#include "console/input.h"
#include "console/page.h"

// ---- Main menu ----
void menuloop();
// Handles the command-line options; returns the exit status when the
// program is to end there, -1 to go on into the menu.
int commandline(int argc, char** argv);

// ---- Page viewers ----
void listmainseq();
void morehelp();
void tsurf();
void spectraldata();
void brighteststars();
void neareststars();
void whitedwarfs();
void mstars();
void giants();
void supergiants();

// ---- Option menus ----
void opacities();
void nuclearmix();
void selmasslum();

// ---- Bolometric-angle calculator ----
void bolocal();
double sec(double a);

#endif
