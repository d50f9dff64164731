// Extreme but legal answers to the model dialogue: each run must reach the
// end of its report and the menu again, with inf or nan wherever the
// physics breaks down, and the luminosity check only where L is huge.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "harness/harness.h"
#include "harness/sunlike.h"
#include "harness/text.h"
#include "state/state.h"

namespace {

const std::string abortprompt = "May cause numeric exception! Enter 1 to continue or 2 to abort: ";
const std::string reportline = "Report file=pelor.txt in PELOR directory. Enter 1 for new run:";
const std::string ending = "18 to exit PELOR: Entered 18\nExit.\n";

struct Extreme {
    const char* name;
    std::function<void(Star&)> answers;
    bool hydrogenonly;                 // kv/abundan.txt holds hydrogen alone
    bool lumcheck;                     // L > 1e7 asks whether to go on
    std::vector<std::string> console;  // pieces the console must show
    std::vector<std::string> report;   // pieces pelor.txt must hold
};

// Parts by weight: hydrogen 1000, every other element 0, in the file layout.
std::string hydrogenfile()
{
    std::string text = "Abundances_in_parts_by_weight_TU_is_NULL\n";
    char line[64];
    for (int z = 0; z < 30; z++) {
        std::snprintf(line, sizeof line, "%c%c%c   %f\n", el2[z], el3[z], el4[z], z == 1 ? 1000.0 : 0.0);
        text += line;
    }
    return text + "Default is Aller 1961, Clayton pg.85.\n";
}

// The star of every case is the default one (5770 K, m = 4.83 at 10 pc,
// n = 3, chemistry 5) with one answer pushed to its limit. At 10 pc the
// absolute magnitude is the apparent one; the bolometric correction is
// -0.068824 at 5770 K and holds at -4.2 below log T = 3.42 and at -3.34
// above log T = 4.5.
const Extreme cases[] = {
    {"distance 1e300 light years", [](Star& s) { s.distance = "1 1e300"; }, false, true,
     {"\nEntered 1.000000e+300 light-years,\n",
      "L/Lsun = inf, with bolometric correction BC = -0.068824\n",
      "!Error!\nL/Lsun = inf >> Max = 10**6 for stable physical stars.\n",
      "The object is brighter than a typical supernova.\n"},
     {"Distance = 1.000000e+300 LY,\n", "L/Lsun = inf, M/Msun = inf, R/Rsun = inf.\n\n"}},
    {"distance 1e-300 light years", [](Star& s) { s.distance = "1 1e-300"; }, false, false,
     {"\nEntered 1.000000e-300 light-years,\n",
      "L/Lsun = 0.000000e+00, with bolometric correction BC = -0.068824\n",
      "M/Msun = 0.000000 , x = 3.409000  best mass-lum fit with BC.\n",
      "R/Rsun = 0.000000e+00 with bolometric corrections.\n"},
     {"Distance = 1.000000e-300 LY,\n", "L/Lsun = 0.000000, M/Msun = 0.000000, R/Rsun = 0.000000.\n\n",
      "Radius = 0.000000e+00 meters.\n", "nan"}},
    {"parallax 1e-300 arc-seconds", [](Star& s) { s.distance = "3 1e-300"; }, false, true,
     {"\nEntered 1.000000e-300 arc-seconds.\n", "        inf meters,\n", "        inf light-years,\n",
      "L/Lsun = inf, with bolometric correction BC = -0.068824\n"},
     {"Distance = inf LY,\n"}},
    {"magnitude +100", [](Star& s) { s.magnitude = "100"; }, false, false,
     {"Entered visual magnitude = 1.000000e+02.\n\n"},
     {"Visual magnitude = 100.000000. \n"}},
    {"magnitude -100", [](Star& s) { s.magnitude = "-100"; }, false, true,
     {"Entered visual magnitude = -1.000000e+02.\n\n",
      "The object is brighter than a typical supernova.\n"},
     {"Visual magnitude = -100.000000. \n"}},
    {"magnitude -100 on the n=1.5 polytrope",
     [](Star& s) {
         s.structure = "1";
         s.magnitude = "-100";
     },
     false, true, {"n=1.5, gamma=5/3.\n"}, {"Assumed polytropic structure: n=1.5, gamma=5/3.\n"}},
    {"temperature 1 K", [](Star& s) { s.type = "1 1"; }, false, false,
     {"WARNING: Entered 1.000000e+00 deg Kelvin NOT in 1900 < T < 50000.\n",
      "Equivilant to temp of spectral type M10 V.\n\n", ", with bolometric correction BC = -4.200000\n"},
     {"Surface temperature was specified as = 1.000000e+00 deg.Kelvin.\n",
      "Wavelength at emission maximum = 2900000.000000 nanometers.\n"}},
    {"temperature 1e9 K", [](Star& s) { s.type = "1 1e9"; }, false, false,
     {"WARNING: Entered 1.000000e+09 deg Kelvin NOT in 1900 < T < 50000.\n",
      "Equivilant to temp of spectral type O0 V.\n\n", ", with bolometric correction BC = -3.340000\n"},
     {"Surface temperature was specified as = 1.000000e+09 deg.Kelvin.\n"}},
    {"custom X = 1, Y = 0", [](Star& s) { s.chemistry = "3 1 0 0"; }, false, false,
     {"Heavy element abundance Z = 1.0 - X - Y = 0.000000.\n",
      "Model=0 chemistry: User-specified abundances:\nX = 1.000000, Y = 0.000000, Z = 0.000000, mu = 0.500000.\n"},
     {"X[H] = 1.000000, Y[He] = 0.000000, Z[hvy] = 0.000000.\n"}},
    {"custom X = 0.7, Y = 0.3", [](Star& s) { s.chemistry = "3 0.7 0.3 0"; }, false, false,
     {"Heavy element abundance Z = 1.0 - X - Y = 0.000000.\n",
      "X = 0.700000, Y = 0.300000, Z = 0.000000, mu = 0.615385.\n"},
     {"X[H] = 0.700000, Y[He] = 0.300000, Z[hvy] = 0.000000.\n"}},
    {"abundance table of hydrogen alone", [](Star& s) { s.chemistry = "6 30"; }, true, false,
     {"X(H) = 1.000000, Y(He) = 0.000000, Z(hvy) = 0.000000.\n",
      "Model=0 chemistry:X = 1.000000, Y = 0.000000, Z = 0.000000, mu = 0.500000.\n"},
     {" H  chem[1] = 1.000000      1000.000000\n", "He  chem[2] = 0.000000      0.000000\n",
      "X_CNO = 0.000000.\n"}},
    {"spectral type M10, giant class", [](Star& s) { s.type = "2 M 10 3"; }, false, false,
     {"\nNow spectral type = M10 III, giant.\n", "Surface_temp[spectype] of star = 2.200000e+03 Kelvin.\n"},
     {"Henry Draper OBAFGKM Spectral type = M10.0 III [giant].\n"}},
};

// The report must end with table II's closing lines: the omitted-entries
// line, the MAX(L_radiative) line and, when the radiative luminosity
// saturated, the two lines saying where.
void expectclosinglines(const std::string& report, const char* name)
{
    const std::string omitted = "\nLast 2 table entries omitted.\n";
    size_t at = report.rfind(omitted);
    ASSERT_NE(at, std::string::npos) << name;
    std::vector<std::string> tail = splitlines(report.substr(at + omitted.size()));
    ASSERT_TRUE(tail.size() == 1 || tail.size() == 3) << name << ": " << tail.size() << " closing lines";
    EXPECT_EQ(tail[0].substr(0, 19), "MAX(L_radiative) = ") << name;
    EXPECT_EQ(tail[0].substr(tail[0].size() - 6), " Lsun.") << name;
    if (tail.size() == 3) {
        const std::string saturated = "L_radiative saturated L_nuclear setting L_convective=0 at r/Rstar=";
        EXPECT_EQ(tail[1].substr(0, saturated.size()), saturated) << name;
        EXPECT_EQ(tail[2], " probably due to an error in the opacity model.") << name;
    }
    EXPECT_EQ(report.back(), '\n') << name;
}

} // namespace

TEST(ExtremeInputs, EveryRunReachesTheEndOfItsReportAndTheMenu)
{
    for (const Extreme& row : cases) {
        Star s;
        row.answers(s);
        if (row.lumcheck)
            s.newrun = "1\n" + s.newrun; // go on past the luminosity check
        RunOptions options;
        if (row.hydrogenonly)
            options.setup = [](const std::string& dir) { writefile(dir + "/kv/abundan.txt", hydrogenfile()); };
        RunResult run = runpelor(modelanswers(s) + "18\n", options);

        EXPECT_EQ(run.status, 0) << row.name;
        EXPECT_EQ(run.err, "") << row.name;
        EXPECT_EQ(count(run.out, abortprompt), row.lumcheck ? 1u : 0u) << row.name;
        EXPECT_EQ(count(run.out, reportline), 1u) << row.name;
        EXPECT_EQ(count(run.out, "18 to exit PELOR: "), 2u) << row.name;
        ASSERT_GE(run.out.size(), ending.size()) << row.name;
        EXPECT_EQ(run.out.substr(run.out.size() - ending.size()), ending) << row.name;
        for (const std::string& piece : row.console)
            EXPECT_NE(run.out.find(piece), std::string::npos) << row.name << ": console lacks\n" << piece;

        std::string report = run.file("pelor.txt");
        EXPECT_EQ(report.substr(0, 68), "PELOR: Main Sequence Structure Investigator. Report_File=pelor.txt.\n")
            << row.name;
        for (const std::string& piece : row.report)
            EXPECT_NE(report.find(piece), std::string::npos) << row.name << ": report lacks\n" << piece;
        expectclosinglines(report, row.name);
        if (row.hydrogenonly) {
            EXPECT_EQ(run.file("kv/abundan.txt"), hydrogenfile()) << row.name;
        }
    }
}
