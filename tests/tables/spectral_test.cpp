// Spectral-type temperatures: the run-start reset, both table layers, the
// interpolating lookup and the assignment of a dwarf type to a temperature.
#include <cmath>
#include <limits>
#include <gtest/gtest.h>

#include "state/state.h"
#include "tables/tables.h"

// Checks initspectable, which clears part of the global run state and fills spectable, indexed by
// layer (1 giants, 2 dwarfs), letter row and subtype. templookup reads a whole subtype and
// templookup2 interpolates between neighbours, while setspectype goes the other way and stores a
// type in sp for a given temperature. Each test calls initspectable itself before using the table.
TEST(InitSpecTable, ResetsTheDerivedStateOnly)
{
    xtc[0] = 1.5e7;
    bclratio[0] = 2.0;
    scclaytonluminosity[0] = 3.0;
    ro1 = 4.0;
    r1 = 5.0;
    age = 6.0;
    lascorei = 7;
    lradmax = 8.0;
    claylum[0][29] = 9.0;
    gloke[0] = 10.0;
    conveclum[0][12] = 11.0;
    chemx[0] = 0.7;
    nucmixflag = 2;
    sp[0].surftemp = 5770.0;
    corex = 0.5;
    normalizeclayton = 1.25;

    initspectable();

    EXPECT_EQ(xtc[0], 0.0);
    EXPECT_EQ(bclratio[0], 0.0);
    EXPECT_EQ(scclaytonluminosity[0], 0.0);
    EXPECT_EQ(ro1, 0.0);
    EXPECT_EQ(r1, 0.0);
    EXPECT_EQ(age, 0.0);
    EXPECT_EQ(lascorei, 0);
    EXPECT_EQ(lradmax, 0.0);
    EXPECT_EQ(claylum[0][29], 0.0);
    EXPECT_EQ(gloke[0], 0.0);
    EXPECT_EQ(conveclum[0][12], 0.0);
    // From here on the values set above must survive: the reset is selective, not a clearing of
    // all globals.
    EXPECT_EQ(chemx[0], 0.7);
    EXPECT_EQ(nucmixflag, 2);
    EXPECT_EQ(sp[0].surftemp, 5770.0);
    EXPECT_EQ(corex, 0.5);
    EXPECT_EQ(normalizeclayton, 1.25);
    // The reset leaves nucmixflag alone, so the 2 set above would otherwise carry over into later
    // tests in the same process.
    nucmixflag = 4;
}

TEST(InitSpecTable, Layers)
{
    initspectable();
    // Giants have no temperature for O, B, A, F and G0 to G4.
    int zeros = 0;
    for (int row = 0; row < 7; row++)
        for (int sub = 0; sub < 11; sub++)
            zeros += spectable[1][row][sub] == 0.0;
    // Four full rows of 11 give 44, and G0 to G4 add 5.
    EXPECT_EQ(zeros, 49);
    EXPECT_EQ(spectable[1][4][5], 5010.0);
    EXPECT_EQ(spectable[1][4][6], 4963.33);
    EXPECT_EQ(spectable[1][4][7], 4916.66);
    EXPECT_EQ(spectable[1][5][0], 4720.0);
    EXPECT_EQ(spectable[1][6][10], 2200.0);

    EXPECT_EQ(spectable[2][0][0], 38000.0);
    EXPECT_EQ(spectable[2][0][10], 31900.0);
    EXPECT_EQ(spectable[2][1][0], 30000.0);
    EXPECT_EQ(spectable[2][2][8], 7952.5);
    EXPECT_EQ(spectable[2][3][6], 6426.66);
    EXPECT_EQ(spectable[2][3][10], 5990.0); // F10 is not G0
    EXPECT_EQ(spectable[2][4][0], 5920.0);
    EXPECT_EQ(spectable[2][4][3], 5723.33);
    EXPECT_EQ(spectable[2][5][8], 4287.5);
    EXPECT_EQ(spectable[2][6][9], 2506.67);
    EXPECT_EQ(spectable[2][6][10], 2353.34);

    // The dwarf temperatures never rise along O0 ... M10.
    double prev = spectable[2][0][0];
    for (int row = 0; row < 7; row++)
        for (int sub = 0; sub < 11; sub++) {
            // Equal neighbours are allowed. The first pass compares O0 with itself.
            EXPECT_LE(spectable[2][row][sub], prev) << row << " " << sub;
            EXPECT_GT(spectable[2][row][sub], 0.0);
            prev = spectable[2][row][sub];
        }
}

TEST(TempLookup, WholeSubtypes)
{
    initspectable();
    // The letter V gives 5770 whatever the subtype or class.
    EXPECT_EQ(templookup('V', 0, 1), 5770.0);
    EXPECT_EQ(templookup('V', 9, 2), 5770.0);
    EXPECT_EQ(templookup('M', 3, 1), 3300.0);
    EXPECT_EQ(templookup('M', 3, 2), 3360.0);
    EXPECT_EQ(templookup('M', 3, 3), 3360.0); // supergiants read the dwarf layer
    EXPECT_EQ(templookup('A', 1, 1), 0.0);
    EXPECT_EQ(templookup('B', 7, 7), 14500.0);
}

TEST(TempLookup2, StatedCases)
{
    initspectable();
    struct Case { char letter; double sub; int cls; double temp; };
    // G2.5 is the midpoint of 5780 and 5723.33, which is 5751.665. Subtype 10 is the last column,
    // so M10 must come back as stored, with no neighbour to blend in.
    const Case cases[] = {
        {'G', 2.0, 2, 5780.0},
        {'G', 2.5, 2, 5751.665},
        {'G', 4.5, 2, 5638.33},
        {'K', 3.0, 1, 4210.0},
        {'K', 3.0, 5, 4706.0},
        {'F', 5.0, 1, 0.0},
        {'G', 4.5, 1, 2505.0}, // half of G5 against the missing G4
        {'V', 7.3, 1, 5770.0},
        {'O', 0.0, 2, 38000.0},
        {'M', 10.0, 2, 2353.34},
        {'M', 10.0, 1, 2200.0},
    };
    for (const Case& cs : cases)
        EXPECT_EQ(templookup2(cs.letter, cs.sub, cs.cls), cs.temp)
            << cs.letter << cs.sub << " class " << cs.cls;
}

TEST(TempLookup2, StraightLineWithinEveryInterval)
{
    initspectable();
    // Stops at 9 because pt + 1 must stay within the last column, 10.
    for (int pt = 0; pt < 10; pt++) {
        double hot = templookup('B', pt, 2);
        double cool = templookup('B', pt + 1, 2);
        EXPECT_NEAR(templookup2('B', pt + 0.25, 2), cool + (hot - cool) * 0.75, 1e-9) << pt;
    }
}

TEST(SetSpecType, StatedCases)
{
    initspectable();
    struct Case { double temp; char letter; double sub; };
    // A temperature between two entries takes the cooler one: 5770 lies between G2 (5780) and G3
    // (5723.33) and becomes G3, though G2 is nearer. Values beyond either end are held at O0 or
    // M10, and NaN also ends at M10.
    const Case cases[] = {
        {38000.0, 'O', 0.0},
        {37999.0, 'O', 8.0},
        {5770.0, 'G', 3.0},
        {5000.0, 'K', 2.0},
        {7000.0, 'F', 2.0},
        {1.0e6, 'O', 0.0},
        {2353.34, 'M', 10.0},
        {2353.33, 'M', 10.0},
        {100.0, 'M', 10.0},
        {-5.0, 'M', 10.0},
        {std::numeric_limits<double>::quiet_NaN(), 'M', 10.0},
    };
    for (const Case& cs : cases) {
        // Start from values no case expects, so a field that setspectype fails to write shows up.
        sp[0].spectcode = 'X';
        sp[0].spectnumber = -1.0;
        sp[0].classification = 7;
        setspectype(cs.temp, 0);
        EXPECT_EQ(sp[0].spectcode, cs.letter) << cs.temp;
        EXPECT_EQ(sp[0].spectnumber, cs.sub) << cs.temp;
        EXPECT_EQ(sp[0].classification, 2) << cs.temp;
    }
}
