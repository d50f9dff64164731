// The second-order recalculation with a shell abundance map, against the
// first integration of the same Sun-like model.
#include <cmath>

#include <gtest/gtest.h>

#include "harness/sunlike.h"
#include "shell/shell.h"
#include "shell/shell_private.h"
#include "state/elementary.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

// Compares the second-order recalculation, which reads composition from a map by shell, with the
// first integration of the same model. The order matters: the first integration sets up the model
// and is copied out, the map is then filled from that model's chemistry, and only then does the
// recalculation overwrite the shared profiles. Starting from a uniform map, tests change one shell
// at a time so that a difference can be traced to it.
struct First {
    double claylum[30], cnoreeves[30], helum[30], radequilum[30], conduclum[30], gloktotal[30];
    double pp, scpp, cno, sccno, helium, totalh, total, total2;
};

First integrate(int form)
{
    sunlikeshell(form);
    nuclearluminosity(0);
    First f;
    for (int i = 0; i < 30; i++) {
        f.claylum[i] = claylum[0][i];
        f.cnoreeves[i] = cnoreeves[0][i];
        f.helum[i] = helum[0][i];
        f.radequilum[i] = radequilum[0][i];
        f.conduclum[i] = conduclum[0][i];
        f.gloktotal[i] = gloktotal[i];
    }
    f.pp = claytonluminosity[0];
    f.scpp = scclaytonluminosity[0];
    f.cno = cnoluminosityrv[0];
    f.sccno = sccnoluminosityrv;
    f.helium = heliumluminosity[0];
    f.totalh = totalhluminosity;
    f.total = totalluminosity;
    f.total2 = totalluminosity2;
    return f;
}

// Gives all 30 shells the model's own composition and mean molecular weight, which makes the
// recalculation comparable with the first integration. It has to follow the setup, since it copies
// whatever chemx, chemy and chemmu hold at that moment.
void uniformmap()
{
    for (int i = 0; i < 30; i++) {
        xch[i] = chemx[0];
        ych[i] = chemy[0];
        much[i] = chemmu[0];
    }
}

// The screened p-p and CNO running luminosities (L/Sun) of the
// recalculation formed the long way: both edges of every profile element
// evaluated afresh with its own hydrogen, screening strength and
// temperature factor (mu / mu_i)^(1/3) (tflag 1), the central sphere and
// the shells by the trapezoid.
struct Running {
    double pp[30], cno[30];
};

Running eachedgeafresh(int tflag)
{
    Running out{};
    const int looplim = looplimset();
    double pp = 0.0, cno = 0.0;
    for (int i = 0; i < looplim; i++) {
        double f = tflag == 1 ? elemexp(0.33333333 * elemlog(chemmu[0] / much[i])) : 1;
        double tin, tout, rin, rout;
        if (i == 0) {
            limset0();
            tin = tc;
            tout = tc1;
            rin = ro;
            rout = ro1;
        } else {
            limset1(0, i);
            tin = t;
            tout = t1;
            rin = ro;
            rout = ro1;
        }
        double xh = xch[i], zeta2 = zetacal2(i);
        // p-p: T in K, both screening factors with the inner edge's density
        double p0 = tin * f, p1 = tout * f;
        double spp0 = epsilonpp(p0, rin, xh, 0) * weakscreen(1, zeta2, rin, 1.0e6 / p0);
        double spp1 = epsilonpp(p1, rout, xh, 0) * weakscreen(1, zeta2, rin, 1.0e6 / p1);
        // CNO: T6, the outer factor with the outer density beyond the centre
        double c0 = tin / 1.0e6 * f, c1 = tout / 1.0e6 * f;
        double scno0 = epsiloncno(c0, rin, xh) * weakscreen(zcn, zeta2, rin, 1 / c0);
        double scno1 = epsiloncno(c1, rout, xh) * weakscreen(zcn, zeta2, i == 0 ? rin : rout, 1 / c1);
        if (i == 0) {
            limset2(0);
            pp = ((spp0 + spp1) / 2) * ((rin + rout) / 2) * 1.3333333333333333 * pi * r * r * r;
            cno = ((scno0 + scno1) / 2) * ((rin + rout) / 2) * 1.3333333333333333 * pi * r * r * r;
        } else {
            limsetr(0, i);
            pp = lumshell(r0, r1, spp0, spp1, rin, rout, pp);
            cno = lumshell(r0, r1, scno0, scno1, rin, rout, cno);
        }
        out.pp[i] = pp / lsun;
        out.cno[i] = cno / lsun;
    }
    return out;
}

} // namespace

TEST(NuclearLumRecal, UniformMapReproducesTheHydrogenBurning)
{
    KeepAbundances keep;
    for (int form = 0; form < 2; form++) {
        First f = integrate(form);
        uniformmap();
        nuclearlumrecal(0, 0);
        int looplim = looplimset();
        EXPECT_DOUBLE_EQ(claytonluminosity[0], f.pp);
        EXPECT_DOUBLE_EQ(scclaytonluminosity[0], f.scpp);
        EXPECT_DOUBLE_EQ(cnoluminosityrv[0], f.cno);
        EXPECT_DOUBLE_EQ(sccnoluminosityrv, f.sccno);
        for (int i = 0; i < looplim; i++) {
            EXPECT_DOUBLE_EQ(claylum[0][i], f.claylum[i]) << form << " " << i;
            EXPECT_DOUBLE_EQ(cnoreeves[0][i], f.cnoreeves[i]) << form << " " << i;
            // The running total here is the two hydrogen sources only; the first integration's
            // total also includes helium.
            EXPECT_DOUBLE_EQ(totlum2[0][i], claylum[0][i] + cnoreeves[0][i]) << i;
            EXPECT_DOUBLE_EQ(radequilum[0][i], f.radequilum[i]) << i;
            EXPECT_NEAR(conduclum[0][i] / f.conduclum[i], 1.0, 1.0e-14) << i;
            EXPECT_DOUBLE_EQ(gloktotal[i], f.gloktotal[i]) << i;
        }
        // hydrogen burning alone, helium results untouched
        EXPECT_NEAR(totalluminosity2, f.total2 - f.helium, 1.0e-12 * f.total2);
        EXPECT_EQ(totalluminosity2, totalhluminosity2);
        EXPECT_DOUBLE_EQ(totlum2[0][looplim - 1], totalluminosity2);
        EXPECT_EQ(heliumluminosity[0], f.helium);
        // The recalculation stores its sum in totalhluminosity2 and totalluminosity2, so the plain
        // totals still hold the first integration's values.
        EXPECT_EQ(totalhluminosity, f.totalh);
        EXPECT_EQ(totalluminosity, f.total);
        for (int i = 0; i < 30; i++)
            EXPECT_EQ(helum[0][i], f.helum[i]);
        for (int i = looplim; i < 30; i++)
            EXPECT_EQ(totlum2[0][i], 0.0) << i;
        // chem holds the last shell's map
        EXPECT_EQ(chem[1], xch[looplim - 1]);
    }
}

TEST(NuclearLumRecal, ModelMolecularWeightScalesNothing)
{
    KeepAbundances keep;
    integrate(0);
    uniformmap();
    nuclearlumrecal(0, 0);
    double plain[30];
    // Copied out because the second recalculation writes into the same array. With a uniform map
    // the ratio of molecular weights is 1, so switching the correction on must change nothing, bit
    // for bit.
    for (int i = 0; i < 30; i++)
        plain[i] = totlum2[0][i];
    double plaintotal = totalluminosity2;
    nuclearlumrecal(0, 1);
    EXPECT_EQ(totalluminosity2, plaintotal);
    for (int i = 0; i < 30; i++)
        EXPECT_EQ(totlum2[0][i], plain[i]) << i;
    EXPECT_EQ(tc, xtc[0]);
    EXPECT_EQ(tc1, xtc[0] * theta[1]);
}

TEST(NuclearLumRecal, HeliumRichShellBurnsCooler)
{
    KeepAbundances keep;
    First f = integrate(0);
    uniformmap();
    // shell 3 keeps its hydrogen but is given a heavier mean particle
    much[3] = 1.2 * chemmu[0];
    nuclearlumrecal(0, 1);
    // Differences of the running sum isolate shell 3; the entry for shell 2 must still match the
    // first integration, since nothing inside it was altered.
    double before = f.claylum[3] - f.claylum[2];
    double after = claylum[0][3] - claylum[0][2];
    EXPECT_LT(after, before);
    EXPECT_LT(cnoreeves[0][3] - cnoreeves[0][2], f.cnoreeves[3] - f.cnoreeves[2]);
    EXPECT_DOUBLE_EQ(claylum[0][2], f.claylum[2]);
    EXPECT_DOUBLE_EQ(totlum2[0][25], totalluminosity2);

    // a hotter centre raises the central temperature of every radiative rule
    uniformmap();
    much[0] = 0.9 * chemmu[0];
    nuclearlumrecal(0, 1);
    // The temperature correction is the cube root of the model's molecular weight over the
    // shell's: 1 / 0.9 gives about 1.0357, so the centre is some 3.6 percent hotter.
    double factor = std::exp(0.33333333 * std::log(chemmu[0] / much[0]));
    EXPECT_EQ(tc, xtc[0] * factor);
    EXPECT_GT(radequilum[0][5], f.radequilum[5]);
    EXPECT_GE(lradmax, radequilum[0][5]);
}

TEST(NuclearLumRecal, ShellHydrogenEntersRatesOpacityAndConduction)
{
    KeepAbundances keep;
    First f = integrate(0);
    uniformmap();
    xch[4] = 0.5;
    // Helium takes up the hydrogen removed, 1 - 0.5 - 0.02 = 0.48, so the shell's mass fractions
    // still add up to 1.
    ych[4] = 1 - 0.5 - chemz[0];
    nuclearlumrecal(0, 0);
    EXPECT_LT(claylum[0][4] - claylum[0][3], f.claylum[4] - f.claylum[3]);
    EXPECT_LT(cnoreeves[0][4] - cnoreeves[0][3], f.cnoreeves[4] - f.cnoreeves[3]);
    // Electron scattering follows the shell's hydrogen: 0.02 * (1 + 0.5) = 0.03, against 0.034 for
    // the model's 0.7.
    EXPECT_DOUBLE_EQ(gloke[4], 0.02 * 1.5);
    EXPECT_NE(conduclum[0][4], f.conduclum[4]);
    // Shell 5 keeps its original map entry, so its conduction must agree with the first
    // integration: the change stays local.
    EXPECT_NEAR(conduclum[0][5] / f.conduclum[5], 1.0, 1.0e-14);
}

// A shell shares its inner edge with the outer edge of the one inside it;
// where both have the same hydrogen and temperature factor the rates there
// are the same, and where they differ, even by the last bit, each shell has
// its own. Either way every shell's luminosity is as formed edge by edge.
TEST(NuclearLumRecal, SharedEdgesAsEachShellFormedAlone)
{
    KeepAbundances keep;
    for (int form = 0; form < 2; form++)
        for (int tflag = 0; tflag < 2; tflag++) {
            // the first integration: one chemistry, every edge shared
            First first = integrate(form);
            uniformmap();
            Running plain = eachedgeafresh(0);
            for (int i = 0; i < looplimset(); i++) {
                EXPECT_EQ(first.claylum[i], plain.pp[i]) << form << " " << i;
                EXPECT_EQ(first.cnoreeves[i], plain.cno[i]) << form << " " << i;
            }
            for (int i = 0; i < 5; i++) {
                xch[i] = chemx[0] * (0.3 + 0.1 * i); // a burnt core, shell by shell
                much[i] = chemmu[0] * (1.3 - 0.05 * i);
            }
            xch[6] = xch[7] = 0.5 * chemx[0]; // two shells with one hydrogen
            xch[10] = std::nextafter(chemx[0], 0.0); // one bit apart from its neighbours
            much[12] = std::nextafter(chemmu[0], 2.0);
            much[13] = much[12];
            for (int i = 0; i < 30; i++)
                ych[i] = 1 - xch[i] - chemz[0];
            nuclearlumrecal(0, tflag);
            Running got;
            for (int i = 0; i < 30; i++) {
                got.pp[i] = claylum[0][i];
                got.cno[i] = cnoreeves[0][i];
            }
            Running want = eachedgeafresh(tflag);
            for (int i = 0; i < looplimset(); i++) {
                EXPECT_EQ(got.pp[i], want.pp[i]) << form << " " << tflag << " " << i;
                EXPECT_EQ(got.cno[i], want.cno[i]) << form << " " << tflag << " " << i;
            }
        }
}
