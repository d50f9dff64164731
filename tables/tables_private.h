// Private to tables/: the abundance file's load, save and lock, shared by
// the table (tables/abundance.cpp) and its editor (tables/abundedit.cpp).
#ifndef PELOR_TABLES_PRIVATE_H
#define PELOR_TABLES_PRIVATE_H

// Reads kv/abundan.txt (a regular file of at most 64 KiB: the header token
// and 30 code/value pairs) into xb. Returns 1 when loaded; 0 when the file
// is absent, unreadable, too long, short or without a positive finite sum,
// leaving xb untouched (a present but damaged file is kept as a numbered
// .bak by the next save).
int loadabundances();

// Writes table (30 parts by weight, index = Z) as kv/abundan.txt in the
// canonical layout through a synced temporary renamed into place, and says
// on the console whether it was written. Returns 1 when written.
int saveabundances(const double* table);

// Takes, or waits for, the exclusive lock on kv/abundan.txt that an editor
// holds from its load to its last save (no lock when there is no file);
// unlockabundances releases it.
void lockabundances();
void unlockabundances();

// The sum of 30 parts or fractions, in index order.
double abundancesum(const double* v);

#endif
