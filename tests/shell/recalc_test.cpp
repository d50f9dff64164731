// The second-order recalculation with a shell abundance map, against the
// first integration of the same Sun-like model.
#include <cmath>

#include <gtest/gtest.h>

#include "harness/sunlike.h"
#include "shell/shell.h"
#include "shell/shell_private.h"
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
