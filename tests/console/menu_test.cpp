// Transcripts of the main menu loop: selections, refusals, end of input.
#include <gtest/gtest.h>

#include "harness/harness.h"

namespace {

const std::string menu =
    "PELOR - physics of one main-sequence star, C++ edition of 2026-12-22.\n"
    "Polytrope models with fusion, opacity and energy transport, shell by shell.\n"
    "Basic results for the model you define are written to pelor.txt.\n"
    "THIS FILE IS REWRITTEN when pelor.exe is executed, so save files.\n"
    "File pelor.txt is written to the same directory pelor.exe inhabits.\n"
    "Aller,1961 [Clayton,Chiu] Abundances: X=0.60, Y=0.38, Z=0.02.\n"
    "ENTER THE QUENTIL - Version for detailed structure calculations.\n"
    " 1 Display more sample input - main sequence star data & help.\n"
    " 2 TOLVANE from distance, visual magnitude, and spectral type.\n"
    " 3 Display references and more help.\n"
    " 4 View spectral-type vs. surface temperature.\n"
    " 5 View additional spectral data.\n"
    " 6 Display brightest star distance, visual magnitude, spectral type.\n"
    " 7 Display nearest star distance, visual magnitude, spectral type.\n"
    " 8 Display characteristics of white dwarfs.\n"
    " 9 Display Main Sequence stellar properties for TOLVANE setup.\n"
    "10 Display giant star characteristics.\n"
    "11 Display supergiant star characteristics.\n"
    "12 TOLVANE Polytropic M,R modeler for H-burning Main Sequence stars.\n"
    "13 Bolometric calculations from measurements at different angles.\n"
    "14 Display or refigure abundances of the elements used in PELOR.\n"
    "15 Display or refigure opacities used in PELOR.\n"
    "16 Display or refigure the mix of nuclear reactions used in PELOR.\n"
    "17 Select or modify mass-luminosity equation option.\n"
    "18 to exit PELOR: ";

const std::string returnprompt = "ENTER any number to return to the main menu: ";

void page(const std::string& dir, const std::string& name, const std::string& text)
{
    writefile(dir + "/kv/" + name, text);
}

} // namespace

TEST(MainMenu, TruncatedSelectionEndsTheProgram)
{
    RunResult run = runpelor("18.7\n");
    EXPECT_EQ(run.out, menu + "Entered 18\nExit.\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST(MainMenu, SelectionsOutsideTheMenuAreRefused)
{
    struct Case { const char* token; const char* shown; };
    const Case cases[] = {{"0", "0"}, {"19", "19"}, {"-3", "-3"}, {"abc", "0"}, {"-0.7", "0"}};
    for (const Case& c : cases) {
        RunResult run = runpelor(std::string(c.token) + "\n18\n");
        std::string expect = menu + "Entered " + c.shown + "\n" +
                             "Select underfined. Try again." + menu + "Entered 18\nExit.\n";
        EXPECT_EQ(run.out, expect) << c.token;
        EXPECT_EQ(run.status, 0);
    }
}

TEST(MainMenu, NumericPrefixAndExponentSelectEntries)
{
    // 1e1 runs entry 10, the giants page; 2xyz starts the model dialogue.
    RunOptions options;
    options.setup = [](const std::string& dir) { page(dir, "kvgiants.txt", "GIANTS\n$notes"); };
    RunResult giants = runpelor("1e1 x 18\n", options);
    EXPECT_EQ(giants.out, menu + "Entered 10\nGIANTS\n" + returnprompt + menu + "Entered 18\nExit.\n");

    RunResult model = runpelor("2xyz\n");
    EXPECT_EQ(model.out.substr(0, menu.size() + 11), menu + "Entered 2\n\n");
    EXPECT_NE(model.out.find("MAIN SEQUENCE BATCH MODELING VARIABLE INPUT for 1 star.\n"), std::string::npos);
    EXPECT_EQ(model.status, 0);
}

TEST(MainMenu, TokenLeftOnTheLineAnswersTheNextPrompt)
{
    RunOptions options;
    options.setup = [](const std::string& dir) { page(dir, "kvtsurf.txt", "T$"); };
    RunResult run = runpelor("4 5\n18\n", options);
    EXPECT_EQ(run.out, menu + "Entered 4\nT" + returnprompt + menu + "Entered 18\nExit.\n");
}

TEST(MainMenu, EndOfInputEndsTheProgramQuietly)
{
    for (const char* input : {"", "\n  \n", "0\n"}) {
        RunResult run = runpelor(input);
        EXPECT_EQ(run.status, 0) << input;
        EXPECT_EQ(run.err, "pelor: end of input\n") << input;
        ASSERT_GE(run.out.size(), menu.size());
        EXPECT_EQ(run.out.substr(run.out.size() - menu.size()), menu) << input;
    }
}

TEST(MainMenu, LastTokenWithoutLineEndIsRead)
{
    RunResult run = runpelor("18");
    EXPECT_EQ(run.out, menu + "Entered 18\nExit.\n");
    EXPECT_EQ(run.status, 0);
}

TEST(MainMenu, VeryLongTokenIsReadWhole)
{
    std::string token(100000, '9');
    RunResult run = runpelor(token + "\n18\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Entered 2147483647\nSelect underfined. Try again."), std::string::npos);
}
