// Transcripts of the bolometric-angle calculator: the worked example, a
// grazing angle, equal air masses and the "%d" repeat answer.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "harness/text.h"

namespace {

const std::string intro =
    "bolocal() - Computes:\n"
    "  1) The bolometric correction B.C. from observations of\n"
    "     the visual magnitudes m1, m2 made at the zenith \n"
    "     angles alpha1, alpha2 degrees.\n"
    "  2) The visual magnitude m0 expectation value for the\n"
    "     star when at the zenith, when alpha is zero.\n"
    "     This is the visual magnitude input to TOLVANE.\n"
    "  3) The corrected magnitude m_bol expected when the\n"
    "     visual magnitude is measured above the atmosphere.\n\n";

const std::string prompts =
    "Enter alpha1, the zenith angle for m1 in floating-point: "
    "Enter alpha2, the zenith angle for m2 in floating-point: "
    "Enter m1, the visual magnitude at alpha1 in floating-point: "
    "Enter m2, the visual magnitude at alpha2 in floating-point: \n";

const std::string reference =
    "Ref.: R. H. Hardie, Photoelectric Reductions, in Astronomical Techniques, ed. W. A. Hiltner, 1962.\n";

const std::string repeatprompt = "\nEnter 1 to continue or 0 to exit:\n";

// The zenith and 60 degrees: cos(60 deg) with 3.14159/180 is 0.50000077,
// so sec2 = 1.9999969, bc = -0.3000009, m0 = 5 and m_bol = 4.6999991.
const std::string example =
    intro + prompts +
    "m1 = 5.000000, alpha1 = 0.000000 degrees, alpha1 = 0.000000 radians\n"
    "m2 = 5.300000, alpha2 = 60.000000 degrees, alpha1 = 1.047197 radians\n"
    "\ncos(alpha1) = 1.000000, sec(alpha1)= 1.000000 .\n"
    "cos(alpha2) = 0.500001, sec(alpha2)= 1.999997 .\n"
    "\nB.C. = -0.300001, m0 = 5.000000, m_bol = 4.699999.\n" +
    reference + repeatprompt;

} // namespace

TEST(BolometricCalculator, ZenithAndSixtyDegrees)
{
    RunResult run = runpelor("13\n0\n60\n5.0\n5.3\n0\n18\n");
    EXPECT_EQ(firstsection(run.out), example);
    EXPECT_EQ(run.status, 0);
}

TEST(BolometricCalculator, NinetyDegreesGivesAFiniteAirMass)
{
    // 90 x 0.017453277777777776 falls 1.3268e-6 short of a right angle.
    RunResult run = runpelor("13 0 90 5 6 0 18\n");
    std::string s = firstsection(run.out);
    EXPECT_NE(s.find("m2 = 6.000000, alpha2 = 90.000000 degrees, alpha1 = 1.570795 radians\n"), std::string::npos) << s;
    EXPECT_NE(s.find("cos(alpha2) = 0.000001, sec(alpha2)= 753695."), std::string::npos) << s;
    EXPECT_NE(s.find("\nB.C. = -0.000001, m0 = 5.000000, m_bol = 4.999999.\n"), std::string::npos) << s;
}

TEST(BolometricCalculator, EqualAirMassesAskAgain)
{
    // Equal angles, then angles symmetric about the zenith, then a valid pair.
    RunResult run = runpelor("13 30 30 5 6 -30 30 5 6 0 60 5.0 5.3 0 18\n");
    std::string again = "Equal air masses: the two zenith angles must differ. Try again.\n";
    std::string equal =
        intro + prompts +
        "m1 = 5.000000, alpha1 = 30.000000 degrees, alpha1 = 0.523598 radians\n"
        "m2 = 6.000000, alpha2 = 30.000000 degrees, alpha1 = 0.523598 radians\n"
        "\ncos(alpha1) = 0.866026, sec(alpha1)= 1.154700 .\n"
        "cos(alpha2) = 0.866026, sec(alpha2)= 1.154700 .\n" + again;
    std::string symmetric =
        intro + prompts +
        "m1 = 5.000000, alpha1 = -30.000000 degrees, alpha1 = -0.523598 radians\n"
        "m2 = 6.000000, alpha2 = 30.000000 degrees, alpha1 = 0.523598 radians\n"
        "\ncos(alpha1) = 0.866026, sec(alpha1)= 1.154700 .\n"
        "cos(alpha2) = 0.866026, sec(alpha2)= 1.154700 .\n" + again;
    EXPECT_EQ(firstsection(run.out), equal + symmetric + example);
}

TEST(BolometricCalculator, RepeatAnswerIsAnIntegerScan)
{
    struct Case {
        const char* answer;
        int passes;              // calculations shown
        const char* menuanswer;  // what the menu then reads
    };
    // 0 and 2 return; 1 runs again; 1.5 runs again with .5 as the next
    // angle; a letter is not consumed, so it runs again and answers alpha1.
    const Case cases[] = {
        {"0", 1, "18"},
        {"2", 1, "18"},
        {"-1", 1, "18"},
        {"1 0 60 5.0 5.3 0", 2, "18"},
        {"1.5 60 5.0 5.3 0", 2, "18"},
        {"x 60 5.0 5.3 0", 2, "18"},
    };
    for (const Case& c : cases) {
        RunResult run = runpelor(std::string("13 0 60 5.0 5.3 ") + c.answer + "\n" + c.menuanswer + "\n");
        std::string s = firstsection(run.out);
        size_t passes = 0;
        for (size_t at = s.find(intro); at != std::string::npos; at = s.find(intro, at + 1))
            passes++;
        EXPECT_EQ(passes, static_cast<size_t>(c.passes)) << c.answer;
        EXPECT_EQ(s.substr(0, example.size()), example) << c.answer;
        EXPECT_EQ(run.out.substr(run.out.size() - 17), "Entered 18\nExit.\n") << c.answer;
    }

    RunResult half = runpelor("13 0 60 5.0 5.3 1.5 60 5.0 5.3 0 18\n");
    EXPECT_NE(half.out.find("m1 = 5.000000, alpha1 = 0.500000 degrees, alpha1 = 0.008727 radians\n"),
              std::string::npos);
    RunResult letter = runpelor("13 0 60 5.0 5.3 x 60 5.0 5.3 0 18\n");
    EXPECT_EQ(firstsection(letter.out), example + example);
}

TEST(BolometricCalculator, LargeRepeatAnswerSaturatesAndReturns)
{
    RunResult run = runpelor("13 0 60 5.0 5.3 99999999999999999999 18\n");
    EXPECT_EQ(firstsection(run.out), example);
}
