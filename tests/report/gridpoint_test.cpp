// The grid-point helpers of the report: which divisor each structure takes,
// the surface point, and density and temperature rounded as the tables form
// them (the printed digits depend on the operand order).
#include <gtest/gtest.h>

#include <cmath>

#include "harness/sunlike.h"
#include "harness/text.h"
#include "report/report.h"
#include "report/report_private.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

// The n = 1.5 grid ends at xi = 3.65375: r/R = 1 on the map's divisor, a
// little more on the tables' one; only n = 1.5 takes the divisor at all.
TEST(GridPoint, DivisorNamedAtTheCallAppliesToTheNOneAndAHalfGridOnly)
{
    sunlikereport(1);
    EXPECT_EQ(gridfraction(22, xxrmap), 1.0);
    EXPECT_EQ(gridfraction(22, xxrtable), 3.65375 / 3.63375);
    EXPECT_EQ(gridradius(22, xxrmap), xrstar[0] / rsun);
    EXPECT_EQ(gridradius(11, xxrtable), (xrstar[0] / rsun) * (1.2 / 3.63375));
    EXPECT_NE(gridradius(11, xxrmap), gridradius(11, xxrtable));

    sunlikereport(0);
    for (int point : {1, 11, 27}) {
        SCOPED_TRACE(point);
        EXPECT_EQ(gridfraction(point, xxrmap), xr[point] / 6.9011);
        EXPECT_EQ(gridfraction(point, xxrtable), xr[point] / 6.9011);
        EXPECT_EQ(gridradius(point, xxrtable), (xrstar[0] / rsun) * (xr[point] / 6.9011));
    }
}

TEST(GridPoint, DensityAndTemperatureFollowTheStructuresTheta)
{
    struct Case {
        int form, k;
    };
    for (Case point : {Case{0, 0}, Case{0, 13}, Case{0, 27}, Case{1, 0}, Case{1, 13}, Case{1, 22}}) {
        SCOPED_TRACE(testing::Message() << "form " << point.form << " k " << point.k);
        sunlikereport(point.form);
        double rhoc = xdensitycentral[0];
        double density, temperature;
        if (point.form == 0) {
            double th = theta[point.k];
            density = rhoc * th * th * th;
            temperature = xtc[0] * th;
        } else {
            double phi = std::sqrt(xtheta[point.k]);
            density = rhoc * phi * phi * phi;
            temperature = xtc[0] * xtheta[point.k];
        }
        EXPECT_EQ(griddensity(point.k), density);
        EXPECT_EQ(gridtemperature(point.k), temperature);
    }
    sunlikereport(1);
    EXPECT_EQ(griddensity(0), xdensitycentral[0]);
    EXPECT_EQ(gridtemperature(0), xtc[0]);
    EXPECT_EQ(griddensity(22), 0.0);
    EXPECT_EQ(gridtemperature(22), 0.0);
}
