// The MK-type parser over spellings real catalogues print, and V from Gaia's
// G and BP-RP by the published polynomial at a few colours and both ends of
// its range.
#include <gtest/gtest.h>

#include <string>

#include "batch/batch_private.h"

namespace {

// Each spelling goes through mkparse and the outcome is compared field by field. Accepted types
// keep the subclass as text, so "1.5" stays "1.5". Of a range or pair the first entry counts:
// "K0III-IV" gives III, and "G8/K0III" gives G, 8 and the III that follows the second type.
// Suffixes such as "n", "e" or "..." are dropped, and Ia, Iab and Ib all become I.
TEST(MkType, CatalogueSpellings)
{
    struct Case {
        // A std::string, not a C string, so that one case can hold a leading NUL: its length 3 is
        // given explicitly, and its literal is split because "\05" would be read as a single octal
        // escape.
        std::string type;
        const char* letter;
        const char* subclass;
        const char* lclass; // "" when the type names none
        const char* fault;  // a piece of the refusal, "" when accepted
    };
    const Case cases[] = {
        {"G2V", "G", "2", "V", ""},
        {"K1.5III", "K", "1.5", "III", ""},
        {"B8IVn", "B", "8", "IV", ""},
        {"A0p", "A", "0", "", ""},
        {"M3.5Ve", "M", "3.5", "V", ""},
        {"K0III-IV", "K", "0", "III", ""},
        {"F5Ib", "F", "5", "I", ""},
        {"O9.5Iab", "O", "9.5", "I", ""},
        {"B1Ia+", "B", "1", "I", ""},
        {"G8III-IV", "G", "8", "III", ""},
        {"A1m", "A", "1", "", ""},
        {"K2.5V", "K", "2.5", "V", ""},
        {"M4.5V", "M", "4.5", "V", ""},
        {"B2IV-V", "B", "2", "IV", ""},
        {"F5 IV-V", "F", "5", "IV", ""},
        {"G8/9III", "G", "8", "III", ""},
        {"G8/K0III", "G", "8", "III", ""},
        {"K0IIIFe-0.5", "K", "0", "III", ""},
        {"A2Vs...", "A", "2", "V", ""},
        {"F0IV:", "F", "0", "IV", ""},
        {"K3IIb", "K", "3", "II", ""},
        {"sdB5", "", "", "", "the subclass 0 to 10 must follow the letter"},
        {"M0VI", "M", "0", "VI", ""},
        {"DA", "", "", "", "the subclass 0 to 10 must follow the letter"},
        {"Ap", "", "", "", "the subclass 0 to 10 must follow the letter"},
        {"Fm", "", "", "", "the subclass 0 to 10 must follow the letter"},
        {"M.", "", "", "", "the subclass 0 to 10 must follow the letter"},
        {"G", "", "", "", "the subclass 0 to 10 must follow the letter"},
        {"W5", "", "", "", "unknown letter"},
        {std::string("\0" "5V", 3), "", "", "", "unknown letter"},
        {"G11V", "", "", "", "outside 0 to 10"},
        {"G2VIII", "", "", "", "luminosity class VIII"},
    };
    for (const Case& c : cases) {
        // For the case starting with NUL the pointer moves on by one, so the trace shows "5V"
        // instead of an empty text.
        SCOPED_TRACE(c.type.c_str() + (c.type[0] == '\0'));
        mktype t = mkparse(c.type);
        // A refusal is matched by a piece of its message only; the other fields are not compared.
        if (*c.fault != '\0') {
            EXPECT_NE(t.fault.find(c.fault), std::string::npos) << t.fault;
            continue;
        }
        EXPECT_EQ(t.fault, "");
        EXPECT_EQ(t.letter, c.letter);
        EXPECT_EQ(t.subclass, c.subclass);
        EXPECT_EQ(t.lclass, c.lclass);
    }
}

TEST(GaiaV, ThePublishedRelationAndItsRange)
{
    // G - V = -0.02704 + 0.01424 c - 0.2156 c^2 + 0.01426 c^3, summed by hand.
    struct Case {
        double bprp, gminusv;
    };
    // Each sum lists the terms in rising powers of the colour: at 2.0 they are 0.01424 x 2, 0.2156
    // x 4 and 0.01426 x 8.
    const Case cases[] = {
        {0.0, -0.02704},
        {1.0, -0.02704 + 0.01424 - 0.2156 + 0.01426},            // -0.21414
        {2.0, -0.02704 + 0.02848 - 0.8624 + 0.11408},            // -0.74688
        {-0.5, -0.02704 - 0.00712 - 0.0539 - 0.0017825},         // -0.0898425
        {5.0, -0.02704 + 0.0712 - 5.39 + 1.7825},                // -3.56334
    };
    // V is G minus (G - V), so G = 10 at colour 1.0 must give 10.21414.
    for (const Case& c : cases)
        EXPECT_NEAR(gaiav(10.0, c.bprp), 10.0 - c.gminusv, 1e-12) << c.bprp;
    // The range is open: both ends are refused here, although gaiav itself is evaluated at them
    // above.
    EXPECT_TRUE(gaiacolourvalid(-0.4999));
    EXPECT_TRUE(gaiacolourvalid(4.9999));
    EXPECT_FALSE(gaiacolourvalid(-0.5));
    EXPECT_FALSE(gaiacolourvalid(5.0));
    EXPECT_FALSE(gaiacolourvalid(7.0));
}

} // namespace
