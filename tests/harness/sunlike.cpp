// The Sun-like star as model state, set directly for the shell and report
// tests, and the capture of a report section's lines.
#include "harness/sunlike.h"

#include <cstdio>
#include <cstring>

#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

// What the shell tests need: a Sun-like star on polytrope form (0 n = 3,
// 1 n = 1.5), grids filled, the derived state reset, the default table.
void sunlikeshell(int form)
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

// The same star as the report sections find it: named Sol, with its mass,
// ratios, central pressure, distance, flags, luminosity totals and ages.
void sunlikereport(int form)
{
    sunlikeshell(form);
    std::strcpy(sp[0].starname, "Sol");
    bcrratio[0] = xrstar[0] / rsun;
    xmstar[0] = 1.989e30;
    bcmratiobest[0] = 1.0;
    bclratio[0] = 1.0;
    xpressurecentral[0] = form == 0 ? 1.24e16 : 8.9e14;
    abuncode[0] = 1;
    lightyears[0] = 1.581395349e-5;
    wdwarfflag = 0;
    redgiant = 0;
    totalhluminosity = totalhluminosity2 = 1.3;
    totalluminosity = totalluminosity2 = 1.3;
    age = 9.92e9;
    ageschw = 1.288e10;
    zage = 1.3e10;
    hkage = 3.1e7;
    photontime = 6.0e12;
}

// The abundance table and map as they stand, put back when it goes.
KeepAbundances::KeepAbundances()
{
    for (int z = 0; z < 30; z++) {
        savedx[z] = x[z];
        savedchem[z] = chem[z];
        savedxch[z] = xch[z];
        savedych[z] = ych[z];
        savedmuch[z] = much[z];
    }
}

KeepAbundances::~KeepAbundances()
{
    for (int z = 0; z < 30; z++) {
        x[z] = savedx[z];
        chem[z] = savedchem[z];
        xch[z] = savedxch[z];
        ych[z] = savedych[z];
        much[z] = savedmuch[z];
    }
}

// Runs a report section with fp on a scratch file; returns its lines, each
// with its line end (a last unterminated piece is kept as it is).
std::vector<std::string> capture(const std::function<void()>& section)
{
    fp = std::tmpfile();
    section();
    std::rewind(fp);
    std::string text;
    int ch;
    while ((ch = std::fgetc(fp)) != EOF)
        text += (char)ch;
    std::fclose(fp);
    fp = nullptr;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size() - 1;
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

