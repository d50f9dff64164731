// Private to report/: the sections that reportms() writes in order for
// model i (always 0), and the one routine through which every report line
// is written.
#ifndef PELOR_REPORT_PRIVATE_H
#define PELOR_REPORT_PRIVATE_H

#include <cstdarg>

// Writes one piece of report text, printf-style, to the open report file fp.
// With fp null (a model whose report text is not wanted) nothing is
// formatted; the caller's values are computed all the same. When reporttap
// is set, it is handed every format and its arguments first.
void reportf(const char* format, ...) __attribute__((format(printf, 1, 2)));
extern void (*reporttap)(const char* format, va_list args);

// Table I with degeneracy codes, table I-B (convection), the nuclear
// reactions map and the degeneracy summary; sets lascorei and rhcore.
void reportcentretables(int i);
// The abundance maps, fusion measures, white-dwarf and red-giant notes, the
// second-order recalculation, the opacity table and table II.
void reportclosing(int i);

#endif
