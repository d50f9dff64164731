// Tabulated Lane-Emden solutions theta(xi) for the n = 3 and n = 1.5
// polytropes, stored at the start of every model run; the shell routines
// take the shell boundaries, temperatures and densities from them.
#include "state/state.h"
#include "tables/tables.h"

void initpolytrope()
{
    // n = 3; the grid stops short of the first zero at xi = 6.89685.
    // clang-format off
    static const double xr3[28] = {
        0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.4, 1.6,
        1.8, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.0, 6.5};
    static const double theta3[28] = {
        1.0, 0.9983358, 0.9933731, 0.9851998, 0.9739582, 0.959839, 0.9430731,
        0.9239227, 0.902672, 0.879617, 0.8550574, 0.8025918, 0.7474647,
        0.691544, 0.6363094, 0.5828505, 0.531907, 0.4839278, 0.4391363,
        0.397589, 0.3592269, 0.2762629, 0.2092804, 0.1550662, 0.1108148,
        0.07427935, 0.04372967, 0.01785659};
    // n = 1.5; the grid ends at the first zero, xi = 3.65375.
    static const double xr15[23] = {
        0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.2, 1.4, 1.6,
        1.8, 2.0, 2.2, 2.4, 2.6, 2.8, 3.0, 3.5, 3.65375};
    static const double theta15[23] = {
        1.0, 0.9983346, 0.9933533, 0.9851007, 0.9736505, 0.9591038, 0.941588,
        0.9212546, 0.8982764, 0.8728454, 0.8451696, 0.7839767, 0.7165629,
        0.6448497, 0.57072, 0.4959366, 0.4220768, 0.3504865, 0.2822523,
        0.2181918, 0.1588576, 0.0326172, 0.0};
    // clang-format on
    for (int i = 0; i < 28; i++) {
        xr[i] = xr3[i];
        theta[i] = theta3[i];
    }
    for (int i = 0; i < 23; i++) {
        xxr[i] = xr15[i];
        xtheta[i] = theta15[i];
    }
}
