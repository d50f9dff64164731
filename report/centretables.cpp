// Centre-to-surface tables of the model report: table I with the electron
// degeneracy code of every polytrope grid point, table I-B (convection test
// between neighbouring points) and the nuclear reactions map, which fixes the
// 1e7 K hydrogen-burning core (lascorei, rhcore) for the abundance maps.
#include <cmath>
#include <cstdio>

#include "state/elementary.h"
#include "shell/shell.h"
#include "state/state.h"
#include "report/profiles.h"
#include "report/report_private.h"

// Grid point k and its radius r, density ro and temperature t keep the
// physical names of the state, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// What table I leaves for table I-B and the degeneracy summary.
struct centretable {
    int looplim;              // grid points of the model's polytrope
    double tem[36];           // temperature of each grid point, K
    double pres[36];          // pressure of each grid point, N/m^2
    double rdis[36];          // radius of each grid point, m
    double degenrelativistic; // 1.0 once a point had code 1, else 0.0
};

static void tableiheading()
{
    reportf("\nVARIABLES FROM CENTER TO SURFACE I - 1st order\n");
    if (starform[0] == 0)
        reportf("n=3, gamma=4/3, %s.\n", sp[0].starname);
    else
        reportf("n=1.5, gamma=5/3, %s.\n", sp[0].starname);
    reportf("Radius           Density       Temperature   Pressure   Degeneracy\n");
    reportf(" r/Rstar         kg/m**3       deg. Kelvin    Newtons/m**2  Code\n");
}

// Pressure of grid point k, N/m^2: Pc theta^4 (n = 3), Pc sqrt(xtheta)^5.
static double gridpressure(int k)
{
    const double pcen = xpressurecentral[0];
    if (starform[0] == 0) {
        double th = theta[k];
        return pcen * th * th * th * th;
    }
    double phi = std::sqrt(xtheta[k]);
    return pcen * phi * phi * phi * phi * phi;
}

// Electron degeneracy at density ro (kg/m^3) and temperature t (K): 0 none,
// 1 relativistic once rho exceeds 10^5.964 / mu_e kg/m^3, 2 non-relativistic
// where kT lies below the electrons' Fermi energy.
static int degeneracycode(double ro, double t)
{
    const double kboltz = 1.3805e-23; // Boltzmann's constant, J/K
    const double xh = chemx[0];
    double lgro = elemlog10((xh + 1) / 2.0) + 5.964;
    int degencode = 0;
    if (ro > 0.003) {
        if (elemlog10(ro) > lgro)
            degencode = 1;
        if (degencode == 1)
            return degencode;
        double mue = (xh + 1) / 2.0;
        double zv = cuberoot(mue);
        double k1 = 16150000000.0 * zv * zv * zv * zv * zv;
        const double kt = kboltz * (1 / (k1 * mue * mh)) * t;
        // The test is kt < cuberoot(ro)^3, and that cube, formed as the
        // root's bisection forms its own, lies within 1e-8 of ro (its
        // tolerance) or, where the bisection ends on neighbouring doubles,
        // within some 1e-15 ro: only inside 1e-7 + 1e-12 ro of ro does
        // the root (some 1,700 instructions) decide.
        const double margin = 1e-7 + ro * 1e-12;
        if (kt < ro - margin)
            return 2;
        if (kt > ro + margin)
            return degencode;
        double ro3 = cuberoot(ro);
        double ro43 = ro3 * ro3 * ro3;
        if (kt < ro43)
            degencode = 2;
    }
    return degencode;
}

static void tableirows(int i, centretable& c)
{
    c.degenrelativistic = 0.0;
    c.looplim = looplimset2(i);
    // The codes are printed in table I and the profiles, and their
    // relativistic case in the degeneracy summary's line; no state or
    // summary value depends on them. With neither text nor profiles (a
    // batch row), their two cube roots a point are not taken.
    const bool shown = fp != nullptr || writeprofiles == 1;
    const bool lines = reportwanted(" %e   %e   %e   %e  ") || reportwanted("%d\n");
    for (int k = 0; k < c.looplim; k++) {
        double p = gridpressure(k);
        double t = gridtemperature(k);
        double ro = griddensity(k);
        double r = gridradius(k, xxrtable);
        int degencode = shown ? degeneracycode(ro, t) : 0;
        c.tem[k] = t;
        c.pres[k] = p;
        c.rdis[k] = r * rsun;
        if (lines) {
            reportf(" %e   %e   %e   %e  ", r / bcrratio[0], ro, t, p);
            reportf("%d\n", degencode);
        }
        profilestablei(k, r / bcrratio[0], ro, t, p, degencode);
        if (degencode == 1)
            c.degenrelativistic = 1.0;
    }
}

static void tableilegend()
{
    reportf("Degeneracy Code\n");
    reportf("  = 0 -> no electron degeneracy.\n");
    reportf("  = 1 -> relativistic electron degeneracy.\n");
    reportf("  = 2 -> non-relativistic electron degeneracy.\n");
}

static void tableibheading()
{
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
}

// Schwarzschild's criterion between neighbouring points of table I.
static void tableibrows(const centretable& c)
{
    const double* tem = c.tem;
    const double* pres = c.pres;
    const double* rdis = c.rdis;
    // rows of text alone: none when their lines go nowhere
    if (!reportwanted("r/r_star = %e, ") && !reportwanted("dT/dr = %e, %e") && !reportwanted(" True,convection.\n") &&
        !reportwanted(" False,no convection.\n"))
        return;
    for (int k = 0; k < c.looplim - 1; k++) {
        double delstep = (rdis[k + 1] - rdis[k]) / 2.0;
        double dtdx = (tem[k + 1] - tem[k]) / delstep;
        double fgammapt = ((tem[k + 1] + tem[k]) / 2.0) * (2.0 / (pres[k + 1] + pres[k]))
                          * ((pres[k + 1] - pres[k]) / delstep);
        // (gamma - 1)/gamma: 1/4 for gamma 4/3, 2/5 for gamma 5/3
        if (starform[0] == 0)
            fgammapt = fgammapt * 0.25;
        else
            fgammapt = fgammapt * 0.4;
        reportf("r/r_star = %e, ", ((rdis[k + 1] + rdis[k]) / 2.0) / xrstar[0]);
        reportf("dT/dr = %e, %e", dtdx, fgammapt);
        if (dtdx < fgammapt)
            reportf(" True,convection.\n");
        else
            reportf(" False,no convection.\n");
    }
}

static void mapheading()
{
    reportf("\nNUCLEAR REACTIONS MAP, %s\n", sp[0].starname);
    reportf("nucmixflag = %d \n", nucmixflag);
    if (starform[0] == 0)
        reportf("Structure: n=3, gamma = 4/3.\n");
    else
        reportf("Structure: n=1.5, gamma = 5/3.\n");
    reportf("The star is assumed homogeneously mixed, mu=%e.\n", chemmu[0]);
    reportf("Threshold:10**7 K    10**8 K  5x10**8 K  10**9 2x10**9 3x10**9 \n");
    reportf("[approx.] Hydrogen   Helium   Carbon     Neon  Oxygen  Silicon\n");
    reportf("          burns to  to C & O  O,Ne,Na,   O,Mg  Mg-S    to Iron.\n");
    reportf("r/Rstar   Helium              Mg                    \n");
}

// The burning stages each point's temperature allows; the outermost point
// hotter than 1e7 K closes the hydrogen-burning core.
static void maprows(int i)
{
    rhcore = 0.0;
    int looplim = looplimset2(i);
    const bool lines = reportwanted("%e, H->He [T=%e K] ") || reportwanted("%e, weak  [T=%e K] ") ||
                       reportwanted("He->C&O ") || reportwanted("C->O,Ne,Na,Mg ") || reportwanted("Ne->O,Mg ") ||
                       reportwanted("O->Mg-S ") || reportwanted("Si->Fe\n") || reportwanted("  ") ||
                       reportwanted("\n");
    for (int k = 0; k < looplim; k++) {
        double t = gridtemperature(k);
        double r = gridradius(k, xxrmap);
        if (t > 1.0e7) {
            if (lines)
                reportf("%e, H->He [T=%e K] ", r / bcrratio[0], t);
            rhcore = r;
            lascorei = k;
        } else if (lines) {
            reportf("%e, weak  [T=%e K] ", r / bcrratio[0], t);
        }
        if (lines) {
            reportf(t > 1.0e8 ? "He->C&O " : "  ");
            reportf(t > 5.0e8 ? "C->O,Ne,Na,Mg " : "  ");
            reportf(t > 1.0e9 ? "Ne->O,Mg " : "  ");
            reportf(t > 2.0e9 ? "O->Mg-S " : "  ");
            reportf(t > 3.0e9 ? "Si->Fe\n" : "\n");
        }
        profilesmap(k, r / bcrratio[0], t);
    }
}

static void degeneracysummary(const centretable& c)
{
    if (c.degenrelativistic == 1.0)
        reportf("White dwarf relativistic dengeneracy detected.\n\n");
    else
        reportf("Central degeneracy non-relativistic.\n\n");
}

void reportcentretables(int i)
{
    centretable c{};
    tableiheading();
    tableirows(i, c);
    tableilegend();
    tableibheading();
    tableibrows(c);
    mapheading();
    maprows(i);
    degeneracysummary(c);
}
