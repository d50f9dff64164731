// Auxiliary luminosities: the power and mass loss of the stellar wind and the
// solar-type neutrino fluxes at 1 AU with the luminosity they carry. The last
// part of the output-variable section of the report.
#include <cstdio>

#include "report/report.h"
#include "report/report_private.h"
#include "state/state.h"

// The wind estimate keeps its own astronomical unit au, as written, beside
// the state's au, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// The neutrino fluxes that the luminosity step sums, per s and m^2 at 1 AU.
struct auxvalues {
    double neutrinosH;   // p + p
    double neutrinosppe; // p + e + p
    double neutrinosBe;  // 7Be electron capture
    double neutrinosB;   // 8B decay
    double neutrinosN;   // 13N decay
    double neutrinosO;   // 15O decay
};

static void stellarwind()
{
    double massloss, massloss2, lumwind, lumratio;
    double mass = bcmratiobest[0];

    reportf("\nAUX LUMINOSITIES - Estimates\n\n");

    // The solar wind scaled with M^4: kg/s and solar masses a year.
    massloss = nthpower(mass, 4) * 2521660000.0;
    massloss2 = nthpower(mass, 4) * 4e-14;
    // The wind lifted out of the potential well G M / R.
    lumwind = (gnewton * xmstar[0] / xrstar[0]) * massloss;
    reportf("L_stellar_wind(R) = %e Joules/sec\n", lumwind);
    lumratio = lumwind / lsun;
    reportf("L_stellar_wind(R)/L_sun = %e -> %f percent\n", lumratio, lumratio * 100.0);
    reportf("  Mass loss = %e kg/sec = %e solar masses/year\n", massloss, massloss2);
}

// Solar fluxes at 1 AU, per s and m^2, scaled by the screened p-p
// luminosity and by the star's X^2 (p-p, pep) or Z (the others).
static void neutrinofluxes(auxvalues& aux)
{
    double chx = chemx[0];
    double chz = chemz[0];
    double lum = scclaytonluminosity[0];
    aux.neutrinosH = (chx / 0.6) * (chx / 0.6) * 591000000000000.0 * lum;
    aux.neutrinosppe = (chx / 0.6) * (chx / 0.6) * 1510885700148.4414 * lum;
    aux.neutrinosBe = (chz / 0.02) * 69000000000000.0 * lum;
    aux.neutrinosB = (chz / 0.02) * 95000000000.0 * lum;
    aux.neutrinosN = (chz / 0.02) * 6000000000000.0 * lum;
    aux.neutrinosO = (chz / 0.02) * 5100000000000.0 * lum;
    double neutrinos = aux.neutrinosH + aux.neutrinosppe + aux.neutrinosBe + aux.neutrinosB
                       + aux.neutrinosN + aux.neutrinosO;
    reportf("neutrinos = %e neutrinos/sec per m**2 at 1 AU.\n", neutrinos);
    reportf("neutrinosH = %e H(p,beta+,nu)D2 neutrinos/sec per m**2 at 1 AU.\n",
            aux.neutrinosH);
    reportf("neutrinosppe = %e ppe neutrinos/sec-m**2 at 1 AU.\n", aux.neutrinosppe);
    reportf("neutrinosBe = %e Be7(e-,nu)Li7 neutrinos/sec-m**2 at 1 AU.\n", aux.neutrinosBe);
    reportf("neutrinosB = %e B8(beta+,nu)Be8 neutrinos/sec-m**2 at 1 AU.\n", aux.neutrinosB);
    reportf("neutrinosN = %e N13(beta+,nu)C13 neutrinos/sec-m**2 at 1 AU.\n", aux.neutrinosN);
    reportf("neutrinosO = %e O15(beta+,nu)N15 neutrinos/sec-m**2 at 1 AU.\n", aux.neutrinosO);
}

// Every flux through the sphere of radius 1 AU, times its mean energy.
static void neutrinoluminosity(const auxvalues& aux)
{
    // Mean neutrino energies, MeV.
    double ehavg = 0.26;   // p + p
    double eppeavg = 1.44; // p + e + p
    double ebeavg = 0.86;  // 7Be electron capture
    double ebavg = 0.71;   // 8B decay
    double enavg = 0.86;   // 13N decay
    double eoavg = 0.86;   // 15O decay
    double au = 149600000000.0; // m
    double mev = 1.6025e-13;    // J per MeV
    double surface = 12.56636 * au * au;
    double neutrinolum = aux.neutrinosH * surface * ehavg * mev;
    neutrinolum += aux.neutrinosppe * surface * eppeavg * mev;
    neutrinolum += aux.neutrinosBe * surface * ebeavg * mev;
    neutrinolum += aux.neutrinosB * surface * ebavg * mev;
    neutrinolum += aux.neutrinosN * surface * enavg * mev;
    neutrinolum += aux.neutrinosO * surface * eoavg * mev;
    reportf("L_neutrino       = %e Watts\n", neutrinolum);
    reportf("L_neutrino/L_sun = %e = %f percent.\n", neutrinolum / lsun, neutrinolum / lsun * 100.0);
}

void auxluminosities()
{
    auxvalues aux{};
    stellarwind();
    neutrinofluxes(aux);
    neutrinoluminosity(aux);
}
