// The closing sections of the report for a Sun-like model integrated from a
// state set directly: the abundance maps, the fusion measures, the white-dwarf
// and red-giant notes, the recalculation lines, the second-order map table,
// the opacity table and table II with its saturation lines.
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

// What the closing sections read before the recalculation changes it.
struct Before {
    // Both arrays are indexed by grid point, counted from the centre. totlum2 is a running total
    // outwards, which is why expectedmap takes differences between neighbours; mshell holds the
    // mass of each single shell.
    double totlum2[30], mshell[30];
    double pp, scpp, cno, sccno, helium, htotal2, total2;
};

// A Sun-like model of luminosity L and nominal core hydrogen core,
// integrated, with its reactions map and age analysis written to a scratch
// file so that the core and shell masses stand as the closing sections find
// them.
Before prepare(int form, double L, double core = 0.6)
{
    // The base model has to be set up first, because the lines below replace parts of it and the
    // integration then works on the changed values.
    sunlikereport(form);
    // 1.2 solar radii, so that positions r/R differ from radii in solar radii
    xrstar[0] = 1.2 * rsun;
    // Must stay equal to xrstar[0] / rsun: position() divides by it, and a mismatch would move the
    // surface away from r/R = 1.
    bcrratio[0] = 1.2;
    bclratio[0] = L;
    nuclearluminosity(0);
    // expectedmap reads corex back from the global, so the value chosen here enters both the
    // report and the expectation.
    corex = core;
    // The captured lines are dropped; the run matters for the globals it leaves behind.
    capture([] {
        reportcentretables(0);
        evolver();
    });
    // The copy has to be taken here. reportclosing rescales mshell in place and overwrites the
    // luminosity totals, so the values behind the first printed blocks can't be read back
    // afterwards.
    Before b;
    for (int k = 0; k < 30; k++) {
        b.totlum2[k] = totlum2[0][k];
        b.mshell[k] = mshell[k];
    }
    b.pp = claytonluminosity[0];
    b.scpp = scclaytonluminosity[0];
    b.cno = cnoluminosityrv[0];
    b.sccno = sccnoluminosityrv;
    b.helium = heliumluminosity[0];
    b.htotal2 = totalhluminosity2;
    b.total2 = totalluminosity2;
    return b;
}

// Not repeatable on one model: a second call would start from shell masses that are already
// rescaled. Every test therefore sets up a new model before each call.
std::vector<std::string> closing()
{
    return capture([] { reportclosing(0); });
}

// Mean molecular weight of a fully ionised mixture, with Z taken from the global. For X = 0.7, Y =
// 0.28 and Z = 0.02 the sum is 1.4 + 0.21 + 0.01 = 1.62, giving about 0.617.
double mixmu(double xh, double yhe)
{
    return 1 / (2.0 * xh + 0.75 * yhe + 0.5 * chemz[0]);
}

// The second-order map as it should stand: rates per unit mass from the
// shell luminosities, the depletion they imply, the sine deflection over
// the core, and masses rescaled by 1.04908461.
struct Map {
    // Only the first n entries get filled, 28 for n = 3 and 23 for n = 1.5; the rest stay
    // uninitialised and must not be compared.
    double rate[30], xch[30], ych[30], much[30], mshell[30], mr[30];
    double alphacore, coresum;
};

// Takes luminosities and shell masses from b, but corex, lascorei, glomcore and the envelope
// abundances from the globals, so call it after prepare() and before closing(). The results are
// compared with EXPECT_EQ, which is exact for doubles: regrouping an expression here can change
// the last bit and fail the tests.
Map expectedmap(const Before& b)
{
    Map m;
    int n = starform[0] == 0 ? 28 : 23;
    double X = chemx[0], Z = chemz[0];
    // Scales the burning with the square of the hydrogen abundance: a core of 0.6 in an envelope
    // of 0.7 gives about 0.735. The factor cancels in every rate / alphacore ratio, but rate and
    // alphacore are also compared on their own.
    double q = (corex / X) * (corex / X);
    // The centre has no inner neighbour, so its running total is already the luminosity of its own
    // shell.
    m.rate[0] = q * b.totlum2[0] / b.mshell[0];
    for (int k = 1; k < n; k++) {
        m.rate[k] = (b.totlum2[k] - b.totlum2[k - 1]) * q / b.mshell[k];
        // A running total that drops between two points would give a negative rate, and the
        // depletion formula below would then lift hydrogen above the envelope value.
        if (m.rate[k] < 0)
            m.rate[k] = 0.0;
    }
    m.alphacore = 0.0;
    for (int k = 0; k <= lascorei; k++)
        m.alphacore += m.rate[k];
    // The weights rate / alphacore add up to one over the core, so this is the mean core shell
    // mass weighted by reaction rate.
    m.coresum = 0.0;
    for (int k = 0; k <= lascorei; k++)
        m.coresum += (m.rate[k] / m.alphacore) * b.mshell[k];
    double cumulative = 0.0;
    for (int k = 0; k < n; k++) {
        // Depletion follows the local rate. Dividing by coresum normalises it: summed over the
        // core shells, depletion times shell mass comes to (X - corex) * glomcore, as long as no
        // point is cut off at zero. A point with rate 0 keeps X.
        double x = X - (m.rate[k] / m.alphacore) * (X - corex) * glomcore / m.coresum;
        m.xch[k] = x < 0 ? 0.0 : x;
        cumulative = k == 0 ? b.mshell[0] / xmstar[0] : cumulative + b.mshell[k] / xmstar[0];
        // The running sum itself stays unscaled and is divided afresh for each point; dividing the
        // sum in place would apply the factor again at every step.
        m.mr[k] = cumulative / 1.04908461;
        m.mshell[k] = b.mshell[k] / 1.04908461;
    }
    for (int k = 0; k < n; k++) {
        // The range includes the first point outside the core. There the sine of 3.14159 is about
        // 2.7e-6 and not zero, so the factor differs from 1 by about 6e-7, enough to break an
        // exact comparison if the point were left out. Halfway through the core the factor reaches
        // 1.21.
        if (k <= lascorei + 1) {
            // The conversion to double matters: an integer quotient k / (lascorei + 1) would be 0
            // at every core point.
            double rk = k;
            double x = (std::sin((rk / (lascorei + 1)) * 3.14159) * 0.21 + 1) * m.xch[k];
            m.xch[k] = x < 0 ? 0.0 : x;
        }
        // Helium takes up whatever hydrogen loses, so the three abundances still add up to one. It
        // has to be formed after the deflection, and the molecular weight after it.
        m.ych[k] = (1 - m.xch[k]) - Z;
        m.much[k] = mixmu(m.xch[k], m.ych[k]);
    }
    return m;
}

// Position of grid point k as a fraction of the radius, with the surface of
// the n = 1.5 grid at 3.65375 (or at 3.63375 in the opacity table).
double position(int k, double surface)
{
    // The surface argument acts on the n = 1.5 grid alone; n = 3 uses 6.9011 whatever is passed.
    // With 3.63375 the outermost n = 1.5 point, at 3.65375, comes out at about 1.0055.
    double r = starform[0] == 0 ? (xrstar[0] / rsun) * (xr[k] / 6.9011)
                                : (xrstar[0] / rsun) * (xxr[k] / surface);
    // The 1.2 solar radii multiplied in above are divided out again. The two steps are kept apart
    // so that the result rounds as a radius first turned into solar radii and then into a
    // fraction.
    return r / bcrratio[0];
}

std::vector<std::string> slice(const std::vector<std::string>& lines, int from, int n)
{
    // A heading that was not found (-1) or a report that ends early yields a one-line marker, so
    // the comparison fails with a readable difference instead of reading outside the vector.
    if (from < 0 || from + n > (int)lines.size())
        return {"<out of range>"};
    return std::vector<std::string>(lines.begin() + from, lines.begin() + from + n);
}

// These constants keep their line ends because the captured lines keep theirs. Several serve both
// as expected text and as the anchor from which a block is located.
const std::string recalhead = "4th NUCLEAR LUMINOSITY RECAL WITH re-renormalized XYZ(r)\n";
const std::string maphead =
    " k      r/Rstar   rate        X(H)    Y(He)   Z(hvy) weight    Mshell/Mstar mass M(r)/Mstar\n";
const std::string opacityhead =
    " r/Rstar       kg/m**3         ktotal           kbf             kff            ke\n";
const std::string partitionhead = " r/Rstar               [Maximum]\n";
const std::string omitted = "Last 2 table entries omitted.\n";

} // namespace

TEST(Closing, AbundanceMapsAndMassRescaling)
{
    for (int form = 0; form < 2; form++) {
        Before b = prepare(form, 1.0);
        // Worked out before closing() runs, while the globals it reads are still those left by
        // prepare().
        Map m = expectedmap(b);
        closing();
        int n = form == 0 ? 28 : 23;
        EXPECT_EQ(alphacore, m.alphacore) << form;
        EXPECT_EQ(coresum, m.coresum) << form;
        for (int pt = 0; pt < n; pt++) {
            EXPECT_EQ(rate[pt], m.rate[pt]) << form << " " << pt;
            EXPECT_EQ(xch[pt], m.xch[pt]) << form << " " << pt;
            EXPECT_EQ(ych[pt], m.ych[pt]) << form << " " << pt;
            EXPECT_EQ(much[pt], m.much[pt]) << form << " " << pt;
            EXPECT_EQ(mshell[pt], m.mshell[pt]) << form << " " << pt;
            EXPECT_EQ(mr[pt], m.mr[pt]) << form << " " << pt;
        }
        // the points outside the integrated shells add no luminosity: rate 0, envelope X
        EXPECT_EQ(rate[n - 1], 0.0) << form;
        // Rate 0 means no depletion, and the point lies beyond the range of the sine, so the
        // envelope value must come through unchanged to the last bit.
        EXPECT_EQ(xch[n - 1], chemx[0]) << form;
        // the deflection leaves the centre untouched; the n = 3 centre is
        // depleted below zero and holds no hydrogen at all
        double x0 = chemx[0] - (m.rate[0] / m.alphacore) * (chemx[0] - corex) * glomcore / m.coresum;
        // At k = 0 the sine is zero and the deflection factor exactly 1, so the cut at zero is the
        // only step between x0 and the stored value.
        EXPECT_EQ(xch[0], x0 < 0 ? 0.0 : x0) << form;
        if (form == 0) {
            EXPECT_LT(x0, 0.0);
            // With no hydrogen left, helium fills everything but the metals: 1 - 0 - 0.02 = 0.98.
            EXPECT_EQ(ych[0], 1 - 0.02);
        }
    }
}

TEST(Closing, FusionMeasuresInBothUnits)
{
    // A luminosity other than 1 makes the block in solar units differ from the block in units of
    // the star, so a missing division by L shows up.
    Before b = prepare(0, 1.3);
    std::vector<std::string> lines = closing();
    double L = 1.3;
    // Two sets of values meet in this list. The fusion measures use the copies in b, taken before
    // the call; the recalculation lines use the globals as closing() left them.
    std::vector<std::string> want{
        "\n",
        "FUSION - NUCLEAR LUMINOSITY MEASURES, \n",
        "nucmixflag = 4 \n",
        "gamma = 4/3, n=3, Sol\n",
        "Non-Normalized, Official Fusion Functions integrated\n",
        "over the polytrope from the center to the surface.\n",
        "Chiu luminosity includes electrostatic screening.\n",
        "Clayton luminosity also includes electrostatic screening.\n",
        "In solar luminosity units.\n",
        format("   [M/Msun]**4 = Max[L/Lsun] = %e,[Upper bound].\n", 1.0),
        format("Computed observed     L/Lsun = %e,[from distance & m]*.\n", L),
        format("   [M/Msun]**3 = Min[L/Lsun] = %e,[Lower bound.]\n", 1.0),
        format("P-P chain luminosity  L/Lsun = %e,[Clayton,unscreened.]\n", b.pp),
        format("P-P chain luminosity  L/Lsun = %e,[Clayton,screened.]\n", b.scpp),
        format("Carbon cycle only L_CNO/Lsun = %e,[CNO cycle, Reeves,unscr.]\n", b.cno),
        format("Carbon cycle only L_CNO/Lsun = %e,[CNO cycle, Reeves,scr.]\n", b.sccno),
        format("Triple-Alpha cyc.  L_He/Lsun = %e,[Helium burning,unscr.]\n", b.helium),
        format("Total H-burning  L_Htot/Lsun = %e,[H-burning, PP+CNO(Reeves,scr).]\n", b.htotal2),
        format("Total nuclear L:  L_tot/Lsun = %e,[Total, PP+CNO(Reeves,scr)+He.]\n", b.total2),
        "\n",
        "In units of L_star Sol.\n",
        format("   [M/Msun]**4 = Max[L/Lstar] = %e,[Upper bound].\n", 1.0 / L),
        "Computed observed     L/Lstar = 1.000000e+00,[from distance & m]*.\n",
        format("   [M/Msun]**3 = Min[L/Lstar] = %e,[Lower bound.]\n", 1.0 / L),
        format("P-P chain luminosity  L/Lstar = %e,[Clayton,unscreened.]\n", b.pp / L),
        format("P-P chain luminosity  L/Lstar = %e,[Clayton,screened.]\n", b.scpp / L),
        format("Carbon cycle only L_CNO/Lstar = %e,[CNO cycle, Reeves,unscr.]\n", b.cno / L),
        format("Carbon cycle only L_CNO/Lstar = %e,[CNO cycle, Reeves,scr.]\n", b.sccno / L),
        format("Triple-Alpha cyc.  L_He/Lstar = %e,[Helium burning,unscr.]\n", b.helium / L),
        format("Total H-burning  L_Htot/Lstar = %e,[H-burning, PP(Clayton,scr)+CNO(Reeves,scr).]\n",
               b.htotal2 / L),
        format("Total nuclear L:  L_tot/Lstar = %e,[Total, PP(Clayton,scr)+CNO(Reeves,scr)+He.]\n",
               b.total2 / L),
        // neither a white dwarf nor a red giant: the recalculation follows at once
        "\n",
        recalhead,
        "after mu-scaling of the temperature to include mu-scaling\n",
        format("Screened Clayton luminosity    L/Lsun = %f.\n", scclaytonluminosity[0]),
        format("Screened Reeves CNO luminosity L/Lsun = %f.\n", sccnoluminosityrv),
        format("Total H-burning luminosity     L/Lsun = %f.\n", totalluminosity2),
        format("Screened Clayton luminosity    L/Lstar = %f.\n", scclaytonluminosity[0] / L),
        format("Screened Reeves CNO luminosity L/Lstar = %f.\n", sccnoluminosityrv / L),
        format("Total H-burning luminosity     L/Lstar = %f.\n", totalluminosity2 / L),
        "\n",
    };
    EXPECT_EQ(slice(lines, 0, want.size()), want);
    // the recalculation burns hydrogen only, with the deflected map
    EXPECT_EQ(totalluminosity2, scclaytonluminosity[0] + sccnoluminosityrv);
    // The earlier total included helium and rested on the abundances before the second-order map,
    // so an equal value would mean that the recalculation had not replaced it.
    EXPECT_NE(totalluminosity2, b.total2);
    EXPECT_GT(b.helium, 0.0);

    // n = 1.5 names its structure with a full stop; the optimised chemistry adds a line
    prepare(1, 1.0);
    // Set after prepare(), so the integration ran with the former code and the change reaches the
    // closing sections alone.
    abuncode[0] = 4;
    lines = closing();
    // Skips the blank line, the title and the nucmixflag line. The six lines compared are the
    // structure, the four fixed notes and the additional one.
    EXPECT_EQ(slice(lines, 3, 6),
              (std::vector<std::string>{"gamma = 5/3, n=1.5, Sol.\n",
                                        "Non-Normalized, Official Fusion Functions integrated\n",
                                        "over the polytrope from the center to the surface.\n",
                                        "Chiu luminosity includes electrostatic screening.\n",
                                        "Clayton luminosity also includes electrostatic screening.\n",
                                        "Optimized via variation of molecular weight.\n"}));
}

TEST(Closing, WhiteDwarfAndRedGiantNotes)
{
    const std::string lastfusion = "Total nuclear L:  L_tot/Lstar = ";
    struct Case {
        int dwarf, giant;
    } cases[] = {{1, 0}, {0, 1}, {1, 1}};
    for (const Case& row : cases) {
        prepare(0, 1.0);
        // Shrunk after the integration, as with the flags below: the notes are tested on their
        // own, without integrating a star of this size.
        xrstar[0] = 0.008 * rsun;
        lightyears[0] = 8.6;
        wdwarfflag = row.dwarf;
        redgiant = row.giant;
        std::vector<std::string> lines = closing();
        // The notes lie between the last fusion line and the recalculation heading. Cutting them
        // out by these two anchors also catches unexpected text, since got must equal want as a
        // whole.
        int from = -1, to = findline(lines, recalhead);
        for (int n = 0; n < (int)lines.size(); n++)
            if (lines[n].compare(0, lastfusion.size(), lastfusion) == 0)
                from = n;
        ASSERT_GT(from, 0);
        // Stops one short of the heading because the blank line before it is printed with or
        // without notes.
        std::vector<std::string> got(lines.begin() + from + 1, lines.begin() + to - 1);
        std::vector<std::string> want;
        if (row.dwarf == 1) {
            double rr = xrstar[0] / rsun;
            // Power-law fit of mass against radius. For 0.008 solar radii, log10 is about -2.097,
            // so lg is about 4.162 - 3.969 = 0.192 and the mass about 1.56 solar masses. The
            // constant 2.302585093 below is ln 10, which turns exp into a power of ten.
            double lg = std::log10(rr) * (-1.9846) - 3.9692;
            want = {"\n",
                    "White Dwarf detected!\n",
                    "Star Sol is a white dwarf.\n",
                    format("White Dwarf mass   = %f solar masses, according to an\n", dwarfm(rr)),
                    "   older theoretical table from Chandrasekhar with a 1.44 Msun limit.\n",
                    format("   Ersatz Mass-Luminosity mass   = %f solar masses.\n", 1.989e30 / msun),
                    format("   Exp. Curve-Fit log10[M/M_sun] from radius = %f.\n", lg),
                    format("   Exp. Curve-Fit M/M_sun from radius = %f solar masses.\n",
                           std::exp(2.302585093 * lg)),
                    format("White Dwarf radius = %f solar radii.\n", rr),
                    "White Dwarf luminosity = 1.000000 solar luminosities.\n",
                    "White Dwarf distance = 8.600000e+00 LY.\n"};
        }
        // Not an else branch: with both flags set, the giant's note follows the dwarf's.
        if (row.giant == 1) {
            want.push_back("\n");
            want.push_back("Red giant detected!\n");
        }
        EXPECT_EQ(got, want) << row.dwarf << row.giant;
    }
}

TEST(Closing, SecondOrderMapTable)
{
    for (int form = 0; form < 2; form++) {
        Before b = prepare(form, 1.0);
        Map m = expectedmap(b);
        std::vector<std::string> lines = closing();
        int n = form == 0 ? 28 : 23;
        int at = findline(lines, "ABUNDANCES: 2nd order SELF-CONSISTENT RENORMALIZED MAP, Sol\n");
        ASSERT_GT(at, 0);
        std::vector<std::string> want{
            "ABUNDANCES: 2nd order SELF-CONSISTENT RENORMALIZED MAP, Sol\n",
            "nucmixflag = 4 Variational deflection: delta*sin(pi*(r/corewidth)).\n",
            form == 0 ? "Structure: n=3, gamma = 4/3.\n" : "Structure: n=1.5, gamma = 5/3.\n",
            "Envelope abundances    : X(H)=0.700000, Y(He)=0.280000, Z(hvy)=0.020000.\n",
            "Nominal Core abundances: X(H)=0.600000, Y(He)=0.380000, Z(hvy)=0.020000.\n",
            "                  relative    ------Abundances XYZ--------\n",
            "Stellar           nuclear\n",
            "Shell   position  reaction    xch     ych     chemz  molecular shell mass   cumulative\n",
            maphead,
        };
        // Rows below 10 get a leading space to keep the columns aligned. The shell mass is divided
        // by the stellar mass here, whereas mr is already a fraction of it.
        for (int pt = 0; pt < n; pt++)
            want.push_back(format(pt < 10 ? " %d      %f  %1.5f  " : "%d      %f  %1.5f  ", pt,
                                  position(pt, 3.65375), m.rate[pt] / m.alphacore)
                           + format("%1.5f  %1.5f  %1.5f  %1.5f  %1.8f    %1.8f", m.xch[pt], m.ych[pt], 0.02,
                                    m.much[pt], m.mshell[pt] / xmstar[0], m.mr[pt])
                           + (pt == lascorei ? " **\n" : "\n"));
        want.push_back(format("** Marks last core shell %d, T > 10**7 deg.K.\n", lascorei));
        want.push_back(format("Star mass = %e kg, or %3.3f solar masses.\n", 1.989e30, 1.989e30 / msun));
        EXPECT_EQ(slice(lines, at, want.size()), want) << form;

        // one marked row; one leading space on rows 0 to 9 only
        std::vector<std::string> rows = slice(lines, at + 9, n);
        int marked = 0;
        for (int pt = 0; pt < n; pt++) {
            const std::string& row = rows[pt];
            // The length test must come first: size() is unsigned, so subtracting 4 from a shorter
            // length would wrap round and compare() would throw.
            marked += row.size() > 4 && row.compare(row.size() - 4, 4, " **\n") == 0;
            std::string lead = format(pt < 10 ? " %d      " : "%d      ", pt);
            EXPECT_EQ(row.compare(0, lead.size(), lead), 0) << row;
        }
        EXPECT_EQ(marked, 1) << form;
        EXPECT_GT(lascorei, 0) << form;
    }
}

TEST(Closing, OpacityTableAfterTheRecalculation)
{
    for (int form = 0; form < 2; form++) {
        prepare(form, 1.0);
        std::vector<std::string> lines = closing();
        int n = form == 0 ? 28 : 23;
        int at = findline(lines, "OPACITY FROM CENTER TO SURFACE using 2nd-order abundance map.\n");
        ASSERT_GT(at, 0);
        std::vector<std::string> want{
            "OPACITY FROM CENTER TO SURFACE using 2nd-order abundance map.\n",
            form == 0 ? "n=3, gamma=4/3, Sol.\n" : "n=1.5, gamma=5/3, Sol.\n",
            "Radius         Density      Total_opacity,    Bound-free,    Free-free,    Elec.Scat\n",
            opacityhead,
        };
        for (int pt = 0; pt < n; pt++) {
            double rho;
            if (form == 0) {
                rho = xdensitycentral[0] * theta[pt] * theta[pt] * theta[pt];
            } else {
                // Density goes as theta to the power 1.5, formed as the cube of the square root:
                // xtheta = 0.25 gives 0.5 and then 0.125 of the central density. The n = 3 branch
                // cubes theta directly.
                double phi = std::sqrt(xtheta[pt]);
                rho = xdensitycentral[0] * phi * phi * phi;
            }
            // The opacities are read from the globals after the run, so this checks that they are
            // printed in the right columns and rows, not how they are computed. Positions use the
            // 3.63375 divisor here, unlike the map table.
            want.push_back(format(" %e  %e  %e  %e  %e  %e\n", position(pt, 3.63375), rho, gloktotal[pt], glokbf[pt],
                                  glokff[pt], gloke[pt]));
        }
        want.push_back("Opacity Flag = 1. \n");
        want.push_back("  = 1 -> total opacity is kbb+kff+ke.\n");
        want.push_back("\n");
        want.push_back("\n");
        want.push_back("VARIABLES FROM CENTER TO SURFACE II - Uses 2nd order abundance map.\n");
        EXPECT_EQ(slice(lines, at, want.size()), want) << form;
        // the integrations leave the last two points without opacities
        EXPECT_EQ(gloktotal[n - 1], 0.0);
        EXPECT_EQ(gloktotal[n - 2], 0.0);
        // Pins the boundary from the other side: the third point from the end must still have an
        // opacity, so exactly two are left empty.
        EXPECT_GT(gloktotal[n - 3], 0.0);
    }
}

TEST(Closing, OpacityFlagLines)
{
    struct Case {
        int flag;
        std::string meaning, partition;
    } cases[] = {
        {2, "  = 2 -> total opacity is kff+ke.\n", "Opacityflag 2, free-free, electron scattering included.\n"},
        {3, "  = 3 -> total opacity is ke.\n", "Opacityflag 3, Thompson electron scattering opacity only. \n"},
    };
    for (const Case& row : cases) {
        prepare(1, 1.0);
        // Changed after prepare(), so the flag steers what the closing sections do, not the
        // integration before them.
        opacityflag = row.flag;
        std::vector<std::string> lines = closing();
        int at = findline(lines, format("Opacity Flag = %d. \n", row.flag));
        ASSERT_GT(at, 0);
        EXPECT_EQ(lines[at + 1], row.meaning);
        at = findline(lines, "VARIABLES FROM CENTER TO SURFACE II - Uses 2nd order abundance map.\n");
        ASSERT_GT(at, 0);
        // The flag is reported a second time under table II in different words, so both places are
        // checked for each value.
        EXPECT_EQ(slice(lines, at + 1, 3),
                  (std::vector<std::string>{"n=1.5, gamma=5/3, Sol.\n", row.partition,
                                            "Luminosity Partition in units of solar luminosity Lsun\n"}));
    }
}

TEST(Closing, LuminosityPartitionAndSaturation)
{
    // The radiative luminosity does not depend on L; the nuclear one is scaled
    // to it. A faint star saturates from the centre, a bright one not at all
    // unless its centre has burnt all its hydrogen (core X 0.6 for n = 3);
    // three solar luminosities saturate the outer layers only.
    struct Case {
        int form;
        double L, core;
        bool saturates, atcentre;
    } cases[] = {{0, 1.0e-6, 0.69, true, true}, {0, 1.0e6, 0.69, false, false}, {0, 1.0e6, 0.6, true, true},
                 {0, 3.0, 0.69, true, false},   {1, 1.0e-6, 0.6, true, true},   {1, 1.0e6, 0.6, false, false}};
    for (const Case& cs : cases) {
        prepare(cs.form, cs.L, cs.core);
        std::vector<std::string> lines = closing();
        int n = cs.form == 0 ? 28 : 23;
        int at = findline(lines, partitionhead);
        ASSERT_GT(at, 0);
        std::vector<std::string> want;
        bool saturated = false;
        double satr = 0.0;
        // Two points fewer than the grid has, 26 rows for n = 3 and 21 for n = 1.5, in agreement
        // with the line about omitted entries.
        for (int pt = 0; pt < n - 2; pt++) {
            double rad = position(pt, 3.65375);
            // Rescales the recalculated profile so that its total equals the observed luminosity:
            // a point holding half of totalluminosity2 gets half of L.
            double lnuc = (totlum2[0][pt] / totalluminosity2) * cs.L;
            std::string row = format("%f   %f  ", rad, lnuc);
            // Where radiation alone would carry more than the nuclear luminosity, the row prints
            // the nuclear value less conduction in its place, marks it with an asterisk and shows
            // zero convection.
            if (lnuc < radequilum[0][pt]) {
                row += format("%e * %e   %f L_radiative > L_nuclear.\n", lnuc - conduclum[0][pt], conduclum[0][pt], 0.0);
                // Keeps the innermost saturated position, the one named in the closing message;
                // later saturated rows must not overwrite it.
                if (!saturated)
                    satr = rad;
                saturated = true;
            } else {
                row += format("%e   %e   %f\n", radequilum[0][pt], conduclum[0][pt],
                              lnuc - radequilum[0][pt] - conduclum[0][pt]);
            }
            want.push_back(row);
            // The stored array is not cut off like the printed column: at a saturated point it
            // keeps the plain difference.
            EXPECT_EQ(conveclum[0][pt], lnuc - radequilum[0][pt] - conduclum[0][pt]) << pt;
        }
        ASSERT_EQ(saturated, cs.saturates) << cs.form << " " << cs.L << " " << cs.core;
        // satr also starts at 0, so a zero means the centre only in combination with saturated.
        ASSERT_EQ(saturated && satr == 0.0, cs.atcentre) << cs.form << " " << cs.L << " " << cs.core;
        want.push_back(omitted);
        want.push_back(format("MAX(L_radiative) = %e Lsun.\n", lradmax));
        if (saturated) {
            want.push_back(format("L_radiative saturated L_nuclear setting L_convective=0 at r/Rstar=%f,\n", satr));
            want.push_back(" probably due to an error in the opacity model.\n");
        }
        // Compares up to the last captured line, so the test also fails if anything is printed
        // after the saturation lines.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + at + 1, lines.end()), want)
            << cs.form << " " << cs.L << " " << cs.core;
        // Takes off the trailing lines, two normally and four with the saturation message, to
        // confirm that the expectation holds one row per printed point.
        EXPECT_EQ(want.size() - (saturated ? 4 : 2), (size_t)(n - 2));
        EXPECT_GT(lradmax, 0.0);
    }
}

TEST(Closing, EmptyModelPrintsWithoutFault)
{
    // Only the grids and the reset state are prepared, with no star set on top; the same two steps
    // as in prepare() then run before the closing sections.
    initpolytrope();
    runstartreset();
    capture([] {
        reportcentretables(0);
        evolver();
    });
    std::vector<std::string> lines = closing();
    EXPECT_EQ(countlines(lines, omitted), 1);
    // This line ends a report without saturation, so finding it last shows that the sections ran
    // through to the end and that no point counted as saturated.
    EXPECT_EQ(lines.back(), "MAX(L_radiative) = 0.000000e+00 Lsun.\n");
}
