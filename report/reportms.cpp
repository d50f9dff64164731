// The model report pelor.txt: the header, then per model the input and
// output variables with the quantities derived from them, the auxiliary
// luminosities and the later sections. Written once at the end of a model run.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "report/profiles.h"
#include "report/report.h"
#include "report/sections.h"
#include "state/state.h"

// The report date: the clock, or SOURCE_DATE_EPOCH when it holds a whole
// number of seconds the calendar can show, so a report can be reproduced.
static void reportclock()
{
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0') {
        long secs = 0;
        bool whole = true;
        for (const char* p = epoch; *p != '\0'; p++) {
            if (!std::isdigit(static_cast<unsigned char>(*p))) {
                whole = false;
                break;
            }
            int digit = *p - '0';
            if (secs > (LONG_MAX - digit) / 10) {
                whole = false;
                break;
            }
            secs = secs * 10 + digit;
        }
        if (whole) {
            time_t when = static_cast<time_t>(secs);
            if (std::localtime(&when) != nullptr) {
                const char* text = std::ctime(&when);
                if (text != nullptr) {
                    secs_now = secs;
                    str_now = text;
                    return;
                }
            }
        }
    }
    time_t now = std::time(nullptr);
    secs_now = static_cast<long>(now);
    str_now = std::ctime(&now);
    if (str_now == nullptr)
        str_now = "\n";
}

static void reportheader()
{
    fprintf(fp, "PELOR: Main Sequence Structure Investigator. Report_File=pelor.txt.\n");
    if (mrlmodeler == 1 && modeltype == 0.0)
        fprintf(fp, "An MR Modeler Report, type 0. L/Lsun determined by mass-lum law.\n");
    if (mrlmodeler == 1 && modeltype == 1.0)
        fprintf(fp, "An MR Modeler Report, type 0. L/Lsun determined by user entry.\n");
    reportclock();
    fprintf(fp, "%s\n", str_now);
    fprintf(fp, "%d models processed in this run, 0-%d.\n", msmodels, msmodels - 1);
}

static void reportinputs(int i)
{
    double pc, dmeters, parallax, lamda, rn1, rn2;
    double ts = surfacetemp[i];

    fprintf(fp, "\nMODEL = %d INPUT VARIABLES:\n", i);
    fprintf(fp, "Starname = %s.\n", sp[i].starname);
    if (starform[i] == 0)
        fprintf(fp, "Assumed polytropic structure: n=3, gamma=4/3.\n");
    if (starform[i] == 1)
        fprintf(fp, "Assumed polytropic structure: n=1.5, gamma=5/3.\n");

    fprintf(fp, "Distance = %e LY,\n", lightyears[i]);
    pc = lightyears[i] / 3.26; // light years per parsec
    fprintf(fp, "         = %e parsecs,\n", pc);
    dmeters = lightyears[i] * scale;
    fprintf(fp, "         = %e meters,\n", dmeters);
    // The angle 1 AU subtends, radians -> degrees (180/3.14159) -> arc-seconds.
    parallax = au / dmeters;
    parallax = parallax * 57.295827908797776;
    parallax = parallax * 60.0;
    parallax = parallax * 60.0;
    fprintf(fp, "         = %e arc-seconds of parallax.\n", parallax);
    fprintf(fp, "Visual magnitude = %f. \n", visualmag[i]);

    if (sp[i].equiv == 0)
        fprintf(fp, "Surface temperature[spect.type] = %e degrees Kelvin.\n", ts);
    if (sp[i].equiv == 1)
        fprintf(fp, "Surface temperature was specified as = %e deg.Kelvin.\n", ts);
    if (sp[i].equiv == 1)
        fprintf(fp, "Spectral type deduced from surface temp entry: \n");
    if (sp[i].equiv == 0)
        fprintf(fp, "Spectral type specified at entry time: \n");
    fprintf(fp, "Henry Draper OBAFGKM Spectral type = %c%2.1f ", sp[i].spectcode, sp[i].spectnumber);
    switch (sp[i].classification) {
    case 1: fprintf(fp, "III [giant].\n"); break;
    case 2: fprintf(fp, "V [dwarf, regular].\n"); break;
    case 3: fprintf(fp, "I [supergiant].\n"); break;
    case 4: fprintf(fp, "IV [subgiant]\n"); break;
    case 5: fprintf(fp, "ZAMS V [zero-age main sequence].\n"); break;
    case 6: fprintf(fp, "VI [subdwarf].\n"); break;
    case 7: fprintf(fp, "VII [white dwarf].\n"); break;
    case 8: fprintf(fp, "II [bright giant].\n"); break;
    default: break; // the spectrum text continues this line
    }
    switch (sp[i].spectcode) {
    case 'O': fprintf(fp, "Spectrum: Hot star with He II absorption.\n"); break;
    case 'B': fprintf(fp, "Spectrum: He I absorption, H developing later.\n"); break;
    case 'A': fprintf(fp, "Spectrum: Very strong H, decreasing later, Ca II increasing.\n"); break;
    case 'F': fprintf(fp, "Spectrum: Ca II stronger, H weaker, metals developing.\n"); break;
    case 'G': fprintf(fp, "Spectrum: Ca II strong, Fe & other metals strong, H weaker.\n"); break;
    case 'K': fprintf(fp, "Spectrum: Strong metallic lines, CH & CN bands developing.\n"); break;
    case 'M': fprintf(fp, "Spectrum: Very red, TiO bands developing strongly.\n"); break;
    case 'V': fprintf(fp, "The Sun: Ca II strong, Fe & other metals strong, H weaker.\n"); break;
    default: break;
    }

    // Wien's displacement law, nm K.
    lamda = 2900000.0 / ts;
    fprintf(fp, "Wavelength at emission maximum = %f nanometers.\n", lamda);

    if (abuncode[i] == 1)
        fprintf(fp, "Schwarzschild abundances for Population I were used:\n");
    if (abuncode[i] == 2)
        fprintf(fp, "Varnel helium-rich abundances for Population I were used:\n");
    if (abuncode[i] == 3)
        fprintf(fp, "User-Specified abundances were used:\n");
    fprintf(fp, "X[H] = %f, Y[He] = %f, Z[hvy] = %f.\n", chemx[i], chemy[i], chemz[i]);
    fprintf(fp, "Clayton + carbon_cycle L/L_sun = %e, .\n", normalizeclayton);
    fprintf(fp, "Clayton + carbon_cycle L/L_star = %e, .\n", normalizeclayton / bclratio[i]);
    // The p-p rate goes as X^2: the X that brings the nuclear luminosity to L.
    claynormx = chemx[i] / sqrt(normalizeclayton / bclratio[i]);
    corex = claynormx;
    if (claynormx <= 1.0)
        fprintf(fp, "X[H] for L_Clayton_nuc/Lstar = 1 via H-burning core X(H) variation = %f, .\n", claynormx);

    fprintf(fp, "Detailed model abundances X(Z), by weight, for screening,\n");
    fprintf(fp, "with heavy element abundance shaped like Aller,1961 - Clayton.\n");
    fprintf(fp, " 1->H,                                                        2->He,\n");
    fprintf(fp, " 3->Li, 4->Be, 5->B,  6->C, 7->N,  8->O, 9->F,               10->Ne,\n");
    fprintf(fp, "11->Na,12->Mg,13->Al,14->Si,15->P,16->S, 17->Cl,             18->Ar,\n");
    fprintf(fp, "19->K ,20->Ca,21->Sc,22->Ti,23->V,24->Cr,25->Mn,26->Fe,27->Co,28->Ni\n");
    fprintf(fp, "ELEM. 0 <=  X(Z) <=  1,  and  Parts by weight\n");
    for (int ij = 1; ij <= 29; ij++)
        fprintf(fp, "%c%c%c chem[%d] = %f      %f\n", el2[ij], el3[ij], el4[ij], ij, x[ij], xb[ij]);
    fprintf(fp, "X_CNO = %f.\n", real_xcno[i]);
    fprintf(fp, "Molecular weight mu = %f.\n\n", chemmu[i]);

    // Saha ionisation relative to hydrogen at the photosphere.
    fprintf(fp, "Stellar Photosphere Ionization Ratios from the Saha Equation:\n");
    rn1 = exp(98000.0 / ts);
    rn2 = exp(-128000.0 / ts);
    fprintf(fp, "     n(Na+)/n(Na) = %e n(H+)/n(H),\n", rn1);
    fprintf(fp, "     n(He+)/n(He) = %e n(H+)/n(H)\n\n", rn2);
}

static void reportoutputs(int i)
{
    const double kboltz = 1.3805e-23; // Boltzmann constant, J/K
    double n, nqarg, nq, centradpress, ti, sn, rinitialratio, tfreefall, rotcrit, photonmfp;
    double mass = bcmratiobest[i]; // M/Msun
    double mkg = xmstar[i];
    double rstar = xrstar[i];
    double lum = bclratio[i];      // L/Lsun
    double tcen = xtc[i];
    double ts = surfacetemp[i];
    double mu = chemmu[i];

    fprintf(fp, "MODEL = %d OUTPUT VARIABLES\n", i);
    fprintf(fp, "Star Name = %s:\n", sp[i].starname);
    fprintf(fp, "Zombeck bolometric corrections used.\n");
    fprintf(fp, "Absolute magnitude before bolometric correction: M = %f.\n", rawabsmag[i]);
    fprintf(fp, "Absolute magnitude after correction: M + B.C = %f.\n", bcabsmag[i]);
    fprintf(fp, "Bolometric Correction = %f.\n\n", bolo[i]);
    if (mrlmodeler == 0) {
        fprintf(fp, "L/Lsun, M/Msun, R/Rsun, prior to bolometric correction:\n");
        fprintf(fp, "L/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n", rawlratio[i], rawmratiobest[i], rawrratio[i]);
    }
    fprintf(fp, "After bolometric corrections, the LMR quantities are:\n");
    fprintf(fp, "L/Lsun = %f, M/Msun = %f, R/Rsun = %f.\n\n", lum, mass, bcrratio[i]);

    fprintf(fp, "Radius = %e meters.\n", rstar);
    fprintf(fp, "Mass   = %e kilograms.\n", mkg);
    fprintf(fp, "Average density = %e kg/m**3.\n", xavgdensity[i]);
    fprintf(fp, "Central density = %e kg/m**3.\n", xdensitycentral[i]);
    n = xdensitycentral[i] / (mu * mh);
    fprintf(fp, "   Central number density = %e particles/m**3.\n", n);
    // Quantum concentration 2 (2 pi m k T / h^2)^(3/2) at the centre.
    nqarg = tcen * 6.28318 * kboltz * mu * mh / (h * h);
    nq = sqrt(nqarg) * (sqrt(nqarg) * (sqrt(nqarg) * 2.0));
    fprintf(fp, "   Crit central g_s*N_Q quantum concentration = %e particles/m**3.\n", nq);
    fprintf(fp, "   g_s*N_Q/n = %e, number_for_elec.degen(Tc)/actual_n, Phillips,p50.\n", nq / n);
    fprintf(fp, "   Compare with competing criteria electron degeneracy code results below.\n");

    fprintf(fp, "Central pressure = %e Newtons/m**3.\n", xpressurecentral[i]);
    if (starform[i] == 0) {
        fprintf(fp, "fbeta = [1-b]/b**4 = %e.  ", xfbeta[i]);
        fprintf(fp, "beta = %e.\n", xbeta[i]);
    }
    fprintf(fp, "Central gas pressure = %e Newtons/m**2.\n", xpgas[i]);
    if (starform[i] == 0) {
        fprintf(fp, "Central radiation pressure = %e Newtons/m**2.\n", xpradiation[i]);
        fprintf(fp, "Ratio radiation_pressure/gas_pressure = %e.\n", xpratio[i]);
    }
    if (starform[i] == 1) {
        // beta = 1 here, so the radiation pressure a Tc^4 / 3 is shown beside
        // the total (all gas) pressure.
        centradpress = (0.3333333333333333 * a) * tcen * tcen * tcen * tcen;
        fprintf(fp, "Central Radiation pressure = %e Newtons/m**2.\n", centradpress);
        fprintf(fp, "Central Rad_Pressure/Central_gas_pressure = %e.\n", centradpress / xpressurecentral[i]);
    }
    fprintf(fp, "Central temperature = %e degrees Kelvin.\n", tcen);
    // Black-body photon number (2.03e7 T^3 per m^3) and energy (a T^4).
    fprintf(fp, "    Central photon density = %e photons/m**3.\n", tcen * 20300000.0 * tcen * tcen);
    fprintf(fp, "    Central photon energy density = %e J/m**3.\n", tcen * 7.565e-16 * tcen * tcen * tcen);
    // Virial temperature G M mu mh / (3 k R).
    ti = mkg * gnewton * mu * mh / (rstar * (kboltz * 3.0));
    fprintf(fp, "Typical Phillips internal temp T_i = %e degrees K.\n", ti);
    fprintf(fp, "    Typical photon density = %e photons/m**3.\n", 20300000.0 * ti * ti * ti);
    fprintf(fp, "    Typical photon energy density = %e J/m**3.\n", 7.565e-16 * ti * ti * ti * ti);
    fprintf(fp, "Stellar gravitational Binding Energy = %e Joules.\n", xomega[i]);
    fprintf(fp, " \n");

    if (mass > 6.23) {
        fprintf(fp, "Star Type II pre-supernova, M/Msun = %e > 6.23 Msun.\n", mass);
        sn = 1 - ((msun / mkg) * 38.8 * (msun / mkg));
        fprintf(fp, "Relative likelihood of SN soon in progenitor class = %f,\n\n", sn);
    } else {
        fprintf(fp, "The star %s,\n", sp[i].starname);
        fprintf(fp, "   M/Msun = %e < 6.23 Msun,\n", mass);
        fprintf(fp, "   is not a Type II supernova progenitor.\n");
    }

    age = (1 / mass) * (1 / mass) * 9920000000.0;
    ageschw = exp(log(1 / mass) * 2.409) * 12880000000.0;
    fprintf(fp, "Stellar M.S. lifetime = 12.88x10**9[Msun/M]**2.409 = %e yrs.\n", ageschw);
    vv = sqrt(1 / mass);
    zage = vv * vv * vv * vv * vv * 13000000000.0;
    fprintf(fp, "Zombeck lifetime = 13.0x10**9[Msun/M]**2.5 = %e yrs.\n", zage);
    fprintf(fp, "Varnel's 1st M.S.lifetime = 9.92x10**9[Msun/M]**2 = %e yrs.\n", age);

    // G M^2 / (L R) with G, Lsun and the year folded into one factor.
    hkage = mkg * 4.10428805e-45 * mkg / (lum * rstar);
    fprintf(fp, "Helmholtz-Kelvin gamma=4/3 contraction lifetime = %e yrs,\n", hkage);
    fprintf(fp, "   an upper limit to the star formation time.\n");
    rinitialratio = mass * 43.2 / (1 - 0.2 * chemx[i]);
    fprintf(fp, "   Initial star formation ionized radius R/R_solar = %e \n", rinitialratio);
    fprintf(fp, "   T_average at initial ionized radius = 30,000 deg. K.\n");

    // Free-fall time pi/(2 sqrt 2) sqrt(R^3 / G M), in minutes.
    tfreefall = sqrt(rstar * rstar * rstar / (mkg * 6.67e-11)) * 1.11072 / 60.0;
    fprintf(fp, "Phillips freefall pulse time scale = %e min \n", tfreefall);
    fprintf(fp, "   = %e hrs = %e days = %e years.\n", tfreefall / 60.0, tfreefall / 1440.0, tfreefall / 526176.0);
    fprintf(fp, "   Cepheid - typ 10 days, RR Lyrae - typ 0.5 to 1 day,\n");
    fprintf(fp, "   both in F-G range, Red supergiants 100 days to several years.\n");

    // Gravity balances the centrifugal force at the equator.
    rotcrit = sqrt(mkg * 6.67e-11 / (rstar * rstar * rstar));
    fprintf(fp, "Critical breakup angular rotation = %e radians/sec.\n", rotcrit);
    fprintf(fp, "    or %e rev/sec = %e rev/min\n", rotcrit / 6.28318, rotcrit * 9.549305);
    fprintf(fp, "    = %e rev/day, Surface velocity = %e km/sec.\n", rotcrit * 13750.1, rstar * rotcrit / 1000.0);

    photonmfp = rstar * nthpower(ts / ti, 4);
    // A random walk of steps photonmfp crosses R in (R/photonmfp)^2 steps.
    photontime = rstar * rstar / (c * photonmfp);
    fprintf(fp, "Photon mean free path = %e meters ", photonmfp);
    fprintf(fp, "= %e mm\n", photonmfp * 1000.0);
    fprintf(fp, "Photon random-walk escape time = %e sec ", photontime);
    fprintf(fp, "= %e years.\n", photontime / 31560000.0);

    auxluminosities();
}

int reportms()
{
    profilesreset();
    fp = fopen("pelor.txt", "w");
    if (fp == nullptr) {
        printf("Cannot write file pelor.txt.\n");
        return 0;
    }
    reportheader();
    for (int i = 0; i <= msmodels - 1; i++) {
        reportinputs(i);
        reportoutputs(i);
        reportcentretables(i);
        evolver();
        reportclosing(i);
    }
    status = fclose(fp);
    fp = nullptr;
    profileswrite();
    return 1;
}
