// Kramers opacity: the worked example and the opacity-option table.
#include <cmath>

#include <gtest/gtest.h>

#include "shell/shell.h"
#include "shell/shell_private.h"
#include "state/state.h"

namespace {

// X 0.7, Y 0.28, Z 0.02, rho 1e5, T 1e7 with the initial factors.
double example(int flag, int ij)
{
    chemx[0] = 0.7;
    chemy[0] = 0.28;
    chemz[0] = 0.02;
    tgbf = tgff = 10.0;
    alphabf = alphaff = 0.5;
    opacityflag = flag;
    double ktotal = opacity(1.0e5, 1.0e7, 0.7, 0, ij);
    opacityflag = 1;
    return ktotal;
}

} // namespace

TEST(Opacity, WorkedExample)
{
    double ktotal = example(1, 4);
    EXPECT_NEAR(glokbf[4], 1.13173, 0.000005);
    EXPECT_NEAR(glokff[4], 0.0470217, 0.00000005);
    EXPECT_DOUBLE_EQ(gloke[4], 0.034);
    EXPECT_NEAR(ktotal, 1.21276, 0.000005);
    EXPECT_EQ(gloktotal[4], ktotal);
}

TEST(Opacity, FlagChoosesTheTotal)
{
    const double sentinel = -7.0;
    struct Case {
        int flag;
        bool bf, ff, filed;
    } cases[] = {
        {1, true, true, true},   {2, false, true, true},  {3, false, false, true},
        {0, true, true, false},  {4, true, true, false},  {-1, true, true, false},
    };
    for (const Case& row : cases) {
        gloktotal[7] = sentinel;
        glokbf[7] = glokff[7] = gloke[7] = sentinel;
        double ktotal = example(row.flag, 7);
        // every component is filed whatever the flag
        EXPECT_NEAR(glokbf[7], 1.13173, 0.000005) << row.flag;
        EXPECT_NEAR(glokff[7], 0.0470217, 0.00000005) << row.flag;
        EXPECT_DOUBLE_EQ(gloke[7], 0.034) << row.flag;
        double expected = gloke[7];
        if (row.ff)
            expected = glokff[7] + expected;
        if (row.bf)
            expected = glokbf[7] + expected;
        EXPECT_DOUBLE_EQ(ktotal, expected) << row.flag;
        EXPECT_EQ(gloktotal[7], row.filed ? ktotal : sentinel) << row.flag;
    }
}

TEST(Opacity, ElectronScatteringAloneIgnoresDensityAndTemperature)
{
    chemy[0] = 0.28;
    chemz[0] = 0.02;
    opacityflag = 3;
    EXPECT_DOUBLE_EQ(opacity(1.0e5, 1.0e7, 0.7, 0, 2), 0.02 * 1.7);
    EXPECT_DOUBLE_EQ(opacity(3.0, 4.0e5, 0.7, 0, 2), 0.02 * 1.7);
    EXPECT_GT(glokbf[2], 1.13173); // filed for the cooler, thinner point
    opacityflag = 1;
}

TEST(Opacity, SecondCallOverwrites)
{
    example(1, 9);
    double first = gloktotal[9];
    chemz[0] = 0.0;
    opacityflag = 1;
    double second = opacity(1.0e5, 1.0e7, 0.7, 0, 9);
    EXPECT_EQ(glokbf[9], 0.0);
    EXPECT_EQ(gloktotal[9], second);
    EXPECT_NEAR(first - second, 1.13173, 0.000005);
    chemz[0] = 0.02;
}

// Each Gaunt guillotine raises (1 + X) rho to its own exponent: changing
// one exponent moves only its own part, whether or not the two are equal.
TEST(Opacity, EachPartTakesItsOwnGauntExponent)
{
    chemx[0] = 0.7;
    chemy[0] = 0.28;
    chemz[0] = 0.02;
    tgbf = tgff = 10.0;
    opacityflag = 1;
    const double density = 1.0e5, temp = 1.0e7, hydrogen = 0.7;
    const double base = (1 + hydrogen) * density;
    const double t35 = std::pow(temp, 3.5);
    struct Case {
        double bf, ff;
    } cases[] = {{0.5, 0.5}, {0.5, 0.6}, {0.7, 0.5}, {0.0, -0.0}, {-0.0, 0.0}, {0.25, 0.25}};
    for (const Case& row : cases) {
        alphabf = row.bf;
        alphaff = row.ff;
        opacity(density, temp, hydrogen, 0, 3);
        double kbf = 4.34e24 * 0.02 * (1 + hydrogen) / (10.0 * std::pow(base, row.bf)) * density / t35;
        double kff = 3.68e21 * (0.28 + hydrogen) / (10.0 * std::pow(base, row.ff)) * (1 + hydrogen) * density / t35;
        EXPECT_NEAR(glokbf[3] / kbf, 1.0, 1e-13) << row.bf << " " << row.ff;
        EXPECT_NEAR(glokff[3] / kff, 1.0, 1e-13) << row.bf << " " << row.ff;
    }
    alphabf = alphaff = 0.5;
}
