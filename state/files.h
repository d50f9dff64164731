// Safe access to the program's own files. A data file is read only when it
// is a regular file; a file the program writes goes to a new, uniquely named
// temporary beside it and is renamed into place once complete, so a reader
// sees the old file or the new one, never a part, and a planted link is
// replaced, never written through.
#ifndef PELOR_STATE_FILES_H
#define PELOR_STATE_FILES_H

#include <cstdio>

// Opens path for reading when it is a regular file (a link to one is
// followed). A FIFO, device or directory is not waited on and not read.
// Returns the stream, or nullptr when path is absent, unreadable or not a
// regular file.
FILE* openregular(const char* path);

// A file being written: its temporary's stream and the two names.
struct newfile {
    FILE* fp;            // the temporary, open for writing; nullptr when none
    char target[4096];   // the name the file will have
    char temp[4096];     // the temporary's name, target + ".tmp-XXXXXX"
};

// Creates a uniquely named temporary beside target (exclusively, never
// through a link) and opens it for writing into f. Returns f.fp, or nullptr
// when the temporary cannot be made (f then holds no file).
FILE* newfileopen(newfile& f, const char* target);

// Finishes f: flushes and checks every write, when sync forces the bytes to
// the disk, closes, gives the temporary the permission bits of the regular
// file it replaces (else the usual 0666 less the umask) and renames it over
// target. Returns true when the new file is in place; on any failure the
// temporary is removed, target is left as it was and false is returned.
bool newfilecommit(newfile& f, bool sync);

// Closes and removes f's temporary; target is left as it was.
void newfileabandon(newfile& f);

// True when name is a temporary that newfileopen made for target (target +
// ".tmp-" and six characters), so a stale one can be recognised.
bool istemporaryof(const char* name, const char* target);

#endif
