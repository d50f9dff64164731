// White-dwarf mass-radius relations: the table in both directions and the
// power-law radius.
#include <cmath>
#include <gtest/gtest.h>

#include "tables/tables.h"

TEST(DwarfM, MassFromRadius)
{
    struct Case { double radius; double mass; };
    const Case cases[] = {
        {0.05, 0.22},
        {0.019952, 0.22},
        {0.015488, 0.4},
        {0.013803, 0.5},
        {0.002951, 1.38},
        {0.0, 1.44},
        {-1.0, 1.44},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(dwarfm(cs.radius), cs.mass) << "R = " << cs.radius;
    EXPECT_EQ(dwarfm(0.001), 1.44 + 0.001 * (-20.33209081667233));
    EXPECT_NEAR(dwarfm(0.001), 1.419668, 5e-7);
}

TEST(DwarfM, StraightWithinAnInterval)
{
    // Halfway between points 0 and 1.
    EXPECT_NEAR(dwarfm((0.019952 + 0.015488) / 2), (0.22 + 0.4) / 2, 1e-12);
    EXPECT_NEAR(dwarfm((0.00389 + 0.002951) / 2), (1.33 + 1.38) / 2, 1e-12);
}

TEST(DwarfRadius, RadiusFromMass)
{
    struct Case { double mass; double radius; };
    const Case cases[] = {
        {0.1, 0.019952},
        {0.22, 0.019952},
        {0.4, 0.015488}, // a point belongs to the interval above it
        {1.38, 0.002951},
        {1.44, 1e-10},
        {2.0, 1e-10},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(dwarfradius(cs.mass), cs.radius) << "M = " << cs.mass;
    EXPECT_NEAR(dwarfradius(0.31), (0.019952 + 0.015488) / 2, 1e-15);
    EXPECT_NEAR(dwarfradius(1.41), (0.002951 + 1e-10) / 2, 1e-15);
}

TEST(DwRadius, PowerLaw)
{
    EXPECT_NEAR(dwradius(1.0), 0.01, 1e-12);
    // A tenth of a solar mass is larger by 10^0.50388.
    EXPECT_NEAR(dwradius(0.1), 0.01 * std::exp(0.50388 * std::log(10.0)), 1e-11);
}
