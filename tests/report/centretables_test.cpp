// Table I with its degeneracy codes, table I-B (convection) and the nuclear
// reactions map of the report, written for a model state set directly.
#include <gtest/gtest.h>

#include <cmath>

#include "harness/sunlike.h"
#include "harness/text.h"
#include "report/report.h"
#include "report/report_private.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

// Each call captures a fresh report for whatever the globals hold at that moment, so a test has to
// set the model, temperature or opacity flag before calling it.
std::vector<std::string> tables()
{
    return capture([] { reportcentretables(0); });
}

// The lines after the line head up to (not including) the line stop.
std::vector<std::string> between(const std::vector<std::string>& lines, const std::string& head,
                                 const std::string& stop)
{
    // The search for stop begins one line past head, so a stop text that also occurs earlier in
    // the report, such as a blank line, cannot end the section too soon.
    int from = findline(lines, head);
    int to = findline(lines, stop, from + 1);
    // A missing marker gives one line naming both markers instead of an empty result. The
    // comparison in the test then fails with a readable message, and the iterator arithmetic below
    // never runs on a negative index.
    if (from < 0 || to < 0)
        return {"<" + head + " .. " + stop + " missing>"};
    return std::vector<std::string>(lines.begin() + from + 1, lines.begin() + to);
}

const std::string tableihead = " r/Rstar         kg/m**3       deg. Kelvin    Newtons/m**2  Code\n";
const std::string legend = "Degeneracy Code\n";
const std::string convectionhead =
    "r/r_star,                dT/dr  <   ((gam - 1)/gam)*(T/P)*(dP/dr)  true/false\n";
const std::string maphead = "r/Rstar   Helium              Mg                    \n";
const std::string nonrelativistic = "Central degeneracy non-relativistic.\n";
const std::string relativistic = "White dwarf relativistic dengeneracy detected.\n";

// Expected values at one grid point. The radius stays in solar units here; the row builders divide
// it by bcrratio[0] or multiply it by rsun as their column needs.
struct Point {
    double t, p, ro, r; // K, N/m^2, kg/m^3, R/Sun
};

// Grid point k of table I: n = 3 radii over 6.9011, n = 1.5 over 3.63375.
Point tablepoint(int k)
{
    Point pt;
    if (starform[0] == 0) {
        // For n = 3, temperature follows theta, density its cube and pressure its fourth power.
        // With theta = 0.5 the temperature is 1/2, the density 1/8 and the pressure 1/16 of the
        // central value.
        double th = theta[k];
        pt.p = xpressurecentral[0] * th * th * th * th;
        pt.t = xtc[0] * th;
        pt.ro = xdensitycentral[0] * th * th * th;
        pt.r = (xrstar[0] / rsun) * (xr[k] / 6.9011);
    } else {
        // For n = 1.5, density goes as theta^1.5 and pressure as theta^2.5, so with phi the square
        // root of theta they are the third and fifth powers of phi. With xtheta = 0.25, phi is
        // 0.5, the density factor 0.125 and the pressure factor 0.03125.
        double phi = std::sqrt(xtheta[k]);
        pt.p = xpressurecentral[0] * phi * phi * phi * phi * phi;
        pt.t = xtc[0] * xtheta[k];
        pt.ro = xdensitycentral[0] * phi * phi * phi;
        pt.r = (xrstar[0] / rsun) * (xxr[k] / 3.63375);
    }
    return pt;
}

// Expected code for a density and temperature, using hydrogen fraction chemx[0]. The order of the
// tests matters: the density floor wins over everything, and the relativistic test comes before
// the thermal one because very dense matter can satisfy both.
int degeneracy(double ro, double t)
{
    if (ro <= 0.003)
        return 0;
    double xh = chemx[0];
    // Equivalent to ro > mue x 10^5.964. For X = 0.7, mue is 0.85 and the limit is about 7.8e5
    // kg/m**3.
    if (std::log10(ro) > std::log10((xh + 1) / 2.0) + 5.964)
        return 1;
    double mue = (xh + 1) / 2.0;
    // Five factors of the cube root build mue^(5/3) without calling pow.
    double zv = cuberoot(mue);
    double k1 = 16150000000.0 * zv * zv * zv * zv * zv;
    double ro3 = cuberoot(ro);
    // The density is compared as the cube of its cube root, which can differ from ro in the last
    // bits. The threshold cases in DegeneracyCodeRules step through neighbouring doubles, so
    // replacing the product by ro could change their expected codes.
    return 1.3805e-23 * (1 / (k1 * mue * mh)) * t < ro3 * ro3 * ro3 ? 2 : 0;
}

std::string tablerow(int k)
{
    Point pt = tablepoint(k);
    return format(" %e   %e   %e   %e  %d\n", pt.r / bcrratio[0], pt.ro, pt.t, pt.p,
                  degeneracy(pt.ro, pt.t));
}

// Row k describes the interval between points k and k + 1, so a grid of 28 points gives 27 rows,
// and k must stay below the last point. The printed radius is the midpoint as a fraction of
// xrstar[0].
std::string convectionrow(int k)
{
    Point in = tablepoint(k), out = tablepoint(k + 1);
    double rin = in.r * rsun, rout = out.r * rsun;
    double delstep = (rout - rin) / 2.0;
    double dtdx = (out.t - in.t) / delstep;
    double adiabatic = ((out.t + in.t) / 2.0) * (2.0 / (out.p + in.p)) * ((out.p - in.p) / delstep);
    // The factor is (gamma - 1)/gamma: 0.25 for gamma = 4/3 and 0.4 for gamma = 5/3.
    adiabatic = adiabatic * (starform[0] == 0 ? 0.25 : 0.4);
    // Both gradients are negative where temperature and pressure fall outward, so "less than"
    // means the temperature drops more steeply than the adiabatic one. A NaN on either side
    // compares false and selects the no-convection text.
    return format("r/r_star = %e, dT/dr = %e, %e%s", ((rout + rin) / 2.0) / xrstar[0], dtdx,
                  adiabatic, dtdx < adiabatic ? " True,convection.\n" : " False,no convection.\n");
}

// Map rows use 3.65375 for the n = 1.5 radii.
std::string maprow(int k)
{
    double t, r;
    if (starform[0] == 0) {
        t = xtc[0] * theta[k];
        r = (xrstar[0] / rsun) * (xr[k] / 6.9011);
    } else {
        t = xtc[0] * xtheta[k];
        r = (xrstar[0] / rsun) * (xxr[k] / 3.65375);
    }
    // All thresholds are strict, so a point at exactly 1e7 K is still a weak row.
    std::string row = format(t > 1.0e7 ? "%e, H->He [T=%e K] " : "%e, weak  [T=%e K] ",
                             r / bcrratio[0], t);
    // A stage that is not reached leaves two spaces, except silicon, which leaves just the
    // newline. At 1.5e9 K the He, C and Ne texts appear, then two spaces for oxygen and the line
    // end.
    row += t > 1.0e8 ? "He->C&O " : "  ";
    row += t > 5.0e8 ? "C->O,Ne,Na,Mg " : "  ";
    row += t > 1.0e9 ? "Ne->O,Mg " : "  ";
    row += t > 2.0e9 ? "O->Mg-S " : "  ";
    row += t > 3.0e9 ? "Si->Fe\n" : "\n";
    return row;
}

// Builds n expected rows, for k from 0 to n - 1, with any of the three row functions, so that a
// whole section can be compared at once.
std::vector<std::string> rows(int n, std::string (*row)(int))
{
    std::vector<std::string> out;
    for (int k = 0; k < n; k++)
        out.push_back(row(k));
    return out;
}

} // namespace

TEST(CentreTables, SunLikeNThreeWholeSections)
{
    sunlikereport(0);
    std::vector<std::string> lines = tables();
    // These slices have fixed lengths, so an added or dropped heading line shows up as a mismatch
    // even when the data rows are right.
    std::vector<std::string> head(lines.begin(), lines.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{
                        "\n", "VARIABLES FROM CENTER TO SURFACE I - 1st order\n", "n=3, gamma=4/3, Sol.\n",
                        "Radius           Density       Temperature   Pressure   Degeneracy\n",
                        tableihead}));
    EXPECT_EQ(between(lines, tableihead, legend), rows(28, tablerow));
    int at = findline(lines, legend);
    std::vector<std::string> afterlegend(lines.begin() + at, lines.begin() + at + 11);
    EXPECT_EQ(afterlegend,
              (std::vector<std::string>{
                  legend, "  = 0 -> no electron degeneracy.\n", "  = 1 -> relativistic electron degeneracy.\n",
                  "  = 2 -> non-relativistic electron degeneracy.\n", "\n",
                  "CONVECTION: VARIABLES FROM CENTER TO SURFACE I-B - 1st order\n",
                  "Opacity includes bound-free, free-free, & electron scattering .\n",
                  "   If condition true, then convection is allowed.\n", convectionhead, convectionrow(0),
                  convectionrow(1)}));
    EXPECT_EQ(between(lines, convectionhead, "\n"), rows(27, convectionrow));
    at = findline(lines, "NUCLEAR REACTIONS MAP, Sol\n");
    // Besides proving the title is there, this keeps at - 1 a valid index, since the slice starts
    // with the blank line before the title.
    ASSERT_GT(at, 0);
    std::vector<std::string> maptop(lines.begin() + at - 1, lines.begin() + at + 8);
    EXPECT_EQ(maptop, (std::vector<std::string>{
                          "\n", "NUCLEAR REACTIONS MAP, Sol\n", "nucmixflag = 4 \n",
                          "Structure: n=3, gamma = 4/3.\n",
                          format("The star is assumed homogeneously mixed, mu=%e.\n", chemmu[0]),
                          "Threshold:10**7 K    10**8 K  5x10**8 K  10**9 2x10**9 3x10**9 \n",
                          "[approx.] Hydrogen   Helium   Carbon     Neon  Oxygen  Silicon\n",
                          "          burns to  to C & O  O,Ne,Na,   O,Mg  Mg-S    to Iron.\n", maphead}));
    EXPECT_EQ(between(lines, maphead, nonrelativistic), rows(28, maprow));
    EXPECT_EQ(lines.back(), "\n");
    EXPECT_EQ(lines[lines.size() - 2], nonrelativistic);
    // The two summary sentences exclude each other: exactly one is written, once.
    EXPECT_EQ(countlines(lines, nonrelativistic) + countlines(lines, relativistic), 1);

    // the core ends at the last point above 1e7 K: theta[16] 0.532, theta[17] 0.484
    EXPECT_EQ(lascorei, 16);
    // An exact comparison of doubles, so the expected value has to be formed by the same
    // operations in the same order as rhcore.
    EXPECT_EQ(rhcore, (xrstar[0] / rsun) * (xr[16] / 6.9011));
}

// The n = 1.5 grid has 23 points against 28 for n = 3, hence 23 table rows, 22 convection
// intervals and 23 map rows.
TEST(CentreTables, NOneAndAHalfGridCounts)
{
    sunlikereport(1);
    std::vector<std::string> lines = tables();
    EXPECT_EQ(countlines(lines, "n=1.5, gamma=5/3, Sol.\n"), 1);
    EXPECT_EQ(countlines(lines, "n=3, gamma=4/3, Sol.\n"), 0);
    EXPECT_EQ(countlines(lines, "Structure: n=1.5, gamma = 5/3.\n"), 1);
    std::vector<std::string> tablei = between(lines, tableihead, legend);
    std::vector<std::string> convection = between(lines, convectionhead, "\n");
    std::vector<std::string> map = between(lines, maphead, nonrelativistic);
    EXPECT_EQ(tablei.size(), 23u);
    EXPECT_EQ(convection.size(), 22u);
    EXPECT_EQ(map.size(), 23u);
    EXPECT_EQ(tablei, rows(23, tablerow));
    EXPECT_EQ(convection, rows(22, convectionrow));
    EXPECT_EQ(map, rows(23, maprow));
    // table I places the surface at 3.63375, the map at 3.65375
    EXPECT_EQ(tablei[22].substr(0, 13), format(" %e", 3.65375 / 3.63375));
    EXPECT_EQ(map[22].substr(0, 12), format("%e", 1.0));
}

TEST(CentreTables, CoolCentreWritesOnlyWeakRows)
{
    sunlikereport(0);
    // A warm centre must first give a core index above 0; the cool centre below must then give 0
    // for both lascorei and rhcore.
    xtc[0] = 2.0e7;
    tables();
    EXPECT_GT(lascorei, 0);
    sunlikereport(0);
    // Just under the 1e7 K threshold at the centre, and theta does not rise outward, so no point
    // can burn hydrogen.
    xtc[0] = 9.9e6;
    std::vector<std::string> map = between(tables(), maphead, nonrelativistic);
    ASSERT_EQ(map.size(), 28u);
    for (const std::string& row : map)
        EXPECT_NE(row.find(", weak  [T="), std::string::npos) << row;
    EXPECT_EQ(lascorei, 0);
    EXPECT_EQ(rhcore, 0.0);
}

TEST(CentreTables, StageColumnsAtTheCentre)
{
    const std::string blank = "  ";
    struct Case {
        double tc;
        std::string stages;
    } cases[] = {
        {4.0e9, "He->C&O C->O,Ne,Na,Mg Ne->O,Mg O->Mg-S Si->Fe\n"},
        {3.0e9, "He->C&O C->O,Ne,Na,Mg Ne->O,Mg O->Mg-S \n"},
        {1.5e9, "He->C&O C->O,Ne,Na,Mg Ne->O,Mg " + blank + "\n"},
        {1.0e9, "He->C&O C->O,Ne,Na,Mg " + blank + blank + "\n"},
        {1.0e8, blank + blank + blank + blank + "\n"},
    };
    // The cases at 3e9, 1e9 and 1e8 K sit exactly on a threshold and expect that stage to be
    // absent, which pins the comparisons as strict. The model is rebuilt each time before its
    // central temperature is replaced.
    for (const Case& row : cases) {
        sunlikereport(0);
        xtc[0] = row.tc;
        std::vector<std::string> map = between(tables(), maphead, nonrelativistic);
        ASSERT_EQ(map.size(), 28u);
        EXPECT_EQ(map[0], format("%e, H->He [T=%e K] ", 0.0, row.tc) + row.stages) << row.tc;
    }
    // exactly 1e7 K is not hydrogen burning
    sunlikereport(0);
    xtc[0] = 1.0e7;
    std::vector<std::string> map = between(tables(), maphead, nonrelativistic);
    EXPECT_EQ(map[0], format("%e, weak  [T=%e K] ", 0.0, 1.0e7) + blank + blank + blank + blank + "\n");
    EXPECT_EQ(lascorei, 0);
    // a centre above 3e9 K: every point burns hydrogen, the surface point too
    sunlikereport(0);
    xtc[0] = 4.0e9;
    tables();
    // Index 27 is the last of the 28 points. At 4e9 K a point passes 1e7 K when its theta exceeds
    // 0.0025, so the surface theta must be above that.
    EXPECT_EQ(lascorei, 27);
    EXPECT_EQ(rhcore, (xrstar[0] / rsun) * (xr[27] / 6.9011));
}

TEST(CentreTables, DegeneracyCodeRules)
{
    // the code of the centre, where rho = rhoc and T = Tc
    struct Case {
        double rhoc, tc;
        int code;
    } cases[] = {
        {0.003, 1000.0, 0},                          // kT test holds, but rho <= 0.003
        {std::nextafter(0.003, 1.0), 1000.0, 2},     // just above the density floor
        {1.0, 1.0e7, 0},                             // kT above the Fermi energy
        {1.0e5, 1.0e7, 2},                           // non-relativistic
        {1.0e9, 1.0e7, 1},                           // relativistic, where code 2 would also hold
        {1.0e5, 0.0, -1}, {5.0e5, 0.0, -1}, {0.01, 0.0, -1}, {2.0e3, 0.0, -1}, // kT at rho
    };
    // Rows of code -1: kT as close to rho (the cube of its cube root) as
    // the temperature's doubles come and around that, the code the rule's
    // own arithmetic gives (2 just below, 0 just above).
    std::vector<Case> rows;
    // Cases with a known code are copied as they are; each of the others expands into 7 factors
    // times 3 neighbouring temperatures, 21 rows. The model is set up first because mue and
    // degeneracy() read chemx[0].
    for (const Case& row : cases) {
        if (row.code >= 0) {
            rows.push_back(row);
            continue;
        }
        sunlikereport(0);
        const double mue = (chemx[0] + 1) / 2.0;
        const double zv = cuberoot(mue);
        const double k1 = 16150000000.0 * zv * zv * zv * zv * zv;
        // Solves the code 2 condition for the temperature at which both sides are equal, so the
        // factors below place cases on either side of it.
        const double level = row.rhoc / (1.3805e-23 * (1 / (k1 * mue * mh)));
        for (double factor : {1 - 1e-6, 1 - 1e-11, 1 - 1e-13, 1.0, 1 + 1e-13, 1 + 1e-11, 1 + 1e-6}) {
            double temp = level * factor;
            for (int step = 0; step < 3; step++) {
                rows.push_back({row.rhoc, temp, degeneracy(row.rhoc, temp)});
                // Moves up by one representable double, so each factor also covers its two next
                // higher temperatures.
                temp = std::nextafter(temp, HUGE_VAL);
            }
        }
    }
    for (const Case& row : rows) {
        sunlikereport(0);
        // The overrides follow sunlikereport so that the model setup cannot replace them.
        xdensitycentral[0] = row.rhoc;
        xtc[0] = row.tc;
        std::vector<std::string> lines = tables();
        std::vector<std::string> tablei = between(lines, tableihead, legend);
        ASSERT_EQ(tablei.size(), 28u);
        Point pt = tablepoint(0);
        EXPECT_EQ(tablei[0], format(" %e   %e   %e   %e  %d\n", 0.0, pt.ro, pt.t, pt.p, row.code))
            << row.rhoc;
        // the summary follows whether any point was relativistic
        EXPECT_EQ(countlines(lines, relativistic), row.code == 1 ? 1 : 0) << row.rhoc;
        // Checking the centre's code is enough for the summary: density goes as theta cubed and is
        // highest there, so no outer point can be relativistic unless the centre is.
        EXPECT_EQ(countlines(lines, nonrelativistic), row.code == 1 ? 0 : 1) << row.rhoc;
    }
}

TEST(CentreTables, OpacityLineFollowsTheFlag)
{
    const std::string heading = "CONVECTION: VARIABLES FROM CENTER TO SURFACE I-B - 1st order\n";
    const std::string allowed = "   If condition true, then convection is allowed.\n";
    struct Case {
        int flag;
        std::string line;
    } cases[] = {
        {1, "Opacity includes bound-free, free-free, & electron scattering .\n"},
        {2, "Opacity includes free-free and electron scattering only.\n"},
        {3, "Opacity includes electron scattering only.\n"},
        {7, allowed},
    };
    for (const Case& row : cases) {
        sunlikereport(1);
        opacityflag = row.flag;
        std::vector<std::string> lines = tables();
        int at = findline(lines, heading);
        ASSERT_GT(at, 0);
        // Flag 7 has no opacity text, so the line after the heading is already the "If condition
        // true" line; the other flags put their own sentence there.
        EXPECT_EQ(lines[at + 1], row.line) << row.flag;
    }
}

TEST(CentreTables, EmptyModelPrintsWithoutFault)
{
    initpolytrope();
    runstartreset();
    starform[0] = 0;
    // Only the starting state and the n = 3 choice are set, with no model computed, so the report
    // has to get through divisions by zero.
    std::vector<std::string> lines = tables();
    std::vector<std::string> convection = between(lines, convectionhead, "\n");
    ASSERT_EQ(convection.size(), 27u);
    // 0/0 everywhere: printed as printf prints a NaN, and never "True"
    for (const std::string& row : convection) {
        EXPECT_EQ(row.substr(0, 11), "r/r_star = ");
        // The text is searched rather than compared at a fixed place because printf may write a
        // NaN with a minus sign.
        EXPECT_NE(row.find("nan, dT/dr = "), std::string::npos) << row;
        EXPECT_EQ(row.substr(row.size() - 22), " False,no convection.\n") << row;
    }
    // The relativistic sentence needs at least one point with code 1; none arises here, so the
    // non-relativistic one is written.
    EXPECT_EQ(countlines(lines, nonrelativistic), 1);
}
