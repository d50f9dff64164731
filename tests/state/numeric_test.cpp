// The numeric helpers against their stated values: the beta grid search,
// integer powers, and the bisection roots with their absolute tolerance.
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

#include "state/state.h"

TEST(FindBeta, ExactGridValues)
{
    // F = 0 is met best by the last grid point, accumulated short of 1.
    EXPECT_EQ(findbeta(0.0), 0.9999999999998996);
    EXPECT_NEAR(findbeta(1.0e9), 0.00559999999999998, 5e-18);
}

TEST(FindBeta, TruncatedDigits)
{
    struct Case { double target; double digits; double unit; };
    const Case cases[] = {
        {0.003, 0.99703333, 1e-8},
        {1.0, 0.72449999, 1e-8},
        {100.0, 0.29026666, 1e-8},
    };
    for (const Case& cs : cases) {
        double beta = findbeta(cs.target);
        EXPECT_GE(beta, cs.digits) << "F = " << cs.target;
        EXPECT_LT(beta, cs.digits + cs.unit) << "F = " << cs.target;
    }
}

TEST(FindBeta, ReturnsAGridValueNotAnInterpolation)
{
    // (1-b)/b^4 = 1 has its root near 0.7244919590; the grid value wins.
    double beta = findbeta(1.0);
    double k = beta * 30000.0;
    EXPECT_NEAR(k, std::round(k), 1e-6);
}

TEST(FindBeta, NoCandidateGivesTheFirstGridValue)
{
    EXPECT_EQ(findbeta(1.0e30), 1.0 / 30000.0);
    EXPECT_EQ(findbeta(1.0e12), 1.0 / 30000.0);
}

// The definition: every grid value in turn, the first smallest distance.
static double fullscan(double target)
{
    const double epsilon = 1.0 / 30000.0;
    double b = 0.0, bestdiff = 1.0e8, bestbeta = epsilon;
    for (int n = 0; n < 30000; n++) {
        b = b + epsilon;
        double f = (1.0 - b) / (b * b * b * b);
        double delta = std::sqrt((target - f) * (target - f));
        if (delta < bestdiff) {
            bestdiff = delta;
            bestbeta = b;
        }
    }
    return bestbeta;
}

TEST(FindBeta, SameGridValueAsTheFullScanOverADenseSet)
{
    // The grid's own values and their neighbours (where ties and the
    // crossing point lie), midpoints between grid values, and targets spread
    // evenly in log F from 1e-14 to 1e12, with the odd ones.
    std::vector<double> targets = {0.0, -0.0, -1.0, -1.0e9, 1.0e8, 5.0e9, 1.0e10, 3.0e10, 1.0e300,
                                   NAN, INFINITY, -INFINITY, 4.9e-324};
    const double epsilon = 1.0 / 30000.0;
    double b = 0.0, previous = 0.0;
    for (int n = 0; n < 30000; n++) {
        b = b + epsilon;
        double f = (1.0 - b) / (b * b * b * b);
        if (n % 11 == 0 || n > 29970 || n < 30) {
            targets.push_back(f);
            targets.push_back(std::nextafter(f, 0.0));
            targets.push_back(std::nextafter(f, INFINITY));
            targets.push_back((f + previous) / 2);
        }
        previous = f;
    }
    for (int k = 0; k <= 2000; k++)
        targets.push_back(std::exp(2.302585092994046 * (-14.0 + 26.0 * k / 2000.0)));
    for (double t : targets) {
        double fast = findbeta(t), scan = fullscan(t);
        ASSERT_EQ(fast, scan) << "F = " << t;
    }
}

TEST(NthPower, Cases)
{
    struct Case { double x; int n; double expect; };
    const Case cases[] = {
        {2.0, -2, 0.25},
        {0.0, 0, 1.0},
        {7.5, 0, 1.0},
        {-3.0, 0, 1.0},
        {2.0, 3, 8.0},
        {-2.0, 3, -8.0},
        {1.5, 4, 5.0625},
        {10.0, -1, 0.1},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(nthpower(cs.x, cs.n), cs.expect) << cs.x << "^" << cs.n;
}

TEST(NthRoot, StatedCubeRoots)
{
    struct Case { double x; double root; };
    const Case cases[] = {
        {0.0, 0.001953125},      // the tolerance is met at once: a coarse root
        {1.0e-12, 0.001953125},
        {0.001, 0.09999990463256836},
        {1.0, 1.0000000018626451},
        {8.0, 2.0000000000157723},
        {-8.0, -2.0000000000157723},
        {1.5e7, 246.62120743304706},
    };
    for (const Case& cs : cases) {
        EXPECT_EQ(nthroot(cs.x, 3), cs.root) << "nthroot " << cs.x;
        EXPECT_EQ(cuberoot(cs.x), cs.root) << "cuberoot " << cs.x;
    }
}

TEST(NthRoot, SignRestoredAfterTheRootOfTheMagnitude)
{
    EXPECT_NEAR(nthroot(-27.0, 3), -3.0, 1e-9);
    EXPECT_NEAR(cuberoot(-27.0), -3.0, 1e-9);
}

TEST(NthRoot, UnmetToleranceRunsToFullPrecision)
{
    // 1e8 never gets its cube within 1e-8: all 1000 steps run and the
    // bisection settles on the root to the last bit or two.
    double root = nthroot(1.0e8, 3);
    EXPECT_NEAR(root, std::cbrt(1.0e8), 2e-13);
}
