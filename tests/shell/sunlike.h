// A model state set directly for the shell tests: a Sun-like star on either
// polytrope, with the grids filled and the derived state reset.
#ifndef PELOR_TESTS_SHELL_SUNLIKE_H
#define PELOR_TESTS_SHELL_SUNLIKE_H

#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

inline void sunlike(int form)
{
    initpolytrope();
    runstartreset();
    starform[0] = form;
    xrstar[0] = 6.96e8;
    xdensitycentral[0] = form == 0 ? 76400.0 : 8440.0;
    xtc[0] = form == 0 ? 1.96e7 : 1.1e7;
    chemx[0] = 0.7;
    chemy[0] = 0.28;
    chemz[0] = 0.02;
    chemmu[0] = 1 / (2.0 * 0.7 + 0.75 * 0.28 + 0.5 * 0.02);
    real_xcno[0] = 0.0089087;
    nucmixflag = 4;
    opacityflag = 1;
    startabundances(false);
}

// The abundance table and map as they stand, put back when it goes.
struct KeepAbundances {
    double savedx[30], savedchem[30], savedxch[30], savedych[30], savedmuch[30];
    KeepAbundances()
    {
        for (int z = 0; z < 30; z++) {
            savedx[z] = x[z];
            savedchem[z] = chem[z];
            savedxch[z] = xch[z];
            savedych[z] = ych[z];
            savedmuch[z] = much[z];
        }
    }
    ~KeepAbundances()
    {
        for (int z = 0; z < 30; z++) {
            x[z] = savedx[z];
            chem[z] = savedchem[z];
            xch[z] = savedxch[z];
            ych[z] = savedych[z];
            much[z] = savedmuch[z];
        }
    }
};

#endif
