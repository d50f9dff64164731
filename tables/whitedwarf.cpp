// White-dwarf mass-radius relations in solar units: the tabulated relation
// read in either direction, and a power-law fit of radius against mass.
// The report's white-dwarf note and the core-collapse analysis use them.
#include <cmath>

#include "state/elementary.h"
#include "tables/tables.h"

// Table points in order of increasing mass, up to the 1.44 M/Sun limit.
// clang-format off
static const double wdmass[11] = {
    0.22, 0.4, 0.5, 0.61, 0.74, 0.88, 1.08, 1.22, 1.33, 1.38, 1.44};
// Radius at the limit: 0 when reading mass from radius ...
static const double wdradm[11] = {
    0.019952, 0.015488, 0.013803, 0.012303, 0.010965, 0.009333, 0.007946,
    0.005495, 0.00389, 0.002951, 0.0};
// ... and 1e-10 when reading radius from mass.
static const double wdradr[11] = {
    0.019952, 0.015488, 0.013803, 0.012303, 0.010965, 0.009333, 0.007946,
    0.005495, 0.00389, 0.002951, 1e-10};
// clang-format on

double dwarfm(double dwarfr)
{
    if (dwarfr > 0.019952)
        return 0.22;
    for (int i = 0; i < 10; i++) {
        if (wdradm[i + 1] < dwarfr && dwarfr <= wdradm[i]) {
            double slope = (wdmass[i] - wdmass[i + 1]) / (wdradm[i] - wdradm[i + 1]);
            return wdmass[i + 1] + (dwarfr - wdradm[i + 1]) * slope;
        }
    }
    return 1.44;
}

double dwarfradius(double dwarfmass)
{
    if (dwarfmass < 0.22)
        return 0.019952;
    for (int i = 0; i < 10; i++) {
        if (wdmass[i] <= dwarfmass && dwarfmass < wdmass[i + 1]) {
            double slope = (wdradr[i + 1] - wdradr[i]) / (wdmass[i + 1] - wdmass[i]);
            return wdradr[i] + (dwarfmass - wdmass[i]) * slope;
        }
    }
    return 1e-10;
}

// R = 0.01 M^-0.50388, the power of ten taken with ln 10 to ten digits.
double dwradius(double dwarfmass)
{
    double lg = elemlog10(dwarfmass) * (-0.50388) - 2.0;
    return elemexp(2.302585093 * lg);
}
