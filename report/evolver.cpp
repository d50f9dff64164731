// Age and core-collapse analysis of the model report: the shell masses and the
// 1e7 K hydrogen-burning core, the star's age from the core's hydrogen
// depletion, a perturbation analysis, and the collapse of the depleted core
// with the ejection of the envelope. Written after the reactions map.
#include <cmath>
#include <cstdio>

#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"
#include "report/report.h"
#include "report/report_private.h"

// The core's local density ro keeps the physical name of the state, on
// purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// Boltzmann's constant, J/K
static const double kboltz = 1.3805e-23;

// What one step of the analysis leaves for a later one.
struct evolvervalues {
    double tcen;            // central temperature Tc, K
    double rstar;           // stellar radius R, m
    double mstar;           // stellar mass, kg
    double rhoc;            // central density, kg/m^3
    double lstar;           // luminosity L, solar luminosities
    double xh, yhe, zh;     // mantle X, Y, Z, fractions by weight
    double mu;              // mantle mean molecular weight
    bool n3;                // the n = 3 polytrope (else n = 1.5)
    int looplim;            // number of polytrope grid points
    double masscorekg;      // mass of the 1e7 K hydrogen-burning core, kg
    double corepot;         // core gravitational potential energy, J
    double masscoresolar;   // core mass, solar masses
    double massenvelratio;  // envelope mass / stellar mass
    double totalnuclum;     // nuclear luminosity of the chosen mix, solar luminosities
    double starage;         // age from the burnt core hydrogen, years
    double chemmucore;      // mean molecular weight of the depleted core
    double collapsetime;    // time to burn the core hydrogen left, years
    double potenwhite;      // remnant potential energy, first radius measure, J
    double potenwhite2;     // remnant potential energy, second radius measure, J
    double launchenergy;    // energy to lift the envelope to infinity, J
    double lenratio;        // available collapse energy / launch energy, first measure
    double lenratio2;       // the same with the second radius measure
    double nparticles;      // number of particles in the envelope
};

static void readmodel(evolvervalues& ev)
{
    ev.tcen = xtc[0];
    ev.rstar = xrstar[0];
    ev.mstar = xmstar[0];
    ev.rhoc = xdensitycentral[0];
    ev.lstar = bclratio[0];
    ev.xh = chemx[0];
    ev.yhe = chemy[0];
    ev.zh = chemz[0];
    ev.mu = chemmu[0];
    ev.n3 = starform[0] == 0;
}

// Radius of the outermost grid point hotter than 1e7 K, on the reactions
// map's scale.
static void coreradius(evolvervalues& ev)
{
    rhcore = 0.0;
    ev.looplim = looplimset2(0);
    for (int kk = 0; kk < ev.looplim; kk++)
        if (gridtemperature(kk) > 1e7)
            rhcore = gridradius(kk, xxrmap);
}

// Shell masses and the mass of the core. 3.24159 serves as the circle
// constant here: 4.32212 = 4/3 x 3.24159, 12.96636 = 4 x 3.24159.
static void shellmasses(evolvervalues& ev)
{
    double tt, rr, delrr, roin, roout, romid, ro;
    for (int kk = 0; kk < 30; kk++)
        mshell[kk] = 10000.0;
    delrr = gridradius(1, xxrtable);
    ro = ev.rhoc;
    ev.masscorekg = ((delrr * rsun) * 4.32212) * (delrr * rsun) * (delrr * rsun) * ro;
    mshell[0] = ev.masscorekg;
    ev.corepot = gnewton * ev.masscorekg / delrr;
    for (int kk = 1; kk < ev.looplim - 1; kk++) {
        if (ev.n3) {
            // theta^3 is formed before it meets rhoc here, unlike griddensity
            roin = theta[kk] * theta[kk] * theta[kk] * ev.rhoc;
            roout = theta[kk + 1] * theta[kk + 1] * theta[kk + 1] * ev.rhoc;
        } else {
            roin = griddensity(kk);
            roout = griddensity(kk + 1);
        }
        tt = gridtemperature(kk);
        romid = (roin + roout) / 2.0;
        delrr = gridradius(kk + 1, xxrtable) - gridradius(kk, xxrtable);
        rr = (gridradius(kk + 1, xxrtable) + gridradius(kk, xxrtable)) / 2.0;
        mshell[kk] = (rr * rsun) * 12.96636 * (rr * rsun) * (delrr * rsun) * romid;
        // a shell whose inner point is hotter than 1e7 K belongs to the core
        if (tt > 1e7) {
            ev.corepot += gnewton * 4.0 * 3.24159 * (rr * rsun) * (rr * rsun) * (delrr * rsun)
                          * romid / rr;
            ev.masscorekg += mshell[kk];
        }
    }
    glomcore = ev.masscorekg;
}

// Age from the hydrogen the core has burnt.
static void agesection(evolvervalues& ev)
{
    const double xh = ev.xh;
    const double yhe = ev.yhe;
    const double zh = ev.zh;
    reportf("\n  STAR AGE ESTIMATION & MODEL PERTURBATION ANALYSIS\n\n");
    ev.masscoresolar = ev.masscorekg / msun;
    double masscoreratio = ev.masscorekg / ev.mstar;
    ev.massenvelratio = 1 - masscoreratio;
    ev.totalnuclum =
        (nucmixflag == 1 || nucmixflag == 3) ? totalhluminosity : totalhluminosity2;
    claynormx = xh / std::sqrt(ev.totalnuclum / ev.lstar);
    double delh = ev.totalnuclum / ev.lstar > 1 ? xh - claynormx : 0.0;
    // 4.19737e-12 J set free by each helium nucleus made
    ev.starage = (1 / (4.0 * mh)) * delh * ev.masscorekg * 4.19737e-12 / (lsun * ev.lstar)
                 / 31560000.0;
    reportf("\nClayton Star age = %e yr based on the H-burning core\n", ev.starage);
    reportf("  depletion required to normalize L_nuclear(R) for Clayton p-p fusion.\n");
    if (totalluminosity < ev.lstar)
        reportf("  Total nuclear luminosity < L(R), Clayton Star Age invalid. Options:\n");
    reportf("  10**7 K H-burning core radius = %1.2f solar radii", rhcore);
    reportf(" = %1.2f star radius.\n", rhcore * rsun / ev.rstar);
    reportf("  Mantle: X=%f, Y=%f, Z=%f, mu=%f.\n", xh, yhe, zh, ev.mu);
    ev.chemmucore = 1 / (2.0 * (xh - delh) + 0.75 * (yhe + delh) + 0.5 * zh);
    reportf("  Core:   X=%f, Y=%f, Z=%f, mu=%f.\n", xh - delh, yhe + delh, zh, ev.chemmucore);
    reportf("  H-burningCoreMass = %e kg , = %f Msun , Mcore/Mstar = %f.\n", ev.masscorekg,
            ev.masscoresolar, masscoreratio);
    reportf("  Core gravitational potential energy = %e Joules.\n", ev.corepot);
}

// The three polytropic perturbation lines for a molecular-weight change dm.
static void polytropicperturbation(double dm, double coreratio)
{
    double drr = dm * (-0.3333333333333333) * coreratio;
    double dtt = -dm;
    double dpp = dm * (-1.3333333333333333);
    reportf("      delta_R/R = -(1/3)(del_mu/mu)(R_core/R)= %f.\n", drr);
    reportf("      delta_T/T = -(del_mu/mu) = %f.\n", dtt);
    reportf("      delta_P/P = -(4/3)(del_mu/mu) = %f.\n", dpp);
}

static void perturbation(const evolvervalues& ev)
{
    const double mu = ev.mu;
    double coreratio = rhcore * rsun / ev.rstar;
    // volume-averaged molecular weight over mu
    double muratio = nthpower(coreratio, 3) * ((ev.chemmucore - mu) / mu) + 1;
    reportf("  1)Perturbation analysis based on nuclear energy gen & volume-avg mu. "
                "Disfavored.\n");
    reportf("    Old T_c = %e K, Perturbed (mu_avg/mu_old)*T_c = %e K\n", ev.tcen,
            ev.tcen * muratio);
    double deltarratio = cuberoot(muratio * muratio) - 1;
    reportf("    Radial expansion perturbation delta_R/R_star < %f.\n", deltarratio);
    reportf("  2)Polytropic analysis based on gas plus radiation laws. Since formation:\n");
    polytropicperturbation((ev.chemmucore - mu) / ev.chemmucore, coreratio);
    // the core mixture once all its hydrogen is helium
    double mufinal = 1 / (0.75 * (ev.xh + ev.yhe) + 0.5 * ev.zh);
    reportf("    When the core has exhausted its hydrogen, mu = %f, and\n", mufinal);
    polytropicperturbation((mufinal - mu) / mufinal, coreratio);
}

static void collapsepreamble()
{
    reportf("\nTHE HYDROGEN-BURNING CORE - COLLAPSE & ENVELOPE EJECTION PROBLEM\n\n");
    reportf("The smallest white dwarf in the Chandrasekhar Table has a mass\n");
    reportf("of 0.22 solar masses. Sun core mass is 0.279565 solar masses.\n");
    reportf("Bowers & Deeming: All stars < 4 solar masses form a white dwarf.\n");
    reportf("Smallest observed white dwarfs: M/Msun = 0.36 for 40 Eri B.\n");
    reportf("                                M/Msun = 0.39 for W 1346.\n");
    reportf("                                M/Msun = 0.01 for Van Maanen 2.\n");
    reportf("Two radial measures are used below for the collapsed core:\n");
    reportf("  1) Theoretical, after table by Chandrasekhar with 1.44 Msun limit.\n");
    reportf("  2) Experimental curve-fit, dwarf mass-radius, from Bowers & Deeming.\n");
}

// The core's hydrogen left to burn and whether the depleted core collapses.
static void collapsingcore(evolvervalues& ev)
{
    claynormx = ev.xh / std::sqrt(ev.totalnuclum / ev.lstar);
    // the hydrogen fraction still to burn in the core
    double delh = claynormx < ev.xh ? claynormx : ev.xh;
    ev.collapsetime = (1 / (4.0 * mh)) * delh * ev.masscorekg * 4.19737e-12
                      / (lsun * ev.lstar) / 31560000.0;

    reportf("Hydrogen-burning core mass = %f solar masses.\n", ev.masscoresolar);
    if (ev.masscoresolar > 0.64)
        reportf("Core > 0.64 solar masses -> Turns on Helium fusion to halt collapse. ELSE:\n");
    double mcoreratio = ev.masscorekg / ev.mstar;
    reportf("  M_core/M_star = %f , if > 0.12, H-depleted core can collapse.\n", mcoreratio);
    // Schoenberg-Chandrasekhar limit
    if (mcoreratio > 0.12)
        reportf("  M_core/M_star > M_Schoenberg-Chandrasekhar/M_star for collapse =.12.\n");
    else
        reportf("  M_core/M_star <= M_Schoenberg-Chandrasekhar/M_star for collapse =.12.\n");
    reportf("  Core gravitational potential energy = %e Joules.\n", ev.corepot);
}

// The white-dwarf remnant by both radius measures against the envelope's
// binding.
static void remnantenergies(evolvervalues& ev)
{
    const double corepot = ev.corepot;
    // 6/7 G M^2 / R: binding of an n = 1.5 sphere, for the remnant and the star
    double mc = ev.masscorekg;
    ev.potenwhite = 0.8571428571428571 * gnewton * mc * mc / (dwarfradius(mc / msun) * rsun);
    ev.potenwhite2 = 0.8571428571428571 * gnewton * mc * mc / (dwradius(mc / msun) * rsun);
    reportf("  White dwarf approx. remnant potential energy = %e Joules.\n", ev.potenwhite);
    reportf("   using 2nd radius measure: remnant potential energy = %e Joules.\n",
            ev.potenwhite2);
    ev.launchenergy = 0.8571428571428571 * gnewton * ev.mstar * ev.mstar / ev.rstar - corepot;
    reportf("  Stellar envelope launch energy for infinity = %e Joules.\n", ev.launchenergy);

    ev.lenratio = ((ev.potenwhite - corepot) / 2.0) / ev.launchenergy;
    ev.lenratio2 = ((ev.potenwhite2 - corepot) / 2.0) / ev.launchenergy;
    reportf("  Questionable:assumes half of the collapse energy is locked into dwarf "
                "thermal E_th, ala\n");
    reportf("  the virial theorem, then available E_total/2 divided between envelope "
                "E_th & kinetic E_kin.\n");
    reportf("  Total_available_collapse_energy/envelope_launch energy = %f \n", ev.lenratio);
    reportf("   2nd r-measure Total_avail_collapse_energy/envelope_launch energy = %f \n",
            ev.lenratio2);
    reportf("  Assume virial theorem applies in a reciprocal form, so that half of the\n");
    reportf("  available collapse energy E_total/4 can expand the shell kinetically. "
                "Then:\n");
}

// Ejection of the envelope with the first radius measure.
static void ejection(const evolvervalues& ev)
{
    double menvel, dele, vmax;
    if (ev.lenratio > 2.0) {
        reportf("    The stellar shell expands to infinity when core forms white dwarf.\n");
        menvel = ev.mstar - ev.masscorekg;
        dele = ((ev.potenwhite - ev.corepot) / 2.0) / 2.0 - ev.launchenergy;
        if (2.0 * dele / menvel > 0) {
            vmax = std::sqrt(2.0 * dele / menvel);
        } else {
            vmax = -0.1;
            reportf("  Maximum velocity of ejectae at infinity invalid!\n");
        }
        reportf("  Maximum velocity of ejectae at infinity = %e m/sec,\n", vmax);
        // astronomical units per year, 1.4e11 m to the unit
        vmax = vmax / 140000000000.0 * 31560000.0;
        reportf("                      = %f Astronomical_Units/year,\n", vmax);
        reportf("                      = %f LY/year, ", vmax * 1.581395349e-05);
        reportf("or  = %f years/LY,\n", 1 / (vmax * 1.581395349e-05));
        vmax = 364.25 / vmax;
        reportf("                      = %f days to reach 1 AU,\n", vmax);
        reportf("  assuming half energy is wasted in heating the envelope.\n");
        reportf("  %f percent of the stellar mass is ejected.\n", ev.massenvelratio * 100.0);
    } else {
        reportf("  Too little energy is present to expand the envelope to infinity.\n");
    }
}

// Ejection of the envelope with the second radius measure.
static void ejection2(const evolvervalues& ev)
{
    double menvel, dele, vmax;
    if (ev.lenratio2 > 2.0) {
        reportf("    2nd r - The stellar shell expands to infinity when core forms white "
                    "dwarf.\n");
        menvel = ev.mstar - ev.masscorekg;
        dele = ((ev.potenwhite2 - ev.corepot) / 2.0) / 2.0 - ev.launchenergy;
        if (2.0 * dele / menvel > 0) {
            vmax = std::sqrt(2.0 * dele / menvel);
        } else {
            vmax = -0.1;
            reportf("  2nd Maximum velocity of ejectae at infinity invalid!\n");
        }
        reportf("  2nd Maximum velocity of ejectae at infinity = %e m/sec,\n", vmax);
        vmax = vmax / 140000000000.0 * 31560000.0;
        reportf("                      = %f Astronomical_Units/year 2nd,\n", vmax);
        reportf("                      = %f LY/year, 2nd, ", vmax * 1.581395349e-05);
        reportf("= %f yr/LY,\n", 1 / (vmax * 1.581395349e-05));
        vmax = 364.25 / vmax;
        reportf("                      = %f days to reach 1 AU, 2nd\n", vmax);
        reportf("  assuming half energy is wasted in heating the envelope, 2nd.\n");
        reportf("  %f percent of the stellar mass is ejected.\n", ev.massenvelratio * 100.0);
    } else {
        reportf("  Too little energy is present to expand the envelope to infinity.\n");
    }
}

// Envelope heating by a quarter of the collapse energy, first radius measure;
// an invalid branch shows no rise at all.
static void envelopeheating(evolvervalues& ev)
{
    ev.nparticles = (ev.mstar - ev.masscorekg) / (ev.mu * mh);
    double e1 = ev.potenwhite - ev.corepot;
    double deltenvel = 0.0;
    if (((e1 * 2.0) / 4.0) / (ev.nparticles * kboltz * 3.0) > 0)
        deltenvel = ((e1 / 4.0) * 2.0) / (ev.nparticles * kboltz * 3.0);
    else
        reportf("  Envelope heating calc invalid!\n");
    reportf("  Half of the core collapse energy goes to heat the core,(virial th.)\n");
    reportf("  the other half is available to heat the envelope and eject it.\n");
    reportf("  Assume 1/2 of this available core collapse energy goes to heat the "
                "envelope.\n");
    reportf("  Then the max temperature rise in the envelope =%e K.\n", deltenvel);
}

// The same with the second radius measure.
static void envelopeheating2(const evolvervalues& ev)
{
    double e2 = ev.potenwhite2 - ev.corepot;
    double deltenvel = 0.0;
    if (((e2 * 2.0) / 4.0) / (ev.nparticles * kboltz * 3.0) > 0)
        deltenvel = ((e2 / 4.0) * 2.0) / (ev.nparticles * kboltz * 3.0);
    else
        reportf("  Envelope heating calc invalid! 2nd r.\n");
    reportf("  Half of the core collapse energy goes to heat the core,(virial th.)\n");
    reportf("  the other half is available to heat the envelope and eject it.\n");
    reportf("  Assume 1/2 of this available core collapse energy goes to heat the "
                "envelope.\n");
    reportf("  Then the max temperature rise in the envelope =%e K, 2nd.\n", deltenvel);
}

// Time scales of the collapse: Helmholtz-Kelvin, free fall, photon escape.
static void collapsetimes(const evolvervalues& ev)
{
    const double secperyear = 31560000.0; // seconds in a year
    double corecollapsetime =
        ((ev.potenwhite - ev.corepot) / 2.0) / (ev.lstar * lsun) / secperyear;
    reportf("  The core collapse time controls the vigor of the shell expansion.\n");
    reportf("  Helmholtz-Kelvin model core collapse time =%e yr,\n", corecollapsetime);
    reportf("    but observationally planetary nebula ejection lasts < 3,000 yr,\n");
    reportf("    and the nebula clears away in say, 25,000 yrs.\n");

    // free fall of the core, minutes
    double freefalltime = std::sqrt(rhcore * rhcore * rhcore * rsun * rsun * rsun
                                    / (6.67e-11 * ev.masscorekg))
                          * 1.11072 / 60.0;
    reportf("  Core freefall time = %e min \n", freefalltime);
    reportf("     = %e hrs = %e days = %e years.\n", freefalltime / 60.0,
            freefalltime / 1440.0, freefalltime / 526176.0);
    reportf("  Stellar photon random-walk escape time = %e sec \n", photontime);
    reportf("    = %e years.\n", photontime / 31560000.0);
}

// The hydrogen-burning lifetime against the report's other lifetimes.
static void lifetimeratios(const evolvervalues& ev)
{
    if (ev.masscoresolar > 0.64) {
        reportf("Core > 0.64 Msun -> Turns on Helium fusion to halt core collapse,\n");
        reportf("possibly initiating radial stellar pulsations.\n");
    }
    reportf("Time from now to core collapse in H-burning core: = %e yr.\n", ev.collapsetime);
    double hburnlifetime = ev.collapsetime + ev.starage;
    reportf("Total Main-Sequence Lifetime until core collapse: = %e yr,\n", hburnlifetime);
    reportf("   according to our simplistic H-burning core collapse theory.\n");

    double ageratio = hburnlifetime / zage;
    reportf("                   H-burning_lifetime/Zombeck_Age = %f \n", ageratio);
    ageratio = hburnlifetime / ageschw;
    reportf("             H-burning_lifetime/Schwarzschild_Age = %f \n", ageratio);
    ageratio = hburnlifetime / age;
    reportf("       H-burning_lifetime/Varnels_Main_Seq.Lifeime = %f \n", ageratio);
    ageratio = hburnlifetime / hkage;
    reportf("    H-burning_lifetime/Helmholtz_contraction_time = %f \n", ageratio);
}

void evolver()
{
    evolvervalues ev{};
    readmodel(ev);
    coreradius(ev);
    shellmasses(ev);
    agesection(ev);
    perturbation(ev);
    collapsepreamble();
    collapsingcore(ev);
    remnantenergies(ev);
    ejection(ev);
    ejection2(ev);
    envelopeheating(ev);
    envelopeheating2(ev);
    collapsetimes(ev);
    lifetimeratios(ev);
}
