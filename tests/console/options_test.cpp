// Transcripts of the option menus: opacity terms and factors, reaction mix,
// mass-luminosity law, and that the settings outlive the menu pass.
#include <gtest/gtest.h>

#include "harness/harness.h"
#include "harness/text.h"

namespace {

std::string opacitymenu(int flag)
{
    return "\n\nOPACITY OPTIONS - \n"
           "opacityflag = " + std::to_string(flag) + " \nENTER:\n"
           " 1 -> bound-free + free-free + electron scattering.\n"
           " 2 -> free-free + electron scattering only.\n"
           " 3 -> electron scattering only: ";
}

std::string nuclearmenu(int flag)
{
    return "\n\nNUCLEAR REACTION MIX for the total nuclear luminosity L_nuclear.\n"
           "nucmixflag = " + std::to_string(flag) + " \nENTER:\n"
           " 1 -> Clayton p-p fusion + Schw. CNO + Schw. triple-alpha He.\n"
           " 2 -> Clayton p-p fusion + Reeves CNO + Schw. triple-alpha He.\n"
           " 3 -> Clayton p-p fusion + Schw.CNO + Schw. triple-alpha He,\n"
           "      reaction scale factor x3 Aller 1961 CNO abundances to\n"
           "      obtain the correct luminosity for Sirius A using Aller 1961.\n"
           " 4 -> Clayton p-p fusion + Reeves.CNO + Schw. triple-alpha He,\n"
           "      reaction scale factor x1.75 Aller 1961 CNO abundances to\n"
           "      obtain the correct luminosity for Sirius A using Aller 1961: ";
}

std::string masslummenu(int option)
{
    return "\n\nMass(Luminosity) & Luminosity(mass) equation selection.\n\n"
           "mass-luminosity_option = " + std::to_string(option) + " \nENTER:\n"
           " 0 -> M/Msun=exp[(1.0/3.409)*In(L/Lsun)],best chart measures, original.\n"
           " 1 -> M/Msun=exp[{1.0/beta1(L/Lsun)}*In(L/Lsun)],.\n"
           "      beta1(L/Lsun) = exp[In(L/Lsun)/(0.0525568*log10(L/Lsun)+3.262926)],\n"
           "      Based on Bowers & Deeming Main Sequence Properties at extremes.\n"
           " 2 -> M/Msun = exp[{1.0/beta2(L/Lsun)}*In(L/Lsun)],\n"
           "      beta2(L/Lsun) = 3.558592857, Bowers & Deeming Main Seq. avg.\n"
           " 3 -> exp[{1.0/beta3(L/Lsun)}*In(L/Lsun)], custom ZAMS stars: ";
}

const std::string defaultfactors = "tgff = 10.000, alphaff = 0.500, tgbf = 10.000, alphabf = 0.500\n";
const std::string factorprompt = "ENTER 0 -> main menu, 1 -> modify factors: ";
const std::string fourfactors = "ENTER tgff: ENTER alphaff: ENTER tgbf: ENTER alphabf: ";
const std::string againprompt = "ENTER 1 -> re-enter factors or 0 -> main menu: ";
const std::string returnprompt = "ENTER 0 to return to the main menu: ";

} // namespace

TEST(OpacityMenu, FlagIsTruncatedAndTextBecomesZero)
{
    RunResult run = runpelor("15 2.7 0 15 abc 0 15 3 0\n18\n");
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], opacitymenu(1) + "opacityflag = 2.\n" + defaultfactors + factorprompt);
    EXPECT_EQ(s[1], opacitymenu(2) + "opacityflag = 0.\n" + defaultfactors + factorprompt);
    EXPECT_EQ(s[2], opacitymenu(0) + "opacityflag = 3.\n" + defaultfactors + factorprompt);
    EXPECT_EQ(run.status, 0);
}

TEST(OpacityMenu, FactorsAreAskedAllFourAgainOnOne)
{
    // 1.9 truncates to 1 and repeats; the values stand for the next visit.
    RunResult run = runpelor("15 1 1 20 0.7 12 0.4 1.9 1 2 -3 4e1 0\n15 1 5\n18\n");
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0], opacitymenu(1) + "opacityflag = 1.\n" + defaultfactors + factorprompt +
                        fourfactors + "tgff = 20.000000, alphaff = 0.700000, tgbf = 12.000000, alphabf = 0.400000\n" +
                        againprompt +
                        fourfactors + "tgff = 1.000000, alphaff = 2.000000, tgbf = -3.000000, alphabf = 40.000000\n" +
                        againprompt);
    EXPECT_EQ(s[1], opacitymenu(1) + "opacityflag = 1.\n" +
                        "tgff = 1.000, alphaff = 2.000, tgbf = -3.000, alphabf = 40.000\n" + factorprompt);
}

TEST(NuclearMixMenu, AnyReturnAnswerReturnsAndTheMixStays)
{
    RunResult run = runpelor("16 2 5 16 x y 16 1.5 0\n18\n");
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], nuclearmenu(4) + "nucmixflag = 2 \n" + returnprompt);
    EXPECT_EQ(s[1], nuclearmenu(2) + "nucmixflag = 0 \n" + returnprompt);
    EXPECT_EQ(s[2], nuclearmenu(0) + "nucmixflag = 1 \n" + returnprompt);
}

TEST(MassLuminosityMenu, StoresAnyIntegerUnchecked)
{
    RunResult run = runpelor("17 2 text 17 -4.8 5 17 1 0\n18\n");
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], masslummenu(0) + "mass-luminosity_option = 2 \n" + returnprompt);
    EXPECT_EQ(s[1], masslummenu(2) + "mass-luminosity_option = -4 \n" + returnprompt);
    EXPECT_EQ(s[2], masslummenu(-4) + "mass-luminosity_option = 1 \n" + returnprompt);
}

TEST(MassLuminosityMenu, InvalidLawIsResetByTheNextModelerModel)
{
    // Option 7 is kept until the MR modeler applies a law: it then uses
    // law 0 (2^3.409 = 10.622...) and the menu reads 0 afterwards. Class
    // code 0 abandons the modeler before any model is derived.
    RunResult run = runpelor("17 7 0\n17 7 0\n12 2 0 0 1 1 30 Star 10 0\n17 3 0\n18\n");
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0], masslummenu(0) + "mass-luminosity_option = 7 \n" + returnprompt);
    EXPECT_EQ(s[1], masslummenu(7) + "mass-luminosity_option = 7 \n" + returnprompt);
    EXPECT_NE(s[2].find("Option 0 Mass-Luminosity Law L/Lsun = 10.622121. \n"), std::string::npos) << s[2];
    EXPECT_EQ(s[3], masslummenu(0) + "mass-luminosity_option = 3 \n" + returnprompt);
}
