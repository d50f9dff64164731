// Centre-to-surface integration of the model's nuclear luminosity: the CNO
// cycle, the triple-alpha process and the p-p chain with the radiative and
// conductive transport of each shell; called by the model derivation.
#include <cmath>

#include "state/state.h"
#include "shell/shell.h"

// Luminosity of the central sphere, radius r of grid point 1, W.
double centrallum(double epsilon0, double epsilon1)
{
    return ((epsilon0 + epsilon1) / 2) * ((ro + ro1) / 2) * 1.3333333333333333 * pi * r * r * r;
}

// Luminosity radiative diffusion carries across radius rr for the temperature
// gradient difft (K/m, negative outward), L/Sun.
double radiativelum(double rr, double temp, double kappa, double rho, double difft)
{
    return (-12.56636 * rr * rr) * (4 * a * c / 3) * (temp * temp * temp / (kappa * rho)) * difft /
           lsun;
}

// Luminosity electron conduction carries across radius rr between edge
// temperatures tin and tout, L/Sun. necount and nicount are the electrons and
// ions per particle mass m, zbar the mean ion charge.
double conductivelum(double rr, double tin, double tout, double rhobar, double difft,
                     double necount, double nicount, double zbar)
{
    const double m = 1.6725e-27;  // mass per particle, kg
    const double e = 4.802919e-10; // elementary charge, esu
    double ne = necount * rhobar / m;
    double ni = nicount * rhobar / m;
    double tbar = (tin + tout) / 2;
    double ke = std::sqrt(3 * k * (tin + tout) / 2 / me) * (k / 6.28318);
    ke = ke * 12.56636 * ep0 * k * tbar / (zbar * e * e);
    ke = ke * 12.56636 * ep0 * k * tbar / (zbar * e * e);
    ke = (ne / ni) * ke;
    return -(12.56636 * rr * rr * difft * ke) / lsun;
}

void nuclearluminosity(int j)
{
    int looplim = looplimset();
    double scrn0, scrn1, epsilon0, epsilon1, tluminosity, screentot;

    // CNO cycle, temperatures in units of 1e6 K
    limset0();
    double xh = chemx[j];
    tc = tc / 1.0e6;
    double zeta2 = zetacal();
    scrn0 = weakscreen(zcn, zeta2, ro, 1 / tc);
    epsilon0 = epsiloncno(tc, ro, xh);
    tc1 = tc1 / 1.0e6;
    scrn1 = weakscreen(zcn, zeta2, ro, 1 / tc1); // with the centre's density
    epsilon1 = epsiloncno(tc1, ro1, xh);
    limset2(j);
    tluminosity = centrallum(epsilon0, epsilon1);
    epsilon0 = epsilon0 * scrn0;
    epsilon1 = epsilon1 * scrn1;
    screentot = centrallum(epsilon0, epsilon1);
    cnoreeves[j][0] = screentot / lsun;
    for (int i = 1; i < looplim; i++) {
        limset1(j, i);
        t = t / 1.0e6;
        t1 = t1 / 1.0e6;
        epsilon0 = epsiloncno(t, ro, xh);
        scrn0 = weakscreen(zcn, zeta2, ro, 1 / t);
        epsilon1 = epsiloncno(t1, ro1, xh);
        scrn1 = weakscreen(zcn, zeta2, ro1, 1 / t1);
        limsetr(j, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        epsilon0 = epsilon0 * scrn0;
        epsilon1 = epsilon1 * scrn1;
        screentot = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, screentot);
        cnoreeves[j][i] = screentot / lsun;
    }
    cnoluminosityrv[j] = tluminosity / lsun;
    sccnoluminosityrv = screentot / lsun;

    // triple-alpha process, unscreened, temperatures in units of 1e8 K
    limset0();
    tc = tc / 1.0e8;
    tc1 = tc1 / 1.0e8;
    epsilon0 = epsilon3a(tc, ro, j);
    epsilon1 = epsilon3a(tc1, ro1, j);
    limset2(j);
    tluminosity = centrallum(epsilon0, epsilon1);
    helum[j][0] = tluminosity / lsun;
    for (int i = 1; i < looplim; i++) {
        limset1(j, i);
        t = t / 1.0e8;
        t1 = t1 / 1.0e8;
        epsilon0 = epsilon3a(t, ro, j);
        epsilon1 = epsilon3a(t1, ro1, j);
        limsetr(j, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        helum[j][i] = tluminosity / lsun;
    }
    heliumluminosity[j] = tluminosity / lsun;

    // p-p chain and transport, temperatures in K
    double yh = chemy[j];
    double zh = chemz[j];
    double necount = xh + 0.5 * yh + 0.5 * zh;
    double nicount = xh + 0.25 * yh + zh * 0.08333333333333333;
    double zbar = xh + 2 * yh + 12 * zh;
    double s0, s1, sctluminosity, kappa, difft;
    limset0();
    zeta2 = zetacal();
    scrn0 = weakscreen(1, zeta2, ro, 1.0e6 / tc);
    scrn1 = weakscreen(1, zeta2, ro, 1.0e6 / tc1); // with the centre's density
    epsilon0 = epsilonpp(tc, ro, xh, j);
    epsilon1 = epsilonpp(tc1, ro1, xh, j);
    s0 = epsilon0 * scrn0;
    s1 = epsilon1 * scrn1;
    limset2(j);
    tluminosity = centrallum(epsilon0, epsilon1);
    sctluminosity = centrallum(s0, s1);
    claylum[j][0] = sctluminosity / lsun;
    totlum2[j][0] = claylum[j][0] + cnoreeves[j][0] + helum[j][0];
    kappa = opacity((ro + ro1) / 2, (tc + tc1) / 2, xh, j, 0);
    difft = (tc1 - tc) / r;
    radequilum[j][0] = radiativelum(r, tc, kappa, ro, difft);
    conduclum[j][0] = conductivelum(r, tc, tc1, (ro + ro1) / 2, difft, necount, nicount, zbar);
    for (int i = 1; i < looplim; i++) {
        limset1(j, i);
        epsilon0 = epsilonpp(t, ro, xh, j);
        epsilon1 = epsilonpp(t1, ro1, xh, j);
        scrn0 = weakscreen(1, zeta2, ro, 1.0e6 / t);
        scrn1 = weakscreen(1, zeta2, ro, 1.0e6 / t1); // with the inner edge's density
        s0 = scrn0 * epsilon0;
        s1 = scrn1 * epsilon1;
        limsetr(j, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        sctluminosity = lumshell(r0, r1, s0, s1, ro, ro1, sctluminosity);
        claylum[j][i] = sctluminosity / lsun;
        totlum2[j][i] = claylum[j][i] + cnoreeves[j][i] + helum[j][i];
        r = (r0 + r1) / 2;
        kappa = opacity((ro + ro1) / 2, (t + t1) / 2, xh, j, i);
        difft = (t1 - t) / r; // over the mean radius, not the thickness
        // the central temperature stands in for the shell's
        radequilum[j][i] = radiativelum(r, tc, kappa, ro, difft);
        conduclum[j][i] = conductivelum(r, t, t1, (ro + ro1) / 2, difft, necount, nicount, zbar);
        if (radequilum[j][i] > lradmax)
            lradmax = radequilum[j][i];
    }
    claytonluminosity[j] = tluminosity / lsun;
    scclaytonluminosity[j] = sctluminosity / lsun;

    totalhluminosity = scclaytonluminosity[j] + sccnoluminosityrv;
    totalhluminosity2 = scclaytonluminosity[j] + sccnoluminosityrv;
    totalluminosity = totalhluminosity + heliumluminosity[j];
    totalluminosity2 = totalhluminosity2 + heliumluminosity[j];
}
