// A model state set directly for the report section tests, and the capture
// of what a section writes into the report file fp, line by line.
#ifndef PELOR_TESTS_REPORT_SECTIONMODEL_H
#define PELOR_TESTS_REPORT_SECTIONMODEL_H

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "report/report.h"
#include "report/report_private.h"
#include "shell/shell.h"
#include "state/state.h"
#include "tables/tables.h"

namespace sectionmodel {

// A Sun-like star on polytrope form (0 n = 3, 1 n = 1.5), grids filled and
// the derived state reset; the totals are those a report would find.
inline void sunlike(int form)
{
    initpolytrope();
    runstartreset();
    starform[0] = form;
    std::strcpy(sp[0].starname, "Sol");
    xrstar[0] = 6.96e8;
    bcrratio[0] = xrstar[0] / rsun;
    xmstar[0] = 1.989e30;
    bcmratiobest[0] = 1.0;
    bclratio[0] = 1.0;
    xdensitycentral[0] = form == 0 ? 76400.0 : 8440.0;
    xpressurecentral[0] = form == 0 ? 1.24e16 : 8.9e14;
    xtc[0] = form == 0 ? 1.96e7 : 1.1e7;
    chemx[0] = 0.7;
    chemy[0] = 0.28;
    chemz[0] = 0.02;
    chemmu[0] = 1 / (2.0 * 0.7 + 0.75 * 0.28 + 0.5 * 0.02);
    real_xcno[0] = 0.0089087;
    abuncode[0] = 1;
    lightyears[0] = 1.581395349e-5;
    nucmixflag = 4;
    opacityflag = 1;
    wdwarfflag = 0;
    redgiant = 0;
    startabundances(false);
    totalhluminosity = totalhluminosity2 = 1.3;
    totalluminosity = totalluminosity2 = 1.3;
    age = 9.92e9;
    ageschw = 1.288e10;
    zage = 1.3e10;
    hkage = 3.1e7;
    photontime = 6.0e12;
}

// printf into a string.
inline std::string format(const char* f, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, f);
    vsnprintf(buffer, sizeof buffer, f, args);
    va_end(args);
    return buffer;
}

// Runs a section with fp on a scratch file; returns its lines, each with
// its line end (a last unterminated piece is kept as it is).
template <typename Section>
std::vector<std::string> capture(Section section)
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

// Index of the first line equal to want at or after from, or -1.
inline int find(const std::vector<std::string>& lines, const std::string& want, int from = 0)
{
    for (int n = from; n < (int)lines.size(); n++)
        if (lines[n] == want)
            return n;
    return -1;
}

// How many lines equal want.
inline int count(const std::vector<std::string>& lines, const std::string& want)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line == want;
    return n;
}

} // namespace sectionmodel

#endif
