// The tabulated Lane-Emden solutions for n = 3 and n = 1.5.
#include <gtest/gtest.h>

#include "state/state.h"
#include "tables/tables.h"

// Fills the global tables through initpolytrope and checks the two pairs it leaves behind: xr with
// theta over 28 points, and xxr with xtheta over 23. Chosen entries are compared exactly, then the
// shape of both curves, then the effect of a repeated call. Each test makes its own call, so none
// relies on another having run first.
TEST(InitPolytrope, EndsAndChosenPoints)
{
    initpolytrope();
    EXPECT_EQ(xr[0], 0.0);
    EXPECT_EQ(xxr[0], 0.0);
    EXPECT_EQ(theta[0], 1.0);
    EXPECT_EQ(xtheta[0], 1.0);
    EXPECT_EQ(xr[27], 6.5);
    EXPECT_EQ(theta[27], 0.01785659);
    EXPECT_EQ(xxr[22], 3.65375);
    EXPECT_EQ(xtheta[22], 0.0);
    EXPECT_EQ(theta[21], 0.2762629);
    EXPECT_EQ(theta[25], 0.07427935);
    EXPECT_EQ(xtheta[10], 0.8451696);
    EXPECT_EQ(xtheta[21], 0.0326172);
    EXPECT_EQ(xr[11], 1.2);
    EXPECT_EQ(xr[22], 4.0);
}

TEST(InitPolytrope, GridsAndThetaShape)
{
    initpolytrope();
    // Both grids share xi from 0 to 3.5.
    for (int i = 0; i < 22; i++)
        EXPECT_EQ(xr[i], xxr[i]) << i;
    // Strict comparisons reject repeated points as well as reversals.
    for (int i = 1; i < 28; i++) {
        EXPECT_GT(xr[i], xr[i - 1]) << i;
        EXPECT_LT(theta[i], theta[i - 1]) << i;
    }
    for (int i = 1; i < 23; i++) {
        EXPECT_GT(xxr[i], xxr[i - 1]) << i;
        EXPECT_LT(xtheta[i], xtheta[i - 1]) << i;
    }
}

TEST(InitPolytrope, SecondCallChangesNothing)
{
    initpolytrope();
    double a3[28], b3[28], a15[23], b15[23];
    for (int i = 0; i < 28; i++) {
        a3[i] = xr[i];
        b3[i] = theta[i];
    }
    for (int i = 0; i < 23; i++) {
        a15[i] = xxr[i];
        b15[i] = xtheta[i];
    }
    // Markers outside the four tables: a second call must not reset this shared state either.
    xtc[0] = 1.5e7;
    claylum[0][3] = 0.25;
    initpolytrope();
    for (int i = 0; i < 28; i++) {
        EXPECT_EQ(xr[i], a3[i]);
        EXPECT_EQ(theta[i], b3[i]);
    }
    for (int i = 0; i < 23; i++) {
        EXPECT_EQ(xxr[i], a15[i]);
        EXPECT_EQ(xtheta[i], b15[i]);
    }
    EXPECT_EQ(xtc[0], 1.5e7);
    EXPECT_EQ(claylum[0][3], 0.25);
}
