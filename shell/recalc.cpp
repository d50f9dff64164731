// Second-order recalculation: the CNO and p-p integrations and the transport
// profiles repeated with the report's shell-by-shell abundance map, each
// shell's temperature optionally scaled by its molecular weight.
#include <cmath>

#include "state/state.h"
#include "shell/shell.h"

// Temperature factor (mu / mu_shell)^(1/3) of profile element i.
static double mufactor(int i, int tflag)
{
    if (tflag != 1)
        return 1;
    return std::exp(0.33333333 * std::log(chemmu[0] / much[i]));
}

void nuclearlumrecal(int, int tflag)
{
    int looplim = looplimset();
    double scrn0, scrn1, epsilon0, epsilon1, tluminosity, screentot, xh, zeta2, f;

    // CNO cycle, temperatures in units of 1e6 K
    limset0();
    xh = xch[0];
    f = mufactor(0, tflag);
    tc = tc / 1.0e6;
    tc = tc * f;
    zeta2 = zetacal2(0);
    scrn0 = weakscreen(zcn, zeta2, ro, 1 / tc);
    epsilon0 = epsiloncno(tc, ro, xh);
    tc1 = tc1 / 1.0e6;
    tc1 = tc1 * f;
    scrn1 = weakscreen(zcn, zeta2, ro, 1 / tc1); // with the centre's density
    epsilon1 = epsiloncno(tc1, ro1, xh);
    limset2(0);
    tluminosity = centrallum(epsilon0, epsilon1);
    epsilon0 = epsilon0 * scrn0;
    epsilon1 = epsilon1 * scrn1;
    screentot = centrallum(epsilon0, epsilon1);
    cnoreeves[0][0] = screentot / lsun;
    for (int i = 1; i < looplim; i++) {
        limset1(0, i);
        xh = xch[i];
        f = mufactor(i, tflag);
        t = t / 1.0e6;
        t = t * f;
        t1 = t1 / 1.0e6;
        t1 = t1 * f;
        zeta2 = zetacal2(i);
        epsilon0 = epsiloncno(t, ro, xh);
        scrn0 = weakscreen(zcn, zeta2, ro, 1 / t);
        epsilon1 = epsiloncno(t1, ro1, xh);
        scrn1 = weakscreen(zcn, zeta2, ro1, 1 / t1);
        limsetr(0, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        epsilon0 = epsilon0 * scrn0;
        epsilon1 = epsilon1 * scrn1;
        screentot = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, screentot);
        cnoreeves[0][i] = screentot / lsun;
    }
    cnoluminosityrv[0] = tluminosity / lsun;
    sccnoluminosityrv = screentot / lsun;

    // p-p chain and transport, temperatures in K; the model's Z throughout,
    // helium the rest of each element's mixture
    double zh = chemz[0];
    double s0, s1, sctluminosity, kappa, difft;
    limset0();
    xh = xch[0];
    zeta2 = zetacal2(0);
    f = mufactor(0, tflag);
    tc = tc * f;
    tc1 = tc1 * f;
    scrn0 = weakscreen(1, zeta2, ro, 1.0e6 / tc);
    scrn1 = weakscreen(1, zeta2, ro, 1.0e6 / tc1); // with the centre's density
    epsilon0 = epsilonpp(tc, ro, xh, 0);
    epsilon1 = epsilonpp(tc1, ro1, xh, 0);
    s0 = epsilon0 * scrn0;
    s1 = epsilon1 * scrn1;
    limset2(0);
    tluminosity = centrallum(epsilon0, epsilon1);
    sctluminosity = centrallum(s0, s1);
    claylum[0][0] = sctluminosity / lsun;
    totlum2[0][0] = claylum[0][0] + cnoreeves[0][0];
    kappa = opacity((ro + ro1) / 2, (tc + tc1) / 2, xh, 0, 0);
    difft = (tc1 - tc) / r;
    radequilum[0][0] = radiativelum(r, tc, kappa, ro, difft);
    conduclum[0][0] = conductivelum(r, tc, tc1, (ro + ro1) / 2, difft,
                                    (1 - xh - zh) * 0.5 + xh + 0.5 * zh,
                                    (1 - xh - zh) * 0.25 + xh + 0.08333333333333333 * zh,
                                    (1 - xh - zh) * 2 + xh + 12 * zh);
    for (int i = 1; i < looplim; i++) {
        limset1(0, i);
        xh = xch[i];
        f = mufactor(i, tflag);
        t = t * f;
        t1 = t1 * f;
        epsilon0 = epsilonpp(t, ro, xh, 0);
        epsilon1 = epsilonpp(t1, ro1, xh, 0);
        zeta2 = zetacal2(i);
        scrn0 = weakscreen(1, zeta2, ro, 1.0e6 / t);
        scrn1 = weakscreen(1, zeta2, ro, 1.0e6 / t1); // with the inner edge's density
        s0 = scrn0 * epsilon0;
        s1 = scrn1 * epsilon1;
        limsetr(0, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        sctluminosity = lumshell(r0, r1, s0, s1, ro, ro1, sctluminosity);
        claylum[0][i] = sctluminosity / lsun;
        totlum2[0][i] = claylum[0][i] + cnoreeves[0][i];
        r = (r0 + r1) / 2;
        kappa = opacity((ro + ro1) / 2, (t + t1) / 2, xh, 0, i);
        difft = (t1 - t) / r;
        // the scaled central temperature stands in for the shell's
        radequilum[0][i] = radiativelum(r, tc, kappa, ro, difft);
        conduclum[0][i] = conductivelum(r, t, t1, (ro + ro1) / 2, difft,
                                        (1 - xh - zh) * 0.5 + xh + 0.5 * zh,
                                        (1 - xh - zh) * 0.25 + xh + 0.08333333333333333 * zh,
                                        (1 - xh - zh) * 2 + xh + 12 * zh);
        if (radequilum[0][i] > lradmax)
            lradmax = radequilum[0][i];
    }
    claytonluminosity[0] = tluminosity / lsun;
    scclaytonluminosity[0] = sctluminosity / lsun;

    // no triple-alpha term: hydrogen burning alone
    totalhluminosity2 = scclaytonluminosity[0] + sccnoluminosityrv;
    totalluminosity2 = totalhluminosity2;
}
