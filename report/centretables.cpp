// Centre-to-surface tables of the model report: table I with the electron
// degeneracy code of every polytrope grid point, table I-B (convection test
// between neighbouring points) and the nuclear reactions map, which fixes the
// 1e7 K hydrogen-burning core (lascorei, rhcore) for the abundance maps.
#include <cmath>
#include <cstdio>

#include "shell/shell.h"
#include "state/state.h"
#include "report/profiles.h"
#include "report/report_private.h"

// Grid point k and its radius r, density ro and temperature t keep the
// physical names of the state, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

void reportcentretables(int i)
{
    const double kboltz = 1.3805e-23; // Boltzmann's constant, J/K
    // The routine's own grid-point values; they shadow the shell variables.
    int k;
    int looplim;
    double t, p, ro, r, phi;
    double tem[36], pres[36], rdis[36];
    int degencode;
    double degenrelativistic;
    double lgro, mue, zv, k1, ro3, ro43;
    double delstep, dtdx, fgammapt;

    const double tcen = xtc[0];
    const double rhoc = xdensitycentral[0];
    const double pcen = xpressurecentral[0];
    const double rstar = xrstar[0];
    const double xh = chemx[0];
    const bool n3 = starform[0] == 0;

    // Table I.
    reportf("\nVARIABLES FROM CENTER TO SURFACE I - 1st order\n");
    if (n3)
        reportf("n=3, gamma=4/3, %s.\n", sp[0].starname);
    else
        reportf("n=1.5, gamma=5/3, %s.\n", sp[0].starname);
    reportf("Radius           Density       Temperature   Pressure   Degeneracy\n");
    reportf(" r/Rstar         kg/m**3       deg. Kelvin    Newtons/m**2  Code\n");

    degenrelativistic = 0.0;
    looplim = looplimset2(i);
    for (k = 0; k < looplim; k++) {
        if (n3) {
            double th = theta[k];
            p = pcen * th * th * th * th;
            t = tcen * th;
            ro = rhoc * th * th * th;
            r = (rstar / rsun) * (xr[k] / 6.9011);
        } else {
            phi = std::sqrt(xtheta[k]);
            p = pcen * phi * phi * phi * phi * phi;
            t = tcen * xtheta[k];
            ro = rhoc * phi * phi * phi;
            r = (rstar / rsun) * (xxr[k] / 3.63375);
        }

        // Relativistic once rho exceeds 10^5.964 / mu_e kg/m^3; non-relativistic
        // where kT lies below the electrons' Fermi energy.
        lgro = std::log10((xh + 1) / 2.0) + 5.964;
        degencode = 0;
        if (ro > 0.003) {
            if (std::log10(ro) > lgro)
                degencode = 1;
            mue = (xh + 1) / 2.0;
            zv = cuberoot(mue);
            k1 = 16150000000.0 * zv * zv * zv * zv * zv;
            ro3 = cuberoot(ro);
            ro43 = ro3 * ro3 * ro3;
            if (degencode != 1 && kboltz * (1 / (k1 * mue * mh)) * t < ro43)
                degencode = 2;
        }

        tem[k] = t;
        pres[k] = p;
        rdis[k] = r * rsun;
        reportf(" %e   %e   %e   %e  ", r / bcrratio[0], ro, t, p);
        reportf("%d\n", degencode);
        profilestablei(k, r / bcrratio[0], ro, t, p, degencode);
        if (degencode == 1)
            degenrelativistic = 1.0;
    }
    reportf("Degeneracy Code\n");
    reportf("  = 0 -> no electron degeneracy.\n");
    reportf("  = 1 -> relativistic electron degeneracy.\n");
    reportf("  = 2 -> non-relativistic electron degeneracy.\n");

    // Table I-B: Schwarzschild's criterion between neighbouring points.
    reportf("\nCONVECTION: VARIABLES FROM CENTER TO SURFACE I-B - 1st order\n");
    if (opacityflag == 1)
        reportf("Opacity includes bound-free, free-free, & electron scattering .\n");
    else if (opacityflag == 2)
        reportf("Opacity includes free-free and electron scattering only.\n");
    else if (opacityflag == 3)
        reportf("Opacity includes electron scattering only.\n");
    reportf("   If condition true, then convection is allowed.\n");
    reportf("r/r_star,                dT/dr  <   ((gam - 1)/gam)*(T/P)*(dP/dr)");
    reportf("  true/false\n");

    looplim = looplimset2(i);
    for (k = 0; k < looplim - 1; k++) {
        delstep = (rdis[k + 1] - rdis[k]) / 2.0;
        dtdx = (tem[k + 1] - tem[k]) / delstep;
        fgammapt = ((tem[k + 1] + tem[k]) / 2.0) * (2.0 / (pres[k + 1] + pres[k]))
                   * ((pres[k + 1] - pres[k]) / delstep);
        // (gamma - 1)/gamma: 1/4 for gamma 4/3, 2/5 for gamma 5/3
        if (n3)
            fgammapt = fgammapt * 0.25;
        else
            fgammapt = fgammapt * 0.4;
        reportf("r/r_star = %e, ", ((rdis[k + 1] + rdis[k]) / 2.0) / rstar);
        reportf("dT/dr = %e, %e", dtdx, fgammapt);
        if (dtdx < fgammapt)
            reportf(" True,convection.\n");
        else
            reportf(" False,no convection.\n");
    }

    // Nuclear reactions map: the burning stages each point's temperature allows.
    reportf("\nNUCLEAR REACTIONS MAP, %s\n", sp[0].starname);
    reportf("nucmixflag = %d \n", nucmixflag);
    if (n3)
        reportf("Structure: n=3, gamma = 4/3.\n");
    else
        reportf("Structure: n=1.5, gamma = 5/3.\n");
    reportf("The star is assumed homogeneously mixed, mu=%e.\n", chemmu[0]);
    reportf("Threshold:10**7 K    10**8 K  5x10**8 K  10**9 2x10**9 3x10**9 \n");
    reportf("[approx.] Hydrogen   Helium   Carbon     Neon  Oxygen  Silicon\n");
    reportf("          burns to  to C & O  O,Ne,Na,   O,Mg  Mg-S    to Iron.\n");
    reportf("r/Rstar   Helium              Mg                    \n");

    rhcore = 0.0;
    looplim = looplimset2(i);
    for (k = 0; k < looplim; k++) {
        if (n3) {
            t = tcen * theta[k];
            r = (rstar / rsun) * (xr[k] / 6.9011);
        } else {
            t = tcen * xtheta[k];
            r = (rstar / rsun) * (xxr[k] / 3.65375);
        }
        if (t > 1.0e7) {
            reportf("%e, H->He [T=%e K] ", r / bcrratio[0], t);
            rhcore = r;
            lascorei = k;
        } else {
            reportf("%e, weak  [T=%e K] ", r / bcrratio[0], t);
        }
        reportf(t > 1.0e8 ? "He->C&O " : "  ");
        reportf(t > 5.0e8 ? "C->O,Ne,Na,Mg " : "  ");
        reportf(t > 1.0e9 ? "Ne->O,Mg " : "  ");
        reportf(t > 2.0e9 ? "O->Mg-S " : "  ");
        reportf(t > 3.0e9 ? "Si->Fe\n" : "\n");
        profilesmap(k, r / bcrratio[0], t);
    }

    if (degenrelativistic == 1.0)
        reportf("White dwarf relativistic dengeneracy detected.\n\n");
    else
        reportf("Central degeneracy non-relativistic.\n\n");
}
