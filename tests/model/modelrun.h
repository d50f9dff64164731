// Scripted model runs of menu entry 2: the answers of one dialogue, with a
// Sun-like star as the default, and the fixed texts the dialogue prints.
#ifndef PELOR_TESTS_MODEL_MODELRUN_H
#define PELOR_TESTS_MODEL_MODELRUN_H

#include <string>

#include "harness/harness.h"

// The answers of one model run, section by section (tokens separated by
// blanks or line ends). The default is a star of 5770 K at 10 parsecs with
// absolute magnitude 4.83.
struct Star {
    // The first token picks the unit as in unitmenu and the second is the value: 1 is light-years,
    // and 32.6 of them are about 10 parsecs. A parallax would be "3 0.1".
    std::string distance = "1 32.6";
    std::string name = "Sun_like";
    // 0 picks the n=3 polytrope and 1 picks n=1.5. An empty string leaves the answer out of the
    // input altogether.
    std::string structure = "0";
    // The apparent visual magnitude. It equals the absolute one only at 10 parsecs, so changing
    // the distance alone also changes the star's luminosity.
    std::string magnitude = "4.83";
    // 1 announces a temperature in kelvin. 2 announces a spectral type, followed by its letter,
    // subtype and class, as in "2 M 10 3" for M10 III.
    std::string type = "1 5770";
    // Choices that ask further questions carry those answers here too, as in "3 0.7 0.3 0" or "6
    // 30".
    std::string chemistry = "5";
    // Answers the prompt after the report and leads back to the main menu. A run that stops at the
    // luminosity check needs one more answer ahead of it, "1\n1".
    std::string newrun = "1";
};

// Menu entry 2 with these answers, without the final 18.
inline std::string modelanswers(const Star& s)
{
    // The program takes the answers purely by position, so this order must follow the dialogue's;
    // one token too many or too few shifts all later answers to the wrong questions.
    std::string in = "2\n" + s.distance + "\n" + s.name + "\n";
    if (!s.structure.empty())
        in += s.structure + "\n";
    // The closing line end lets a caller append the next menu entry directly.
    return in + s.magnitude + "\n" + s.type + "\n" + s.chemistry + "\n" + s.newrun + "\n";
}

// `before` holds input for menu entries run ahead of the model and must end in a blank or line
// end: "30" without one would join the following "2" into 302.
inline RunResult runstar(const Star& s, const std::string& before = "")
{
    return runpelor(before + modelanswers(s) + "18\n");
}

// The text from the first `from` up to (not including) the next `to`.
inline std::string between(const std::string& out, const std::string& from, const std::string& to)
{
    size_t start = out.find(from);
    // A missing marker gives a text naming it instead of an empty string, so a failed comparison
    // shows which one was absent.
    if (start == std::string::npos)
        return "<no \"" + from + "\">";
    // Searching past `from` keeps `to` from matching inside it: with "\nA" and "\n", the text
    // "\nA\nB" gives "\nA", not an empty string.
    size_t end = out.find(to, start + from.size());
    if (end == std::string::npos)
        return "<no \"" + to + "\" after \"" + from + "\">";
    return out.substr(start, end - start);
}

inline size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // Advancing by one character counts overlapping matches too: "aa" occurs twice in "aaa". An
    // empty `part` gives the text's length plus one.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

inline const std::string unitmenu =
    "\nDISTANCE ENTRY - model=0.\n"
    "Enter 1 to enter distance in light-years,\n"
    "      2 to enter distance in parsecs,\n"
    "      3 to enter distance as parallax in arc-seconds,\n"
    "      4 to enter distance in Earth-Sun orbit radii AU: ";

// Spelling, brackets and blanks before line ends belong to the text and must stay exactly as the
// program prints them.
inline const std::string structuretext =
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

// Unlike the menus around it, this prompt has no leading line end and no blank after its colon.
inline const std::string lettertext =
    "OBAFGKM Spectral types like O3 V [regular] or O3 III [giant] accepted.\n"
    "Exotic types: W parallels O, R parallels K, N parallels M\n"
    "              S parallels M.\n"
    "For calibration only, type V specifies the Sun at 5770 deg K.\n"
    "V-type calibration entries ignore the following digit.\n"
    "Enter single-char code value for spectral type O,B,A,F,G,K or M:";

inline const std::string subtypeprompt = "Enter floating-point value for the type [3.0 for A3, ect.]: ";

// Follows the letter and subtype prompts: in "2 M 10 3" the final 3 answers this menu.
inline const std::string classtext =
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

// Tests that insert the abundance editor's message search for the last words of this text, so a
// change there must be made in them as well.
inline const std::string chemistrytext =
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

#endif
