// V from Gaia's G and BP-RP: the Johnson-Cousins relation published for
// Gaia (E)DR3 photometry, Riello et al. 2021, A&A 649, A3, Table C.2:
//   G - V = -0.02704 + 0.01424 c - 0.2156 c^2 + 0.01426 c^3, c = BP - RP,
// fitted for -0.5 < c < 5.0 (scatter 0.03 mag).
#include "batch/batch_private.h"

bool gaiacolourvalid(double bprp)
{
    return bprp > -0.5 && bprp < 5.0;
}

double gaiav(double g, double bprp)
{
    // Horner's order, innermost first: ((0.01426 c - 0.2156) c + 0.01424) c - 0.02704.
    double c = bprp;
    double gminusv = ((0.01426 * c - 0.2156) * c + 0.01424) * c - 0.02704;
    return g - gminusv;
}
