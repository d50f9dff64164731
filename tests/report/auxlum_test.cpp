// Auxiliary luminosities: the stellar wind with its fourth-power mass law and
// the neutrino fluxes scaled by composition and p-p luminosity, written into
// a scratch report file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness/harness.h"
#include "report/report.h"
#include "state/state.h"

namespace {

// The auxiliary section of a star of M/Msun mass, mass mkg, radius rm,
// hydrogen and heavy fractions xh, zh and screened p-p luminosity lum.
std::string auxsection(double mass, double mkg, double rm, double xh, double zh, double lum)
{
    bcmratiobest[0] = mass;
    xmstar[0] = mkg;
    xrstar[0] = rm;
    chemx[0] = xh;
    chemz[0] = zh;
    scclaytonluminosity[0] = lum;
    fp = std::tmpfile();
    if (fp == nullptr)
        return "no scratch file";
    auxluminosities();
    std::string text;
    std::rewind(fp);
    for (int ch; (ch = std::fgetc(fp)) != EOF;)
        text += static_cast<char>(ch);
    std::fclose(fp);
    fp = nullptr;
    return text;
}

} // namespace

TEST(AuxLuminosities, SolarStarGivesTheReferenceFluxes)
{
    // One solar mass: 2.52166e9 kg/s, 4e-14 Msun/yr; X = 0.6, Z = 0.02 and
    // unit luminosity leave every flux at its solar value.
    EXPECT_EQ(auxsection(1.0, 1.9892e30, 696000000.0, 0.6, 0.02, 1.0),
              readfile(PELOR_TEST_DIR "/fixtures/aux_solar_section.txt"));
}

TEST(AuxLuminosities, WindScalesWithTheFourthPowerOfTheMass)
{
    // Twice the mass at 1.2 solar radii: 16 times the mass loss, and the
    // wind power 16 x 2 / 1.2 times the solar one.
    std::string text = auxsection(2.0, 3.9784e30, 1.2 * 696000000.0, 0.6, 0.02, 1.0);
    EXPECT_NE(text.find("L_stellar_wind(R) = 1.281889e+22 Joules/sec\n"
                        "L_stellar_wind(R)/L_sun = 3.320955e-05 -> 0.003321 percent\n"
                        "  Mass loss = 4.034656e+10 kg/sec = 6.400000e-13 solar masses/year\n"),
              std::string::npos)
        << text;
}

TEST(AuxLuminosities, NoHeavyElementsLeavesThePpFluxes)
{
    // (0.7/0.6)^2 x 0.9 of the two p-p fluxes; the total is their sum.
    std::string text = auxsection(1.0, 1.9892e30, 696000000.0, 0.7, 0.0, 0.9);
    EXPECT_NE(text.find("neutrinos = 7.258258e+14 neutrinos/sec per m**2 at 1 AU.\n"
                        "neutrinosH = 7.239750e+14 H(p,beta+,nu)D2 neutrinos/sec per m**2 at 1 AU.\n"
                        "neutrinosppe = 1.850835e+12 ppe neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosBe = 0.000000e+00 Be7(e-,nu)Li7 neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosB = 0.000000e+00 B8(beta+,nu)Be8 neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosN = 0.000000e+00 N13(beta+,nu)C13 neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosO = 0.000000e+00 O15(beta+,nu)N15 neutrinos/sec-m**2 at 1 AU.\n"
                        "L_neutrino       = 8.603471e+24 Watts\n"
                        "L_neutrino/L_sun = 2.228878e-02 = 2.228878 percent.\n"),
              std::string::npos)
        << text;
}

TEST(AuxLuminosities, ZeroTermsKeepTheirSign)
{
    // X = Z = 0 with a negative p-p luminosity makes every term -0: the
    // flux total and the neutrino luminosity are sums of their terms, so
    // they are -0 as well.
    std::string text = auxsection(1.0, 1.9892e30, 696000000.0, 0.0, 0.0, -1.0);
    EXPECT_NE(text.find("neutrinos = -0.000000e+00 neutrinos/sec per m**2 at 1 AU.\n"
                        "neutrinosH = -0.000000e+00 H(p,beta+,nu)D2 neutrinos/sec per m**2 at 1 AU.\n"
                        "neutrinosppe = -0.000000e+00 ppe neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosBe = -0.000000e+00 Be7(e-,nu)Li7 neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosB = -0.000000e+00 B8(beta+,nu)Be8 neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosN = -0.000000e+00 N13(beta+,nu)C13 neutrinos/sec-m**2 at 1 AU.\n"
                        "neutrinosO = -0.000000e+00 O15(beta+,nu)N15 neutrinos/sec-m**2 at 1 AU.\n"
                        "L_neutrino       = -0.000000e+00 Watts\n"
                        "L_neutrino/L_sun = -0.000000e+00 = -0.000000 percent.\n"),
              std::string::npos)
        << text;

    // The same through the modeler: mass and radius -1 and the hydrogen
    // edited to 0 leave a screened p-p luminosity of -0, so each flux is -0.
    RunResult run = runpelor("12 -1 0 0 -1 1 1 0 30 A 10 8 0 18\n");
    EXPECT_EQ(run.status, 0);
    std::string report = run.file("pelor.txt");
    EXPECT_NE(report.find("\nL_neutrino       = -0.000000e+00 Watts\n"
                          "L_neutrino/L_sun = -0.000000e+00 = -0.000000 percent.\n"),
              std::string::npos)
        << report;
}
