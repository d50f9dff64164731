// Position, density and temperature of one polytrope grid point of the model,
// as the report's tables, the reactions map and the age analysis use them.
#include <cmath>

#include "state/state.h"
#include "report/report_private.h"

double gridfraction(int point, double xxrdivisor)
{
    if (starform[0] == 0)
        return xr[point] / 6.9011;
    return xxr[point] / xxrdivisor;
}

double gridradius(int point, double xxrdivisor)
{
    return (xrstar[0] / rsun) * gridfraction(point, xxrdivisor);
}

double griddensity(int point)
{
    const double rhoc = xdensitycentral[0];
    if (starform[0] == 0) {
        double th = theta[point];
        return rhoc * th * th * th;
    }
    double phi = std::sqrt(xtheta[point]);
    return rhoc * phi * phi * phi;
}

double gridtemperature(int point)
{
    if (starform[0] == 0)
        return xtc[0] * theta[point];
    return xtc[0] * xtheta[point];
}
