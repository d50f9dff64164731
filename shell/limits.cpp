// Shell limits: the polytrope grid points turned into the density,
// temperature and radius at the edges of the central sphere and of each
// shell, written to the shell working variables before every shell's rates.
#include <cmath>

#include "state/state.h"
#include "shell/shell.h"
#include "shell/shell_private.h"

// The limits take the model index j under the name of the state's j, on
// purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// The outermost grid interval of either structure is never integrated.
int looplimset()
{
    if (starform[j] == 0)
        return 26;
    return 21;
}

int looplimset2(int i)
{
    double points = starform[i] == 0 ? 28.0 : 23.0;
    return (int)points;
}

void limset0()
{
    double rhoc = xdensitycentral[j];
    double tcen = xtc[j];
    ro = rhoc;
    tc = tcen;
    if (starform[j] == 0) {
        // n = 3: rho = rhoc theta^3
        tc1 = tcen * theta[1];
        ro1 = rhoc * theta[1] * theta[1] * theta[1];
    } else {
        // n = 1.5: rho = rhoc theta^1.5
        tc1 = tcen * xtheta[1];
        double phi = std::sqrt(xtheta[1]);
        ro1 = rhoc * phi * phi * phi;
    }
}

void limset1(int j, int i)
{
    double rhoc = xdensitycentral[j];
    double tcen = xtc[j];
    if (starform[j] == 0) {
        ro = rhoc * theta[i] * theta[i] * theta[i];
        ro1 = rhoc * theta[i + 1] * theta[i + 1] * theta[i + 1];
        t = tcen * theta[i];
        t1 = tcen * theta[i + 1];
    } else {
        double phi0 = std::sqrt(xtheta[i]);
        ro = rhoc * phi0 * phi0 * phi0;
        double phi1 = std::sqrt(xtheta[i + 1]);
        ro1 = rhoc * phi1 * phi1 * phi1;
        t = tcen * xtheta[i];
        t1 = tcen * xtheta[i + 1];
    }
}

// First zeros xi1: 6.9001 for n = 3, 3.65375 for n = 1.5.
void limset2(int j)
{
    if (starform[j] == 0)
        r = xrstar[j] * (xr[1] / 6.9001);
    else
        r = xrstar[j] * (xxr[1] / 3.65375);
}

void limsetr(int j, int i)
{
    if (starform[j] == 0) {
        r0 = (xr[i] / 6.9001) * xrstar[j];
        r1 = (xr[i + 1] / 6.9001) * xrstar[j];
    } else {
        r0 = (xxr[i] / 3.65375) * xrstar[j];
        r1 = (xxr[i + 1] / 3.65375) * xrstar[j];
    }
}
