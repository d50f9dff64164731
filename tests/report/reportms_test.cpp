// The report file pelor.txt: its header, the input and output sections of a
// Sun-like n = 3 model and an n = 1.5 model set up directly in the state,
// their variants, the reproducible date line and an unwritable report file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "harness/harness.h"
#include "report/report.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

// What the start of a model run leaves: tables filled, default abundances.
void runstart()
{
    // Both models call this before setting their own values, so each pass of a case loop starts
    // again from the same globals. The modeler flag and model type in particular go back to 0, and
    // the default abundances are in place before a model overwrites its own.
    initspectable();
    initpolytrope();
    startabundances(false);
    // One model whose last index is 0 goes with the header line "1 models processed in this run,
    // 0-0.".
    msmodels = 1;
    ilast = 0;
    mrlmodeler = 0;
    modeltype = 0.0;
}

// The Sun at 10 parsecs, temperature entered, n = 3.
void sunmodel()
{
    // Has to come first, since it fills in default abundances that the assignments below replace
    // for star 0.
    runstart();
    std::snprintf(sp[0].starname, sizeof sp[0].starname, "Sun");
    sp[0].spectcode = 'G';
    sp[0].spectnumber = 2.0;
    sp[0].classification = 2;
    // With 1 here the report says the spectral type was deduced from the surface temperature
    // entry; dwarfmodel() sets 0 for a type that was entered.
    sp[0].equiv = 1;
    sp[0].surftemp = surfacetemp[0] = 5770.0;
    starform[0] = 0;
    lightyears[0] = 32.6;
    visualmag[0] = 4.83;
    abuncode[0] = 1;
    chemx[0] = 0.5976;
    chemy[0] = 0.3825;
    chemz[0] = 0.0199;
    chemmu[0] = 0.6;
    real_xcno[0] = 0.0112;
    // The magnitudes agree with one another: at 32.6 light years, or 10 parsecs, the visual and
    // absolute magnitudes are both 4.83, and adding the bolometric correction of -0.08 gives 4.75.
    rawabsmag[0] = 4.83;
    bcabsmag[0] = 4.75;
    bolo[0] = -0.08;
    rawlratio[0] = 0.93;
    rawmratiobest[0] = 0.98;
    rawrratio[0] = 0.99;
    bclratio[0] = 1.0;
    bcmratiobest[0] = 1.0;
    bcrratio[0] = 1.0;
    xrstar[0] = 696000000.0;
    xmstar[0] = 1.9892e30;
    xavgdensity[0] = 1410.0;
    xdensitycentral[0] = 76400.0;
    xpressurecentral[0] = 1.25e16;
    xtc[0] = 1.96e7;
    xfbeta[0] = 0.003;
    xbeta[0] = 0.997;
    xpgas[0] = 1.246e16;
    xpradiation[0] = 3.75e13;
    xpratio[0] = 0.003;
    xomega[0] = -5.69e41;
    nuclearluminosity(0); // the shell profiles the later sections read
    // Set after nuclearluminosity() so that this value is the one the report reads, whatever that
    // call leaves behind. The root of 0.81 is 0.9, which gives the core hydrogen figure 0.5976 /
    // 0.9 = 0.664 expected in SunLikeModelSections.
    normalizeclayton = 0.81;
}

// A red dwarf of 0.12 solar masses, spectral type entered, n = 1.5.
void dwarfmodel()
{
    runstart();
    std::snprintf(sp[0].starname, sizeof sp[0].starname, "Proxima");
    sp[0].spectcode = 'M';
    sp[0].spectnumber = 5.5;
    sp[0].classification = 6;
    sp[0].equiv = 0;
    sp[0].surftemp = surfacetemp[0] = 3042.0;
    starform[0] = 1;
    lightyears[0] = 4.24;
    visualmag[0] = 11.13;
    abuncode[0] = 3;
    chemx[0] = 0.7;
    chemy[0] = 0.28;
    chemz[0] = 0.02;
    chemmu[0] = 0.62;
    real_xcno[0] = 0.01;
    rawabsmag[0] = 15.5;
    bcabsmag[0] = 13.0;
    bolo[0] = -2.5;
    rawlratio[0] = 0.00005;
    rawmratiobest[0] = 0.1;
    rawrratio[0] = 0.11;
    bclratio[0] = 0.0017;
    bcmratiobest[0] = 0.12;
    bcrratio[0] = 0.154;
    // Matches the ratio above: 0.154 times the 696000000 m used for the Sun. The mass below is
    // likewise 0.12 times 1.9892e30 kg, rounded to 2.387e29, and the rounding shows in the later
    // digits of the expected contraction time.
    xrstar[0] = 1.07184e8;
    xmstar[0] = 2.387e29;
    xavgdensity[0] = 51000.0;
    xdensitycentral[0] = 306000.0;
    xpressurecentral[0] = 3.1e15;
    xtc[0] = 5.1e6;
    xfbeta[0] = 0.0;
    xbeta[0] = 1.0;
    xpgas[0] = 3.1e15;
    xpradiation[0] = 0.0;
    xpratio[0] = 0.0;
    xomega[0] = -1.0e40;
    nuclearluminosity(0);
    // The star's own luminosity ratio is 0.0017, so this tests the division by it: 0.7 /
    // sqrt(0.0016 / 0.0017) = 0.72154, the corex expected for this model. In the Sun's case that
    // ratio is 1 and has no effect.
    normalizeclayton = 0.0016;
}

// What one run leaves behind, copied out before the working folder is removed. The result starts
// at -1, which differs from both the 1 of a written report and the 0 of a failed one, so a run
// that never got as far as reportms() can be told apart.
struct ReportRun {
    int result = -1;
    std::string text;    // pelor.txt as left by the run
    std::string console; // standard output during the run
    bool blocked = false; // pelor.txt was still a directory afterwards
};

// Runs reportms() in a fresh working folder. `before` is put into
// pelor.txt first; blockfile makes pelor.txt a directory instead.
ReportRun runreport(const std::string& before = "", bool blockfile = false)
{
    ReportRun run;
    char cwd[4096];
    // Must be a writable array, because mkdtemp() replaces the X characters in place; the same
    // buffer then names the folder for chdir() and rmdir().
    char dir[] = "/tmp/pelor-report-XXXXXX";
    if (getcwd(cwd, sizeof cwd) == nullptr || mkdtemp(dir) == nullptr || chdir(dir) != 0) {
        ADD_FAILURE() << "no working folder";
        return run;
    }
    // A directory of that name makes opening the file for writing fail even for root, whom
    // permission bits would not stop.
    if (blockfile)
        mkdir("pelor.txt", 0755);
    else if (!before.empty())
        writefile("pelor.txt", before);
    // The capture encloses only the report call, so run.console holds nothing printed by the setup
    // or cleanup.
    testing::internal::CaptureStdout();
    run.result = reportms();
    run.console = testing::internal::GetCapturedStdout();
    struct stat st;
    // Checked before the cleanup, which needs to know whether to remove a directory or read and
    // delete a file.
    run.blocked = stat("pelor.txt", &st) == 0 && S_ISDIR(st.st_mode);
    if (run.blocked)
        rmdir("pelor.txt");
    else {
        run.text = readfile("pelor.txt");
        std::remove("pelor.txt");
    }
    // Going back restores the folder for later tests and for any relative fixture path. The folder
    // can be removed only once pelor.txt is gone, since rmdir() takes empty directories only.
    if (chdir(cwd) != 0)
        ADD_FAILURE() << "cannot return to " << cwd;
    rmdir(dir);
    return run;
}

// The report up to the heading of the auxiliary luminosities.
std::string firstsections(const std::string& text)
{
    // The heading is kept in the returned text, so a fixture ends with it. If it is missing the
    // whole report comes back, and the comparison then fails with the full text on show.
    const std::string heading = "\nAUX LUMINOSITIES - Estimates\n\n";
    size_t at = text.find(heading);
    return at == std::string::npos ? text : text.substr(0, at + heading.size());
}

// Compares whole lines; a line that merely contains the wanted text does not count.
bool hasline(const std::string& text, const std::string& line)
{
    std::vector<std::string> lines = splitlines(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// True when the lines follow one another somewhere in the text.
bool hasrun(const std::string& text, const std::vector<std::string>& run)
{
    // Because the lines must be adjacent, a run also proves that nothing was printed between them.
    // Several tests use this to show that an optional line was left out.
    std::vector<std::string> lines = splitlines(text);
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

// For lines whose ending is a computed value the test does not want to spell out.
bool hasprefix(const std::string& text, const std::string& prefix)
{
    for (const std::string& line : splitlines(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return true;
    return false;
}

// Sets an environment variable for one test and puts it back afterwards.
class EnvSetting {
public:
    // A null value removes the variable for the lifetime of the object. The name is kept as a bare
    // pointer, so it must outlive the object; the string literals used here do.
    EnvSetting(const char* name, const char* value) : name_(name)
    {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // The old value is copied because the pointer from getenv() may no longer be valid after
        // setenv() or unsetenv().
        if (had_)
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
        // Makes the C library reread TZ, without which local time conversions could go on using
        // the previous zone.
        tzset();
    }
    ~EnvSetting()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
        tzset();
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Fixes the clock value and time zone for each test, which makes the date line reproducible:
// 1000000000 seconds is Sun Sep 9 01:46:40 2001 in UTC. Tests that need another epoch put a second
// EnvSetting on top, whose destructor brings this one back.
class Report : public testing::Test {
protected:
    EnvSetting epoch{"SOURCE_DATE_EPOCH", "1000000000"};
    EnvSetting zone{"TZ", "UTC"};
};

} // namespace

TEST_F(Report, SunLikeModelSections)
{
    sunmodel();
    // The old content is there to be lost: if the report were appended, or written over the start
    // without truncating, the marker or the filler could still be found by the checks below.
    ReportRun run = runreport(std::string(5000, '#') + "\nold report\n");
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(firstsections(run.text), readfile(PELOR_TEST_DIR "/fixtures/sun_n3_sections.txt"));
    EXPECT_EQ(run.text.find("old report"), std::string::npos);
    EXPECT_EQ(run.text.find('#'), std::string::npos);
    // The shared file pointer has to be null again after a successful run as well as after a
    // failed one.
    EXPECT_EQ(fp, nullptr);

    // The lifetimes stay for the age analysis.
    EXPECT_EQ(corex, 0.664);
    // These are exact comparisons of doubles, so even reordering the arithmetic in the report can
    // break them. With a mass ratio of 1 the three lifetimes reduce to their leading factors,
    // 9.92, 12.88 and 13.0 times 10**9 years.
    EXPECT_EQ(age, 9920000000.0);
    EXPECT_EQ(ageschw, 12880000000.0);
    EXPECT_EQ(zage, 13000000000.0);
    EXPECT_EQ(vv, 1.0);
    EXPECT_EQ(hkage, 23333801.26493987);
    EXPECT_EQ(photontime, 958727471663.367);
}

TEST_F(Report, PolytropeN15ModelSections)
{
    dwarfmodel();
    ReportRun run = runreport();
    EXPECT_EQ(run.result, 1);
    EXPECT_EQ(firstsections(run.text), readfile(PELOR_TEST_DIR "/fixtures/proxima_n15_sections.txt"));
    // The mass ratio of 0.12 exercises the exponents that the Sun's ratio of 1 hides: age is
    // 9.92e9 / 0.12**2 = 6.8889e11, and vv is 1 / sqrt(0.12) = 2.88675, the half power within the
    // exponent 2.5 of zage.
    EXPECT_EQ(corex, 0.7215434844830905);
    EXPECT_EQ(age, 688888888888.889);
    EXPECT_EQ(ageschw, 2128963625257.2837);
    EXPECT_EQ(zage, 2606094965092.062);
    EXPECT_EQ(vv, 2.886751345948129);
    EXPECT_EQ(hkage, 1283405184.3976085);
    EXPECT_EQ(photontime, 803261687808.0284);
}

// A mass of exactly 6.23 takes the branch for stars that are not progenitors, so only masses above
// the limit get the supernova lines.
TEST_F(Report, SupernovaProgenitorAboveAndAtTheLimit)
{
    struct Case { double mass; double masskg; std::vector<std::string> lines; };
    const Case cases[] = {
        {10.0, 1.9892e31,
         {"Stellar gravitational Binding Energy = -5.690000e+41 Joules.",
          " ",
          "Star Type II pre-supernova, M/Msun = 1.000000e+01 > 6.23 Msun.",
          "Relative likelihood of SN soon in progenitor class = 0.612000,",
          "",
          "Stellar M.S. lifetime = 12.88x10**9[Msun/M]**2.409 = 5.022453e+07 yrs.",
          "Zombeck lifetime = 13.0x10**9[Msun/M]**2.5 = 4.110961e+07 yrs.",
          "Varnel's 1st M.S.lifetime = 9.92x10**9[Msun/M]**2 = 9.920000e+07 yrs.",
          "Helmholtz-Kelvin gamma=4/3 contraction lifetime = 2.333380e+09 yrs,"}},
        {6.23, 1.2392716e31,
         {" ",
          "The star Sun,",
          "   M/Msun = 6.230000e+00 < 6.23 Msun,",
          "   is not a Type II supernova progenitor.",
          "Stellar M.S. lifetime = 12.88x10**9[Msun/M]**2.409 = 1.570342e+08 yrs.",
          "Zombeck lifetime = 13.0x10**9[Msun/M]**2.5 = 1.341910e+08 yrs.",
          "Varnel's 1st M.S.lifetime = 9.92x10**9[Msun/M]**2 = 2.555851e+08 yrs.",
          "Helmholtz-Kelvin gamma=4/3 contraction lifetime = 9.056525e+08 yrs,"}},
    };
    for (const Case& cs : cases) {
        sunmodel();
        // Ratio and kilograms are set together because the report uses both: the lifetimes follow
        // the ratio, while the contraction time follows the square of the mass in kilograms. Ten
        // solar masses with radius and luminosity unchanged give 100 times the Sun's 2.33338e7
        // years.
        bcmratiobest[0] = cs.mass;
        xmstar[0] = cs.masskg;
        ReportRun run = runreport();
        EXPECT_TRUE(hasrun(run.text, cs.lines)) << "M = " << cs.mass << "\n" << firstsections(run.text);
    }
}

TEST_F(Report, ClaytonHydrogenAboveOneOmitsItsLine)
{
    sunmodel();
    normalizeclayton = 0.25; // X / sqrt(0.25) = 1.1952
    ReportRun run = runreport();
    EXPECT_TRUE(hasrun(run.text, {"Clayton + carbon_cycle L/L_sun = 2.500000e-01, .",
                                  "Clayton + carbon_cycle L/L_star = 2.500000e-01, .",
                                  "Detailed model abundances X(Z), by weight, for screening,"}));
    // The line is dropped because a hydrogen fraction above 1 is impossible, yet corex still
    // receives the computed 1.1952.
    EXPECT_FALSE(hasprefix(run.text, "X[H] for L_Clayton_nuc/Lstar"));
    EXPECT_EQ(corex, 1.1952);
}

TEST_F(Report, ClassAndSpectrumTexts)
{
    struct Case { char letter; int code; std::vector<std::string> lines; };
    // Class codes 2 and 6 are absent here because the Sun and dwarf models carry them, as the
    // dwarf does the letter M; their texts are compared through the fixtures.
    const Case cases[] = {
        {'O', 1, {"Henry Draper OBAFGKM Spectral type = O2.0 III [giant].",
                  "Spectrum: Hot star with He II absorption."}},
        {'B', 3, {"Henry Draper OBAFGKM Spectral type = B2.0 I [supergiant].",
                  "Spectrum: He I absorption, H developing later."}},
        {'A', 4, {"Henry Draper OBAFGKM Spectral type = A2.0 IV [subgiant]",
                  "Spectrum: Very strong H, decreasing later, Ca II increasing."}},
        {'F', 5, {"Henry Draper OBAFGKM Spectral type = F2.0 ZAMS V [zero-age main sequence].",
                  "Spectrum: Ca II stronger, H weaker, metals developing."}},
        {'K', 7, {"Henry Draper OBAFGKM Spectral type = K2.0 VII [white dwarf].",
                  "Spectrum: Strong metallic lines, CH & CN bands developing."}},
        {'V', 8, {"Henry Draper OBAFGKM Spectral type = V2.0 II [bright giant].",
                  "The Sun: Ca II strong, Fe & other metals strong, H weaker."}},
        // A class code outside 1-8 leaves the line open for the spectrum
        // text; an unknown letter adds nothing either.
        {'G', 9, {"Spectral type deduced from surface temp entry: ",
                  "Henry Draper OBAFGKM Spectral type = G2.0 Spectrum: Ca II strong, Fe & other metals strong, H weaker.",
                  "Wavelength at emission maximum = 502.599653 nanometers."}},
        {'X', 0, {"Spectral type deduced from surface temp entry: ",
                  "Henry Draper OBAFGKM Spectral type = X2.0 Wavelength at emission maximum = 502.599653 nanometers.",
                  "Schwarzschild abundances for Population I were used:"}},
    };
    // The temperature stays at 5770 whatever the letter, so the wavelength line that ends the last
    // two runs is the same.
    for (const Case& cs : cases) {
        sunmodel();
        sp[0].spectcode = cs.letter;
        sp[0].classification = cs.code;
        ReportRun run = runreport();
        EXPECT_TRUE(hasrun(run.text, cs.lines)) << cs.letter << " class " << cs.code << "\n"
                                                << firstsections(run.text);
    }
}

TEST_F(Report, AbundanceSetNames)
{
    struct Case { int code; std::string line; };
    const Case cases[] = {
        {1, "Schwarzschild abundances for Population I were used:"},
        {2, "Varnel helium-rich abundances for Population I were used:"},
        {3, "User-Specified abundances were used:"},
        {4, ""}, // named later, with the optimised map
        {6, ""},
    };
    for (const Case& cs : cases) {
        sunmodel();
        abuncode[0] = cs.code;
        ReportRun run = runreport();
        // The wavelength line before and the X, Y, Z line after enclose the place of the set name.
        // For codes 4 and 6 the two must touch, which proves that no name was printed there.
        std::vector<std::string> lines = {"Wavelength at emission maximum = 502.599653 nanometers."};
        if (!cs.line.empty())
            lines.push_back(cs.line);
        lines.push_back("X[H] = 0.597600, Y[He] = 0.382500, Z[hvy] = 0.019900.");
        EXPECT_TRUE(hasrun(run.text, lines)) << "abundance code " << cs.code;
    }
}

TEST_F(Report, MrModelerHeaderAndNoRawQuantities)
{
    struct Case { int modeler; double type; std::string second; };
    // The second line names the luminosity source only when the modeler flag is 1 and the type is
    // 0 or 1. Type 2.5 with the flag set, or type 1 without it, leaves the date in second place.
    const Case cases[] = {
        {1, 0.0, "An MR Modeler Report, type 0. L/Lsun determined by mass-lum law."},
        {1, 1.0, "An MR Modeler Report, type 0. L/Lsun determined by user entry."},
        {1, 2.5, "Sun Sep  9 01:46:40 2001"},
        {0, 1.0, "Sun Sep  9 01:46:40 2001"},
    };
    for (const Case& cs : cases) {
        sunmodel();
        mrlmodeler = cs.modeler;
        modeltype = cs.type;
        ReportRun run = runreport();
        std::vector<std::string> lines = splitlines(run.text);
        // Stops the test before the indexing below could run past the end of a short report.
        ASSERT_GT(lines.size(), 2u);
        EXPECT_EQ(lines[0], "PELOR: Main Sequence Structure Investigator. Report_File=pelor.txt.");
        EXPECT_EQ(lines[1], cs.second) << "modeler " << cs.modeler << " type " << cs.type;
        bool raw = hasline(run.text, "L/Lsun, M/Msun, R/Rsun, prior to bolometric correction:");
        // Leaving out the raw quantities depends on the modeler flag alone; type 2.5 drops them
        // too, although it has no header line of its own.
        EXPECT_EQ(raw, cs.modeler == 0);
        if (cs.modeler == 1) {
            EXPECT_TRUE(hasrun(run.text, {"Bolometric Correction = -0.080000.", "",
                                          "After bolometric corrections, the LMR quantities are:",
                                          "L/Lsun = 1.000000, M/Msun = 1.000000, R/Rsun = 1.000000."}));
        }
    }
}

TEST_F(Report, NonFiniteValuesPrintAsPrintfPrintsThem)
{
    sunmodel();
    // A zero temperature reaches several formulas as a divisor. The peak wavelength, 2.9e6 / T in
    // nanometres, becomes infinite, and the report must still finish and return 1.
    surfacetemp[0] = 0.0;
    normalizeclayton = -0.81; // the root of a negative ratio
    ReportRun run = runreport();
    EXPECT_EQ(run.result, 1);
    EXPECT_TRUE(hasline(run.text, "Wavelength at emission maximum = inf nanometers."));
    EXPECT_TRUE(hasrun(run.text, {"     n(Na+)/n(Na) = inf n(H+)/n(H),",
                                  "     n(He+)/n(He) = 0.000000e+00 n(H+)/n(H)"}));
    // The root of -0.81 is not a number, and the hydrogen line is missing here just as it is for a
    // value above 1. A rewritten range test must keep this outcome, since every ordered comparison
    // with NaN is false.
    EXPECT_TRUE(hasrun(run.text, {"Clayton + carbon_cycle L/L_star = -8.100000e-01, .",
                                  "Detailed model abundances X(Z), by weight, for screening,"}));
    EXPECT_TRUE(hasrun(run.text, {"Photon mean free path = 0.000000e+00 meters = 0.000000e+00 mm",
                                  "Photon random-walk escape time = inf sec = inf years."}));
}

TEST_F(Report, DateLineFromSourceDateEpoch)
{
    struct Case { const char* epoch; const char* date; };
    // Leading zeros are accepted, and 0 is a valid time, not a sign that the variable is unset.
    const Case cases[] = {
        {"1000000000", "Sun Sep  9 01:46:40 2001"},
        {"0001000000000", "Sun Sep  9 01:46:40 2001"},
        {"0", "Thu Jan  1 00:00:00 1970"},
    };
    for (const Case& cs : cases) {
        // Hides the fixture's epoch for this pass only; its destructor restores that value before
        // the next case.
        EnvSetting epoch("SOURCE_DATE_EPOCH", cs.epoch);
        sunmodel();
        std::vector<std::string> lines = splitlines(runreport().text);
        ASSERT_GT(lines.size(), 3u);
        EXPECT_EQ(lines[1], cs.date) << cs.epoch;
        EXPECT_EQ(lines[2], "");
        EXPECT_EQ(lines[3], "1 models processed in this run, 0-0.");
    }
}

TEST_F(Report, DateLineFallsBackToTheClock)
{
    // Not whole seconds, or beyond what the calendar can show.
    const char* const epochs[] = {nullptr, "", "abc", "-5", "+1000000000", " 1000000000",
                                  "1000000000 ", "12abc", "1e9", "99999999999999999999",
                                  "99999999999999999"};
    for (const char* value : epochs) {
        EnvSetting epoch("SOURCE_DATE_EPOCH", value);
        sunmodel();
        // The clock may tick during the run, so any second from before to after is accepted as the
        // printed date.
        time_t before = std::time(nullptr);
        std::vector<std::string> lines = splitlines(runreport().text);
        time_t after = std::time(nullptr);
        ASSERT_GT(lines.size(), 2u);
        bool now = false;
        // ctime() ends its text with a newline, which splitting into lines removed from the
        // report, so it is added back for the comparison.
        for (time_t t = before; t <= after; t++)
            now = now || lines[1] + "\n" == std::ctime(&t);
        EXPECT_TRUE(now) << (value ? value : "(unset)") << " gave " << lines[1];
        EXPECT_EQ(lines[2], "");
    }
}

TEST_F(Report, UnwritableReportFile)
{
    sunmodel();
    // A marker no run would produce for these quantities; finding it unchanged afterwards shows
    // that the file is opened before anything is calculated or stored.
    corex = claynormx = age = zage = hkage = photontime = -7.0;
    ReportRun run = runreport("", true);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.console, "Cannot write file pelor.txt.\n");
    // Confirms that the obstacle was still in place after the call, so the failure came from the
    // directory and reportms() did not remove it.
    EXPECT_TRUE(run.blocked);
    EXPECT_EQ(fp, nullptr);
    // Nothing of the report was computed.
    EXPECT_EQ(corex, -7.0);
    EXPECT_EQ(claynormx, -7.0);
    EXPECT_EQ(age, -7.0);
    EXPECT_EQ(zage, -7.0);
    EXPECT_EQ(hkage, -7.0);
    EXPECT_EQ(photontime, -7.0);
}
