// Numeric helpers shared by the physics: beta of the radiation-pressure
// quartic, integer powers and roots. Their stepping and tolerances fix
// printed digits, so they are kept exactly as they are.
#include <cmath>

#include "state/state.h"

// The grid of beta, k/30000 built by repeated addition, and the values of
// (1 - b)/b^4 on it, made once.
static const int betapoints = 30000;
static double betagrid[betapoints];
static double betaf[betapoints];
static bool betadescending = false; // the values fall strictly along the grid

static void makebetagrid()
{
    const double epsilon = 1.0 / 30000.0;
    double b = 0.0;
    for (int n = 0; n < betapoints; n++) {
        b = b + epsilon;
        betagrid[n] = b;
        betaf[n] = (1.0 - b) / (b * b * b * b);
    }
    betadescending = true;
    for (int n = 1; n < betapoints; n++)
        if (!(betaf[n] < betaf[n - 1]))
            betadescending = false;
}

// Exhaustive scan of the grid: the first grid value whose distance to the
// target is smallest (and below 1e8).
static double scanbeta(double fbetanumber)
{
    double bestdiff = 1.0e8;
    double bestbeta = betagrid[0]; // no grid value within 1e8: the first one
    for (int n = 0; n < betapoints; n++) {
        double f = betaf[n];
        double delta = std::sqrt((fbetanumber - f) * (fbetanumber - f));
        if (delta < bestdiff) {
            bestdiff = delta;
            bestbeta = betagrid[n];
        }
    }
    return bestbeta;
}

static double betadelta(double fbetanumber, int n)
{
    return std::sqrt((fbetanumber - betaf[n]) * (fbetanumber - betaf[n]));
}

// The grid value the scan returns, found by bisection. The values fall along
// the grid, so the computed distance (rounding is monotone) falls up to the
// first point at or below the target and rises after it: the scan's first
// smallest distance is at that point or at the end of a run of equal
// distances just before it.
double findbeta(double fbetanumber)
{
    static bool made = false;
    if (!made) {
        makebetagrid();
        made = true;
    }
    if (!betadescending || !std::isfinite(fbetanumber))
        return scanbeta(fbetanumber);
    // c: the first point with f <= target (betapoints when there is none).
    int lo = 0, hi = betapoints;
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (betaf[mid] <= fbetanumber)
            hi = mid;
        else
            lo = mid + 1;
    }
    int c = lo;
    int best = -1;
    double bestdiff = 1.0e8;
    if (c < betapoints && betadelta(fbetanumber, c) < bestdiff) {
        best = c;
        bestdiff = betadelta(fbetanumber, c);
    }
    if (c > 0 && betadelta(fbetanumber, c - 1) <= bestdiff &&
        (best >= 0 || betadelta(fbetanumber, c - 1) < bestdiff)) {
        best = c - 1;
        bestdiff = betadelta(fbetanumber, best);
        while (best > 0 && betadelta(fbetanumber, best - 1) == bestdiff)
            best--;
    }
    return best < 0 ? betagrid[0] : betagrid[best];
}

double nthpower(double x, int n)
{
    if (n == 0)
        return 1.0;
    double v = 1.0;
    int count = n < 0 ? -n : n;
    for (int i = 0; i < count; i++)
        v = v * x;
    return n < 0 ? 1.0 / v : v;
}

// Bisection with an absolute tolerance on the power, at most 1000 steps.
double nthroot(double xx, int nn)
{
    double sign = 1.0;
    double xu = xx;
    if (xu < 0) {
        sign = -1.0;
        xu = -xu;
    }
    double lower = 0.0;
    double upper = xu < 1 ? 1.0 : 1.5 * std::sqrt(xu);
    double midpoint = 0.0;
    bool again = true;
    for (int iter = 0; iter < 1000 && again; iter++) {
        midpoint = (upper - lower) / 2 + lower;
        double test = 1.0;
        for (int i = 0; i < nn; i++)
            test = test * midpoint;
        double diff = test - xu;
        again = std::fabs(diff) > 1.0e-8;
        if (diff < 0)
            lower = midpoint;
        if (diff > 0)
            upper = midpoint;
    }
    return sign * midpoint;
}

double cuberoot(double v)
{
    double sign = 1.0;
    if (v < 0) {
        sign = -1.0;
        v = -v;
    }
    return sign * nthroot(v, 3);
}
