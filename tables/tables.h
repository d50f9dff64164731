// Reference tables: spectral-type temperatures, the Lane-Emden polytrope
// grids, bolometric corrections, white-dwarf mass-radius relations and the
// element abundance table with its file kv/abundan.txt.
#ifndef PELOR_TABLES_H
#define PELOR_TABLES_H

// ---- Spectral-type table ----
void initspectable();
double templookup(char spect, int spectnum, int spectclass);
double templookup2(char spect, double dspectnum, int spectclass);
void setspectype(double tempsurf, int i);

// ---- Polytrope grids ----
void initpolytrope();

// ---- Bolometric corrections ----
double bolometric(double xt);
void bcprobe(double bc, int i);

// ---- White-dwarf mass-radius relations ----
double dwarfm(double dwarfr);
double dwarfradius(double dwarfmass);
double dwradius(double dwarfmass);

// ---- Element abundance table and file ----
void elementv();
void newclayx();
void restorex();
void elements();
// 1: the editor works on the table in memory and neither reloads nor saves
// kv/abundan.txt (the batch mode, whose rows read the table and never edit it).
extern int abundancefixed;

#endif
