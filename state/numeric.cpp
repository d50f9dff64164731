// Numeric helpers shared by the physics: beta of the radiation-pressure
// quartic, integer powers and roots. Their stepping and tolerances fix
// printed digits, so they are kept exactly as they are.
#include <cmath>

#include "state/state.h"

// nthpower takes its base as x, the name of the abundance table, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// Exhaustive scan of beta = k/30000, the grid built by repeated addition.
double findbeta(double fbetanumber)
{
    const double epsilon = 1.0 / 30000.0;
    double b = 0.0;
    double bestdiff = 1.0e8;
    double bestbeta = epsilon; // no grid value within 1e8: the first one
    for (int n = 0; n < 30000; n++) {
        b = b + epsilon;
        double f = (1.0 - b) / (b * b * b * b);
        double delta = std::sqrt((fbetanumber - f) * (fbetanumber - f));
        if (delta < bestdiff) {
            bestdiff = delta;
            bestbeta = b;
        }
    }
    return bestbeta;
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
