// Transcripts of the MR modeler: radius and luminosity modes, the choices
// reduced to 0, the class-code abort, the synthetic magnitude, and what the
// derivation and the report make of a modeler model.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness/harness.h"
#include "harness/text.h"

namespace {

// Runs the program on scripted menu answers and compares its console text, and the pelor.txt it
// leaves, with fixed text. In the input 12 opens the modeler and the final 18 exits from the menu;
// the answers between must stand in the order of the prompts, because one too many or too few
// shifts all that follow. A one-line help page put in the run's folder makes each showing of that
// page visible in the transcript. The transcript is cut at known marks, so the chemistry editor's
// table need not be spelled out. The later tests read on past the modeler's own lines into the
// derivation and the report.
const std::string help = "MODELER HELP\n";

RunOptions withhelp()
{
    RunOptions options;
    // The transcripts expect the next prompt straight after the help line, so the page must stop
    // at the $ and "notes" must not reach the console.
    options.setup = [](const std::string& dir) { writefile(dir + "/kv/kvsketch.txt", help + "$notes"); };
    return options;
}

const std::string rmodelines =
    "The radius R may be specified directly. Then  L/Lsun is computed\n"
    "from M/Msun and Teff is computed from Teff(L/Lsun,R/Rsun).\n"
    "Alternatively R/Rsun is computed as R(L/Lsun,Teff),\n"
    "where L/Lsun & Teff are observed and L_nuclear(R,M) is computed.\n"
    "ENTER 0 to specify R, or 1 to determine R(L/Lsun,Tsurface): ";

const std::string classlines =
    "Class codes   :   1->I,Ia,supergiants, 2->II,bright giants\n"
    "3->III, giants,   4->IV, subgiants,    5->V, ZAMS Main Seq.\n"
    "6->VI, subdwarfs, 7->VII,white dwarfs, 8->V,dwarf, or unknown.\n"
    "ENTER preliminary classification code 1-8, or 0 to abort: ";

// Printed when answer 30 leaves the chemistry editor; the tests cut here to skip the editor's
// output.
const std::string editorend = "Wrote abundances in parts by weight to kv/abundan.txt.\n";
const std::string closing = "ENTER 0->menu,1->MR Modeler:";
// Ends in a space with no newline, so the closing prompt follows on the same line.
const std::string reportline = "Report=pelor.txt,PELOR directory. ";

// The Sun built in radius mode: mass 1, structure entry s, choice entry,
// radius 1, and its distance.
std::string suninput(const std::string& structure = "0", const std::string& choice = "0")
{
    // After the radius, 1 opens the chemistry and 30 leaves it; then come the name, the distance,
    // class code 8 and 0 for the menu. The choice must be one that ends up as radius mode:
    // luminosity mode asks for a luminosity, a temperature and a confirmation instead of the
    // single radius, which would put the rest out of step.
    return "12 1 " + structure + " " + choice + " 1 1 30 Sun 1.581395349e-5 8 0\n18\n";
}

// Keeps the mark itself in the result. A missing mark gives a text naming it, so a failed
// comparison shows which mark was not found.
std::string before(const std::string& text, const std::string& mark)
{
    size_t at = text.find(mark);
    return at == std::string::npos ? "<" + mark + " missing>" : text.substr(0, at + mark.size());
}

// Starts just behind the first occurrence of the mark, which is itself left out.
std::string after(const std::string& text, const std::string& mark)
{
    size_t at = text.find(mark);
    return at == std::string::npos ? "<" + mark + " missing>" : text.substr(at + mark.size());
}

bool has(const std::string& text, const std::string& piece)
{
    return text.find(piece) != std::string::npos;
}

} // namespace

TEST(MrModeler, SunFromMassAndRadius)
{
    RunResult run = runpelor(suninput(), withhelp());
    std::string s = firstsection(run.out);
    EXPECT_EQ(before(s, "ENTER 1 to examine or modify the chemistry: "),
              help + "ENTER the Mass in solar masses: " + help + "M/Msun = 1.000000.\n"
              "ENTER 0 for stnd model n=3 polytrope, else 1 for n=1.5: " + help +
              "M/Msun = 1.000000, starform = 0.\n" + rmodelines +
              "ENTER the Radius in solar radii: " + help +
              "M/Msun = 1.000000, R/Rsun = 1.000000\n"
              "Option 0 Mass-Luminosity Law L/Lsun = 1.000000. \n"
              "Surface Temperature(R,L(M)) = 5770.000000 degrees Kelvin.\n"
              "ENTER 1 to examine or modify the chemistry: ");
    // Input is not echoed, so the editor's heading follows its prompt on the same line.
    EXPECT_TRUE(has(s, "ENTER 1 to examine or modify the chemistry: ELEMENT ABUNDANCES:"));

    // These two lines come back after the editor, after the name and again after the class code,
    // so they are written once here.
    const std::string shown = "Surface Temperature = 5770.000000 degrees Kelvin.\n"
                              "M/Msun = 1.000000, R/Rsun = 1.000000, L/Lsun = 1.000000. \n";
    // The two bolometric corrections cancel at 5770 K; the distance
    // 1.581395349e-5 LY is 1 AU to nine places.
    EXPECT_EQ(before(after(s, editorend), "Spectral type G3.\n"),
              help + shown + "ENTER Star_Name, no spaces, < 50 chars: " +
              help + shown + "StarName: Sun.\nSolar distance is 1.581395349e-5 LY.\n"
              "ENTER the model distance in Light-Years: " +
              help + shown + "StarName = Sun, Distance = 0.000016 LY.\n" + classlines +
              "\nTOLVANE\n" + shown + "StarName = Sun, Distance = 0.000016 LY.\n"
              "n=3, gamma=4/3 polytrope, H-depleted core: Main Sequence assumed.\n"
              "At 1.581395e-05 LY, m_vis = -26.740000, Spectral type G3.\n");
    EXPECT_EQ(s.substr(s.size() - closing.size()), closing);
    EXPECT_EQ(run.status, 0);
}

TEST(MrModeler, SunFromLuminosityAndTemperature)
{
    // After choice 1 the answers are luminosity 1, temperature 5770 and 1 to accept the trial
    // values; from the chemistry on they match radius mode.
    RunResult run = runpelor("12 1 0 1 1 5770 1 1 30 Sun 1.581395349e-5 8 0\n18\n", withhelp());
    std::string s = firstsection(run.out);
    EXPECT_TRUE(has(s, rmodelines +
                           "M/Msun = 1.000000.\n"
                           "ENTER Lobserved/Lsun: L_observed/Lsun = 1.000000. \n"
                           "ENTER Surface temperature: "
                           "Surface Temperature = 5770.000000 degrees Kelvin.\n"
                           "L_observed/Lsun = 1.000000. \n"
                           "Trial M/Msun = 1.000000, R/Rsun(L_observed,Teff) = 1.000000.\n"
                           "ENTER 1 to continue with values above: "
                           "ENTER 1 to examine or modify the chemistry: ")) << s;
    // The same star reached from the other side: radius 1 is now the result, and magnitude and
    // type must agree with the radius-mode run.
    EXPECT_TRUE(has(s, "At 1.581395e-05 LY, m_vis = -26.740000, Spectral type G3.\n")) << s;
    // The help page is shown six times in this mode, and never with a prompt.
    size_t pages = 0;
    for (size_t at = s.find(help); at != std::string::npos; at = s.find(help, at + 1))
        pages++;
    // Three pages come before the mode choice and one each after the editor, the name and the
    // distance. Radius mode has a seventh, after the radius entry.
    EXPECT_EQ(pages, 6u);
    EXPECT_FALSE(has(s, "return to the main menu"));
}

TEST(MrModeler, ChoicesOutsideZeroAndOneBecomeZero)
{
    struct Case {
        const char* entry;
        int starform;
    };
    // Only 1 selects the other structure. 0.9 would become 1 if it were rounded, and "abc" must be
    // used up as one answer or the later ones would shift.
    for (const Case& c : {Case{"1", 1}, Case{"2", 0}, Case{"-1", 0}, Case{"abc", 0}, Case{"0.9", 0}}) {
        RunResult run = runpelor(suninput(c.entry), withhelp());
        std::string s = firstsection(run.out);
        EXPECT_TRUE(has(s, "M/Msun = 1.000000, starform = " + std::to_string(c.starform) + ".\n")) << c.entry;
        // Either structure prints the n=3 assumption line.
        EXPECT_TRUE(has(s, "n=3, gamma=4/3 polytrope, H-depleted core: Main Sequence assumed.\n")) << c.entry;
    }
    // Radius-or-luminosity entry 7 (and 2.5) is the radius mode.
    for (const char* entry : {"7", "2.5", "-1"}) {
        RunResult run = runpelor(suninput("0", entry), withhelp());
        EXPECT_TRUE(has(firstsection(run.out), rmodelines + "ENTER the Radius in solar radii: ")) << entry;
    }
}

TEST(MrModeler, ClassCodeZeroAbandonsThePass)
{
    RunResult run = runpelor("12 1 0 0 1 1 30 Sun 10 0\n18\n", withhelp());
    std::string s = firstsection(run.out);
    // The section ends at the class prompt: the closing prompt is not asked, so the 18 that
    // follows is read by the menu.
    EXPECT_EQ(s.substr(s.size() - classlines.size()), classlines);
    EXPECT_FALSE(has(run.out, "TOLVANE\n"));
    EXPECT_FALSE(run.exists("pelor.txt"));
    // The expected ending is 17 characters long, 11 for "Entered 18" and 6 for "Exit.", newlines
    // included.
    EXPECT_EQ(run.out.substr(run.out.size() - 17), "Entered 18\nExit.\n");
}

TEST(MrModeler, AnyNonzeroClassCodeBuildsTheModel)
{
    // 9 and -2 lie outside the 1-8 of the prompt and are still taken; only 0 abandons the pass.
    for (const char* code : {"1", "9", "-2", "3.7"}) {
        RunResult run = runpelor(std::string("12 1 0 0 1 1 30 Sun 10 ") + code + " 0\n18\n", withhelp());
        EXPECT_TRUE(has(firstsection(run.out), classlines + "\nTOLVANE\n")) << code;
    }
}

TEST(MrModeler, CoolStarIsTypeM10)
{
    // Luminosity mode lets the temperature be entered directly. At 2000 K the subclass reaches two
    // digits and is not held at 9.
    RunResult run = runpelor("12 0.3 0 1 0.01 2000 1 1 30 Cool 10 8 0\n18\n", withhelp());
    EXPECT_TRUE(has(firstsection(run.out), ", Spectral type M10.\n")) << firstsection(run.out);
}

TEST(MrModeler, StarNameKeepsFortyNineCharacters)
{
    std::string name(60, 'n');
    // Letters at positions 45 to 54 mark the cut: 49 characters are 45 n's and ABCD, so a cut one
    // place off would lose the D or show the E.
    name.replace(45, 10, "ABCDEFGHIJ");
    RunResult run = runpelor("12 1 0 0 1 1 30 " + name + " 10 0\n18\n", withhelp());
    EXPECT_TRUE(has(firstsection(run.out), "StarName: " + name.substr(0, 49) + ".\n"));
}

TEST(MrModeler, UnreadableHelpPageOnlyPrintsItsMessage)
{
    RunOptions options;
    options.setup = [](const std::string& dir) {
        std::filesystem::remove_all(dir + "/kv/kvsketch.txt");
        // A folder under the file's name cannot be read as a file even by root, for whom removing
        // permissions would change nothing.
        std::filesystem::create_directory(dir + "/kv/kvsketch.txt");
    };
    RunResult run = runpelor("12 1 0 0 1 1 30 Sun 10 0\n18\n", options);
    std::string s = firstsection(run.out);
    EXPECT_EQ(before(s, "M/Msun = 1.000000.\n"),
              "Cannot read file kv/kvsketch.txt.\nENTER the Mass in solar masses: "
              "Cannot read file kv/kvsketch.txt.\nM/Msun = 1.000000.\n");
}

TEST(MrModeler, AnswerOneStartsAnotherPass)
{
    // The second pass builds a 2 solar-mass star by law 0 and is abandoned.
    RunResult run = runpelor("12 1 0 0 1 1 30 Sun 1.581395349e-5 8 1.5 2 0 0 1.6 1 30 Two 10 0\n18\n",
                             withhelp());
    std::string s = firstsection(run.out);
    EXPECT_TRUE(has(s, closing + help + "ENTER the Mass in solar masses: " + help + "M/Msun = 2.000000.\n")) << s;
    // Mass 1 gives luminosity 1 under any plain power law, so it takes a mass of 2 to pin the
    // exponent down.
    EXPECT_TRUE(has(s, "Option 0 Mass-Luminosity Law L/Lsun = 10.622121. \n")) << s;
    EXPECT_EQ(s.substr(s.size() - classlines.size()), classlines);
}

// ---- With the derivation and the report ----

TEST(MrModelerDerivation, UsesTheModelersLuminosityMassAndRadius)
{
    RunResult run = runpelor(suninput(), withhelp());
    std::string s = after(firstsection(run.out), "Spectral type G3.\n");
    EXPECT_EQ(s.substr(0, 18), "Process 1 models.\n");
    // The text stops inside the correction's digits, so only -0.06882 is fixed and later decimals
    // are free.
    EXPECT_TRUE(has(s, "\nPELOR Star=Sun  MR Modeler Report.\n"
                       "Spectral type = G3.0. Surface temp = 5.770000e+03 deg Kelvin.\n"
                       "L/Lsun = 1.000000e+00, with bolometric correction BC = -0.06882")) << s;
    EXPECT_TRUE(has(s, "\nM/Msun = 1.000000 , entered by mr-modeler.\n"
                       "R/Rsun = 1.000000e+00, set by mr-modeler.\n"
                       "Visual magnitude   m = -26.740000,")) << s;
    EXPECT_FALSE(has(s, "without bolometric correction"));
    EXPECT_TRUE(has(s, "n=3, gamma=4/3.\n"));
    EXPECT_TRUE(has(s, " Maximum L_radiative = "));
    EXPECT_EQ(s.substr(s.size() - reportline.size() - closing.size()), reportline + closing);
}

TEST(MrModelerDerivation, StructureOneIsTheSoftPolytrope)
{
    RunResult run = runpelor(suninput("1"), withhelp());
    std::string s = after(firstsection(run.out), "Spectral type G3.\n");
    EXPECT_TRUE(has(s, "n=1.5, gamma=5/3.\n")) << s;
    EXPECT_TRUE(has(s, "Central Radiation pressure = "));
    // The modeler prints its own "n=3, gamma=4/3 polytrope" line for either structure. It lies
    // before the cut, and the full stop after 4/3 keeps it from matching as well.
    EXPECT_FALSE(has(s, "n=3, gamma=4/3.\n"));
}

TEST(MrModelerDerivation, ReportNamesTheModelerMode)
{
    // Entry 7 must be reported as radius mode. Type 0 is the same in both runs here; only the
    // source of the luminosity differs.
    RunResult radius = runpelor(suninput("0", "7"), withhelp());
    std::vector<std::string> lines = splitlines(radius.file("pelor.txt"));
    // Stops the test here, since indexing a missing line below would be undefined.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "PELOR: Main Sequence Structure Investigator. Report_File=pelor.txt.");
    EXPECT_EQ(lines[1], "An MR Modeler Report, type 0. L/Lsun determined by mass-lum law.");
    std::string report = radius.file("pelor.txt");
    EXPECT_FALSE(has(report, "prior to bolometric correction"));
    EXPECT_TRUE(has(report, "After bolometric corrections, the LMR quantities are:\n"
                            "L/Lsun = 1.000000, M/Msun = 1.000000, R/Rsun = 1.000000.\n\n"));

    RunResult lum = runpelor("12 1 0 1 1 5770 1 1 30 Sun 1.581395349e-5 8 0\n18\n", withhelp());
    lines = splitlines(lum.file("pelor.txt"));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "An MR Modeler Report, type 0. L/Lsun determined by user entry.");
}

TEST(MrModelerDerivation, ReportLineIsLeftOutWhenTheReportCannotBeWritten)
{
    RunOptions options = withhelp();
    // A copy taken before setup is replaced, so the new setup can still write the help page first.
    auto writehelp = options.setup;
    options.setup = [writehelp](const std::string& dir) {
        writehelp(dir);
        // A folder in the report's place keeps the file from being written; the derivation must
        // still run, and the pass must still reach its closing prompt with status 0.
        std::filesystem::create_directory(dir + "/pelor.txt");
    };
    RunResult run = runpelor(suninput(), options);
    std::string s = firstsection(run.out);
    EXPECT_TRUE(has(s, "Process 1 models.\n"));
    EXPECT_FALSE(has(s, reportline));
    EXPECT_EQ(s.substr(s.size() - closing.size()), closing);
    EXPECT_EQ(run.status, 0);
}
