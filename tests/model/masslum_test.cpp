// The mass-luminosity laws L = M^b under each option, and the reset of an
// unknown option to law 0.
#include <gtest/gtest.h>

#include <cmath>

#include "state/elementary.h"
#include "model/model.h"
#include "state/state.h"

namespace {

struct KeepOption {
    int saved = masslumoption;
    ~KeepOption() { masslumoption = saved; }
};

} // namespace

TEST(LuminosityMass, OneSolarMassIsOneSolarLuminosityUnderEveryLaw)
{
    KeepOption keep;
    for (int option : {0, 1, 2, 3}) {
        masslumoption = option;
        EXPECT_EQ(luminositymass(1.0), 1.0) << option;
        EXPECT_EQ(masslumoption, option);
    }
}

TEST(LuminosityMass, ExponentOfEachLaw)
{
    KeepOption keep;
    // Laws 1 and 3 steepen with mass: b(10) = 0.4625 + 3.277884615.
    masslumoption = 1;
    EXPECT_NEAR(luminositymass(10.0), 5500.28, 0.005);
    masslumoption = 3;
    EXPECT_NEAR(luminositymass(10.0), 5500.28, 0.005);
    EXPECT_NEAR(std::log10(luminositymass(10.0)), 3.740384615, 1e-12);
    masslumoption = 0;
    EXPECT_NEAR(std::log10(luminositymass(10.0)), 3.409, 1e-12);
    masslumoption = 2;
    EXPECT_NEAR(std::log10(luminositymass(10.0)), 3.558592857, 1e-12);
    // Below one solar mass law 1 flattens: b(0.5) = 3.277884615 - 0.4625 log10 2.
    masslumoption = 1;
    double b = 0.4625 * std::log10(0.5) + 3.277884615;
    EXPECT_NEAR(luminositymass(0.5), std::exp(std::log(0.5) * b), 1e-15);
}

TEST(LuminosityMass, UnknownOptionAppliesLawZeroAndIsReset)
{
    KeepOption keep;
    masslumoption = 0;
    double law0 = luminositymass(2.0);
    EXPECT_EQ(law0, elemexp(elemlog(2.0) * 3.409));
    for (int option : {7, -1, 4}) {
        masslumoption = option;
        EXPECT_EQ(luminositymass(2.0), law0) << option;
        EXPECT_EQ(masslumoption, 0) << option;
    }
}
