// Transcripts of the model dialogue of menu entry 2: its sections, echoes,
// refusals and retries, the input summary and the end of the run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness/sunlike.h"
#include "harness/text.h"

namespace {

// The fixed texts of the dialogue's sections.
const std::string unitmenu =
    "\nDISTANCE ENTRY - model=0.\n"
    "Enter 1 to enter distance in light-years,\n"
    "      2 to enter distance in parsecs,\n"
    "      3 to enter distance as parallax in arc-seconds,\n"
    "      4 to enter distance in Earth-Sun orbit radii AU: ";

// The structure section repeats this whole block after a refused answer, so
// StructureAnswerIsTruncatedAndOnly0Or1Accepted joins it three times. The comparison is character
// for character: the blanks before some line ends count too, and a change of wording in the
// program has to be made here as well.
const std::string structuretext =
    "\nSTRUCTURAL ASSUMPTIONS - POLYTROPIC STARS. Enter 1 or 0.\n"
    "Enter 0 n=3 Eddington Standard Model Star Structural Assumptions,\n"
    "        [n=3, gamma=4/3 polytrope.][brigher than 1, physical.]\n"
    "        [Central density = 54.1825 x avg_density.]\n"
    "        This is the best assumption for small stars like the Sun,\n"
    "        including both gas & radiation pressure for sizable stars,\n"
    "        & modeling hydrostatic equilibrium. As Main Sequence stars\n"
    "        age, their H-burning cores change their molecular weight\n"
    "        in the T > 10**7 K core until hydrogen is exhausted and the\n"
    "        core collapses, igniting the next fuel or spawning a white\n"
    "        dwarf or a red giant with a highly degenerate He core.\n"
    "        Note convective mixing little modifies mu(r) stability.\n"
    "        By calculating the mass of the H-burning core & normalizing\n"
    "        L_nuclear/L_star to unity by adjusting X(H), we can\n"
    "        compute the mass of hydrogen burned since star formation,\n"
    "        calculate the energy released, and divide by the luminosity\n"
    "        to estimate the age of Main Sequence stars. These n=3 \n"
    "        polytrope models may also well-approximate new stars during\n"
    "        their Helmholtz-Kelvin contraction to the Main Sequence,\n"
    "        although the mass-luminosity law may not then apply.\n"
    "      1 n=1.5, gamma=5/3 polytrope [dimmer than 0, physical.] \n"
    "        This is the best assumption for radiationless gas objects.\n"
    "        [Central concentration of matter and brightness increase with n.\n"
    "        [Central density = 5.99071 x avg_density.]: ";

// Begins without a newline, because the echo of the branch choice ("Entered 2.") already ends with
// a blank line. Its first word is the marker from which SpectralTypeBranch cuts the transcript.
// The refusal text holds that word too, but is printed only after this block.
const std::string lettertext =
    "OBAFGKM Spectral types like O3 V [regular] or O3 III [giant] accepted.\n"
    "Exotic types: W parallels O, R parallels K, N parallels M\n"
    "              S parallels M.\n"
    "For calibration only, type V specifies the Sun at 5770 deg K.\n"
    "V-type calibration entries ignore the following digit.\n"
    "Enter single-char code value for spectral type O,B,A,F,G,K or M:";

// Ends in a blank and not in a newline, and the typed answer does not show in the transcript. The
// program's reply therefore follows directly, which is why the echoes expected after it start with
// a newline.
const std::string subtypeprompt = "Enter floating-point value for the type [3.0 for A3, ect.]: ";

// Shown again in full after a class outside 1 to 8. ClassAnswersAndTheirCodes puts it directly in
// front of the class echo, so a match there also proves that the answer was taken at that prompt.
const std::string classtext =
    "\nCLASSIFICATION - model=0. These are just used as tags\n"
    "by PELOR, except that giants [III] cause surface temp\n"
    "to be selected diferently than for dwarf [V], the default.\n"
    "Enter 1 for supergiants Ia, Ib, I.\n"
    "      2 for bright giants II.\n"
    "      3 for giants III.\n"
    "      4 for subgiants IV.\n"
    "      5 for ZAMS V zero-age main sequence.\n"
    "      6 for subdwarfs VI.\n"
    "      7 for white dwarfs VII.\n"
    "      8 for regular [dwarf V] class or if class is unknown: ";

// The heading also serves as the end marker of the temperature and spectral type sections in the
// tests below. A changed heading would break those comparisons as well as the chemistry ones.
const std::string chemistrytext =
    "\nMOLECULAR WEIGHT & CHEMISTRY ENTRY - model=0.\n"
    "        X_CN = x[6]+x[7] = C+N for the carbon cycle.\n"
    "Enter 1 for Schwarzschild 1950s chemistry, X=0.75,Y=0.23,Z=0.02,\n"
    "        for Old Pop I [galactic disk] stars. X_CN = x[6]+x[7].\n"
    "      2 for Varnel's helium-rich chemistry, X = 0.63,Y=0.35,Z=0.02.\n"
    "      3 to specify a custom X,Y,Z abundance scheme.\n"
    "        Note that Schwarzschild gives heavy element abundances as\n"
    "        Population      Abundance Z of Heavy Elements\n"
    "         Young Pop.I         0.04   galactic disk\n"
    "         Intermed. Pop.I     0.03   galactic disk\n"
    "         Old Pop.I           0.02   galactic disk, includes Sun.\n"
    "         Mild Pop.II         0.01   galactic halo\n"
    "         Extreme Pop.II      0.003  galactic halo. \n"
    "       4 X=0.61, Y=.37, Z=.02. An experimental chemistry.\n"
    "       5 Clayton-Aller-1961 Population I: X=0.5976,Y=.3825,Z=.0199\n"
    "       6 Specify X(H),Y(He),Z(hvy) entirely from the 29-element\n"
    "         table of elements in parts by weight: ";

// Printed once at the start of the entry, ahead of the unit menu. A refused unit repeats only the
// menu, which is why the two are separate constants.
const std::string intro =
    "\nMAIN SEQUENCE BATCH MODELING VARIABLE INPUT for 1 star.\n"
    "The output report file pelor.txt is in same directory as PELOR.\n"
    "Model=0. PELOR computes just one model per run. Enter:\n"
    "  The distance [or parallax].\n"
    "  The name of the star as one word.\n"
    "  The structural assumptions under test.\n"
    "   [n=3.0 standard, n=1.5, or n=3.5 polytrope.]\n"
    "  The visual magnitude m,\n"
    "  The spectral type [or surface temperature],\n"
    "  The stellar chemistry or Schwarzschild default.\n";

// The heading line closes the distance section in the tests above the name test, and the limit it
// announces, fewer than 50 characters, is what the 49-letter name probes.
const std::string nameheading =
    "\nSTAR NAME ENTRY - Including notes, ray & declination, ect.\n"
    "NO SPACES. Use underscores instead, as in Sirius_CMa.\n"
    "Enter star name < 50 chars: ";

// The prompt comes back after each refused value, and the refusal starts on the same line because
// neither the prompt nor the input supplies a newline.
const std::string lyprompt = "Enter floating-point distance in light-years: ";
const std::string parallaxprompt = "Enter floating-point parallax in arc-seconds: ";
const std::string auprompt = "Enter floating-point distance in Earth-Sun orbit radii AU: ";

const std::string eightpointseven =
    "\nEntered 8.700000e+00 light-years,\n"
    "          2.668712e+00 parsecs,\n"
    "          8.230200e+16 meters,\n"
    "          5.501471e+05 AU,\n"
    "          3.749270e-01 arc-seconds of parallax for model=0.\n";

const std::string oneparallax =
    "\nEntered 1.000000e+00 arc-seconds.\n"
    "        3.085724e+16 meters,\n"
    "          2.062650e+05 AU,\n"
    "        3.261865e+00 light-years,\n"
    "        1.000572e+00 parsecs for model=0.\n";

// One AU is 1.496e11 m, / 9.46e15 = 1.581395e-05 light-years, / 3.26 = 4.850906e-06 parsecs. In
// this unit the parallax line comes after the one that ends in "for model=0.", so the order
// differs from the light-year echo.
const std::string oneau =
    "\nEntered 1.000000e+00 AU.\n"
    "        1.496000e+11 meters,\n"
    "        1.581395e-05 light-years,\n"
    "        4.850906e-06 parsecs for model=0.\n"
    "        2.062650e+05 arc-seconds of parallax.\n";

const std::string magnitudetext =
    "\nVISUAL MAGNITUDE ENTRY - model=0. -26.74 is Sun at 1 AU,5770 K.\n"
    "                                  -1.42 is Sirus_A, 8.7 LY, A1.\n"
    "                                  8.65 for Sirus_B, 8.7 LY, A5.\n"
    "Enter floating-point visual magnitude m : ";

// No leading newline here either: the magnitude echo before it ends with an empty line. For the
// same reason the marker that ends the magnitude section is written without one.
const std::string typeselect =
    "SURFACE TEMPERATURE OR SPECTRAL TYPE ENTRY model 0\n"
    "Enter 1 to enter the surface temp T_surface in degrees K, or\n"
    "      2 to enter the spectral type specifying T_surface: ";

// Also the start marker for the out-of-range temperatures, where the comparison leaves out the
// choice menu before it. The limits 1900 and 50000 come back in the warning.
const std::string temperaturetext =
    "The solar surface temperature is 5770.0 deg. Kelvin.\n"
    "The surface temperature of Sirius is 10,265 deg. Kelvin.\n"
    "Use 1900.0 < T < 50000.0 K for the Main Sequence.\n\n"
    "Enter the floating-point surface temperature in degrees K: ";

// Follows the echo of the refused letter, and the letter prompt is then shown in full again. A
// letter the text mentions as a parallel, such as W for O, is still refused when entered.
const std::string refusedletter =
    "Spectral type not defined in PELOR. Use OBAFGKM.\n"
    "Exotic types: W parallels O, R parallels K, N parallels M\n"
    "S parallels M.\n"
    "V used for the Sun in calibration checks only.\n";

} // namespace

// Checks the opening of the dialogue in one piece, from the introduction to the end of the first
// distance echo, so nothing may be printed between the sections.
TEST(ModelDialogue, IntroductionAndLightYearDistance)
{
    // A default Star answers the whole dialogue for a Sun-like star; a test overwrites only the
    // field it is about. One field may hold several tokens, here the unit 1 and then the distance
    // 8.7.
    Star s;
    s.distance = "1 8.7";
    RunResult run = runstar(s);
    // The expected text begins with the first marker and stops before the second, so the start
    // marker is part of what is compared and the end marker is not.
    EXPECT_EQ(between(run.out, "\nMAIN SEQUENCE BATCH", "\nSTAR NAME ENTRY"),
              intro + unitmenu + "\nEntered 1.\n" + lyprompt + eightpointseven);
    EXPECT_EQ(run.status, 0);
}

TEST(ModelDialogue, DistanceUnitsAndTheirRefusals)
{
    // A case lists the tokens for the distance section in the order they are read, refused ones
    // included. The count has to fit the prompts exactly: one token too many would become the
    // star's name and shift the later answers. In "0 5 x 1.9 8.7" three units are refused, 1.9 is
    // cut to unit 1, and 8.7 is the distance.
    struct Case {
        const char* answers;
        std::string expect; // from the unit menu to the name section
    } cases[] = {
        // light years: zero, negative and non-numeric values are asked again
        {"1 -5 abc 0 8.7",
         unitmenu + "\nEntered 1.\n" + lyprompt + "ly = -5 is an illegal value. Try again.\n" + lyprompt +
             "ly = abc is an illegal value. Try again.\n" + lyprompt +
             "ly = 0 is an illegal value. Try again.\n" + lyprompt + eightpointseven},
        // a unit outside 1 to 4 shows the menu again; the token itself is echoed
        {"0 5 x 1.9 8.7",
         unitmenu + "\nEntered 0.\nEntry out of range. Try again.\n" + unitmenu +
             "\nEntered 5.\nEntry out of range. Try again.\n" + unitmenu +
             "\nEntered x.\nEntry out of range. Try again.\n" + unitmenu + "\nEntered 1.9.\n" +
             lyprompt + eightpointseven},
        // parsecs take any value, a negative distance included
        {"2 -5",
         unitmenu + "\nEntered 2.\nEnter floating-point distance in parsecs: " +
             "\nEntered -5.000000e+00 parsecs.\n"
             "        -1.630000e+01 light-years,\n"
             "        -1.541980e+17 meters,\n"
             "          -1.030735e+06 AU,\n"
             "        -2.001144e-01 arc-seconds of parallax for model=0.\n"},
        // one arc-second is a little more than one parsec of 3.26 light years
        {"3 1", unitmenu + "\nEntered 3.\n" + parallaxprompt + oneparallax},
        {"3 0 -5 abc 1",
         unitmenu + "\nEntered 3.\n" + parallaxprompt +
             "parallax = 0 is an illegal value. Try again.\n" + parallaxprompt +
             "parallax = -5 is an illegal value. Try again.\n" + parallaxprompt +
             "parallax = abc is an illegal value. Try again.\n" + parallaxprompt + oneparallax},
        {"4 1", unitmenu + "\nEntered 4.\n" + auprompt + oneau},
        {"4 0 -1e3 1",
         unitmenu + "\nEntered 4.\n" + auprompt + "AU = 0 is an illegal value. Try again.\n" + auprompt +
             "AU = -1e3 is an illegal value. Try again.\n" + auprompt + oneau},
    };
    // Each case is a run of its own, and the answers are added to the failure message because the
    // assertions share the same lines.
    for (const Case& c : cases) {
        Star s;
        s.distance = c.answers;
        RunResult run = runstar(s);
        EXPECT_EQ(between(run.out, "\nDISTANCE ENTRY", "\nSTAR NAME ENTRY"), c.expect) << c.answers;
        EXPECT_EQ(run.status, 0) << c.answers;
        // This prompt stands at the end of the modelling, so finding it shows that the accepted
        // distance was carried through the remaining questions and the calculation, even for -5
        // parsecs.
        EXPECT_NE(run.out.find("Enter 1 for new run:"), std::string::npos) << c.answers;
    }
}

// Input is read by blanks, not by lines, and the tests here cover both results of that: what
// becomes of a second word, and where a long single word is cut.
TEST(ModelDialogue, NameIsOneTokenOfAtMost49Characters)
{
    // The second word answers the structure question: not a number, so n=3.
    Star split;
    split.name = "Alpha Centauri";
    split.structure = "";
    RunResult run = runstar(split);
    // "Centauri" is taken at the structure prompt and echoed as 0, an accepted answer, so the
    // magnitude section follows at once without a refusal.
    EXPECT_EQ(between(run.out, "\nSTAR NAME ENTRY", "\nVISUAL MAGNITUDE"),
              nameheading + "Entered starname = Alpha.\n" + structuretext + "\nEntered 0.\n");
    EXPECT_NE(run.out.find("\n\nINPUT VARIABLES - model=0, starname = Alpha.\n"), std::string::npos);
    EXPECT_NE(run.out.find("n=3, gamma=4/3.\n"), std::string::npos);

    Star longname;
    // Builds 59 characters: 49 times a, then ten different letters. If the cut came one place
    // later a b would appear before the full stop of the echo.
    longname.name = std::string(49, 'a') + "bcdefghijk";
    RunResult longrun = runstar(longname);
    EXPECT_NE(longrun.out.find("Entered starname = " + std::string(49, 'a') + ".\n"), std::string::npos);
    // The heading of the results is checked as well as the echo, so the shortened name is the one
    // stored, not just the one shown at entry.
    EXPECT_NE(longrun.out.find("\nPELOR Star=" + std::string(49, 'a') + " \n"), std::string::npos);
    EXPECT_EQ(longrun.status, 0);
}

// The answer is cut to a whole number before it is tested and echoed: 1.9 shows as "Entered 1.",
// whereas the unit menu echoes the token as typed.
TEST(ModelDialogue, StructureAnswerIsTruncatedAndOnly0Or1Accepted)
{
    Star s;
    // Three tokens for one question: 2 and -1 lie on either side of the accepted pair and bring
    // the whole text back, and 1.9 becomes 1.
    s.structure = "2 -1 1.9";
    RunResult run = runstar(s);
    EXPECT_EQ(between(run.out, "\nSTRUCTURAL ASSUMPTIONS", "\nVISUAL MAGNITUDE"),
              structuretext + "\nEntered 2.\nError: Re-enter the structural assumptions, 0-1.\n" +
                  structuretext + "\nEntered -1.\nError: Re-enter the structural assumptions, 0-1.\n" +
                  structuretext + "\nEntered 1.\n");
    // The run has to use the cut value too: option 1 selects n=1.5, where option 0 would report
    // n=3.
    EXPECT_NE(run.out.find("n=1.5, gamma=5/3.\n"), std::string::npos);
}

// The value comes back in exponent form with six decimals, -1.42 as -1.420000e+00, and a negative
// magnitude is accepted without a question.
TEST(ModelDialogue, MagnitudeIsEchoed)
{
    Star s;
    s.magnitude = "-1.42";
    RunResult run = runstar(s);
    EXPECT_EQ(between(run.out, "\nVISUAL MAGNITUDE", "SURFACE TEMPERATURE OR"),
              magnitudetext + "Entered visual magnitude = -1.420000e+00.\n\n");
}

TEST(ModelDialogue, TemperatureGivesTheDwarfTypeAndTheSummary)
{
    // The default star enters 5770 K, and the type reported for it is G3. G2 stands for 5780 K in
    // SpectralTypeBranch, so a temperature 10 K below that already belongs to the next subtype.
    RunResult run = runstar(Star());
    EXPECT_EQ(between(run.out, "SURFACE TEMPERATURE OR", "\nMOLECULAR WEIGHT"),
              typeselect + "Entered 1.\n\n" + temperaturetext +
                  "Entered 5.770000e+03 degrees Kelvin.\n"
                  "Equivilant to temp of spectral type G3 V.\n\n");
    // For an entered temperature the type line reads "Temp same as for Spectral type"; a star
    // entered by type gets "Spectral type" alone. The distance of 32.6 light-years is 10 parsecs
    // at 3.26 each, where visual and absolute magnitude are equal, so 4.83 is the Sun's absolute
    // magnitude.
    EXPECT_EQ(between(run.out, "\n\nINPUT VARIABLES", "\nPELOR Star="),
              "\n\nINPUT VARIABLES - model=0, starname = Sun_like.\n"
              "Distance = 3.260000e+01 LY, visual magnitude = 4.830000\n"
              "Temp same as for Spectral type G3 V [dwarf, regular].\n"
              "Surface temperature = 5.770000e+03 degrees Kelvin.\n"
              "Model=0 chemistry:X = 0.597600, Y = 0.382500, Z = 0.019900, mu = 0.670230.\n"
              "\nStellar model entered.\n"
              "Process 1 models.\n");
}

// A temperature beyond the limits is kept after the warning and not asked again. The type stops at
// the end of the scale: M10 for 1500 K, O0 for 60000 K.
TEST(ModelDialogue, TemperaturesOutsideTheMainSequenceWarnAndStand)
{
    struct Case {
        const char* temp;
        std::string expect;
    } cases[] = {
        {"1500",
         "Entered 1.500000e+03 degrees Kelvin.\n"
         "WARNING: Entered 1.500000e+03 deg Kelvin NOT in 1900 < T < 50000.\n"
         "Equivilant to temp of spectral type M10 V.\n\n"},
        {"60000",
         "Entered 6.000000e+04 degrees Kelvin.\n"
         "WARNING: Entered 6.000000e+04 deg Kelvin NOT in 1900 < T < 50000.\n"
         "Equivilant to temp of spectral type O0 V.\n\n"},
    };
    for (const Case& c : cases) {
        Star s;
        // The leading 1 picks entry by temperature in the choice menu; the case supplies only the
        // value that follows.
        s.type = std::string("1 ") + c.temp;
        RunResult run = runstar(s);
        EXPECT_EQ(between(run.out, temperaturetext, "\nMOLECULAR WEIGHT"), temperaturetext + c.expect) << c.temp;
        EXPECT_EQ(run.status, 0);
    }
}

TEST(ModelDialogue, SpectralTypeBranch)
{
    // The part shared by the cases that end at G2 V, from the subtype prompt on. It is kept apart
    // from the letter echo, so three ways of giving the letter can be held against the same
    // ending.
    const std::string g2 =
        subtypeprompt + "\nEntered 2.0.\n\nNow spectral type = G2.\n" + classtext +
        "\nNow spectral type = G2 V, dwarf or regular.\n"
        "Surface_temp[spectype] of star = 5.780000e+03 Kelvin.\n";
    // In answers come letter, subtype and class, with refused tokens in between. For K, 11 and -1
    // fail as subtypes and 10 passes; 0, 9 and abc then fail as classes before 8 is taken. After
    // the subtype, a whole number is reported with an equals sign ("= A3") and a fraction without
    // ("A3.5"). Temperatures between subtypes are interpolated: A3 has 9360 K, and 9175 K for A3.5
    // puts A4 at 8990 K.
    struct Case {
        const char* answers;
        std::string expect; // from the letter text to the chemistry section
        std::string summary;
    } cases[] = {
        // lower case is raised; only the first character of the token counts
        {"g2 2 8", lettertext + "\nInitial spectral type = G.\n" + g2, "Spectral type G2 V [dwarf, regular].\n"},
        {"Gx 2 8", lettertext + "\nInitial spectral type = G.\n" + g2, "Spectral type G2 V [dwarf, regular].\n"},
        {"W g 2 8",
         lettertext + "\nInitial spectral type = W.\n" + refusedletter + lettertext +
             "\nInitial spectral type = G.\n" + g2,
         "Spectral type G2 V [dwarf, regular].\n"},
        // no giant temperature for F5: the dwarf one is used, the class stays
        {"F 5 3",
         lettertext + "\nInitial spectral type = F.\n" + subtypeprompt +
             "\nEntered 5.0.\n\nNow spectral type = F5.\n" + classtext +
             "\nNow spectral type = F5 III, giant.\n"
             "This temp undefined for giants [III]. Use default [2 for V].\n"
             "Surface_temp[spectype] of star = 6.540000e+03 Kelvin.\n",
         "Spectral type F5 III [giant].\nSurface temperature = 6.540000e+03 degrees Kelvin.\n"},
        {"a 3 8",
         lettertext + "\nInitial spectral type = A.\n" + subtypeprompt +
             "\nEntered 3.0.\n\nNow spectral type = A3.\n" + classtext +
             "\nNow spectral type = A3 V, dwarf or regular.\n"
             "Surface_temp[spectype] of star = 9.360000e+03 Kelvin.\n",
         "Spectral type A3 V [dwarf, regular].\n"},
        // midway between A3 and A4
        {"A 3.5 8",
         lettertext + "\nInitial spectral type = A.\n" + subtypeprompt +
             "\nEntered 3.5.\n\nNow spectral type A3.5.\n" + classtext +
             "\nNow spectral type = A3.5 V, dwarf or regular.\n"
             "Surface_temp[spectype] of star = 9.175000e+03 Kelvin.\n",
         "Spectral type A3.5 V [dwarf, regular].\nSurface temperature = 9.175000e+03 degrees Kelvin.\n"},
        // the Sun's type for calibration: 5770 K whatever the number and class
        {"v 7.3 3",
         lettertext + "\nInitial spectral type = V.\n" + subtypeprompt +
             "\nEntered 7.3.\n\nNow spectral type V7.3.\n" + classtext +
             "\nNow spectral type = V7.3 III, giant.\n"
             "Surface_temp[spectype] of star = 5.770000e+03 Kelvin.\n",
         "Spectral type V7.3 III [giant].\n"},
        // subtypes outside 0 to 10 and classes outside 1 to 8 are asked again
        {"K 11 -1 10 0 9 abc 8",
         lettertext + "\nInitial spectral type = K.\n" + subtypeprompt +
             "\nEntered 11.0.\nNumber must be in the range 0.0 through 10.0.\n" + subtypeprompt +
             "\nEntered -1.0.\nNumber must be in the range 0.0 through 10.0.\n" + subtypeprompt +
             "\nEntered 10.0.\n\nNow spectral type = K10.\n" + classtext +
             "\n Domain Error: Spectral class must be 1-8 above.\n" + classtext +
             "\n Domain Error: Spectral class must be 1-8 above.\n" + classtext +
             "\n Domain Error: Spectral class must be 1-8 above.\n" + classtext +
             "\nNow spectral type = K10 V, dwarf or regular.\n"
             "Surface_temp[spectype] of star = 4.042500e+03 Kelvin.\n",
         "Spectral type K10 V [dwarf, regular].\n"},
    };
    for (const Case& c : cases) {
        Star s;
        s.type = std::string("2 ") + c.answers;
        RunResult run = runstar(s);
        // Covers the stretch from the choice menu to the letter text, which the next comparison
        // leaves out. The two together leave no gap in the section.
        EXPECT_EQ(between(run.out, typeselect, "OBAFGKM"), typeselect + "Entered 2.\n\n") << c.answers;
        EXPECT_EQ(between(run.out, "OBAFGKM", "\nMOLECULAR WEIGHT"), c.expect) << c.answers;
        // The summary is tied to the magnitude line before it, because the dialogue prints similar
        // type lines earlier. Cases with a second summary line also fix the temperature that was
        // used, such as 6540 K for the F5 giant.
        EXPECT_NE(run.out.find("visual magnitude = 4.830000\n" + c.summary), std::string::npos) << c.answers;
        EXPECT_EQ(run.status, 0);
    }
}

// Runs K3 through the eight classes. The echo and the summary word a class differently, as in "IV
// subgiant." and "IV [subgiant].", so a case holds both texts. The answer 4.9 is cut to 4.
TEST(ModelDialogue, ClassAnswersAndTheirCodes)
{
    struct Case {
        const char* answer;
        const char* text;
        const char* summary;
    } cases[] = {
        {"1", " I, supergiant.\n", " I [supergiant].\n"},
        {"2", " II, bright giant.\n", " II [bright giant].\n"},
        {"3", " III, giant.\n", " III [giant].\n"},
        {"4.9", " IV subgiant.\n", " IV [subgiant].\n"},
        {"5", " ZAMS V, zero-age main seq.\n", " ZAMS V [zero-age main sequence.\n"},
        {"6", " VI, subdwarf.\n", " VI [subdwarfs].\n"},
        {"7", " VII, whitedwarf\n", " VII [white dwarf].\n"},
        {"8", " V, dwarf or regular.\n", " V [dwarf, regular].\n"},
    };
    for (const Case& c : cases) {
        Star s;
        s.type = std::string("2 K 3 ") + c.answer;
        RunResult run = runstar(s);
        // With the class text directly in front of the echo, a class that was refused first and
        // accepted later would still match, but the answer given here is the only one, so the echo
        // must belong to it.
        EXPECT_NE(run.out.find(classtext + "\nNow spectral type = K3" + c.text), std::string::npos) << c.answer;
        EXPECT_NE(run.out.find("\nSpectral type K3" + std::string(c.summary)), std::string::npos) << c.answer;
        // only the giant class reads the giant temperatures
        const char* temp = std::string(c.answer) == "3" ? "4.210000e+03" : "4.706000e+03";
        // K3 has 4210 K as a giant and 4706 K otherwise; supergiants and bright giants take the
        // dwarf value as well. K3 is used because it has a giant temperature of its own, unlike F5
        // above.
        EXPECT_NE(run.out.find(std::string("Surface_temp[spectype] of star = ") + temp + " Kelvin.\n"),
                  std::string::npos)
            << c.answer;
    }
}

// The printed mu agrees with 1 / (2X + 0.75Y + 0.5Z), the value for fully ionized gas. For option
// 1 that is 1 / (1.5 + 0.1725 + 0.01) = 0.594354.
TEST(ModelDialogue, TableChemistries)
{
    // Options 5 and 6 print no title before the composition, so their summary starts at X. For 6
    // the second token, 30, leaves the editor.
    struct Case {
        const char* option;
        std::string summary;
    } cases[] = {
        {"1", " Schwarzschild abundances for population I:\nX = 0.750000, Y = 0.230000, Z = 0.020000, mu = 0.594354.\n"},
        {"2", " Varnel's helium-rich abundances for population I:\nX = 0.630000, Y = 0.350000, Z = 0.020000, mu = 0.652529.\n"},
        {"4", " Mu-varied initial abundances:\nX = 0.610000, Y = 0.370000, Z = 0.020000, mu = 0.663350.\n"},
        {"5", "X = 0.597600, Y = 0.382500, Z = 0.019900, mu = 0.670230.\n"},
        // the abundance editor, left at once: its default table
        {"6 30", "X = 0.597607, Y = 0.382469, Z = 0.019924, mu = 0.670229.\n"},
    };
    for (const Case& c : cases) {
        Star s;
        s.chemistry = c.option;
        RunResult run = runstar(s);
        // Only the first character is the option that gets echoed; "6 30" also carries the
        // editor's answer.
        std::string option = std::string(c.option).substr(0, 1);
        // Option 6 prints the editor's own output before the summary, so the comparison stops at
        // its heading. The others go straight from the echo to the summary.
        std::string upto = option == "6" ? "ELEMENT ABUNDANCES" : "\n\nINPUT VARIABLES";
        EXPECT_EQ(between(run.out, chemistrytext, upto), chemistrytext + "\nEntered " + option + ".\n") << c.option;
        // Ties the composition to the temperature line before it and the closing line after it, so
        // an extra title or a missing one fails the test.
        EXPECT_NE(run.out.find("Surface temperature = 5.770000e+03 degrees Kelvin.\n"
                               "Model=0 chemistry:" + c.summary + "\nStellar model entered.\n"),
                  std::string::npos)
            << c.option;
    }
}

// The questions come in the order X, Y, CNO, and a refusal repeats only the question at hand. When
// Z = 1 - X - Y is out of range, Y is asked again and the accepted X stays.
TEST(ModelDialogue, CustomChemistryAsksUntilEachAnswerFits)
{
    // The first case leaves Z = 1 - 0.7 - 0.28 = 0.02, so a CNO value of 0.03 is refused and 0.01
    // passes. In the second, Y = 0.4 gives Z = -0.1 and is refused, Y = -0.1 gives 0.4 and is
    // kept, and CNO has no lower limit, so -3 passes. The third tests the edges: X = 0, Z = 0 and
    // a CNO value equal to Z are accepted.
    struct Case {
        const char* answers;
        std::string expect; // after the chemistry text, up to the summary
        std::string summary;
    } cases[] = {
        // a CNO fraction above Z is refused
        {"3 0.7 0.28 0.03 0.01",
         "\nEntered 3.\n"
         "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: \nEntered X = 0.700000.\n"
         "Enter 0.0 < Y < 0.300000 abundance by weight of helium, Y: "
         "Heavy element abundance Z = 1.0 - X - Y = 0.020000.\n"
         "Enter CNO abundance, typically 0.0089087 < Z = 0.020000 : "
         "CNO abunduance 0.030000 > Z = 0.020000, so try again.\n"
         "Enter CNO abundance, typically 0.0089087 < Z = 0.020000 : ",
         " User-specified abundances:\nX = 0.700000, Y = 0.280000, Z = 0.020000, mu = 0.617284.\n"},
        // X outside 0 to 1 and a negative Z are asked again; a negative Y is not
        {"3 1.5 -0.2 0.7 0.4 -0.1 -3",
         "\nEntered 3.\n"
         "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: \nEntered X = 1.500000.\n"
         "Domain error: X must be <= 1.0.\n"
         "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: \nEntered X = -0.200000.\n"
         "Domain error: X must be <= 1.0.\n"
         "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: \nEntered X = 0.700000.\n"
         "Enter 0.0 < Y < 0.300000 abundance by weight of helium, Y: "
         "Heavy element abundance Z = 1.0 - X - Y = -0.100000.\n"
         "Domain error: must have 0 <= 1.0 - X - Y <= 1.0.\n"
         "Enter 0.0 < Y < 0.300000 abundance by weight of helium, Y: "
         "Heavy element abundance Z = 1.0 - X - Y = 0.400000.\n"
         "Enter CNO abundance, typically 0.0089087 < Z = 0.400000 : ",
         " User-specified abundances:\nX = 0.700000, Y = -0.100000, Z = 0.400000, mu = 0.655738.\n"},
        // Z above 1 is refused too
        {"3 0 -0.5 1 0",
         "\nEntered 3.\n"
         "Enter 0 < X < 1.0 abundance by weight of hydrogen, X: \nEntered X = 0.000000.\n"
         "Enter 0.0 < Y < 1.000000 abundance by weight of helium, Y: "
         "Heavy element abundance Z = 1.0 - X - Y = 1.500000.\n"
         "Domain error: must have 0 <= 1.0 - X - Y <= 1.0.\n"
         "Enter 0.0 < Y < 1.000000 abundance by weight of helium, Y: "
         "Heavy element abundance Z = 1.0 - X - Y = 0.000000.\n"
         "Enter CNO abundance, typically 0.0089087 < Z = 0.000000 : ",
         " User-specified abundances:\nX = 0.000000, Y = 1.000000, Z = 0.000000, mu = 1.333333.\n"},
    };
    for (const Case& c : cases) {
        Star s;
        s.chemistry = c.answers;
        RunResult run = runstar(s);
        // An accepted CNO value is not echoed, so the expected text ends with its prompt and the
        // summary follows directly.
        EXPECT_EQ(between(run.out, chemistrytext, "\n\nINPUT VARIABLES"), chemistrytext + c.expect) << c.answers;
        // The composition must reach the summary with its own mu: X = 0, Y = 1 gives 1 / 0.75 =
        // 1.333333.
        EXPECT_NE(run.out.find("Model=0 chemistry:" + c.summary), std::string::npos) << c.answers;
        EXPECT_EQ(run.status, 0) << c.answers;
    }
}

TEST(ModelDialogue, ChemistryOptionOutsideTheTableBeforeAnyComposition)
{
    Star s;
    // The word abc counts as 0 and is echoed that way, so the transcript shows "Entered 0." twice.
    // The final 1 is needed because the question repeats until a composition has been set.
    s.chemistry = "7 0 abc 1";
    RunResult run = runstar(s);
    const std::string refused = "Chemistry option must be 1-6. Try again.\n";
    EXPECT_EQ(between(run.out, chemistrytext, "\n\nINPUT VARIABLES"),
              chemistrytext + "\nEntered 7.\n" + refused + chemistrytext + "\nEntered 0.\n" + refused +
                  chemistrytext + "\nEntered 0.\n" + refused + chemistrytext + "\nEntered 1.\n");
    EXPECT_NE(run.out.find("Model=0 chemistry: Schwarzschild abundances for population I:\n"
                           "X = 0.750000, Y = 0.230000, Z = 0.020000, mu = 0.594354.\n"),
              std::string::npos);
}

TEST(ModelDialogue, ChemistryOptionOutsideTheTableKeepsTheCompositionInForce)
{
    // A second run of the same program keeps the first run's composition.
    Star first;
    // Option 2 leaves a composition that differs from the default star's, so the second summary
    // cannot match by accident.
    first.chemistry = "2";
    Star second;
    second.chemistry = "9";
    // The second argument is fed in ahead of the second star's answers, so both stars pass through
    // one process and share its state.
    RunResult run = runstar(second, modelanswers(first));
    EXPECT_EQ(count(run.out, "Chemistry option must be 1-6."), 0u);
    // The count is 1 although the same figures are printed twice: the first run puts its title
    // between "chemistry:" and X. The untitled line can only come from the second run.
    EXPECT_EQ(count(run.out, "Model=0 chemistry:X = 0.630000, Y = 0.350000, Z = 0.020000, mu = 0.652529.\n"), 1u);
    EXPECT_EQ(count(run.out, "Report file=pelor.txt in PELOR directory. Enter 1 for new run:"), 2u);

    // A visit to the abundance editor (entry 14) sets a composition too.
    Star after;
    after.chemistry = "0";
    // Menu entry 14 opens the editor and 30 leaves it. The composition is then the editor's
    // default table, the same figures as for chemistry option 6.
    RunResult edited = runstar(after, "14\n30\n");
    EXPECT_EQ(count(edited.out, "Chemistry option must be 1-6."), 0u);
    // The echo is followed at once by the summary, so option 0 was neither refused nor asked
    // again.
    EXPECT_NE(edited.out.find("\nEntered 0.\n\n\nINPUT VARIABLES"), std::string::npos);
    EXPECT_NE(edited.out.find("Model=0 chemistry:X = 0.597607, Y = 0.382469, Z = 0.019924, mu = 0.670229.\n"),
              std::string::npos);
}

TEST(ModelDialogue, RunEndsWithTheReportLineAndOneAnswer)
{
    // Any answer returns to the menu; the next token answers the menu.
    for (const char* answer : {"1", "0", "abc"}) {
        Star s;
        // The answers are a number the prompt names, another number and a word, to show that the
        // value makes no difference.
        s.newrun = answer;
        RunResult run = runstar(s);
        EXPECT_EQ(count(run.out, "Report file=pelor.txt in PELOR directory. Enter 1 for new run:"), 1u) << answer;
        // The menu prompt appears once before the model and once after it. If the answer were left
        // unread, the menu would take it as an entry and the count or the ending would change.
        EXPECT_EQ(count(run.out, "18 to exit PELOR: "), 2u) << answer;
        std::string end = "18 to exit PELOR: Entered 18\nExit.\n";
        EXPECT_EQ(run.out.substr(run.out.size() - end.size()), end) << answer;
        EXPECT_TRUE(run.exists("pelor.txt")) << answer;
        EXPECT_EQ(run.status, 0);
    }
}

TEST(ModelDialogue, NoReportLineWhenTheReportCannotBeWritten)
{
    RunOptions options;
    // A directory in place of the report makes opening it for writing fail, even for a user whom
    // file permissions would not stop. The assertion sits in a lambda without a result; a failure
    // there leaves the lambda but not the test.
    options.setup = [](const std::string& dir) { ASSERT_EQ(system(("mkdir " + dir + "/pelor.txt").c_str()), 0); };
    // The model answers end with the reply to the new-run prompt, so the 18 that leaves the menu
    // has to be added here.
    RunResult run = runpelor(modelanswers(Star()) + "18\n", options);
    EXPECT_EQ(run.out.find("Report file="), std::string::npos);
    // Only the part of the line that names the report is dropped. The question is still asked and
    // still takes one token, so the input stays in step and the menu returns a second time.
    EXPECT_NE(run.out.find("Enter 1 for new run:"), std::string::npos);
    EXPECT_EQ(count(run.out, "18 to exit PELOR: "), 2u);
    EXPECT_EQ(run.status, 0);
}

TEST(ModelDialogue, ImplausibleEntriesRunToTheEnd)
{
    // A negative distance has no logarithm: the values print as nan and the
    // run still ends normally.
    Star s;
    // Parsecs are the unit to use for this: the light-year, parallax and AU prompts would refuse
    // -5 and ask again.
    s.distance = "2 -5";
    RunResult run = runstar(s);
    EXPECT_NE(run.out.find("nan"), std::string::npos);
    EXPECT_NE(run.out.find("Enter 1 for new run:"), std::string::npos);
    EXPECT_EQ(run.status, 0);
}
