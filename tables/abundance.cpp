// The element abundance table: parts by weight xb, fractions x, the file
// kv/abundan.txt that keeps them between program starts, and the editor of
// menu entry 14 (also used by chemistry option 6 and the MR modeler).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "console/input.h"
#include "state/state.h"
#include "tables/tables.h"

static const char* const abunfile = "kv/abundan.txt";
static const char* const abuntemp = "kv/abundan.txt.tmp";
static const char* const abunback = "kv/abundan.txt.bak";

// 1 when the last load found the file present but unusable (short, damaged
// or unreadable): the next save keeps it as kv/abundan.txt.bak first.
static int lastloadbad = 0;

// Reads the header token and 30 code/value pairs into xb. Returns 0 and
// leaves xb untouched when the file cannot be read or is short.
static int loadabundances()
{
    lastloadbad = 0;
    FILE* in = std::fopen(abunfile, "r");
    if (in == nullptr)
        return 0;
    std::string tokens[61];
    int count = 0;
    std::string tok;
    int ch;
    while (count < 61 && (ch = std::fgetc(in)) != EOF) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f') {
            if (!tok.empty())
                tokens[count++] = tok, tok.clear();
        } else if (tok.size() < 1000) {
            tok.push_back(static_cast<char>(ch));
        }
    }
    if (count < 61 && !tok.empty())
        tokens[count++] = tok;
    std::fclose(in);
    if (count < 61) {
        lastloadbad = 1;
        return 0;
    }
    // tokens[1 + 2z] is the code, ignored; tokens[2 + 2z] the parts by weight
    double parts[30];
    double sum = 0.0;
    for (int z = 0; z < 30; z++) {
        parts[z] = atofc(tokens[2 + 2 * z]);
        sum = sum + parts[z];
    }
    // Parts that cannot be normalised (no positive, finite total) make the
    // file as unusable as a short one.
    if (!(sum > 0.0) || std::isinf(sum)) {
        lastloadbad = 1;
        return 0;
    }
    for (int z = 0; z < 30; z++)
        xb[z] = parts[z];
    return 1;
}

static double sumof(const double* v)
{
    double sum = 0.0;
    for (int z = 0; z < 30; z++)
        sum = sum + v[z];
    return sum;
}

// Writes a table in the file's layout: into a temporary file, then renamed
// over kv/abundan.txt, so a failed save never leaves a half-written file.
static int saveabundances(const double* table)
{
    FILE* out = std::fopen(abuntemp, "w");
    if (out == nullptr) {
        std::printf("Cannot write file kv/abundan.txt.\n");
        return 0;
    }
    std::fprintf(out, "Abundances_in_parts_by_weight_TU_is_NULL\n");
    for (int z = 0; z < 30; z++)
        std::fprintf(out, "%c%c%c   %f\n", el2[z], el3[z], el4[z], table[z]);
    std::fprintf(out, "Default is Aller 1961, Clayton pg.85.\n");
    int bad = std::ferror(out);
    if (std::fclose(out) != 0)
        bad = 1;
    if (!bad && lastloadbad) {
        struct stat st;
        if (stat(abunfile, &st) == 0 && S_ISREG(st.st_mode)) {
            if (std::rename(abunfile, abunback) == 0)
                lastloadbad = 0;
            else
                bad = 1;
        }
    }
    if (bad || std::rename(abuntemp, abunfile) != 0) {
        std::remove(abuntemp);
        std::printf("Cannot write file kv/abundan.txt.\n");
        return 0;
    }
    lastloadbad = 0;
    std::printf("Wrote abundances in parts by weight to kv/abundan.txt.\n");
    return 1;
}

void newclayx()
{
    double sum = sumof(xb);
    for (int z = 0; z < 30; z++)
        x[z] = xb[z] / sum;
}

void elementv()
{
    if (!loadabundances()) {
        for (int z = 0; z < 30; z++)
            xb[z] = xn[z];
        std::printf("Cannot read file kv/abundan.txt; using the default abundances.\n");
    }
    newclayx();
}

void restorex()
{
    saveabundances(xn);
    for (int z = 0; z < 30; z++)
        xb[z] = xn[z];
    newclayx();
}

// The first 8 characters of a part by weight rendered with "%f ".
static void printparts(double parts)
{
    char text[400];
    std::snprintf(text, sizeof text, "%f ", parts);
    std::printf("%.8s", text);
}

int abundancefixed = 0;

void elements()
{
    if (abundancefixed == 0 && !loadabundances())
        std::printf("Cannot read file kv/abundan.txt; keeping the abundances in memory.\n");
    newclayx();
    double abunsum = sumof(x);
    for (;;) {
        std::printf("ELEMENT ABUNDANCES: X(H)=0.6, Y(He)=0.38, Z(hvy)=0.02, typical.\n");
        std::printf("Abundances in parts by weight are kept in kv/abundan.txt.\n");
        std::printf("Sum of fractional abundances by_Weight for Z=1 thru 29 = %1.8f.\n", abunsum);
        std::printf(" Z Element by_Weight Parts_by_Wt | Z Element by_Weight Parts_by_Wt.");
        for (int z = 0; z < 30; z += 2) {
            std::printf("\n%2d %c%c%c -> %1.8f, ", z, el2[z], el3[z], el4[z], x[z]);
            printparts(xb[z]);
            std::printf("    %2d %c%c%c -> %1.8f, ", z + 1, el2[z + 1], el3[z + 1], el4[z + 1], x[z + 1]);
            printparts(xb[z + 1]);
        }
        std::printf("\n");

        // The model chemistry of the table as it stands.
        chemx[0] = x[1];
        chemy[0] = x[2];
        chemz[0] = 1 - chemx[0] - chemy[0];
        chemmu[0] = 1 / (2 * chemx[0] + 0.75 * chemy[0] + 0.5 * chemz[0]);
        real_xcno[0] = x[6] + x[7];

        std::printf("X(H) = %f, Y(He) = %f, Z(hvy) = %f.\n", chemx[0], chemy[0], chemz[0]);
        std::printf("real_CN = x[6] + x[7] = %f, from table x[Z], above.\n", real_xcno[0]);
        std::printf("Schwarz_CN = Z/3 = %f, M.Schwarzschild toy model for X_CN.\n", chemz[0] / 3);
        std::printf("X_CN = %f. Model used in abundance options 1-5.\n", xcno);
        std::printf("ENTER the Z-index of the element to be modified,\n");
        std::printf("0 to restore the Pop I Aller 1961 default, or 30 to continue: ");
        int kik = readint();
        if (kik >= 1 && kik <= 29) {
            std::printf("%2d %c%c -> %1.8f,  %f ", kik, el2[kik], el3[kik], x[kik], xb[kik]);
            std::printf("ENTER new Parts_by_Wt value : ");
            xb[kik] = readnumber();
            newclayx();
            std::printf("%2d %c%c -> %1.8f, %f -> ", kik, el2[kik], el3[kik], x[kik], xb[kik]);
            abunsum = sumof(x);
            std::printf("New sum of abundances by weight = %1.8f.\n", abunsum);
        } else if (kik == 0) {
            restorex(); // the shown sum stays the previous one
        } else if (kik >= 30) {
            break;
        }
    }
    if (abundancefixed == 0)
        saveabundances(xb);
}
