// Kramers opacity of the stellar material at one point of the polytrope:
// bound-free, free-free and electron scattering, filed by shell for the
// opacity table and returned for the radiative rule of the integrations.
#include <cmath>
#include <cstring>

#include "state/elementary.h"
#include "state/state.h"
#include "shell/shell_private.h"

// opacity takes the density ro, temperature t and hydrogen fraction x under
// the names of the state they are called with, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

double opacity(double ro, double t, double x, int i, int ij)
{
    double z = chemz[i];
    double y = chemy[i];

    // T^3.5 as the square root raised to the seventh power
    double st = std::sqrt(t);
    double v = 1.0;
    for (int n = 0; n < 7; n++)
        v = v * st;

    // guillotine over Gaunt factor, ((1 + X) rho)^alpha; both powers of the
    // one logarithm, and one power when the two exponents are the same
    // number (as they are unless the options change one)
    double lnrho = elemlog((1 + x) * ro);
    double powerbf = elemexp(alphabf * lnrho);
    double powerff = std::memcmp(&alphaff, &alphabf, sizeof alphaff) == 0 ? powerbf : elemexp(alphaff * lnrho);
    double gft = 1 / (tgbf * powerbf);
    double kbf = 4.34e24 * z * (1 + x) * gft * ro / v;
    glokbf[ij] = kbf;

    double gff = 1 / (tgff * powerff);
    double kff = 3.68e21 * (y + x) * gff * (1 + x) * ro / v;
    glokff[ij] = kff;

    // Thomson scattering, m^2/kg
    double ke = 0.02 * (1 + x);
    gloke[ij] = ke;

    double ktotal;
    if (opacityflag == 1) {
        ktotal = kbf + kff + ke;
        gloktotal[ij] = ktotal;
    } else if (opacityflag == 2) {
        ktotal = kff + ke;
        gloktotal[ij] = ktotal;
    } else if (opacityflag == 3) {
        ktotal = ke;
        gloktotal[ij] = ktotal;
    } else {
        // an unknown option sums every source and files no total
        ktotal = kbf + kff + ke;
    }
    return ktotal;
}
