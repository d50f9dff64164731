// The batch's number text against printf's "%.17g" for the same double, and
// the console switch: nothing reaches standard output while it is set.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>

#include "state/format.h"

namespace {

std::string printed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

} // namespace

TEST(AppendG17, SameTextAsPrintfOverRandomDoubles)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {
        0.0, -0.0, inf, -inf, nan, -nan, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN,
        1.0, 0.1, 1.0e16, 1.0e17, 9.9999999999999999e16, 1.0e-4, 9.9999999999999991e-5, 1.0e-5,
        123456789012345678.0, 0.5, 2.5, 5.0e-324, 1.7976931348623157e308, 1.0 / 3.0,
    };
    std::mt19937_64 bits(20261225);
    std::uniform_real_distribution<double> decade(-30.0, 40.0);
    std::uniform_int_distribution<int> digits(1, 17);
    for (int i = 0; i < 200000; i++) {
        std::uint64_t b = bits();
        double v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v); // any bit pattern: every exponent, subnormals, NaNs
        values.push_back(std::pow(10.0, decade(bits)) * (b & 1 ? -1 : 1)); // the model's magnitudes
        // Short decimals, where the seventeenth digit and the trailing
        // zeros decide the text.
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", digits(bits) - 1, values.back());
        values.push_back(std::strtod(text, nullptr));
    }
    int wrong = 0;
    for (double v : values) {
        std::string out = "x,";
        appendg17(out, v);
        std::string expect = "x," + printed(v);
        if (std::isnan(v)) // the sign of a NaN is printf's to choose; the spelling is not
            expect = std::signbit(v) ? "x,-nan" : "x,nan";
        if (out != expect && ++wrong <= 10)
            ADD_FAILURE() << out << " against printf's " << expect;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(ConsoleF, WritesOnlyWhileSomebodyReads)
{
    std::fflush(stdout);
    char path[] = "/tmp/pelor-consolef-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    int saved = dup(1);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fd, 1), 1);
    consolef("shown %d %e|", 1, 2.5);
    consolequiet = true;
    consolef("hidden %d %e|", 2, 3.5);
    consolequiet = false;
    consolef("shown %s|", "again");
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    char text[128] = {0};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    close(fd);
    unlink(path);
    ASSERT_GE(n, 0);
    EXPECT_STREQ(text, "shown 1 2.500000e+00|shown again|");
}
