// Profile files beside the report: the report's centre-to-surface tables kept
// row by row as reportms() prints them, then written after the report as a
// comma-separated table (pelor-profiles.csv) and an SVG plot of the
// normalised temperature, density, pressure and luminosity (pelor-profiles.svg).
#include <cmath>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "state/files.h"
#include "state/state.h"
#include "report/profiles.h"
#include "report/report.h"
#include "report/summary.h"

// One slot per grid point; the largest grid has 28 points.
static const int maxpoints = 30;
static int points;               // grid points seen: highest k + 1

static bool hastablei[maxpoints];
static double tir[maxpoints], tiro[maxpoints], tit[maxpoints], tip[maxpoints];
static int tidegen[maxpoints];

static bool hasmap[maxpoints];
static double mapr[maxpoints], mapt[maxpoints];

static bool hasabund[maxpoints];
static double abr[maxpoints], abrate[maxpoints], abx[maxpoints], aby[maxpoints], abz[maxpoints],
    abmu[maxpoints], abmshell[maxpoints], abmr[maxpoints];

static bool hasopac[maxpoints];
static double opr[maxpoints], opro[maxpoints], opktotal[maxpoints], opkbf[maxpoints],
    opkff[maxpoints], opke[maxpoints];

static bool hastableii[maxpoints];
static double tiir[maxpoints], tiinuc[maxpoints], tiirad[maxpoints], tiicond[maxpoints],
    tiiconv[maxpoints];

// A row at k is kept only when profiles are asked for and k fits the grid.
static bool keep(int k)
{
    if (writeprofiles != 1 || k < 0 || k >= maxpoints)
        return false;
    if (k + 1 > points)
        points = k + 1;
    return true;
}

void profilesreset()
{
    points = 0;
    for (int k = 0; k < maxpoints; k++) {
        hastablei[k] = false;
        hasmap[k] = false;
        hasabund[k] = false;
        hasopac[k] = false;
        hastableii[k] = false;
    }
}

void profilestablei(int k, double r, double ro, double t, double p, int degencode)
{
    if (!keep(k))
        return;
    hastablei[k] = true;
    tir[k] = r;
    tiro[k] = ro;
    tit[k] = t;
    tip[k] = p;
    tidegen[k] = degencode;
}

void profilesmap(int k, double r, double t)
{
    if (!keep(k))
        return;
    hasmap[k] = true;
    mapr[k] = r;
    mapt[k] = t;
}

void profilesabundance(int k, double r, double rate, double xh, double yhe, double zh,
                       double mu, double mshellratio, double mrratio)
{
    if (!keep(k))
        return;
    hasabund[k] = true;
    abr[k] = r;
    abrate[k] = rate;
    abx[k] = xh;
    aby[k] = yhe;
    abz[k] = zh;
    abmu[k] = mu;
    abmshell[k] = mshellratio;
    abmr[k] = mrratio;
}

void profilesopacity(int k, double r, double ro, double ktotal, double kbf, double kff,
                     double ke)
{
    if (!keep(k))
        return;
    hasopac[k] = true;
    opr[k] = r;
    opro[k] = ro;
    opktotal[k] = ktotal;
    opkbf[k] = kbf;
    opkff[k] = kff;
    opke[k] = ke;
}

void profilestableii(int k, double r, double lnuc, double lrad, double lcond, double lconv)
{
    if (!keep(k))
        return;
    hastableii[k] = true;
    tiir[k] = r;
    tiinuc[k] = lnuc;
    tiirad[k] = lrad;
    tiicond[k] = lcond;
    tiiconv[k] = lconv;
}

// ---- pelor-profiles.csv ----

// One cell: a comma, then the number in full precision; non-finite values
// as nan, inf and -inf, the spellings numpy and spreadsheets read.
static void csvcell(FILE* out, double v)
{
    if (std::isnan(v))
        fprintf(out, ",nan");
    else if (std::isinf(v))
        fprintf(out, v > 0 ? ",inf" : ",-inf");
    else
        fprintf(out, ",%.17g", v);
}

// n empty cells for a table that has no row at this point.
static void csvempty(FILE* out, int n)
{
    for (int m = 0; m < n; m++)
        fprintf(out, ",");
}

static void writecsv(FILE* out)
{
    fprintf(out, "k"
                 ",tableI_r_over_Rstar,tableI_density_kg_m3,tableI_temperature_K"
                 ",tableI_pressure_N_m2,tableI_degeneracy_code"
                 ",reactionsmap_r_over_Rstar,reactionsmap_temperature_K"
                 ",abundance_r_over_Rstar,abundance_relative_reaction_rate,abundance_X_H"
                 ",abundance_Y_He,abundance_Z_hvy,abundance_molecular_weight"
                 ",abundance_Mshell_over_Mstar,abundance_Mr_over_Mstar"
                 ",opacity_r_over_Rstar,opacity_density_kg_m3,opacity_ktotal_m2_kg"
                 ",opacity_kbf_m2_kg,opacity_kff_m2_kg,opacity_ke_m2_kg"
                 ",tableII_r_over_Rstar,tableII_L_nuclear_Lsun,tableII_L_radiative_Lsun"
                 ",tableII_L_conduction_Lsun,tableII_L_convection_Lsun\n");
    for (int k = 0; k < points; k++) {
        fprintf(out, "%d", k);
        if (hastablei[k]) {
            csvcell(out, tir[k]);
            csvcell(out, tiro[k]);
            csvcell(out, tit[k]);
            csvcell(out, tip[k]);
            fprintf(out, ",%d", tidegen[k]);
        } else {
            csvempty(out, 5);
        }
        if (hasmap[k]) {
            csvcell(out, mapr[k]);
            csvcell(out, mapt[k]);
        } else {
            csvempty(out, 2);
        }
        if (hasabund[k]) {
            csvcell(out, abr[k]);
            csvcell(out, abrate[k]);
            csvcell(out, abx[k]);
            csvcell(out, aby[k]);
            csvcell(out, abz[k]);
            csvcell(out, abmu[k]);
            csvcell(out, abmshell[k]);
            csvcell(out, abmr[k]);
        } else {
            csvempty(out, 8);
        }
        if (hasopac[k]) {
            csvcell(out, opr[k]);
            csvcell(out, opro[k]);
            csvcell(out, opktotal[k]);
            csvcell(out, opkbf[k]);
            csvcell(out, opkff[k]);
            csvcell(out, opke[k]);
        } else {
            csvempty(out, 6);
        }
        if (hastableii[k]) {
            csvcell(out, tiir[k]);
            csvcell(out, tiinuc[k]);
            csvcell(out, tiirad[k]);
            csvcell(out, tiicond[k]);
            csvcell(out, tiiconv[k]);
        } else {
            csvempty(out, 5);
        }
        fprintf(out, "\n");
    }
}

// ---- pelor-profiles.svg ----

// Page and plot area, pixels.
static const double pagewidth = 900.0, pageheight = 650.0;
static const double plotleft = 90.0, plotright = 660.0, plottop = 80.0, plotbottom = 570.0;

// Text for XML character data and attributes: markup characters as
// entities; control characters and bytes that are not UTF-8 as '?'.
static void xmltext(FILE* out, const char* s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s);
    while (*p != '\0') {
        unsigned char ch = *p;
        if (ch < 0x80) {
            if (ch == '&')
                fprintf(out, "&amp;");
            else if (ch == '<')
                fprintf(out, "&lt;");
            else if (ch == '>')
                fprintf(out, "&gt;");
            else if (ch == '"')
                fprintf(out, "&quot;");
            else if (ch == '\'')
                fprintf(out, "&apos;");
            else if (ch < 0x20 || ch == 0x7f)
                fputc('?', out);
            else
                fputc(ch, out);
            p++;
            continue;
        }
        int len = ch >= 0xc2 && ch <= 0xdf ? 2 : ch >= 0xe0 && ch <= 0xef ? 3
                                              : ch >= 0xf0 && ch <= 0xf4 ? 4 : 0;
        unsigned long cp = len == 2 ? ch & 0x1f : len == 3 ? ch & 0x0f : ch & 0x07;
        int n = 1;
        while (n < len && (p[n] & 0xc0) == 0x80) {
            cp = (cp << 6) | (p[n] & 0x3f);
            n++;
        }
        bool valid = len > 0 && n == len && !(len == 3 && cp < 0x800)
                     && !(len == 4 && (cp < 0x10000 || cp > 0x10ffff))
                     && !(cp >= 0xd800 && cp <= 0xdfff) && cp != 0xfffe && cp != 0xffff;
        if (valid) {
            for (int m = 0; m < len; m++)
                fputc(p[m], out);
            p += len;
        } else {
            fputc('?', out);
            p++;
        }
    }
}

// A tick spacing of 1, 2 or 5 times a power of ten, about eight per span.
static double tickstep(double span)
{
    double raw = span / 8.0;
    double mag = 1.0;
    for (int n = 0; n < 400 && mag > raw; n++)
        mag = mag / 10.0;
    for (int n = 0; n < 400 && mag * 10.0 <= raw; n++)
        mag = mag * 10.0;
    double f = raw / mag;
    if (f <= 1.0)
        return mag;
    if (f <= 2.0)
        return 2.0 * mag;
    if (f <= 5.0)
        return 5.0 * mag;
    return 10.0 * mag;
}

// An axis spans the finite values of its curves, and always 0 to 1.
struct axis {
    double lo = 0.0, hi = 1.0;
};

static void widen(axis& ax, double v)
{
    if (!std::isfinite(v))
        return;
    if (v < ax.lo)
        ax.lo = v;
    if (v > ax.hi)
        ax.hi = v;
}

// A margin of pad times the span on either side keeps curves at the ends
// off the frame.
static void settle(axis& ax, double pad)
{
    if (!std::isfinite(ax.hi - ax.lo)) {
        ax.lo = 0.0;
        ax.hi = 1.0;
    }
    double margin = (ax.hi - ax.lo) * pad;
    if (std::isfinite(ax.hi + margin) && std::isfinite(ax.lo - margin)) {
        ax.lo = ax.lo - margin;
        ax.hi = ax.hi + margin;
    }
}

// Pixel position of v on an axis running from p0 (at lo) to p1 (at hi);
// far-off positions are held to a bound the clip path hides.
static double topixel(const axis& ax, double v, double p0, double p1)
{
    double px = p0 + (v - ax.lo) / (ax.hi - ax.lo) * (p1 - p0);
    if (px < -10000.0)
        px = -10000.0;
    if (px > 10000.0)
        px = 10000.0;
    return px;
}

// The four curves: table I against its r/Rstar, table II against its own.
static const int curves = 4;
static const char* const curvelabel[curves] = {"T / Tc (temperature)", "rho / rhoc (density)",
                                               "P / Pc (pressure)", "L(r) / L (luminosity)"};
static const char* const curvecolour[curves] = {"#d62728", "#1f77b4", "#2ca02c", "#6a3d9a"};
static const char* const curvedash[curves] = {"none", "9 4", "3 3", "12 3 3 3"};

// Point k of curve c, false when that table has no row there or a value is
// not finite.
static bool curvepoint(int c, int k, double& xv, double& yv)
{
    if (c < 3) {
        if (!hastablei[k])
            return false;
        xv = tir[k];
        if (c == 0)
            yv = tit[k] / xtc[0];
        else if (c == 1)
            yv = tiro[k] / xdensitycentral[0];
        else
            yv = tip[k] / xpressurecentral[0];
    } else {
        if (!hastableii[k])
            return false;
        xv = tiir[k];
        yv = tiinuc[k] / bclratio[0];
    }
    return std::isfinite(xv) && std::isfinite(yv);
}

static void ticks(FILE* out, const axis& ax, bool horizontal)
{
    double step = tickstep(ax.hi - ax.lo);
    double first = std::ceil(ax.lo / step - 1e-9);
    double last = std::floor(ax.hi / step + 1e-9);
    for (double n = first; n <= last && n - first <= 40.0; n = n + 1.0) {
        double v = n * step;
        if (std::fabs(v) < step * 1e-9)
            v = 0.0;
        if (horizontal) {
            double px = topixel(ax, v, plotleft, plotright);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#e0e0e0\"/>\n",
                    px, plottop, px, plotbottom);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"black\"/>\n",
                    px, plotbottom, px, plotbottom + 6.0);
            fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">%g</text>\n", px,
                    plotbottom + 22.0, v);
        } else {
            double py = topixel(ax, v, plotbottom, plottop);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#e0e0e0\"/>\n",
                    plotleft, py, plotright, py);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"black\"/>\n",
                    plotleft - 6.0, py, plotleft, py);
            fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%g</text>\n",
                    plotleft - 10.0, py + 5.0, v);
        }
    }
}

static void writesvg(FILE* out)
{
    axis xa, ya;
    for (int c = 0; c < curves; c++)
        for (int k = 0; k < points; k++) {
            double xv, yv;
            if (curvepoint(c, k, xv, yv)) {
                widen(xa, xv);
                widen(ya, yv);
            }
        }
    settle(xa, 0.01);
    settle(ya, 0.03);

    fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                 "viewBox=\"0 0 %.0f %.0f\" font-family=\"DejaVu Sans, Arial, sans-serif\" "
                 "font-size=\"14\">\n",
            pagewidth, pageheight, pagewidth, pageheight);
    const char* structure = starform[0] == 0 ? "polytrope n=3, gamma=4/3"
                                             : "polytrope n=1.5, gamma=5/3";
    fprintf(out, "<title>PELOR profiles: ");
    xmltext(out, sp[0].starname);
    fprintf(out, ", %s</title>\n", structure);
    fprintf(out, "<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n",
            pagewidth, pageheight);
    fprintf(out, "<defs><clipPath id=\"plotarea\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
                 "height=\"%.2f\"/></clipPath></defs>\n",
            plotleft, plottop, plotright - plotleft, plotbottom - plottop);

    // Title: the star and its structure.
    fprintf(out, "<text x=\"%.2f\" y=\"34\" text-anchor=\"middle\" font-size=\"20\" "
                 "font-weight=\"bold\">Centre-to-surface profiles of ",
            (plotleft + plotright) / 2.0);
    xmltext(out, sp[0].starname);
    fprintf(out, "</text>\n");
    fprintf(out, "<text x=\"%.2f\" y=\"58\" text-anchor=\"middle\" font-size=\"15\">%s</text>\n",
            (plotleft + plotright) / 2.0, structure);

    ticks(out, xa, true);
    ticks(out, ya, false);
    fprintf(out, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
                 "stroke=\"black\"/>\n",
            plotleft, plottop, plotright - plotleft, plotbottom - plottop);
    fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" font-size=\"15\">"
                 "r / Rstar (fraction of the star's radius)</text>\n",
            (plotleft + plotright) / 2.0, plotbottom + 50.0);
    fprintf(out, "<text x=\"30\" y=\"%.2f\" text-anchor=\"middle\" font-size=\"15\" "
                 "transform=\"rotate(-90 30 %.2f)\">T, rho, P over central value; L(r) over L</text>\n",
            (plottop + plotbottom) / 2.0, (plottop + plotbottom) / 2.0);

    fprintf(out, "<g clip-path=\"url(#plotarea)\" fill=\"none\" stroke-width=\"2.5\" "
                 "stroke-linejoin=\"round\">\n");
    int plotted = 0;
    for (int c = 0; c < curves; c++) {
        fprintf(out, "<polyline stroke=\"%s\" stroke-dasharray=\"%s\" points=\"", curvecolour[c],
                curvedash[c]);
        bool first = true;
        for (int k = 0; k < points; k++) {
            double xv, yv;
            if (!curvepoint(c, k, xv, yv))
                continue;
            fprintf(out, "%s%.2f,%.2f", first ? "" : " ", topixel(xa, xv, plotleft, plotright),
                    topixel(ya, yv, plotbottom, plottop));
            first = false;
            plotted++;
        }
        fprintf(out, "\"/>\n");
    }
    fprintf(out, "</g>\n");
    if (plotted == 0)
        fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" font-size=\"16\" "
                     "fill=\"#808080\">No finite values to plot</text>\n",
                (plotleft + plotright) / 2.0, (plottop + plotbottom) / 2.0);

    // Legend, beside the plot.
    const double legendleft = plotright + 15.0;
    fprintf(out, "<rect x=\"%.2f\" y=\"%.2f\" width=\"220\" height=\"%.2f\" fill=\"white\" "
                 "stroke=\"#808080\"/>\n",
            legendleft, plottop, 16.0 + 26.0 * curves);
    for (int c = 0; c < curves; c++) {
        double y = plottop + 21.0 + 26.0 * c;
        fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" "
                     "stroke-width=\"2.5\" stroke-dasharray=\"%s\"/>\n",
                legendleft + 10.0, y, legendleft + 46.0, y, curvecolour[c], curvedash[c]);
        fprintf(out, "<text x=\"%.2f\" y=\"%.2f\">%s</text>\n", legendleft + 54.0, y + 5.0,
                curvelabel[c]);
    }
    fprintf(out, "</svg>\n");
}

// Writes one file through a unique temporary renamed into place, so a
// reader never finds it half written and a link of that name is replaced,
// not written through; a failure is named on the console.
static void writefile(const char* name, void (*body)(FILE*))
{
    newfile f;
    bool ok = newfileopen(f, name) != nullptr;
    if (ok) {
        body(f.fp);
        ok = newfilecommit(f, false);
    }
    if (!ok)
        printf("Cannot write file %s.\n", name);
}

// The profile files sit beside the report: pelor.txt gives pelor-profiles.csv
// and so on.
static std::string profilesbase()
{
    std::string base = reportfilename != nullptr ? reportfilename : "pelor.txt";
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".txt") == 0)
        base.erase(base.size() - 4);
    return base;
}

void profileswrite()
{
    if (writeprofiles != 1)
        return;
    std::string base = profilesbase();
    writefile((base + "-profiles.csv").c_str(), writecsv);
    writefile((base + "-profiles.svg").c_str(), writesvg);
    if (writesummary == 1)
        summarywrite((base + "-summary.csv").c_str());
}

void profilesdiscard()
{
    std::string base = profilesbase();
    const std::string names[] = {base + "-profiles.csv", base + "-profiles.svg",
                                 writesummary == 1 ? base + "-summary.csv" : std::string()};
    for (const std::string& name : names) {
        struct stat st;
        if (!name.empty() && lstat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            unlink(name.c_str());
    }
}
