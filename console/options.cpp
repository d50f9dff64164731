// Option menus of entries 15 to 17: the opacity terms and factors, the mix
// of nuclear reactions and the mass-luminosity law. The settings apply to
// every later model run; no value entered here is checked.
#include <cstdio>

#include "state/state.h"
#include "console/console.h"

// Shows each setting in force, reads a replacement and echoes what was stored. The three dialogues
// share no data with each other; each writes straight into shared state, which stays set after the
// return to the menu. The answers take effect only when later code reads those variables, so
// nothing is recomputed here. The opacity dialogue alone can repeat, to let its four factors be
// entered again.
void opacities()
{
    std::printf("\n\nOPACITY OPTIONS - \n");
    std::printf("opacityflag = %d \nENTER:\n", opacityflag);
    std::printf(" 1 -> bound-free + free-free + electron scattering.\n");
    std::printf(" 2 -> free-free + electron scattering only.\n");
    std::printf(" 3 -> electron scattering only: ");
    // Stored at once, so the old choice is gone even if the user goes straight back to the menu.
    opacityflag = readint();
    std::printf("opacityflag = %d.\n", opacityflag);
    std::printf("tgff = %2.3f, alphaff = %2.3f, tgbf = %2.3f, alphabf = %2.3f\n",
                tgff, alphaff, tgbf, alphabf);
    std::printf("ENTER 0 -> main menu, 1 -> modify factors: ");
    int select = readint();
    // Only 1 enters or repeats the loop; another number returns to the menu with the factors as
    // they stand.
    while (select == 1) {
        std::printf("ENTER tgff: ");
        // The four factors are replaced one by one, so a pass asks for all of them, including
        // those meant to stay the same.
        tgff = readnumber();
        std::printf("ENTER alphaff: ");
        alphaff = readnumber();
        std::printf("ENTER tgbf: ");
        tgbf = readnumber();
        std::printf("ENTER alphabf: ");
        alphabf = readnumber();
        std::printf("tgff = %f, alphaff = %f, tgbf = %f, alphabf = %f\n", tgff, alphaff, tgbf, alphabf);
        std::printf("ENTER 1 -> re-enter factors or 0 -> main menu: ");
        select = readint();
    }
}

// Selects the reaction mix by number. The verdicts of the model derivation compare
// totalluminosity2 with the star for 2 and 4, and totalluminosity for other values.
void nuclearmix()
{
    std::printf("\n\nNUCLEAR REACTION MIX for the total nuclear luminosity L_nuclear.\n");
    std::printf("nucmixflag = %d \nENTER:\n", nucmixflag);
    std::printf(" 1 -> Clayton p-p fusion + Schw. CNO + Schw. triple-alpha He.\n");
    std::printf(" 2 -> Clayton p-p fusion + Reeves CNO + Schw. triple-alpha He.\n");
    std::printf(" 3 -> Clayton p-p fusion + Schw.CNO + Schw. triple-alpha He,\n");
    std::printf("      reaction scale factor x3 Aller 1961 CNO abundances to\n");
    std::printf("      obtain the correct luminosity for Sirius A using Aller 1961.\n");
    std::printf(" 4 -> Clayton p-p fusion + Reeves.CNO + Schw. triple-alpha He,\n");
    std::printf("      reaction scale factor x1.75 Aller 1961 CNO abundances to\n");
    std::printf("      obtain the correct luminosity for Sirius A using Aller 1961: ");
    nucmixflag = readint();
    std::printf("nucmixflag = %d \n", nucmixflag);
    std::printf("ENTER 0 to return to the main menu: ");
    // Only waits for a token; its content is not looked at.
    readtoken();
}

// Replaces masslumoption after showing its present value, then waits for one token before the menu
// returns.
void selmasslum()
{
    std::printf("\n\nMass(Luminosity) & Luminosity(mass) equation selection.\n\n");
    std::printf("mass-luminosity_option = %d \nENTER:\n", masslumoption);
    std::printf(" 0 -> M/Msun=exp[(1.0/3.409)*In(L/Lsun)],best chart measures, original.\n");
    std::printf(" 1 -> M/Msun=exp[{1.0/beta1(L/Lsun)}*In(L/Lsun)],.\n");
    std::printf("      beta1(L/Lsun) = exp[In(L/Lsun)/(0.0525568*log10(L/Lsun)+3.262926)],\n");
    std::printf("      Based on Bowers & Deeming Main Sequence Properties at extremes.\n");
    std::printf(" 2 -> M/Msun = exp[{1.0/beta2(L/Lsun)}*In(L/Lsun)],\n");
    std::printf("      beta2(L/Lsun) = 3.558592857, Bowers & Deeming Main Seq. avg.\n");
    std::printf(" 3 -> exp[{1.0/beta3(L/Lsun)}*In(L/Lsun)], custom ZAMS stars: ");
    masslumoption = readint();
    std::printf("mass-luminosity_option = %d \n", masslumoption);
    std::printf("ENTER 0 to return to the main menu: ");
    readtoken();
}
