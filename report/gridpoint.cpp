// Position, density and temperature of one polytrope grid point of the model,
// as the report's tables, the reactions map and the age analysis use them.
#include <cmath>

#include "state/state.h"
#include "report/report_private.h"

double gridfraction(int k, double xxrdivisor)
{
    if (starform[0] == 0)
        return xr[k] / 6.9011;
    return xxr[k] / xxrdivisor;
}

double gridradius(int k, double xxrdivisor)
{
    return (xrstar[0] / rsun) * gridfraction(k, xxrdivisor);
}

double griddensity(int k)
{
    const double rhoc = xdensitycentral[0];
    if (starform[0] == 0) {
        double th = theta[k];
        return rhoc * th * th * th;
    }
    double phi = std::sqrt(xtheta[k]);
    return rhoc * phi * phi * phi;
}

double gridtemperature(int k)
{
    if (starform[0] == 0)
        return xtc[0] * theta[k];
    return xtc[0] * xtheta[k];
}
