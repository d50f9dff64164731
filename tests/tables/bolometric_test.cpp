// Bolometric corrections: the end values, every breakpoint, the straight
// lines between them, and the probe that halts on a positive correction.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <gtest/gtest.h>

#include "state/state.h"
#include "tables/tables.h"

namespace {
struct Breakpoint { double logt; double bc; };
// Ordered from hot to cool, as the interval tests need. The correction is not monotonic: it climbs
// to -0.04 at 3.815 and falls again on the cooler side.
const Breakpoint table[34] = {
    {4.50, -3.34}, {4.48, -3.17}, {4.43, -2.80}, {4.38, -2.50}, {4.34, -2.23},
    {4.27, -1.77}, {4.21, -1.39}, {4.18, -1.21}, {4.16, -1.04}, {4.13, -0.85},
    {4.09, -0.66}, {4.03, -0.40}, {3.98, -0.25}, {3.935, -0.15}, {3.913, -0.12},
    {3.86, -0.08}, {3.84, -0.06}, {3.815, -0.04}, {3.79, -0.05}, {3.77, -0.06},
    {3.76, -0.07}, {3.74, -0.10}, {3.73, -0.15}, {3.72, -0.19}, {3.68, -0.25},
    {3.64, -0.65}, {3.62, -0.90}, {3.59, -1.20}, {3.55, -1.48}, {3.54, -1.76},
    {3.53, -2.03}, {3.51, -2.31}, {3.49, -2.62}, {3.42, -4.20},
};
}

TEST(Bolometric, EndValues)
{
    // Outside the table the end values are held, not extrapolated: 4.6 and 9.0 give the same as
    // 4.50, and 3.0 and -1.0 the same as 3.42.
    EXPECT_EQ(bolometric(4.5), -3.34);
    EXPECT_EQ(bolometric(4.6), -3.34);
    EXPECT_EQ(bolometric(9.0), -3.34);
    EXPECT_EQ(bolometric(3.42), -4.2);
    EXPECT_EQ(bolometric(3.0), -4.2);
    EXPECT_EQ(bolometric(-1.0), -4.2);
}

TEST(Bolometric, EveryBreakpointGivesItsTabulatedValue)
{
    // Compared exactly, so interpolation may not leave a rounding error at a breakpoint.
    for (const Breakpoint& bp : table)
        EXPECT_EQ(bolometric(bp.logt), bp.bc) << "log T = " << bp.logt;
}

TEST(Bolometric, StraightBetweenBreakpoints)
{
    // The 34 breakpoints bound 33 intervals; interval pt runs from table[pt - 1] to table[pt]. On
    // a straight line the midpoint has the mean of the end values: in interval 1, log T 4.49 gives
    // -3.255.
    for (int pt = 1; pt <= 33; pt++) {
        double mid = (table[pt - 1].logt + table[pt].logt) / 2;
        double expect = (table[pt - 1].bc + table[pt].bc) / 2;
        EXPECT_NEAR(bolometric(mid), expect, 1e-12) << "interval " << pt;
    }
}

TEST(Bolometric, StatedInteriorValues)
{
    // Interval 31 falls by 14 magnitudes per dex toward the cool end.
    EXPECT_NEAR(bolometric(3.52), -2.17, 5e-13);
    // log10(5770) is about 3.76118, between 3.77 (-0.06) and 3.76 (-0.07), so the result is about
    // -0.07 + 0.00118.
    EXPECT_NEAR(bolometric(std::log10(5770.0)), -0.06882, 5e-6);
}

TEST(Bolometric, NeverAboveTheTableMaximum)
{
    double top = -1.0e9;
    // Sweeps log T from 3.3 to 4.7, beyond both ends of the table; step 5150 falls on the peak at
    // 3.815.
    for (int i = 0; i <= 14000; i++) {
        double bc = bolometric(3.3 + i * 1.0e-4);
        EXPECT_LE(bc, -0.04);
        if (bc > top)
            top = bc;
    }
    EXPECT_EQ(top, -0.04);
    EXPECT_EQ(bolometric(3.815), -0.04);
}

TEST(Bolometric, NaNHasNoCorrection)
{
    EXPECT_TRUE(std::isnan(bolometric(std::numeric_limits<double>::quiet_NaN())));
}

TEST(BcProbe, SilentForCorrectionsUpToZero)
{
    testing::internal::CaptureStdout();
    bcprobe(-0.5, 3);
    bcprobe(0.0, 4);
    // A NaN is not greater than zero, so it must neither print nor wait for input.
    bcprobe(std::numeric_limits<double>::quiet_NaN(), 5);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(BcProbe, PositiveCorrectionWaitsForAnAnswer)
{
    std::string path = testing::TempDir() + "bcprobe_answer.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("2 next\n", f);
    std::fclose(f);
    // The probe reads its answer from stdin, so without this the test would wait on the terminal.
    // Stdin is not switched back afterwards.
    ASSERT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);

    testing::internal::CaptureStdout();
    bcprobe(0.25, 17);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error at probe[17], bc > 0.0.Enter 1 to proceed :");
    EXPECT_EQ(value, "2"); // any answer proceeds; one token is read
    std::remove(path.c_str());
}
