// Shell limits: grid points of either polytrope turned into edge values.
#include <cmath>

#include <gtest/gtest.h>

#include "harness/sunlike.h"
#include "shell/shell.h"
#include "shell/shell_private.h"
#include "state/state.h"
#include "tables/tables.h"

// Checks how shell indices become loop bounds, edge radii, temperatures and densities for both
// polytropes. Each setup chooses the form, the limit functions then write their results into
// shared globals, and the tests read these at once, before another call replaces them. Exact
// comparisons also fix the order of the arithmetic.
TEST(ShellLimits, LoopBounds)
{
    sunlikeshell(0);
    EXPECT_EQ(looplimset(), 26);
    EXPECT_EQ(looplimset2(0), 28);
    sunlikeshell(1);
    EXPECT_EQ(looplimset(), 21);
    EXPECT_EQ(looplimset2(0), 23);
}

TEST(ShellLimits, LastShellOfTheCubicPolytrope)
{
    sunlikeshell(0);
    double rhoc = xdensitycentral[0], tcen = xtc[0], rstar = xrstar[0];
    limset1(0, 25);
    limsetr(0, 25);
    EXPECT_EQ(r0, 5.5 / 6.9001 * rstar);
    EXPECT_EQ(r1, 6.0 / 6.9001 * rstar);
    EXPECT_EQ(t, tcen * 0.07427935);
    EXPECT_EQ(t1, tcen * 0.04372967);
    EXPECT_EQ(ro, rhoc * 0.07427935 * 0.07427935 * 0.07427935);
    EXPECT_EQ(ro1, rhoc * 0.04372967 * 0.04372967 * 0.04372967);
    limset2(0);
    EXPECT_EQ(r, rstar * (0.1 / 6.9001));
}

TEST(ShellLimits, LastShellOfTheSesquiPolytrope)
{
    sunlikeshell(1);
    double rhoc = xdensitycentral[0], tcen = xtc[0], rstar = xrstar[0];
    limset1(0, 20);
    limsetr(0, 20);
    EXPECT_EQ(r0, 3.0 / 3.65375 * rstar);
    EXPECT_EQ(r1, 3.5 / 3.65375 * rstar);
    EXPECT_EQ(t, tcen * 0.1588576);
    EXPECT_EQ(t1, tcen * 0.0326172);
    // For n = 1.5 the density goes as theta to the power 1.5, formed as the cube of the root:
    // 0.0326172 gives 0.1806, then about 0.00589 of the central density.
    double phi = std::sqrt(0.0326172);
    EXPECT_EQ(ro1, rhoc * phi * phi * phi);
    limset2(0);
    EXPECT_EQ(r, rstar * (0.1 / 3.65375));
}

TEST(ShellLimits, CentralSphereMeetsTheFirstShell)
{
    for (int form = 0; form < 2; form++) {
        sunlikeshell(form);
        limset0();
        EXPECT_EQ(ro, xdensitycentral[0]) << form;
        EXPECT_EQ(tc, xtc[0]) << form;
        // Saved first because limset1 overwrites ro1.
        double outerro = ro1, outert = tc1;
        limset1(0, 1);
        EXPECT_EQ(ro, outerro) << form;
        EXPECT_EQ(t, outert) << form;
    }
}
