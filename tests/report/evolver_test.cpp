// The age and core-collapse analysis for model states set directly: shell and
// core masses, the age and perturbation lines, the collapse and ejection
// lines and each of their boundaries.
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

// Runs evolver against the global model state and returns what it printed, one string per line
// with the newline kept. The run also leaves results in globals such as mshell, glomcore, rhcore
// and claynormx, so a test that reads those must call this first.
std::vector<std::string> analysis()
{
    return capture([] { evolver(); });
}

// The shell masses, core mass and core potential of the current state, by
// the polytrope with 3.24159 as circle constant.
struct Core {
    // Entry k is the shell between table points k and k + 1, with the central sphere in entry 0;
    // entries past the last shell hold the filler 10000.0.
    double mshell[30];
    // Core mass in kilograms, the running sum of the potential terms, and the core radius in solar
    // radii.
    double masscorekg, corepot, rhcore;
};

// Recomputes the core from the same globals that evolver reads, so it has to run while they still
// hold the values of the analysis being checked. Tests compare the results with EXPECT_EQ on
// doubles, so the grouping of the products matters: a regrouped expression can differ in the last
// bit and fail them. The star's mass is not used, which lets tests vary xmstar without disturbing
// the core.
Core integrate()
{
    Core c;
    // Form 0 takes the theta and xr tables with 28 points, where density goes as theta cubed;
    // another form takes xtheta and xxr with 23 points, where it goes as theta to the power 1.5.
    bool n3 = starform[0] == 0;
    double rs = xrstar[0] / rsun, rhoc = xdensitycentral[0], tcen = xtc[0];
    int points = n3 ? 28 : 23;
    c.rhcore = 0.0;
    // Each point hotter than 1e7 K overwrites the radius, so the last hot point in table order
    // wins. With no hot point the radius stays 0.
    for (int k = 0; k < points; k++) {
        double tt = (n3 ? theta[k] : xtheta[k]) * tcen;
        if (tt > 1e7)
            c.rhcore = (n3 ? xr[k] / 6.9011 : xxr[k] / 3.65375) * rs;
    }
    // Fill all 30 entries first, so that those the shell loop never reaches keep a recognisable
    // value that the tests can check.
    for (double& m : c.mshell)
        m = 10000.0;
    // Table radius of point 1 as a fraction of the star's radius; multiplied by rs it becomes
    // solar radii, and by rsun the length used for the volume.
    double g1 = n3 ? xr[1] / 6.9011 : xxr[1] / 3.63375;
    double d = rs * g1 * rsun;
    // The central sphere is taken as uniform at the central density. 4.32212 is 4/3 of 3.24159.
    // This mass counts towards the core whatever its temperature.
    c.masscorekg = (d * 4.32212) * d * d * rhoc;
    c.mshell[0] = c.masscorekg;
    c.corepot = gnewton * c.masscorekg / (rs * g1);
    // Each step needs point k + 1, so the loop ends one short of the last point. Form 0 fills
    // entries 1 to 26 and the other form 1 to 21, leaving 27 to 29 or 22 to 29 at the filler.
    for (int k = 1; k < points - 1; k++) {
        double in, out, tt, gk, gk1;
        if (n3) {
            in = theta[k] * theta[k] * theta[k] * rhoc;
            out = theta[k + 1] * theta[k + 1] * theta[k + 1] * rhoc;
            tt = theta[k] * tcen;
            gk = xr[k] / 6.9011;
            gk1 = xr[k + 1] / 6.9011;
        } else {
            // The cube of the square root gives the power 1.5 without a call to pow; the order of
            // the products is part of the exact comparison.
            double p0 = std::sqrt(xtheta[k]), p1 = std::sqrt(xtheta[k + 1]);
            in = rhoc * p0 * p0 * p0;
            out = rhoc * p1 * p1 * p1;
            tt = xtheta[k] * tcen;
            gk = xxr[k] / 3.63375;
            gk1 = xxr[k + 1] / 3.63375;
        }
        // The shell's density is the mean of its two edges, and its radius below is likewise the
        // mid-point, so thickness and radius both come from the same pair of table points.
        double mid = (in + out) / 2.0;
        double dr = gk1 * rs - gk * rs;
        double rr = (gk1 * rs + gk * rs) / 2.0;
        // Area times thickness times density, with 12.96636 being 4 times 3.24159. The mass is
        // stored for cool shells too; only the test below decides whether it belongs to the core.
        c.mshell[k] = (rr * rsun) * 12.96636 * (rr * rsun) * (dr * rsun) * mid;
        // The temperature at the inner edge decides for the whole shell, and exactly 1e7 K does
        // not count as hot.
        if (tt > 1e7) {
            // The volume is built from lengths scaled by rsun, while the final divisor rr stays in
            // solar radii, as in the term for the central sphere.
            c.corepot += gnewton * 4.0 * 3.24159 * (rr * rsun) * (rr * rsun) * (dr * rsun) * mid / rr;
            c.masscorekg += c.mshell[k];
        }
    }
    return c;
}

// Remnant potential energy by the table (first) or power-law (second) radius.
double remnant(const Core& c, bool second)
{
    // Both radius functions take the core mass in solar masses. Their result is multiplied by rsun
    // below, so the two measures differ only in this radius and a smaller radius gives a larger
    // energy.
    double radius = second ? dwradius(c.masscorekg / msun) : dwarfradius(c.masscorekg / msun);
    return 0.8571428571428571 * gnewton * c.masscorekg * c.masscorekg / (radius * rsun);
}

// The whole star's energy term less the core's. It grows with the square of the star's mass, so
// tests can move the ejection verdict through xmstar alone.
double launch(const Core& c)
{
    return 0.8571428571428571 * gnewton * xmstar[0] * xmstar[0] / xrstar[0] - c.corepot;
}

// Half of the energy released between core and remnant, divided by the launch energy. Ejection is
// reported only when this is strictly above 2.
double lenratio(const Core& c, bool second)
{
    return ((remnant(c, second) - c.corepot) / 2.0) / launch(c);
}

// The lines between the start line and the first line equal to stop.
std::vector<std::string> block(const std::vector<std::string>& lines, const std::string& start,
                               const std::string& stop)
{
    // The result includes the start line and leaves out the stop line. The stop is searched for
    // after the start, so an earlier copy of it is ignored. If either is missing, a single
    // descriptive line is returned, which makes the caller's comparison fail with a readable
    // message rather than build a bad range.
    int from = findline(lines, start);
    int to = findline(lines, stop, from + 1);
    if (from < 0 || to < 0)
        return {"<" + start + " .. " + stop + " missing>"};
    return std::vector<std::string>(lines.begin() + from, lines.begin() + to);
}

// These lines must match the report to the character, trailing newline included, because findline
// and the vector comparisons work on whole lines.
const std::string thenline =
    "  available collapse energy E_total/4 can expand the shell kinetically. Then:\n";
const std::string toolittle = "  Too little energy is present to expand the envelope to infinity.\n";
// This line opens the heating lines of both radius measures, so it occurs twice in a report and a
// search from the top gives the first measure's copy.
const std::string heatingstart = "  Half of the core collapse energy goes to heat the core,(virial th.)\n";
// The three lines do not stand together: the first follows the core mass line, and the other two
// come just before the lifetime lines.
const std::string corelines[] = {
    "Core > 0.64 solar masses -> Turns on Helium fusion to halt collapse. ELSE:\n",
    "Core > 0.64 Msun -> Turns on Helium fusion to halt core collapse,\n",
    "possibly initiating radial stellar pulsations.\n",
};
const std::string scabove = "  M_core/M_star > M_Schoenberg-Chandrasekhar/M_star for collapse =.12.\n";
const std::string scbelow = "  M_core/M_star <= M_Schoenberg-Chandrasekhar/M_star for collapse =.12.\n";

// The ejection lines of one radius measure, as they should read.
std::vector<std::string> ejection(const Core& c, bool second)
{
    // Turns negative when the star is lighter than its core, which then makes the velocity invalid
    // even if energy is left over.
    double menvel = xmstar[0] - c.masscorekg;
    // A quarter of the released energy less the launch energy. For a positive launch energy this
    // is above zero exactly when lenratio is above 2: with a launch energy of 10 and a release of
    // 44, the ratio is 22 / 10 = 2.2 and the surplus is 11 - 10 = 1.
    double dele = ((remnant(c, second) - c.corepot) / 2.0) / 2.0 - launch(c);
    std::vector<std::string> out;
    out.push_back(second ? "    2nd r - The stellar shell expands to infinity when core forms white dwarf.\n"
                         : "    The stellar shell expands to infinity when core forms white dwarf.\n");
    // The value printed when no real velocity exists. The converted figures below are still
    // printed from it, so they come out negative: -0.1 m/sec gives about -0.000023
    // Astronomical_Units/year.
    double vmax = -0.1;
    if (2.0 * dele / menvel > 0)
        vmax = std::sqrt(2.0 * dele / menvel);
    else
        out.push_back(second ? "  2nd Maximum velocity of ejectae at infinity invalid!\n"
                             : "  Maximum velocity of ejectae at infinity invalid!\n");
    std::string tag = second ? "2nd " : "";
    out.push_back(format("  %sMaximum velocity of ejectae at infinity = %e m/sec,\n", tag.c_str(), vmax));
    // Metres per second become Astronomical_Units per year with 1.4e11 metres to the unit and
    // 31560000 seconds to the year. For example, 1000 m/sec gives about 0.2254 per year, and the
    // days line then shows 364.25 / 0.2254, about 1616.
    double auyear = vmax / 140000000000.0 * 31560000.0;
    double lyyear = auyear * 1.581395349e-05;
    if (second) {
        out.push_back(format("                      = %f Astronomical_Units/year 2nd,\n", auyear));
        out.push_back(format("                      = %f LY/year, 2nd, = %f yr/LY,\n", lyyear, 1 / lyyear));
        out.push_back(format("                      = %f days to reach 1 AU, 2nd\n", 364.25 / auyear));
        out.push_back("  assuming half energy is wasted in heating the envelope, 2nd.\n");
    } else {
        out.push_back(format("                      = %f Astronomical_Units/year,\n", auyear));
        out.push_back(format("                      = %f LY/year, or  = %f years/LY,\n", lyyear, 1 / lyyear));
        out.push_back(format("                      = %f days to reach 1 AU,\n", 364.25 / auyear));
        out.push_back("  assuming half energy is wasted in heating the envelope.\n");
    }
    // The same text serves both measures, without a 2nd mark. It goes negative for a star lighter
    // than its core: at half the core's mass it reads (1 - 2) * 100 = -100 percent.
    out.push_back(format("  %f percent of the stellar mass is ejected.\n",
                         (1 - c.masscorekg / xmstar[0]) * 100.0));
    return out;
}

std::vector<std::string> ejectionblocks(const Core& c)
{
    // Begins with thenline because block keeps its start line, so the two vectors can be compared
    // directly.
    std::vector<std::string> out{thenline};
    // The first measure's lines come before the second's, and each measure passes or fails by its
    // own ratio.
    for (bool second : {false, true}) {
        if (lenratio(c, second) > 2.0) {
            std::vector<std::string> lines = ejection(c, second);
            out.insert(out.end(), lines.begin(), lines.end());
        } else {
            out.push_back(toolittle);
        }
    }
    return out;
}

// Scans the stellar mass around the value where the chosen measure's energy
// ratio is 2 for a state where it is 2.0 exactly; the ratio passes 2 once
// per radius, so the radius moves on by one step at a time.
bool ratioexactlytwo(bool second)
{
    // On success the function leaves the matching mass and radius in xmstar and xrstar, and the
    // caller works on from that state. The core is integrated again for each radius, since it
    // depends on the radius but not on the star's mass.
    for (int rstep = 0; rstep < 1000; rstep++) {
        Core c = integrate();
        double pw = remnant(c, second);
        // The ratio is 2 when the launch energy equals a quarter of the release, so the star's own
        // term must be (pw - corepot) / 4 + corepot. Solving that for the mass gives a start that
        // is right up to rounding.
        double mass = std::sqrt(((pw - c.corepot) / 4.0 + c.corepot) * xrstar[0]
                                / (0.8571428571428571 * gnewton));
        double down = mass, up = mass;
        // Rounding can make the ratio skip 2.0 at the computed mass, so the neighbouring doubles
        // are tried outwards on both sides, 100 steps each way, before the radius is changed.
        for (int step = 0; step < 100; step++) {
            for (double m : {down, up}) {
                xmstar[0] = m;
                if (lenratio(c, second) == 2.0)
                    return true;
            }
            down = std::nextafter(down, 0.0);
            up = std::nextafter(up, 1.0e40);
        }
        xrstar[0] = std::nextafter(xrstar[0], 1.0e40);
    }
    return false;
}

} // namespace

// Runs both table sets through evolver and compares each shell bit for bit with the independent
// integration.
TEST(Evolver, ShellMassesCoreMassAndCoreRadius)
{
    for (int form = 0; form < 2; form++) {
        sunlikereport(form);
        analysis();
        Core core = integrate();
        for (int pt = 0; pt < 30; pt++)
            EXPECT_EQ(mshell[pt], core.mshell[pt]) << form << " " << pt;
        int points = form == 0 ? 28 : 23;
        // The last table point starts no shell, so the filler begins at entry 27 for form 0 and at
        // entry 22 for form 1.
        for (int pt = points - 1; pt < 30; pt++)
            EXPECT_EQ(mshell[pt], 10000.0) << form << " " << pt;
        EXPECT_EQ(glomcore, core.masscorekg) << form;
        // Proves that at least one hot shell was added, so the comparison covers more than the
        // central sphere.
        EXPECT_GT(glomcore, mshell[0]) << form;
        EXPECT_EQ(rhcore, core.rhcore) << form;
        EXPECT_GT(rhcore, 0.0) << form;
    }
}

TEST(Evolver, SunLikeAgeAndPerturbationLines)
{
    sunlikereport(0);
    std::vector<std::string> lines = analysis();
    Core core = integrate();
    double X = 0.7, Y = 0.28, Z = 0.02, mu = chemmu[0], L = 1.0;
    // The hydrogen fraction at which the hydrogen luminosity of 1.3 would drop to L, as the rate
    // goes with X squared: 0.7 / sqrt(1.3) is about 0.6139. The difference, about 0.0861, counts
    // as burnt already.
    double cn = X / std::sqrt(1.3 / L);
    double delh = X - cn;
    // Burnt hydrogen mass over four times mh gives the number of fusions; times the energy of each
    // and over the luminosity it gives seconds, and 31560000 turns those into years.
    double expected = (1 / (4.0 * mh)) * delh * core.masscorekg * 4.19737e-12 / (lsun * L) / 31560000.0;
    // Burnt hydrogen is moved to helium while Z stays put. With the figures above this is 1 /
    // (1.2279 + 0.2745 + 0.01), about 0.661.
    double mucore = 1 / (2.0 * (X - delh) + 0.75 * (Y + delh) + 0.5 * Z);
    double coreratio = core.rhcore * rsun / xrstar[0];
    // The relative rise in mu is weighted by the core's share of the star's volume, the cube of
    // the radius ratio, so a small core hardly moves the average.
    double muratio = coreratio * coreratio * coreratio * ((mucore - mu) / mu) + 1;
    double dm = (mucore - mu) / mucore;
    // All hydrogen turned to helium: 1 / (0.75 * 0.98 + 0.01), about 1.342.
    double mufinal = 1 / (0.75 * (X + Y) + 0.5 * Z);
    double dmf = (mufinal - mu) / mufinal;
    std::vector<std::string> want{
        "\n",
        "  STAR AGE ESTIMATION & MODEL PERTURBATION ANALYSIS\n",
        "\n",
        "\n",
        format("Clayton Star age = %e yr based on the H-burning core\n", expected),
        "  depletion required to normalize L_nuclear(R) for Clayton p-p fusion.\n",
        format("  10**7 K H-burning core radius = %1.2f solar radii = %1.2f star radius.\n", core.rhcore,
               coreratio),
        format("  Mantle: X=%f, Y=%f, Z=%f, mu=%f.\n", X, Y, Z, mu),
        format("  Core:   X=%f, Y=%f, Z=%f, mu=%f.\n", X - delh, Y + delh, Z, mucore),
        format("  H-burningCoreMass = %e kg , = %f Msun , Mcore/Mstar = %f.\n", core.masscorekg,
               core.masscorekg / msun, core.masscorekg / xmstar[0]),
        format("  Core gravitational potential energy = %e Joules.\n", core.corepot),
        "  1)Perturbation analysis based on nuclear energy gen & volume-avg mu. Disfavored.\n",
        format("    Old T_c = %e K, Perturbed (mu_avg/mu_old)*T_c = %e K\n", xtc[0], xtc[0] * muratio),
        format("    Radial expansion perturbation delta_R/R_star < %f.\n", cuberoot(muratio * muratio) - 1),
        "  2)Polytropic analysis based on gas plus radiation laws. Since formation:\n",
        format("      delta_R/R = -(1/3)(del_mu/mu)(R_core/R)= %f.\n", dm * (-0.3333333333333333) * coreratio),
        format("      delta_T/T = -(del_mu/mu) = %f.\n", -dm),
        format("      delta_P/P = -(4/3)(del_mu/mu) = %f.\n", dm * (-1.3333333333333333)),
        format("    When the core has exhausted its hydrogen, mu = %f, and\n", mufinal),
        format("      delta_R/R = -(1/3)(del_mu/mu)(R_core/R)= %f.\n", dmf * (-0.3333333333333333) * coreratio),
        format("      delta_T/T = -(del_mu/mu) = %f.\n", -dmf),
        format("      delta_P/P = -(4/3)(del_mu/mu) = %f.\n", dmf * (-1.3333333333333333)),
        "\n",
        "THE HYDROGEN-BURNING CORE - COLLAPSE & ENVELOPE EJECTION PROBLEM\n",
    };
    // Must be fatal, because the next line builds a range of want.size() lines from the output.
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + want.size()), want);
    EXPECT_EQ(claynormx, cn);
}

TEST(Evolver, SunLikeCollapseLines)
{
    sunlikereport(0);
    std::vector<std::string> lines = analysis();
    Core core = integrate();
    double L = 1.0;
    double cn = 0.7 / std::sqrt(1.3 / L);
    // Time to burn the hydrogen that is left, cn, at the present luminosity. Together with the
    // part burnt so far it adds up to the full 0.7, so the total lifetime does not depend on how
    // the two are split.
    double collapse = (1 / (4.0 * mh)) * cn * core.masscorekg * 4.19737e-12 / (lsun * L) / 31560000.0;
    double expected = (1 / (4.0 * mh)) * (0.7 - cn) * core.masscorekg * 4.19737e-12 / (lsun * L) / 31560000.0;
    double pw = remnant(core, false), pw2 = remnant(core, true);
    // Particles in the envelope: its mass over the mean particle mass. The rise then follows from
    // energy = 3/2 * np * k * T, with a quarter of the released energy as input.
    double np = (xmstar[0] - core.masscorekg) / (chemmu[0] * mh);
    double rise = (((pw - core.corepot) / 4.0) * 2.0) / (np * 1.3805e-23 * 3.0);
    double rise2 = (((pw2 - core.corepot) / 4.0) * 2.0) / (np * 1.3805e-23 * 3.0);
    // The root gives seconds and the division by 60 minutes. The printed hours, days and years are
    // derived from this figure, with 1440 minutes to a day and 526176 to a year.
    double freefall = std::sqrt(core.rhcore * core.rhcore * core.rhcore * rsun * rsun * rsun
                                / (6.67e-11 * core.masscorekg)) * 1.11072 / 60.0;
    double total = collapse + expected;

    // The helium lines depend on the computed core mass, so the expected text is put together in
    // pieces around them.
    bool helium = core.masscorekg / msun > 0.64;
    std::vector<std::string> want{format("Hydrogen-burning core mass = %f solar masses.\n", core.masscorekg / msun)};
    if (helium)
        want.push_back(corelines[0]);
    std::vector<std::string> middle{
        format("  M_core/M_star = %f , if > 0.12, H-depleted core can collapse.\n", core.masscorekg / xmstar[0]),
        core.masscorekg / xmstar[0] > 0.12 ? scabove : scbelow,
        format("  Core gravitational potential energy = %e Joules.\n", core.corepot),
        format("  White dwarf approx. remnant potential energy = %e Joules.\n", pw),
        format("   using 2nd radius measure: remnant potential energy = %e Joules.\n", pw2),
        format("  Stellar envelope launch energy for infinity = %e Joules.\n", launch(core)),
        "  Questionable:assumes half of the collapse energy is locked into dwarf thermal E_th, ala\n",
        "  the virial theorem, then available E_total/2 divided between envelope E_th & kinetic E_kin.\n",
        format("  Total_available_collapse_energy/envelope_launch energy = %f \n", lenratio(core, false)),
        format("   2nd r-measure Total_avail_collapse_energy/envelope_launch energy = %f \n", lenratio(core, true)),
        "  Assume virial theorem applies in a reciprocal form, so that half of the\n",
    };
    want.insert(want.end(), middle.begin(), middle.end());
    std::vector<std::string> blocks = ejectionblocks(core);
    want.insert(want.end(), blocks.begin(), blocks.end());
    std::vector<std::string> tail{
        heatingstart,
        "  the other half is available to heat the envelope and eject it.\n",
        "  Assume 1/2 of this available core collapse energy goes to heat the envelope.\n",
        format("  Then the max temperature rise in the envelope =%e K.\n", rise),
        heatingstart,
        "  the other half is available to heat the envelope and eject it.\n",
        "  Assume 1/2 of this available core collapse energy goes to heat the envelope.\n",
        format("  Then the max temperature rise in the envelope =%e K, 2nd.\n", rise2),
        "  The core collapse time controls the vigor of the shell expansion.\n",
        format("  Helmholtz-Kelvin model core collapse time =%e yr,\n",
               ((pw - core.corepot) / 2.0) / (L * lsun) / 31560000.0),
        "    but observationally planetary nebula ejection lasts < 3,000 yr,\n",
        "    and the nebula clears away in say, 25,000 yrs.\n",
        format("  Core freefall time = %e min \n", freefall),
        format("     = %e hrs = %e days = %e years.\n", freefall / 60.0, freefall / 1440.0, freefall / 526176.0),
        format("  Stellar photon random-walk escape time = %e sec \n", 6.0e12),
        format("    = %e years.\n", 6.0e12 / 31560000.0),
    };
    want.insert(want.end(), tail.begin(), tail.end());
    if (helium) {
        want.push_back(corelines[1]);
        want.push_back(corelines[2]);
    }
    std::vector<std::string> last{
        format("Time from now to core collapse in H-burning core: = %e yr.\n", collapse),
        format("Total Main-Sequence Lifetime until core collapse: = %e yr,\n", total),
        "   according to our simplistic H-burning core collapse theory.\n",
        format("                   H-burning_lifetime/Zombeck_Age = %f \n", total / 1.3e10),
        format("             H-burning_lifetime/Schwarzschild_Age = %f \n", total / 1.288e10),
        format("       H-burning_lifetime/Varnels_Main_Seq.Lifeime = %f \n", total / 9.92e9),
        format("    H-burning_lifetime/Helmholtz_contraction_time = %f \n", total / 3.1e7),
    };
    want.insert(want.end(), last.begin(), last.end());
    // The comparison starts after this line and runs to the end of the output, so a line added,
    // dropped or moved anywhere in the rest of the report fails the test.
    int at = findline(lines, "  2) Experimental curve-fit, dwarf mass-radius, from Bowers & Deeming.\n");
    ASSERT_GT(at, 0);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at + 1, lines.end()), want);
    EXPECT_GT(rise, 0.0);
}

TEST(Evolver, CoolCentreHasOnlyTheCentralSphere)
{
    sunlikereport(0);
    // Just under the 1e7 K limit at the centre, and the tables only fall from there, so no point
    // is hot. The core is then the central sphere alone with a core radius of 0, and the freefall
    // time built on that radius is 0 as well.
    xtc[0] = 9.9e6;
    std::vector<std::string> lines = analysis();
    Core core = integrate();
    EXPECT_EQ(glomcore, mshell[0]);
    EXPECT_EQ(glomcore, core.masscorekg);
    EXPECT_EQ(rhcore, 0.0);
    EXPECT_EQ(countlines(lines, "  10**7 K H-burning core radius = 0.00 solar radii = 0.00 star radius.\n"), 1);
    EXPECT_EQ(countlines(lines, format("  Core freefall time = %e min \n", 0.0)), 1);
    EXPECT_EQ(countlines(lines, format("     = %e hrs = %e days = %e years.\n", 0.0, 0.0, 0.0)), 1);
}

TEST(Evolver, NoAgeWithoutExcessNuclearLuminosity)
{
    sunlikereport(0);
    // Both totals are below the star's luminosity of 1, so the normalized hydrogen, 0.7 /
    // sqrt(0.9) or about 0.738, exceeds the 0.7 that is present and no burnt part is left to date
    // the star by.
    totalhluminosity2 = 0.9;
    totalluminosity = 0.95;
    std::vector<std::string> lines = analysis();
    std::vector<std::string> want{
        format("Clayton Star age = %e yr based on the H-burning core\n", 0.0),
        "  depletion required to normalize L_nuclear(R) for Clayton p-p fusion.\n",
        "  Total nuclear luminosity < L(R), Clayton Star Age invalid. Options:\n",
    };
    int at = findline(lines, want[0]);
    ASSERT_GT(at, 0);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.begin() + at + 3), want);
    // The extra options line moves the composition lines down by one compared with the normal
    // report. Mantle and core read the same because nothing counts as burnt.
    EXPECT_EQ(lines[at + 4], format("  Mantle: X=%f, Y=%f, Z=%f, mu=%f.\n", 0.7, 0.28, 0.02, chemmu[0]));
    EXPECT_EQ(lines[at + 5], format("  Core:   X=%f, Y=%f, Z=%f, mu=%f.\n", 0.7, 0.28, 0.02, chemmu[0]));
    // the collapse time burns what is left: the whole X when that is smaller
    EXPECT_EQ(claynormx, 0.7 / std::sqrt(0.9));
    Core core = integrate();
    // Uses 0.7 in place of the larger normalized value, since no more hydrogen can burn than
    // exists.
    double collapse = (1 / (4.0 * mh)) * 0.7 * core.masscorekg * 4.19737e-12 / lsun / 31560000.0;
    EXPECT_EQ(countlines(lines, format("Time from now to core collapse in H-burning core: = %e yr.\n", collapse)), 1);
}

TEST(Evolver, ReactionMixChoosesTheHydrogenTotal)
{
    struct Case {
        int mix;
        // The two totals have exact-looking roots, 1.3 and 1.1, so a wrong choice shows plainly:
        // mixes 1 and 3 must give 0.7 / 1.3, about 0.538, and mixes 2 and 4 must give 0.7 / 1.1,
        // about 0.636.
        double total;
    } cases[] = {{1, 1.69}, {2, 1.21}, {3, 1.69}, {4, 1.21}};
    for (const Case& row : cases) {
        sunlikereport(0);
        // Set after sunlikereport, which prepares the state afresh for each row and would
        // otherwise undo the overrides.
        nucmixflag = row.mix;
        totalhluminosity = 1.69;
        totalhluminosity2 = 1.21;
        analysis();
        EXPECT_EQ(claynormx, 0.7 / std::sqrt(row.total)) << row.mix;
    }
}

TEST(Evolver, HeliumFusionLinesAboveCoreMassOfExactly064)
{
    // A cool centre keeps the core to the central sphere, whose mass is
    // linear in the central density: find the density giving exactly 0.64.
    sunlikereport(0);
    xtc[0] = 9.9e6;
    xmstar[0] = 5.0 * msun;
    // Edge and sphere keep the grouping used for the central sphere in integrate, so sphere *
    // trial rounds to the same mass and the density found here holds for the real calculation.
    double edge = (xrstar[0] / rsun) * (xr[1] / 6.9011) * rsun;
    double sphere = (edge * 4.32212) * edge * edge;
    double rhoc = 0.64 * msun / sphere;
    bool found = false;
    // Looks for a double whose quotient is exactly 0.64: the estimate and its lower neighbour
    // first, then upwards one double at a time.
    for (int step = 0; step < 1000 && !found; step++) {
        for (double trial : {rhoc, std::nextafter(rhoc, 0.0)}) {
            if (sphere * trial / msun == 0.64) {
                rhoc = trial;
                found = true;
                break;
            }
        }
        if (!found)
            rhoc = std::nextafter(rhoc, 1.0e300);
    }
    ASSERT_TRUE(found);
    // The limit is strict: exactly 0.64 prints none of the helium lines, while a density larger by
    // one part in 1e12 prints each of them once. That step is small but far above double rounding.
    struct Case {
        double rhoc;
        int lines;
    } cases[] = {{rhoc, 0}, {rhoc * (1 + 1e-12), 1}};
    for (const Case& row : cases) {
        xdensitycentral[0] = row.rhoc;
        std::vector<std::string> lines = analysis();
        EXPECT_EQ(glomcore / msun > 0.64, row.lines == 1);
        for (const std::string& line : corelines)
            EXPECT_EQ(countlines(lines, line), row.lines) << line;
        if (row.lines == 1) {
            int at = findline(lines, corelines[0]);
            EXPECT_EQ(lines[at - 1], format("Hydrogen-burning core mass = %f solar masses.\n", glomcore / msun));
            at = findline(lines, corelines[1]);
            EXPECT_EQ(lines[at + 1], corelines[2]);
            // Only the fixed text is compared; it shows that the lifetime lines follow the helium
            // lines directly.
            EXPECT_EQ(lines[at + 2].substr(0, 50), "Time from now to core collapse in H-burning core: ");
        }
    }
}

TEST(Evolver, SchoenbergChandrasekharLineAtRatioOfExactly012)
{
    sunlikereport(0);
    analysis();
    // Taken once and reused below, because changing only the star's mass leaves the core mass as
    // it is.
    double core = glomcore;
    double mass = core / 0.12;
    bool found = false;
    for (int step = 0; step < 1000 && !found; step++) {
        for (double trial : {mass, std::nextafter(mass, 0.0)}) {
            if (core / trial == 0.12) {
                mass = trial;
                found = true;
                break;
            }
        }
        if (!found)
            mass = std::nextafter(mass, 1.0e300);
    }
    ASSERT_TRUE(found);
    // A ratio of exactly 0.12 belongs to the lower side, a slightly lighter star tips it over, and
    // twice the mass gives a plain 0.06.
    struct Case {
        double mass;
        std::string line, other;
    } cases[] = {{mass, scbelow, scabove}, {mass * (1 - 1e-12), scabove, scbelow}, {mass * 2, scbelow, scabove}};
    for (const Case& row : cases) {
        xmstar[0] = row.mass;
        std::vector<std::string> lines = analysis();
        int at = findline(lines, row.line);
        ASSERT_GT(at, 0);
        EXPECT_EQ(lines[at - 1],
                  format("  M_core/M_star = %f , if > 0.12, H-depleted core can collapse.\n", core / row.mass));
        EXPECT_EQ(countlines(lines, row.other), 0);
    }
}

TEST(Evolver, EachRadiusMeasureDecidesItsOwnEjection)
{
    bool differ = false;
    for (bool second : {false, true}) {
        sunlikereport(0);
        // Asserted because the rest of the loop relies on the mass and radius that the search
        // leaves behind.
        ASSERT_TRUE(ratioexactlytwo(second)) << second;
        Core core = integrate();
        ASSERT_EQ(lenratio(core, second), 2.0);
        std::vector<std::string> lines = analysis();
        // Stopping at heatingstart works here because the first measure's heating is valid;
        // otherwise its invalid line would come first and end up inside the block.
        std::vector<std::string> got = block(lines, thenline, heatingstart);
        // the measure at exactly 2.0 writes the single line; the other its own verdict
        std::vector<std::string> want = ejectionblocks(core);
        EXPECT_EQ(got, want) << second;
        // Index 0 is thenline, so the first measure's verdict is at 1. The second measure's single
        // line is the last one, however many lines the first wrote.
        EXPECT_EQ(got[second ? got.size() - 1 : 1], toolittle) << second;
        differ = differ || lenratio(core, !second) > 2.0;
        EXPECT_EQ(countlines(lines, format(second ? "   2nd r-measure Total_avail_collapse_energy/envelope_launch "
                                               "energy = %f \n"
                                             : "  Total_available_collapse_energy/envelope_launch energy = %f \n",
                                      2.0)),
                  1);
    }
    // at one of the two boundaries the other measure still ejects
    EXPECT_TRUE(differ);
    // a light envelope around the same core: both measures eject
    sunlikereport(0);
    xmstar[0] = 1.5 * msun;
    Core core = integrate();
    ASSERT_GT(lenratio(core, false), 2.0);
    ASSERT_GT(lenratio(core, true), 2.0);
    std::vector<std::string> got = block(analysis(), thenline, heatingstart);
    EXPECT_EQ(got, ejectionblocks(core));
    EXPECT_EQ(countlines(got, toolittle), 0);
}

TEST(Evolver, InvalidEnvelopeHeatingShowsNoRise)
{
    // a star lighter than its core: negative envelope, no particles to heat
    sunlikereport(0);
    // A first run is needed only to fill glomcore, from which the too small star mass is then set.
    analysis();
    xmstar[0] = glomcore / 2.0;
    std::vector<std::string> lines = analysis();
    Core core = integrate();
    std::vector<std::string> want{
        "  Envelope heating calc invalid!\n",
        heatingstart,
        "  the other half is available to heat the envelope and eject it.\n",
        "  Assume 1/2 of this available core collapse energy goes to heat the envelope.\n",
        format("  Then the max temperature rise in the envelope =%e K.\n", 0.0),
        "  Envelope heating calc invalid! 2nd r.\n",
        heatingstart,
        "  the other half is available to heat the envelope and eject it.\n",
        "  Assume 1/2 of this available core collapse energy goes to heat the envelope.\n",
        format("  Then the max temperature rise in the envelope =%e K, 2nd.\n", 0.0),
    };
    // The invalid line is printed ahead of its heating lines, so it marks the start of the section
    // for each measure.
    int at = findline(lines, want[0]);
    ASSERT_GT(at, 0);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.begin() + at + want.size()), want);
    EXPECT_EQ(want[4], "  Then the max temperature rise in the envelope =0.000000e+00 K.\n");
    // the ejection velocity has no real root either
    ASSERT_GT(lenratio(core, false), 2.0);
    std::vector<std::string> got = block(lines, thenline, want[0]);
    EXPECT_EQ(got, ejectionblocks(core));
    EXPECT_EQ(countlines(got, "  Maximum velocity of ejectae at infinity invalid!\n"), 1);
    EXPECT_EQ(countlines(got, format("  Maximum velocity of ejectae at infinity = %e m/sec,\n", -0.1)), 1);
}

TEST(Evolver, EmptyModelPrintsWithoutFault)
{
    // Sets up the tables and resets the run without building a star, so evolver works on the reset
    // state.
    initpolytrope();
    runstartreset();
    std::vector<std::string> lines = analysis();
    // Compared only up to the value, so the test shows that the report reaches its last line
    // without fixing the number printed there.
    EXPECT_EQ(lines.back().substr(0, 51), "    H-burning_lifetime/Helmholtz_contraction_time =");
    EXPECT_EQ(countlines(lines, "  Envelope heating calc invalid!\n"), 1);
    EXPECT_EQ(countlines(lines, format("  Then the max temperature rise in the envelope =%e K.\n", 0.0)), 1);
}

TEST(Evolver, SecondMeasureInvalidAfterAValidFirstShowsNoRise)
{
    // Shrinking the star at fixed shell masses raises the core potential
    // (radii in solar radii divide it) until it lies between the two
    // remnant energies: the first measure heats, the second cannot.
    sunlikereport(0);
    Core core = integrate();
    double pw = remnant(core, false), pw2 = remnant(core, true);
    // The scaling below aims between the two energies, and the expected text depends on the first
    // being the larger.
    ASSERT_GT(pw, pw2);
    // Shrinking the radius by s and raising the density by 1 / s cubed keeps the masses, and so
    // both remnant energies, while the core potential grows by 1 / s and lands on their mean. With
    // a potential of 2 and remnants of 8 and 4, s is 1/3, the potential becomes 6 and the
    // differences are 2 and -2.
    double s = core.corepot / ((pw + pw2) / 2.0);
    xrstar[0] = xrstar[0] * s;
    xdensitycentral[0] = xdensitycentral[0] / (s * s * s);
    // The earlier core still holds the old potential, so it is computed again before the signs are
    // checked.
    core = integrate();
    ASSERT_GT(remnant(core, false) - core.corepot, 0.0);
    ASSERT_LT(remnant(core, true) - core.corepot, 0.0);
    std::vector<std::string> lines = analysis();
    double np = (xmstar[0] - core.masscorekg) / (chemmu[0] * mh);
    double rise = (((remnant(core, false) - core.corepot) / 4.0) * 2.0) / (np * 1.3805e-23 * 3.0);
    std::vector<std::string> want{
        heatingstart,
        "  the other half is available to heat the envelope and eject it.\n",
        "  Assume 1/2 of this available core collapse energy goes to heat the envelope.\n",
        format("  Then the max temperature rise in the envelope =%e K.\n", rise),
        "  Envelope heating calc invalid! 2nd r.\n",
        heatingstart,
        "  the other half is available to heat the envelope and eject it.\n",
        "  Assume 1/2 of this available core collapse energy goes to heat the envelope.\n",
        "  Then the max temperature rise in the envelope =0.000000e+00 K, 2nd.\n",
    };
    // Finds the first measure's heating lines, which here have no invalid line ahead of them. The
    // second measure must then print 0 and not carry over the first one's rise.
    int at = findline(lines, heatingstart);
    ASSERT_GT(at, 0);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + at, lines.begin() + at + want.size()), want);
    EXPECT_EQ(countlines(lines, "  Envelope heating calc invalid!\n"), 0);
    EXPECT_GT(rise, 0.0);
}
