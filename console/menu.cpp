// The main menu loop: loads the abundance table, fixes zcn, then shows the
// eighteen-entry menu and runs the chosen tool until entry 18.
#include <cstdio>

#include "model/model.h"
#include "state/state.h"
#include "tables/tables.h"
#include "console/console.h"

// Hands control to one tool after another and takes it back when the tool returns. The calls pass
// no arguments and use no results, so what one tool sets reaches a later one through the program's
// shared state. The loop runs on the shared okflag1, which entry 18 clears, and select1 holds the
// latest choice. The abundances are started once, ahead of the loop, so a new pass does not start
// them again. Exhausted input ends the program inside readint, so the loop needs no test for it.
void menuloop()
{
    startabundances(true);
    okflag1 = 1;
    while (okflag1 == 1) {
        // Reset on each pass because the derivation tests this flag: left at 1, a later run of
        // entry 2 would skip its own luminosity, mass and radius and use the modeler's.
        mrlmodeler = 0;
        std::printf("PELOR - physics of one main-sequence star, C++ edition of 2026-12-22.\n");
        std::printf("Polytrope models with fusion, opacity and energy transport, shell by shell.\n");
        std::printf("Basic results for the model you define are written to pelor.txt.\n");
        std::printf("THIS FILE IS REWRITTEN when pelor.exe is executed, so save files.\n");
        std::printf("File pelor.txt is written to the same directory pelor.exe inhabits.\n");
        std::printf("Aller,1961 [Clayton,Chiu] Abundances: X=0.60, Y=0.38, Z=0.02.\n");
        std::printf("ENTER THE QUENTIL - Version for detailed structure calculations.\n");
        std::printf(" 1 Display more sample input - main sequence star data & help.\n");
        std::printf(" 2 TOLVANE from distance, visual magnitude, and spectral type.\n");
        std::printf(" 3 Display references and more help.\n");
        std::printf(" 4 View spectral-type vs. surface temperature.\n");
        std::printf(" 5 View additional spectral data.\n");
        std::printf(" 6 Display brightest star distance, visual magnitude, spectral type.\n");
        std::printf(" 7 Display nearest star distance, visual magnitude, spectral type.\n");
        std::printf(" 8 Display characteristics of white dwarfs.\n");
        std::printf(" 9 Display Main Sequence stellar properties for TOLVANE setup.\n");
        std::printf("10 Display giant star characteristics.\n");
        std::printf("11 Display supergiant star characteristics.\n");
        std::printf("12 TOLVANE Polytropic M,R modeler for H-burning Main Sequence stars.\n");
        std::printf("13 Bolometric calculations from measurements at different angles.\n");
        std::printf("14 Display or refigure abundances of the elements used in PELOR.\n");
        std::printf("15 Display or refigure opacities used in PELOR.\n");
        std::printf("16 Display or refigure the mix of nuclear reactions used in PELOR.\n");
        std::printf("17 Select or modify mass-luminosity equation option.\n");
        std::printf("18 to exit PELOR: ");
        // The number is truncated toward zero, so 18.9 counts as 18 and leaves the menu.
        select1 = readint();
        std::printf("Entered %d\n", select1);
        switch (select1) {
        case 1: listmainseq(); break;
        case 2: mainseq(); break;
        case 3: morehelp(); break;
        case 4: tsurf(); break;
        case 5: spectraldata(); break;
        case 6: brighteststars(); break;
        case 7: neareststars(); break;
        case 8: whitedwarfs(); break;
        case 9: mstars(); break;
        case 10: giants(); break;
        case 11: supergiants(); break;
        case 12: sketchpoly(); break;
        case 13: bolocal(); break;
        case 14: elements(); break;
        case 15: opacities(); break;
        case 16: nuclearmix(); break;
        case 17: selmasslum(); break;
        // Clearing the flag ends the loop at its next test; break alone would leave only the
        // switch.
        case 18: okflag1 = 0; break;
        // Numbers outside 1 to 18 change nothing but select1, and the menu is shown again.
        default: std::printf("Select underfined. Try again."); break;
        }
    }
    std::printf("Exit.\n");
}
