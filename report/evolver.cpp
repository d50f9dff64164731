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

void evolver()
{
    const double kboltz = 1.3805e-23;      // Boltzmann's constant, J/K
    const double secperyear = 31560000.0;  // seconds in a year
    int kk, looplim;
    double tt, rr, delrr, roin, roout, romid, phi, ro;
    double masscorekg, corepot;

    const double tcen = xtc[0];
    const double rstar = xrstar[0];
    const double mstar = xmstar[0];
    const double rhoc = xdensitycentral[0];
    const double lstar = bclratio[0];
    const double xh = chemx[0];
    const double yhe = chemy[0];
    const double zh = chemz[0];
    const double mu = chemmu[0];
    const bool n3 = starform[0] == 0;

    // 1. Radius of the outermost grid point hotter than 1e7 K.
    rhcore = 0.0;
    looplim = looplimset2(0);
    for (kk = 0; kk < looplim; kk++) {
        if (n3) {
            tt = theta[kk] * tcen;
            rr = (xr[kk] / 6.9011) * (rstar / rsun);
        } else {
            tt = xtheta[kk] * tcen;
            rr = (xxr[kk] / 3.65375) * (rstar / rsun);
        }
        if (tt > 1e7)
            rhcore = rr;
    }

    // 2. Shell masses and the mass of the core. 3.24159 serves as the circle
    // constant here: 4.32212 = 4/3 x 3.24159, 12.96636 = 4 x 3.24159.
    for (kk = 0; kk < 30; kk++)
        mshell[kk] = 10000.0;
    double g1 = n3 ? xr[1] / 6.9011 : xxr[1] / 3.63375;
    delrr = (rstar / rsun) * g1;
    ro = rhoc;
    masscorekg = ((delrr * rsun) * 4.32212) * (delrr * rsun) * (delrr * rsun) * ro;
    mshell[0] = masscorekg;
    corepot = gnewton * masscorekg / delrr;
    for (kk = 1; kk < looplim - 1; kk++) {
        double gk, gk1;
        if (n3) {
            roin = theta[kk] * theta[kk] * theta[kk] * rhoc;
            roout = theta[kk + 1] * theta[kk + 1] * theta[kk + 1] * rhoc;
            tt = theta[kk] * tcen;
            gk = xr[kk] / 6.9011;
            gk1 = xr[kk + 1] / 6.9011;
        } else {
            phi = std::sqrt(xtheta[kk]);
            roin = rhoc * phi * phi * phi;
            phi = std::sqrt(xtheta[kk + 1]);
            roout = rhoc * phi * phi * phi;
            tt = xtheta[kk] * tcen;
            gk = xxr[kk] / 3.63375;
            gk1 = xxr[kk + 1] / 3.63375;
        }
        romid = (roin + roout) / 2.0;
        delrr = gk1 * (rstar / rsun) - gk * (rstar / rsun);
        rr = (gk1 * (rstar / rsun) + gk * (rstar / rsun)) / 2.0;
        mshell[kk] = (rr * rsun) * 12.96636 * (rr * rsun) * (delrr * rsun) * romid;
        // a shell whose inner point is hotter than 1e7 K belongs to the core
        if (tt > 1e7) {
            corepot += gnewton * 4.0 * 3.24159 * (rr * rsun) * (rr * rsun) * (delrr * rsun)
                       * romid / rr;
            masscorekg += mshell[kk];
        }
    }
    glomcore = masscorekg;

    // 3. Age from the hydrogen the core has burnt.
    reportf("\n  STAR AGE ESTIMATION & MODEL PERTURBATION ANALYSIS\n\n");
    double masscoresolar = masscorekg / msun;
    double masscoreratio = masscorekg / mstar;
    double massenvelratio = 1 - masscoreratio;
    double totalnuclum =
        (nucmixflag == 1 || nucmixflag == 3) ? totalhluminosity : totalhluminosity2;
    claynormx = xh / std::sqrt(totalnuclum / lstar);
    double delh = totalnuclum / lstar > 1 ? xh - claynormx : 0.0;
    // 4.19737e-12 J set free by each helium nucleus made
    double starage = (1 / (4.0 * mh)) * delh * masscorekg * 4.19737e-12 / (lsun * lstar)
                     / 31560000.0;
    reportf("\nClayton Star age = %e yr based on the H-burning core\n", starage);
    reportf("  depletion required to normalize L_nuclear(R) for Clayton p-p fusion.\n");
    if (totalluminosity < lstar)
        reportf("  Total nuclear luminosity < L(R), Clayton Star Age invalid. Options:\n");
    reportf("  10**7 K H-burning core radius = %1.2f solar radii", rhcore);
    reportf(" = %1.2f star radius.\n", rhcore * rsun / rstar);
    reportf("  Mantle: X=%f, Y=%f, Z=%f, mu=%f.\n", xh, yhe, zh, mu);
    double chemmucore = 1 / (2.0 * (xh - delh) + 0.75 * (yhe + delh) + 0.5 * zh);
    reportf("  Core:   X=%f, Y=%f, Z=%f, mu=%f.\n", xh - delh, yhe + delh, zh, chemmucore);
    reportf("  H-burningCoreMass = %e kg , = %f Msun , Mcore/Mstar = %f.\n", masscorekg,
            masscoresolar, masscoreratio);
    reportf("  Core gravitational potential energy = %e Joules.\n", corepot);

    // 4. Perturbation analysis.
    double coreratio = rhcore * rsun / rstar;
    // volume-averaged molecular weight over mu
    double muratio = nthpower(coreratio, 3) * ((chemmucore - mu) / mu) + 1;
    reportf("  1)Perturbation analysis based on nuclear energy gen & volume-avg mu. "
                "Disfavored.\n");
    reportf("    Old T_c = %e K, Perturbed (mu_avg/mu_old)*T_c = %e K\n", tcen,
            tcen * muratio);
    double deltarratio = cuberoot(muratio * muratio) - 1;
    reportf("    Radial expansion perturbation delta_R/R_star < %f.\n", deltarratio);
    reportf("  2)Polytropic analysis based on gas plus radiation laws. Since formation:\n");
    polytropicperturbation((chemmucore - mu) / chemmucore, coreratio);
    // the core mixture once all its hydrogen is helium
    double mufinal = 1 / (0.75 * (xh + yhe) + 0.5 * zh);
    reportf("    When the core has exhausted its hydrogen, mu = %f, and\n", mufinal);
    polytropicperturbation((mufinal - mu) / mufinal, coreratio);

    // 5. Collapse of the depleted core and ejection of the envelope.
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

    claynormx = xh / std::sqrt(totalnuclum / lstar);
    // the hydrogen fraction still to burn in the core
    delh = claynormx < xh ? claynormx : xh;
    double collapsetime = (1 / (4.0 * mh)) * delh * masscorekg * 4.19737e-12 / (lsun * lstar)
                          / 31560000.0;

    reportf("Hydrogen-burning core mass = %f solar masses.\n", masscoresolar);
    if (masscoresolar > 0.64)
        reportf("Core > 0.64 solar masses -> Turns on Helium fusion to halt collapse. ELSE:\n");
    double mcoreratio = masscorekg / mstar;
    reportf("  M_core/M_star = %f , if > 0.12, H-depleted core can collapse.\n", mcoreratio);
    // Schoenberg-Chandrasekhar limit
    if (mcoreratio > 0.12)
        reportf("  M_core/M_star > M_Schoenberg-Chandrasekhar/M_star for collapse =.12.\n");
    else
        reportf("  M_core/M_star <= M_Schoenberg-Chandrasekhar/M_star for collapse =.12.\n");
    reportf("  Core gravitational potential energy = %e Joules.\n", corepot);

    // 6/7 G M^2 / R: binding of an n = 1.5 sphere, for the remnant and the star
    double mc = masscorekg;
    double potenwhite = 0.8571428571428571 * gnewton * mc * mc / (dwarfradius(mc / msun) * rsun);
    double potenwhite2 = 0.8571428571428571 * gnewton * mc * mc / (dwradius(mc / msun) * rsun);
    reportf("  White dwarf approx. remnant potential energy = %e Joules.\n", potenwhite);
    reportf("   using 2nd radius measure: remnant potential energy = %e Joules.\n",
            potenwhite2);
    double launchenergy = 0.8571428571428571 * gnewton * mstar * mstar / rstar - corepot;
    reportf("  Stellar envelope launch energy for infinity = %e Joules.\n", launchenergy);

    double lenratio = ((potenwhite - corepot) / 2.0) / launchenergy;
    double lenratio2 = ((potenwhite2 - corepot) / 2.0) / launchenergy;
    reportf("  Questionable:assumes half of the collapse energy is locked into dwarf "
                "thermal E_th, ala\n");
    reportf("  the virial theorem, then available E_total/2 divided between envelope "
                "E_th & kinetic E_kin.\n");
    reportf("  Total_available_collapse_energy/envelope_launch energy = %f \n", lenratio);
    reportf("   2nd r-measure Total_avail_collapse_energy/envelope_launch energy = %f \n",
            lenratio2);
    reportf("  Assume virial theorem applies in a reciprocal form, so that half of the\n");
    reportf("  available collapse energy E_total/4 can expand the shell kinetically. "
                "Then:\n");

    double menvel, dele, vmax;
    if (lenratio > 2.0) {
        reportf("    The stellar shell expands to infinity when core forms white dwarf.\n");
        menvel = mstar - masscorekg;
        dele = ((potenwhite - corepot) / 2.0) / 2.0 - launchenergy;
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
        reportf("  %f percent of the stellar mass is ejected.\n", massenvelratio * 100.0);
    } else {
        reportf("  Too little energy is present to expand the envelope to infinity.\n");
    }

    if (lenratio2 > 2.0) {
        reportf("    2nd r - The stellar shell expands to infinity when core forms white "
                    "dwarf.\n");
        menvel = mstar - masscorekg;
        dele = ((potenwhite2 - corepot) / 2.0) / 2.0 - launchenergy;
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
        reportf("  %f percent of the stellar mass is ejected.\n", massenvelratio * 100.0);
    } else {
        reportf("  Too little energy is present to expand the envelope to infinity.\n");
    }

    // Envelope heating by a quarter of the collapse energy; an invalid
    // branch shows no rise at all.
    double nparticles = (mstar - masscorekg) / (mu * mh);
    double e1 = potenwhite - corepot;
    double deltenvel = 0.0;
    if (((e1 * 2.0) / 4.0) / (nparticles * kboltz * 3.0) > 0)
        deltenvel = ((e1 / 4.0) * 2.0) / (nparticles * kboltz * 3.0);
    else
        reportf("  Envelope heating calc invalid!\n");
    reportf("  Half of the core collapse energy goes to heat the core,(virial th.)\n");
    reportf("  the other half is available to heat the envelope and eject it.\n");
    reportf("  Assume 1/2 of this available core collapse energy goes to heat the "
                "envelope.\n");
    reportf("  Then the max temperature rise in the envelope =%e K.\n", deltenvel);

    double e2 = potenwhite2 - corepot;
    deltenvel = 0.0;
    if (((e2 * 2.0) / 4.0) / (nparticles * kboltz * 3.0) > 0)
        deltenvel = ((e2 / 4.0) * 2.0) / (nparticles * kboltz * 3.0);
    else
        reportf("  Envelope heating calc invalid! 2nd r.\n");
    reportf("  Half of the core collapse energy goes to heat the core,(virial th.)\n");
    reportf("  the other half is available to heat the envelope and eject it.\n");
    reportf("  Assume 1/2 of this available core collapse energy goes to heat the "
                "envelope.\n");
    reportf("  Then the max temperature rise in the envelope =%e K, 2nd.\n", deltenvel);

    double corecollapsetime = ((potenwhite - corepot) / 2.0) / (lstar * lsun) / secperyear;
    reportf("  The core collapse time controls the vigor of the shell expansion.\n");
    reportf("  Helmholtz-Kelvin model core collapse time =%e yr,\n", corecollapsetime);
    reportf("    but observationally planetary nebula ejection lasts < 3,000 yr,\n");
    reportf("    and the nebula clears away in say, 25,000 yrs.\n");

    // free fall of the core, minutes
    double freefalltime = std::sqrt(rhcore * rhcore * rhcore * rsun * rsun * rsun
                                    / (6.67e-11 * masscorekg))
                          * 1.11072 / 60.0;
    reportf("  Core freefall time = %e min \n", freefalltime);
    reportf("     = %e hrs = %e days = %e years.\n", freefalltime / 60.0,
            freefalltime / 1440.0, freefalltime / 526176.0);
    reportf("  Stellar photon random-walk escape time = %e sec \n", photontime);
    reportf("    = %e years.\n", photontime / 31560000.0);

    if (masscoresolar > 0.64) {
        reportf("Core > 0.64 Msun -> Turns on Helium fusion to halt core collapse,\n");
        reportf("possibly initiating radial stellar pulsations.\n");
    }
    reportf("Time from now to core collapse in H-burning core: = %e yr.\n", collapsetime);
    double hburnlifetime = collapsetime + starage;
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
