// The model derivation: the Sun-like star on both polytropes through the
// dialogue, the luminosity check with its answers, and the boundaries of
// the verdicts on the routine itself with the state set directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/model.h"
#include "modelrun.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

// The lines a star of 5770 K at 10 parsecs with magnitude 4.83 and the
// Clayton-Aller chemistry shares on both structures.
const std::string sunlikehead =
    "Process 1 models.\n"
    "\nPELOR Star=Sun_like \n"
    "Spectral type = G3.0. Surface temp = 5.770000e+03 deg Kelvin.\n"
    "L/Lsun = 1.000000e+00, with bolometric correction BC = -0.068824\n"
    "L/Lsun = 9.385781e-01, without bolometric correction BC.\n"
    "1.000000 < M/Msun < 1.000000,  3 < x < 4., with BC, from M(L) diagram.\n"
    "0.984278 < M/Msun < 0.979092,  3 < x < 4., without BC.\n"
    "M/Msun = 1.000000 , x = 3.409000  best mass-lum fit with BC.\n"
    "M/Msun = 0.981577 , x = 3.409000  best mass-lum fit without BC.\n"
    "R/Rsun = 1.000000e+00 with bolometric corrections.\n"
    "R/Rsun = 9.688024e-01 without bolometric corrections.\n"
    "Visual magnitude   m = 4.830000,  MS Lifetime = 1.288000e+10 years.\n"
    "Absolute magnitude with bolometric cor. M + B.C. = 4.761176\n"
    "Absolute magnitude without bolometric cor. M = 4.830000\n"
    "r = 3.260000e+01 LY = 1.000000e+01 parsec = 2.061471e+06 AU.\n"
    "Radius = 6.960001e+08 meters. Mass = 1.989200e+30 kg.\n";

// Formats as the program's printf does.
std::string format(const char* fmt, double v)
{
    // Takes exactly one double, which suits both %e and %f; text beyond 199 characters is cut.
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

bool hasline(const std::string& out, const std::string& line)
{
    // Compares whole lines, so a verdict with anything before or after it on its line does not
    // match.
    for (const std::string& l : splitlines(out))
        if (l == line)
            return true;
    return false;
}

// A model as the MR modeler hands it over: L, M and R given, at 5770 K
// unless said otherwise, with the X = 0.7, Y = 0.28 chemistry.
void mrstar(double lum, double mass, double radius, double temp = 5770.0, int form = 0)
{
    initspectable();
    initpolytrope();
    // Selects the modeler's path, where the report takes L, M and R as entered. derive() sets it
    // back to 0, so each derivation needs its own mrstar() call first.
    mrlmodeler = 1;
    msmodels = 1;
    nucmixflag = 4;
    opacityflag = 1;
    lightyears[0] = 32.6;
    visualmag[0] = 4.83;
    surfacetemp[0] = temp;
    sp[0].spectcode = 'G';
    sp[0].spectnumber = 3.0;
    sp[0].classification = 2;
    sp[0].surftemp = temp;
    sp[0].equiv = 1;
    std::strcpy(sp[0].starname, "Test_star");
    starform[0] = form;
    chemx[0] = 0.7;
    chemy[0] = 0.28;
    chemz[0] = 0.02;
    // The mean molecular weight of a fully ionized gas, 1/(2X + 3Y/4 + Z/2): here 1/(1.4 + 0.21 +
    // 0.01) = 1/1.62, about 0.617.
    chemmu[0] = 1 / (2 * 0.7 + 0.75 * 0.28 + 0.5 * 0.02);
    real_xcno[0] = 0.0089087;
    startabundances(false);
    // These three are given independently of the distance and magnitude above, which stay at 32.6
    // and 4.83 even when a case asks for ten million Suns.
    bclratio[0] = lum;
    bcmratiobest[0] = mass;
    bcrratio[0] = radius;
}

// Standard input for the luminosity check's question.
void answer(const char* text)
{
    // The answer goes through a real file because the routine under test runs in this process and
    // reads the process's own standard input.
    std::string path = testing::TempDir() + "pelor_derivation_answer.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text, f);
    std::fclose(f);
    // Reopening stdin drops unread text and any end-of-file state from an earlier answer. Call
    // this before derive(), since the question is asked while the model runs.
    ASSERT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
}

std::string derive()
{
    // Text still buffered from before would otherwise be written after the capture starts and land
    // in the result.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    processmsmodels();
    // The capture works on the file descriptor, so the routine's buffered output has to be pushed
    // out before it is fetched.
    std::fflush(stdout);
    std::string out = testing::internal::GetCapturedStdout();
    // The flag is global; clearing it keeps the modeler's path from carrying over into later
    // derivations.
    mrlmodeler = 0;
    return out;
}

// Ends without a line end, so the next output continues on the same line. Expected texts therefore
// join the following mass line straight onto it, and hasline() could not find that mass line
// alone.
const std::string checkprompt = "May cause numeric exception! Enter 1 to continue or 2 to abort: ";

} // namespace

TEST(ModelDerivation, SunLikeStarOnTheN3Polytrope)
{
    RunResult run = runstar(Star());
    // The compared text includes "Process 1 models." and stops before the P-P chain results. The
    // central density is about 54.18 times the average here, against 5.99 on the n = 1.5
    // structure.
    EXPECT_EQ(between(run.out, "Process 1 models.", "P-P chain"),
              sunlikehead +
                  "Average density=1.408518e+03 kg/m**3. Central density=7.631703e+04 kg/m**3.\n"
                  "Central total pressure = 1.249943e+16 Newtons/m**2. n=3, gamma=4/3.\n"
                  "[1 - beta]/beta**4 = 6.345532e-04. L_nuclear models Zero Age star.\n"
                  "Beta = 9.993667e-01. Pgas = beta*Ptotal, Pradiation = (1-beta)*Ptotal.\n"
                  "Pradiation/Ptotal = 6.333333e-04. Pgas/Ptotal = 9.993667e-01.\n"
                  "Pradiation/Pgas = 6.337347e-04. Tcentral = 1.330896e+07 deg Kelvin.\n"
                  "Grav binding energy = 5.688068e+41 J. Not Pre-Supernova: M/Msun < 6.23.\n");
    // The dialogue run must not print this line, although a modeler run does.
    EXPECT_EQ(run.out.find("Maximum L_radiative"), std::string::npos);
    EXPECT_EQ(run.out.find("!Error!"), std::string::npos);
}

TEST(ModelDerivation, SunLikeStarOnTheN15PolytropeHasNoBetaLines)
{
    Star s;
    s.structure = "1";
    RunResult run = runstar(s);
    // This structure gives the radiation pressure as a value instead of through beta: aT^4/3 at
    // 8.309722e+06 K is about 1.202e+12. The binding energy is smaller than for n = 3 by a factor
    // of 1.75, since 3/(5 - n) falls from 3/2 to 6/7.
    EXPECT_EQ(between(run.out, "Process 1 models.", "P-P chain"),
              sunlikehead +
                  "Average density=1.408518e+03 kg/m**3. Central density=8.438023e+03 kg/m**3.\n"
                  "Central total pressure = 8.623365e+14 Newtons/m**2. n=1.5, gamma=5/3.\n"
                  "L_nuclear models Zero Age star.\n"
                  "Tcentral = 8.309722e+06 deg Kelvin.\n"
                  "Central Radiation pressure = 1.202341e+12 Newtons/m**2.\n"
                  "Grav binding energy = 3.250324e+41 J. Not Pre-Supernova: M/Msun < 6.23.\n");
}

TEST(ModelDerivation, SunsCalibrationTypeIsNamedInTheHeading)
{
    Star s;
    // The calibration choice gives the same 5770 K and L/Lsun = 1 as the directly entered
    // temperature; what changes is the type shown and the added "Sun.".
    s.type = "2 V 2 8";
    RunResult run = runstar(s);
    EXPECT_NE(run.out.find("\nPELOR Star=Sun_like \nSpectral type = V2.0. Sun. Surface temp = 5.770000e+03 deg Kelvin.\n"
                           "L/Lsun = 1.000000e+00, with bolometric correction BC = -0.068824\n"),
              std::string::npos);
}

TEST(ModelDerivation, LuminosityCheckThroughTheDialogue)
{
    // Each step of -5 magnitudes multiplies L by 100. The mass bounds are L^(1/4) and L^(1/3): for
    // 8.550662e+07 these are about 96.16 and 440.55.
    struct Case {
        const char* magnitude;
        std::string lum;       // the L line's number
        std::string range;     // the range line
        std::string masses;    // the first mass line after the check
    } cases[] = {
        {"-15", "8.550662e+07", "The object is brighter than a nova, dimmer than a supernova.\n",
         "96.161197 < M/Msun < 440.554672,  3 < x < 4., with BC, from M(L) diagram.\n"},
        {"-20", "8.550661e+09", "The object is in the supernova luminosity range.\n",
         "304.088375 < M/Msun < 2044.873393,  3 < x < 4., with BC, from M(L) diagram.\n"},
        {"-25", "8.550659e+11", "The object is brighter than a typical supernova.\n",
         "961.611786 < M/Msun < 9491.460331,  3 < x < 4., with BC, from M(L) diagram.\n"},
    };
    for (const Case& c : cases) {
        // The magnitude is printed back in %f form, so "-15" is expected as "-15.000000".
        std::string block = "!Error!\nL/Lsun = " + c.lum + " >> Max = 10**6 for stable physical stars.\n" +
                            "Probable cause: parameter entry invalid.\n"
                            "  Distance = 3.260000e+01 LY\n"
                            "  Visual magnitude = " +
                            format("%f", std::atof(c.magnitude)) + " \n" +
                            "  Spectral type = G3.0. \n" + c.range + checkprompt;
        // 1 (or anything but 2) goes on with the values as they are
        Star s;
        s.magnitude = c.magnitude;
        // The answer to the check is appended to the chemistry because the question comes after
        // that choice and before the new-run answer. In any other place it would be read by a
        // different prompt.
        s.chemistry = "5 1";
        RunResult run = runstar(s);
        // Joining the block to the lines around it also proves the order: both L lines, then the
        // check, then the masses.
        EXPECT_NE(run.out.find("without bolometric correction BC.\n" + block + c.masses), std::string::npos)
            << c.magnitude;
        EXPECT_TRUE(run.exists("pelor.txt"));
        EXPECT_EQ(run.status, 0);

        // 2 ends the program at once
        s.chemistry = "5 2";
        // The new-run answer and the 18 stay unread here, as the program must already have ended.
        RunResult abort = runpelor(modelanswers(s) + "18\n");
        std::string end = block + "Abort: EXIT PELOR.\n";
        // Guards the subtraction below: with shorter output the unsigned difference would wrap and
        // substr would throw.
        ASSERT_GE(abort.out.size(), end.size());
        // Matching the very end of the output shows that nothing is printed after the abort line.
        EXPECT_EQ(abort.out.substr(abort.out.size() - end.size()), end) << c.magnitude;
        EXPECT_EQ(abort.status, 0);
        EXPECT_EQ(abort.err, "");
        // An abort leaves no report file, while going on does.
        EXPECT_FALSE(abort.exists("pelor.txt"));
    }
}

TEST(ModelDerivation, ModelerValuesAreUsedAsGiven)
{
    mrstar(1.0, 1.0, 1.0);
    std::string out = derive();
    // The corrected L line is followed directly by M and R, so the lines without bolometric
    // correction seen in a dialogue run must be absent.
    EXPECT_EQ(between(out, "Process", "Visual magnitude"),
              "Process 1 models.\n"
              "\nPELOR Star=Test_star  MR Modeler Report.\n"
              "Spectral type = G3.0. Surface temp = 5.770000e+03 deg Kelvin.\n"
              "L/Lsun = 1.000000e+00, with bolometric correction BC = -0.068824\n"
              "M/Msun = 1.000000 , entered by mr-modeler.\n"
              "R/Rsun = 1.000000e+00, set by mr-modeler.\n");
    // lradmax is read after derive(), so this checks that the printed number is the one left in
    // the state, not a fixed value.
    EXPECT_TRUE(hasline(out, format(" Maximum L_radiative = %e L_sun", lradmax)));
    EXPECT_EQ(rawlratio[0], 0.0);
    // A ratio of exactly 1 must give back the solar radius and mass without rounding, hence the
    // exact comparisons.
    EXPECT_EQ(xrstar[0], 696000000.0);
    EXPECT_EQ(xmstar[0], 1.9892e+30);
}

TEST(ModelDerivation, LuminosityCheckBoundary)
{
    // exactly 1.0e7 passes without a word
    mrstar(1.0e7, 1.0, 1.0);
    // No answer is prepared because no question is expected at this value.
    std::string at = derive();
    EXPECT_EQ(at.find("!Error!"), std::string::npos);
    EXPECT_TRUE(hasline(at, "L/Lsun = 1.000000e+07, with bolometric correction BC = -0.068824"));

    // just above it asks, and 1 goes on
    answer("1\n");
    // The next double is only about 1.9e-9 larger, so both values print as 1.000000e+07; what
    // tells them apart is whether the check appears.
    double above = std::nextafter(1.0e7, 2.0e7);
    mrstar(above, 1.0, 1.0);
    std::string out = derive();
    EXPECT_NE(out.find("L/Lsun = 1.000000e+07, with bolometric correction BC = -0.068824\n"
                       "!Error!\nL/Lsun = 1.000000e+07 >> Max = 10**6 for stable physical stars.\n"
                       "Probable cause: parameter entry invalid.\n"
                       "  Distance = 3.260000e+01 LY\n"
                       "  Visual magnitude = 4.830000 \n"
                       "  Spectral type = G3.0. \n"
                       "The object is brighter than a nova, dimmer than a supernova.\n" +
                       checkprompt + "M/Msun = 1.000000 , entered by mr-modeler.\n"),
              std::string::npos);
    // Going on must leave the luminosity as entered, not cut back to the limit.
    EXPECT_EQ(bclratio[0], above);
}

TEST(ModelDerivation, LuminosityRangeLineAtTheRangeEnds)
{
    // L exactly 3.0e9 or 5.0e10 lies in no range
    for (double lum : {3.0e9, 5.0e10}) {
        // 0 is neither 1 nor 2 and still goes on. The answer is prepared anew for each run because
        // each one asks its own question.
        answer("0\n");
        mrstar(lum, 1.0, 1.0);
        std::string out = derive();
        // The prompt directly after the spectral type shows that the range line is missing, so the
        // comparisons are strict on both sides of these two values.
        EXPECT_NE(out.find("  Spectral type = G3.0. \n" + checkprompt + "M/Msun"), std::string::npos) << lum;
    }
}

TEST(ModelDerivation, MassThresholds)
{
    // Each limit is tested with the value itself and the next double above it. Exactly 2.0 and
    // exactly 6.23 still count as below, so a change from > to >= would fail here.
    struct Case {
        double mass;
        const char* carbon;
        const char* supernova;
    } cases[] = {
        {2.0, "L_nuclear models Zero Age star.", "Not Pre-Supernova: M/Msun < 6.23."},
        {std::nextafter(2.0, 3.0), "Carbon Cycle ON: M > 2*M_sun", "Not Pre-Supernova: M/Msun < 6.23."},
        {6.23, "Carbon Cycle ON: M > 2*M_sun", "Not Pre-Supernova: M/Msun < 6.23."},
        {std::nextafter(6.23, 7.0), "Carbon Cycle ON: M > 2*M_sun", "Pre-Supernova M/Msun > 6.23."},
    };
    for (const Case& c : cases) {
        // n = 1.5 prints the carbon-cycle line alone on its line
        mrstar(10.0, c.mass, 1.5, 5770.0, 1);
        std::string out = derive();
        EXPECT_TRUE(hasline(out, c.carbon)) << c.mass;
        // Omega = 3/(5 - n) G M^2/R
        double mstar = c.mass * 1.9892e+30;
        double rstar = 1.5 * 696000000.0;
        // The factor is 6/7 of G = 6.67e-11, from 3/(5 - 1.5). For 2 solar masses at 1.5 solar
        // radii the energy is about 8.6675e+41 J. The supernova verdict shares this line, so both
        // are compared together.
        EXPECT_TRUE(hasline(out, format("Grav binding energy = %e J. ", 5.717142857142857e-11 * mstar * mstar / rstar) +
                                     c.supernova))
            << c.mass;
    }
}

TEST(ModelDerivation, Verdicts)
{
    // The leading blank in the two dwarf verdicts is part of the printed text; with the blank that
    // ends the number's format, two blanks are expected.
    struct Case {
        double lum, mass, radius, temp;
        const char* ppverdict;
        const char* verdict; // follows the Lnuc/Lstar number on its line
    } cases[] = {
        // Sun-like, but far brighter than its nuclear luminosity
        {1.0e3, 1.0, 1.0, 5770.0, "Clayton screened & unnormalized.", "Collapse->MainSeq or Red Giant."},
        // 10^2 L/Sun at 10^3.6 K
        {100.0, 1.0, 20.0, 3981.0, "Clayton screened & unnormalized.", "Red giant detected."},
        // small and massive: a white dwarf, no hydrogen verdict
        {1.0e-3, 0.6, 0.01, 5770.0, "Fusion ficticious:cooling dwarf.", " White dwarf detected!"},
        // in the white-dwarf box below 10^3.8 K and cool enough for a red dwarf
        {1.0e-5, 0.3, 0.02, 2000.0, "Fusion ficticious:cooling dwarf.", " Red dwarf detected!"},
    };
    for (const Case& c : cases) {
        mrstar(c.lum, c.mass, c.radius, c.temp);
        std::string out = derive();
        // The ratio is rebuilt from the luminosity the run left in the state, so the case fixes
        // the verdict text without fixing the nuclear rate itself.
        EXPECT_TRUE(hasline(out, format("P-P chain Lnuclear/Lstar=%e. ", scclaytonluminosity[0] / c.lum) + c.ppverdict))
            << c.lum;
        EXPECT_TRUE(hasline(out, format("P-P+CNO+He Lnuc/Lstar=%e. ", totalluminosity2 / c.lum) + c.verdict)) << c.lum;
        // The exact sum must hold in all four cases, including the dwarfs whose fusion is reported
        // as fictitious.
        EXPECT_EQ(normalizeclayton, scclaytonluminosity[0] + sccnoluminosityrv);
    }
    // The state is now that of the last case, so a red dwarf verdict still leaves wdwarfflag at 1.
    // Reordering the cases would change what these two checks see.
    EXPECT_EQ(wdwarfflag, 1);
    EXPECT_EQ(redgiant, 0);
}
