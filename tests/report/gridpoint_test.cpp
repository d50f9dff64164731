// The grid-point helpers of the report: which divisor each structure takes,
// the surface point, and density and temperature rounded as the tables form
// them (the printed digits depend on the operand order).
#include <gtest/gtest.h>

#include "sectionmodel.h"

using namespace sectionmodel;

// The n = 1.5 grid ends at xi = 3.65375: r/R = 1 on the map's divisor, a
// little more on the tables' one; only n = 1.5 takes the divisor at all.
TEST(GridPoint, DivisorNamedAtTheCallAppliesToTheNOneAndAHalfGridOnly)
{
    sunlike(1);
    EXPECT_EQ(gridfraction(22, xxrmap), 1.0);
    EXPECT_EQ(gridfraction(22, xxrtable), 3.65375 / 3.63375);
    EXPECT_EQ(gridradius(22, xxrmap), xrstar[0] / rsun);
    EXPECT_EQ(gridradius(11, xxrtable), (xrstar[0] / rsun) * (1.2 / 3.63375));
    EXPECT_NE(gridradius(11, xxrmap), gridradius(11, xxrtable));

    sunlike(0);
    for (int k : {1, 11, 27}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(gridfraction(k, xxrmap), xr[k] / 6.9011);
        EXPECT_EQ(gridfraction(k, xxrtable), xr[k] / 6.9011);
        EXPECT_EQ(gridradius(k, xxrtable), (xrstar[0] / rsun) * (xr[k] / 6.9011));
    }
}

TEST(GridPoint, DensityAndTemperatureFollowTheStructuresTheta)
{
    struct Case {
        int form, k;
    };
    for (Case c : {Case{0, 0}, Case{0, 13}, Case{0, 27}, Case{1, 0}, Case{1, 13}, Case{1, 22}}) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << " k " << c.k);
        sunlike(c.form);
        double rhoc = xdensitycentral[0];
        double ro, t;
        if (c.form == 0) {
            double th = theta[c.k];
            ro = rhoc * th * th * th;
            t = xtc[0] * th;
        } else {
            double phi = std::sqrt(xtheta[c.k]);
            ro = rhoc * phi * phi * phi;
            t = xtc[0] * xtheta[c.k];
        }
        EXPECT_EQ(griddensity(c.k), ro);
        EXPECT_EQ(gridtemperature(c.k), t);
    }
    sunlike(1);
    EXPECT_EQ(griddensity(0), xdensitycentral[0]);
    EXPECT_EQ(gridtemperature(0), xtc[0]);
    EXPECT_EQ(griddensity(22), 0.0);
    EXPECT_EQ(gridtemperature(22), 0.0);
}
