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

// Grid point k of the model's polytrope (model 0): the n = 3 grid xr, theta
// (starform 0) or the n = 1.5 grid xxr, xtheta (any other starform).
// The n = 3 radius is xr[k] / 6.9011 of the star's radius. The n = 1.5 one is
// xxr[k] over one of two divisors, and every call names its own: the
// reactions map, the abundance map, table II and the core radius of the age
// analysis divide by xxrmap, table I, the opacity table and the shell masses
// by xxrtable.
const double xxrmap = 3.65375;
const double xxrtable = 3.63375;
// Radius of grid point k as a fraction of the star's radius (no unit).
double gridfraction(int k, double xxrdivisor);
// Radius of grid point k in solar radii: (xrstar / rsun) * gridfraction.
double gridradius(int k, double xxrdivisor);
// Density of grid point k, kg/m^3: xdensitycentral times theta^3, or times
// sqrt(xtheta)^3 for n = 1.5.
double griddensity(int k);
// Temperature of grid point k, K: xtc times theta, or times xtheta for n = 1.5.
double gridtemperature(int k);

// Table I with degeneracy codes, table I-B (convection), the nuclear
// reactions map and the degeneracy summary; sets lascorei and rhcore.
void reportcentretables(int i);
// The abundance maps, fusion measures, white-dwarf and red-giant notes, the
// second-order recalculation, the opacity table and table II.
void reportclosing(int i);

#endif
