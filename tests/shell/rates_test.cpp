// Reaction rates, the p-p branching factor, screening strength and the
// trapezoidal shell step.
#include <cmath>

#include <gtest/gtest.h>

#include "harness/sunlike.h"
#include "shell/shell.h"
#include "shell/shell_private.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

void chemistry(double xh, double y, double z)
{
    chemx[0] = xh;
    chemy[0] = y;
    chemz[0] = z;
}

double polynomial(double t)
{
    double root3t6 = cuberoot(t / 1.0e6);
    return 1 + 0.0123 * root3t6 + 0.0109 * root3t6 * root3t6 + 0.00095 * (t / 1.0e6);
}

} // namespace

TEST(Psi, Limits)
{
    chemistry(0.7, 0.28, 0.02);
    // alpha 0, or 2/alpha beyond the doubles: every chain ends in pp-I
    EXPECT_EQ(psi(0.0, 1.0e5, 1.5e7, 0), 0.981);
    EXPECT_EQ(psi(1.0e-320, 1.0e5, 1.5e7, 0), 0.981);
    // tiny but representable: still the limit to many digits
    EXPECT_NEAR(psi(1.0e-30, 1.0e5, 1.5e7, 0), 0.981, 1.0e-12);
    // large alpha: phi -> 2, F_I -> 0, the rest split between pp-II and pp-III
    double large = psi(1.0e8, 1.0e5, 1.5e7, 0);
    EXPECT_GT(large, 2 * 0.727 - 1.0e-6);
    EXPECT_LT(large, 2 * 0.961 + 1.0e-6);
}

TEST(Clay, AtOneMillionKelvin)
{
    chemistry(0.7, 0.28, 0.02);
    double alpha = std::exp(-100 * cuberoot(1.0)) * 1.2e17 * (0.28 / 0.7) * (0.28 / 0.7);
    double v = psi(alpha, 1.0e5, 1.0e6, 0);
    EXPECT_NEAR(clay(1.0e6, 1.0e5, 0) / v, 1.02415, 1.02415e-8);
}

TEST(Clay, WithoutHeliumOrTooColdTakesThePsiLimit)
{
    chemistry(0.98, 0.0, 0.02);
    EXPECT_NEAR(clay(1.0e6, 1.0e5, 0), 0.981 * 1.02415, 1.0e-8);
    EXPECT_DOUBLE_EQ(clay(1.5e7, 1.0e5, 0), 0.981 * polynomial(1.5e7));
    // below about 2500 K exp(-100 T6^(-1/3)) underflows and alpha is 0
    chemistry(0.7, 0.28, 0.02);
    EXPECT_DOUBLE_EQ(clay(2000.0, 1.0e5, 0), 0.981 * polynomial(2000.0));
}

TEST(Rates, NoHydrogenNoProtonChain)
{
    chemistry(0.0, 0.98, 0.02);
    EXPECT_EQ(epsilonpp(1.5e7, 1.0e5, 0.0, 0), 0.0);
    EXPECT_EQ(epsilonpp(1.5e7, 1.0e5, 0.5, 0), 0.0);
    chemistry(0.7, 0.28, 0.02);
    EXPECT_EQ(epsilonpp(1.5e7, 1.0e5, 0.0, 0), 0.0);
    EXPECT_GT(epsilonpp(1.5e7, 1.0e5, 0.7, 0), 0.0);
}

TEST(Rates, MixFourScalesTheCnoCycle)
{
    real_xcno[0] = 0.0089087;
    double rates[5];
    for (int mix = 1; mix <= 4; mix++) {
        nucmixflag = mix;
        rates[mix] = epsiloncno(20.0, 8.0e4, 0.7);
    }
    nucmixflag = 4;
    EXPECT_GT(rates[2], 0.0);
    EXPECT_EQ(rates[1], rates[2]);
    EXPECT_EQ(rates[3], rates[2]);
    EXPECT_DOUBLE_EQ(rates[4], 1.75 * rates[2]);
}

TEST(Rates, TripleAlphaAtOneHundredMillionKelvin)
{
    chemistry(0.7, 0.28, 0.02);
    EXPECT_DOUBLE_EQ(epsilon3a(1.0, 1.0e5, 0),
                     50.8 * 0.28 * 0.28 * 0.28 * 1.0e5 * 1.0e5 * std::exp(-44.02));
}

TEST(Screening, WeakScreeningFactor)
{
    EXPECT_EQ(weakscreen(1, 0.0, 1.0e5, 1 / 15.0), 1.0);
    // T6 = 1: exp(0.188 Z1Z2 zeta sqrt(rho))
    EXPECT_DOUBLE_EQ(weakscreen(2, 4.0, 100.0, 1.0), std::exp(0.188 * 2 * 2 * 10));
    // T6^(-3/2): a fourfold temperature divides the exponent by eight
    double warm = std::log(weakscreen(1, 1.7, 7.6e4, 1 / 4.0));
    EXPECT_NEAR(warm / std::log(weakscreen(1, 1.7, 7.6e4, 1 / 16.0)), 8.0, 1.0e-12);
}

TEST(Zetacal, InitialTables)
{
    KeepAbundances keep;
    chemistry(0.6, 0.38, 0.02);
    chem[0] = -3.0;
    double zeta2 = zetacal();
    EXPECT_NEAR(zeta2, 1.762156395782615, 1.0e-14);
    EXPECT_EQ(chem[0], -3.0);
    EXPECT_EQ(chem[1], 0.6);
    EXPECT_EQ(chem[2], 0.38);
    double heavy = 0.0;
    for (int z = 3; z < 30; z++)
        heavy += chem[z];
    EXPECT_NEAR(heavy, 0.02, 1.0e-15);
    // the table's proportions among the heavy elements are kept
    EXPECT_DOUBLE_EQ(chem[8] / chem[6], x[8] / x[6]);
    EXPECT_EQ(chem[3], 0.0);
}

TEST(Zetacal, ShellMapGivesTheSameForTheModelsChemistry)
{
    KeepAbundances keep;
    chemistry(0.6, 0.38, 0.02);
    xch[5] = 0.6;
    ych[5] = 0.38;
    EXPECT_EQ(zetacal2(5), zetacal());
    xch[6] = 0.3;
    ych[6] = 0.68;
    double helium = zetacal2(6);
    EXPECT_EQ(chem[1], 0.3);
    EXPECT_EQ(chem[2], 0.68);
    EXPECT_NEAR(helium - zetacal(), 2 * -0.3 / 1.0097 + 5 * 0.3 / 4.0026, 1.0e-14);
}

TEST(Zetacal, TableWithoutHeavyElements)
{
    KeepAbundances keep;
    for (int z = 3; z < 30; z++) {
        x[z] = 0.0;
        chem[z] = 5.0;
    }
    chemistry(0.6, 0.38, 0.02);
    EXPECT_EQ(zetacal(), 2 * 0.6 / 1.0097 + 5 * 0.38 / 4.0026);
    for (int z = 3; z < 30; z++)
        EXPECT_EQ(chem[z], 0.0) << z;
}

TEST(Lumshell, TrapezoidOverASphericalShell)
{
    r = 123.0;
    // equal edges: epsilon rho 4 pi rbar^2 (r1 - r0)
    double rbar = (2.0e8 + 3.0e8) / 2;
    EXPECT_DOUBLE_EQ(lumshell(2.0e8, 3.0e8, 5.0e-3, 5.0e-3, 1.0e4, 1.0e4, 1.0e26),
                     1.0e26 + 5.0e-3 * 1.0e4 * 4 * pi * rbar * rbar * 1.0e8);
    // unequal edges: the mean of the two edge luminosities
    double low = lumshell(2.0e8, 3.0e8, 1.0e-3, 1.0e-3, 2.0e4, 2.0e4, 0.0);
    double high = lumshell(2.0e8, 3.0e8, 4.0e-3, 4.0e-3, 1.0e4, 1.0e4, 0.0);
    EXPECT_DOUBLE_EQ(lumshell(2.0e8, 3.0e8, 1.0e-3, 4.0e-3, 2.0e4, 1.0e4, 0.0), (low + high) / 2);
    // no thickness adds nothing
    EXPECT_EQ(lumshell(2.5e8, 2.5e8, 5.0e-3, 7.0e-3, 1.0e4, 9.0e3, 3.5e25), 3.5e25);
    // the mean radius stays local
    EXPECT_EQ(r, 123.0);
}
