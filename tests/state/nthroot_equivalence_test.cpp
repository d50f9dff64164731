// The bisection stops as soon as its bracket stops moving; that must return
// exactly the root the full run of up to 1000 steps returns.
#include <cmath>
#include <gtest/gtest.h>
#include <random>

#include "state/state.h"

namespace {

// The bisection without the early stop.
double fullbisection(double xx, int nn)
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

} // namespace

TEST(NthRoot, EarlyStopReturnsTheFullBisectionRoot)
{
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> exponent(-30.0, 30.0);
    for (int n = 0; n < 20000; n++) {
        double v = std::exp(exponent(random) * 2.302585);
        if (n % 2)
            v = -v;
        ASSERT_EQ(nthroot(v, 3), fullbisection(v, 3)) << v;
    }
    for (double v : {0.0, 1e-12, 0.001, 1.0, 8.0, -8.0, 1.5e7, 1e8, 7.639219e+04, 1e300, -1e300})
        EXPECT_EQ(nthroot(v, 3), fullbisection(v, 3)) << v;
}
