// Sections of the model report that reportms() writes in order into the
// open report file fp, for model i (always 0).
#ifndef PELOR_REPORT_SECTIONS_H
#define PELOR_REPORT_SECTIONS_H

// Table I with degeneracy codes, table I-B (convection), the nuclear
// reactions map and the degeneracy summary; sets lascorei and rhcore.
void reportcentretables(int i);
// The abundance maps, fusion measures, white-dwarf and red-giant notes, the
// second-order recalculation, the opacity table and table II.
void reportclosing(int i);

#endif
