// The Sun-like star of the tests, in its two forms: the answers of a model
// dialogue for whole-program runs, and a model state set directly for the
// shell and report tests (with the capture of what a report section writes).
#ifndef PELOR_HARNESS_SUNLIKE_H
#define PELOR_HARNESS_SUNLIKE_H

#include <functional>
#include <string>
#include <vector>

#include "harness/harness.h"

// ---- As answers to menu entry 2 ----

// The answers of one model run, section by section (tokens separated by
// blanks or line ends). The default is a star of 5770 K at 10 parsecs with
// absolute magnitude 4.83.
struct Star {
    std::string distance = "1 32.6";
    std::string name = "Sun_like";
    std::string structure = "0";
    std::string magnitude = "4.83";
    std::string type = "1 5770";
    std::string chemistry = "5";
    std::string newrun = "1";
};

// Menu entry 2 with these answers, without the final 18.
inline std::string modelanswers(const Star& s)
{
    std::string in = "2\n" + s.distance + "\n" + s.name + "\n";
    if (!s.structure.empty())
        in += s.structure + "\n";
    return in + s.magnitude + "\n" + s.type + "\n" + s.chemistry + "\n" + s.newrun + "\n";
}

inline RunResult runstar(const Star& s, const std::string& before = "")
{
    return runpelor(before + modelanswers(s) + "18\n");
}

// ---- As model state, set directly (defined in sunlike.cpp, which alone
// includes the program's state, so no test sees its short global names
// unless it asks for them) ----

// What the shell tests need: a Sun-like star on polytrope form (0 n = 3,
// 1 n = 1.5), grids filled, the derived state reset, the default table.
void sunlikeshell(int form);

// The same star as the report sections find it: named Sol, with its mass,
// ratios, central pressure, distance, flags, luminosity totals and ages.
void sunlikereport(int form);

// The abundance table and map as they stand, put back when it goes.
struct KeepAbundances {
    double savedx[30], savedchem[30], savedxch[30], savedych[30], savedmuch[30];
    KeepAbundances();
    ~KeepAbundances();
};

// Runs a report section with fp on a scratch file; returns its lines, each
// with its line end (a last unterminated piece is kept as it is).
std::vector<std::string> capture(const std::function<void()>& section);

#endif
