// Profile files beside the report: the report's centre-to-surface tables kept
// row by row as reportms() prints them, then written after the report as a
// comma-separated table (pelor-profiles.csv) and an SVG plot of the
// normalised temperature, density, pressure and luminosity, on a linear and
// on a logarithmic scale (pelor-profiles.svg).
#include <cmath>
#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "state/elementary.h"
#include "state/files.h"
#include "state/state.h"
#include "report/profiles.h"
#include "report/report.h"
#include "report/summary.h"

// One slot per grid point; the largest grid has 28 points.
static const int maxpoints = 30;
static int points;               // grid points seen: highest row + 1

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

// Row row is kept only when profiles are asked for and it fits the grid.
static bool keep(int row)
{
    if (writeprofiles != 1 || row < 0 || row >= maxpoints)
        return false;
    if (row + 1 > points)
        points = row + 1;
    return true;
}

void profilesreset()
{
    points = 0;
    for (int row = 0; row < maxpoints; row++) {
        hastablei[row] = false;
        hasmap[row] = false;
        hasabund[row] = false;
        hasopac[row] = false;
        hastableii[row] = false;
    }
}

void profilestablei(int row, double radius, double density, double temperature, double p,
                    int degencode)
{
    if (!keep(row))
        return;
    hastablei[row] = true;
    tir[row] = radius;
    tiro[row] = density;
    tit[row] = temperature;
    tip[row] = p;
    tidegen[row] = degencode;
}

void profilesmap(int row, double radius, double temperature)
{
    if (!keep(row))
        return;
    hasmap[row] = true;
    mapr[row] = radius;
    mapt[row] = temperature;
}

void profilesabundance(int row, double radius, double relrate, double xh, double yhe, double zh,
                       double mu, double mshellratio, double mrratio)
{
    if (!keep(row))
        return;
    hasabund[row] = true;
    abr[row] = radius;
    abrate[row] = relrate;
    abx[row] = xh;
    aby[row] = yhe;
    abz[row] = zh;
    abmu[row] = mu;
    abmshell[row] = mshellratio;
    abmr[row] = mrratio;
}

void profilesopacity(int row, double radius, double density, double ktotal, double kbf, double kff,
                     double ke)
{
    if (!keep(row))
        return;
    hasopac[row] = true;
    opr[row] = radius;
    opro[row] = density;
    opktotal[row] = ktotal;
    opkbf[row] = kbf;
    opkff[row] = kff;
    opke[row] = ke;
}

void profilestableii(int row, double radius, double lnuc, double lrad, double lcond, double lconv)
{
    if (!keep(row))
        return;
    hastableii[row] = true;
    tiir[row] = radius;
    tiinuc[row] = lnuc;
    tiirad[row] = lrad;
    tiicond[row] = lcond;
    tiiconv[row] = lconv;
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
    for (int row = 0; row < points; row++) {
        fprintf(out, "%d", row);
        if (hastablei[row]) {
            csvcell(out, tir[row]);
            csvcell(out, tiro[row]);
            csvcell(out, tit[row]);
            csvcell(out, tip[row]);
            fprintf(out, ",%d", tidegen[row]);
        } else {
            csvempty(out, 5);
        }
        if (hasmap[row]) {
            csvcell(out, mapr[row]);
            csvcell(out, mapt[row]);
        } else {
            csvempty(out, 2);
        }
        if (hasabund[row]) {
            csvcell(out, abr[row]);
            csvcell(out, abrate[row]);
            csvcell(out, abx[row]);
            csvcell(out, aby[row]);
            csvcell(out, abz[row]);
            csvcell(out, abmu[row]);
            csvcell(out, abmshell[row]);
            csvcell(out, abmr[row]);
        } else {
            csvempty(out, 8);
        }
        if (hasopac[row]) {
            csvcell(out, opr[row]);
            csvcell(out, opro[row]);
            csvcell(out, opktotal[row]);
            csvcell(out, opkbf[row]);
            csvcell(out, opkff[row]);
            csvcell(out, opke[row]);
        } else {
            csvempty(out, 6);
        }
        if (hastableii[row]) {
            csvcell(out, tiir[row]);
            csvcell(out, tiinuc[row]);
            csvcell(out, tiirad[row]);
            csvcell(out, tiicond[row]);
            csvcell(out, tiiconv[row]);
        } else {
            csvempty(out, 5);
        }
        fprintf(out, "\n");
    }
}

// ---- pelor-profiles.svg ----

// Two panels over one r/Rstar axis: above, the four curves on a linear
// scale; below, T, rho and P over their central values on a logarithmic
// scale, where the envelope's density and pressure, five to seven orders of
// magnitude below the centre's, can be read. Pixels throughout.
static const double pagewidth = 960.0, pageheight = 1060.0;
static const double plotleft = 90.0, plotright = 640.0;
static const double sideleft = 660.0, sidewidth = 285.0;

struct panel {
    const char* id;
    double top, bottom;
    bool logscale;
};
static const panel linearpanel = {"linear-panel", 140.0, 510.0, false};
static const panel logpanel = {"log-panel", 620.0, 990.0, true};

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

// A central value with four significant digits and its unit; a value that
// is not finite is said so in words, never as nan or inf.
static void svgvalue(FILE* out, const char* name, double v, const char* unit)
{
    if (std::isfinite(v))
        fprintf(out, "%s = %.4g %s", name, v, unit);
    else
        fprintf(out, "%s not finite", name);
}

// The model's central values and its luminosity, the scales of the curves.
static void centralvalues(FILE* out)
{
    svgvalue(out, "Tc", xtc[0], "K");
    fprintf(out, ", ");
    svgvalue(out, "rho_c", xdensitycentral[0], "kg/m^3");
    fprintf(out, ", ");
    svgvalue(out, "P_c", xpressurecentral[0], "N/m^2");
    fprintf(out, ", ");
    svgvalue(out, "L", bclratio[0], "Lsun");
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

// An axis spans the finite values of its curves and what it starts with:
// 0 to 1 on a linear scale, the decade of the central value 1 on a
// logarithmic one (there in powers of ten).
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
// The logarithmic panel draws the first three.
static const int curves = 4, logcurves = 3;
static const char* const curvelabel[curves] = {"T / Tc (temperature)", "rho / rhoc (density)",
                                               "P / Pc (pressure)", "L(r) / L (luminosity)"};
static const char* const curvename[curves] = {"T / Tc", "rho / rhoc", "P / Pc", "L(r) / L"};
static const char* const curvecolour[curves] = {"#d62728", "#1f77b4", "#2ca02c", "#6a3d9a"};
static const char* const curvedash[curves] = {"none", "9 4", "3 3", "12 3 3 3"};

// Point row of curve curve, false when that table has no row there or a value is
// not finite.
static bool curvepoint(int curve, int row, double& xv, double& yv)
{
    if (curve < 3) {
        if (!hastablei[row])
            return false;
        xv = tir[row];
        if (curve == 0)
            yv = tit[row] / xtc[0];
        else if (curve == 1)
            yv = tiro[row] / xdensitycentral[0];
        else
            yv = tip[row] / xpressurecentral[0];
    } else {
        if (!hastableii[row])
            return false;
        xv = tiir[row];
        yv = tiinuc[row] / bclratio[0];
    }
    return std::isfinite(xv) && std::isfinite(yv);
}

// The same point in a panel: on the logarithmic one the decimal logarithm
// of the value, and only where the value is positive.
static bool panelpoint(const panel& pn, int curve, int row, double& xv, double& yv)
{
    if (!curvepoint(curve, row, xv, yv))
        return false;
    if (!pn.logscale)
        return true;
    if (!(yv > 0.0))
        return false;
    yv = elemlog10(yv);
    return std::isfinite(yv);
}

static int panelcurves(const panel& pn)
{
    return pn.logscale ? logcurves : curves;
}

// Grid lines, tick marks and labels of one axis of a panel; the
// logarithmic axis is labelled in powers of ten at whole decades.
static void ticks(FILE* out, const panel& pn, const axis& ax, bool horizontal)
{
    bool decades = pn.logscale && !horizontal;
    double step = tickstep(ax.hi - ax.lo);
    if (decades)
        step = ax.hi - ax.lo <= 13.0 ? 1.0 : std::ceil(step);  // every decade while they fit
    double first = std::ceil(ax.lo / step - 1e-9);
    double last = std::floor(ax.hi / step + 1e-9);
    for (double n = first; n <= last && n - first <= 40.0; n = n + 1.0) {
        double v = n * step;
        if (std::fabs(v) < step * 1e-9)
            v = 0.0;
        if (horizontal) {
            double px = topixel(ax, v, plotleft, plotright);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#e0e0e0\"/>\n",
                    px, pn.top, px, pn.bottom);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"black\"/>\n",
                    px, pn.bottom, px, pn.bottom + 6.0);
            fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">%g</text>\n", px,
                    pn.bottom + 22.0, v);
        } else {
            double py = topixel(ax, v, pn.bottom, pn.top);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#e0e0e0\"/>\n",
                    plotleft, py, plotright, py);
            fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"black\"/>\n",
                    plotleft - 6.0, py, plotleft, py);
            if (decades)
                fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">10<tspan dy=\"-7\" "
                             "font-size=\"10\">%g</tspan></text>\n",
                        plotleft - 10.0, py + 5.0, v);
            else
                fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%g</text>\n",
                        plotleft - 10.0, py + 5.0, v);
        }
    }
}

// One panel: its frame, axes and curves, with a note in the plot area when
// it has nothing to draw. drawn[curve] receives the number of points of that curve.
static void panelplot(FILE* out, const panel& pn, const axis& xa, const axis& ya, int drawn[])
{
    fprintf(out, "<g id=\"%s\">\n", pn.id);
    fprintf(out, "<defs><clipPath id=\"%s-area\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
                 "height=\"%.2f\"/></clipPath></defs>\n",
            pn.id, plotleft, pn.top, plotright - plotleft, pn.bottom - pn.top);
    ticks(out, pn, xa, true);
    ticks(out, pn, ya, false);
    fprintf(out, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
                 "stroke=\"black\"/>\n",
            plotleft, pn.top, plotright - plotleft, pn.bottom - pn.top);
    fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" font-size=\"15\">"
                 "r / Rstar (fraction of the star's radius)</text>\n",
            (plotleft + plotright) / 2.0, pn.bottom + 48.0);
    double mid = (pn.top + pn.bottom) / 2.0;
    fprintf(out, "<text x=\"30\" y=\"%.2f\" text-anchor=\"middle\" font-size=\"15\" "
                 "transform=\"rotate(-90 30 %.2f)\">%s</text>\n",
            mid, mid,
            pn.logscale ? "T, rho, P over central value (log scale)"
                        : "T, rho, P over central value; L(r) over L");

    fprintf(out, "<g clip-path=\"url(#%s-area)\" fill=\"none\" stroke-width=\"2.5\" "
                 "stroke-linejoin=\"round\">\n",
            pn.id);
    int plotted = 0;
    for (int curve = 0; curve < panelcurves(pn); curve++) {
        drawn[curve] = 0;
        for (int row = 0; row < points; row++) {
            double xv, yv;
            if (panelpoint(pn, curve, row, xv, yv))
                drawn[curve]++;
        }
        if (drawn[curve] == 0)
            continue;
        fprintf(out, "<polyline stroke=\"%s\" stroke-dasharray=\"%s\" points=\"", curvecolour[curve],
                curvedash[curve]);
        bool first = true;
        for (int row = 0; row < points; row++) {
            double xv, yv;
            if (!panelpoint(pn, curve, row, xv, yv))
                continue;
            fprintf(out, "%s%.2f,%.2f", first ? "" : " ", topixel(xa, xv, plotleft, plotright),
                    topixel(ya, yv, pn.bottom, pn.top));
            first = false;
        }
        fprintf(out, "\"/>\n");
        plotted += drawn[curve];
    }
    fprintf(out, "</g>\n");
    if (plotted == 0)
        fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" font-size=\"16\" "
                     "fill=\"#808080\">%s</text>\n",
                (plotleft + plotright) / 2.0, mid,
                pn.logscale ? "No positive finite values to plot" : "No finite values to plot");
    fprintf(out, "</g>\n");
}

// One line of the side column: a sample of the curve's line (unless curve is
// negative) and its text, indented as after a sample when indent is set.
static void sideline(FILE* out, double y, int curve, const char* text, const char* size,
                     bool indent = false)
{
    if (curve >= 0)
        fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\" "
                     "stroke-width=\"2.5\" stroke-dasharray=\"%s\"/>\n",
                sideleft + 10.0, y, sideleft + 46.0, y, curvecolour[curve], curvedash[curve]);
    fprintf(out, "<text x=\"%.2f\" y=\"%.2f\" font-size=\"%s\">", curve >= 0 || indent ? sideleft + 54.0 : sideleft + 10.0,
            y + 5.0, size);
    xmltext(out, text);
    fprintf(out, "</text>\n");
}

// The legend beside the linear panel: every curve with a finite point, the
// luminosity curve said to be the nuclear L(r) over the star's L; a curve
// with no finite point is left out and named in a note below.
static void legend(FILE* out, const int drawn[])
{
    fprintf(out, "<g id=\"legend\">\n");
    double y = linearpanel.top + 21.0;
    for (int curve = 0; curve < curves; curve++) {
        if (drawn[curve] == 0)
            continue;
        sideline(out, y, curve, curvelabel[curve], "14");
        y += 20.0;
        if (curve == 3) {
            sideline(out, y - 2.0, -1, "nuclear L(r) over the star's L", "12", true);
            y += 18.0;
        }
        y += 6.0;
    }
    for (int curve = 0; curve < curves; curve++) {
        if (drawn[curve] != 0)
            continue;
        char note[80];
        std::snprintf(note, sizeof note, "%s has no finite value: not drawn.", curvename[curve]);
        sideline(out, y, -1, note, "12");
        y += 20.0;
    }
    fprintf(out, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
                 "stroke=\"#808080\"/>\n",
            sideleft, linearpanel.top, sidewidth, y - linearpanel.top - 6.0);
    fprintf(out, "</g>\n");
}

// Beside the logarithmic panel: what it shows, a note for a curve of the
// linear panel that has no positive value to draw here, and one when some
// points are left out for want of a positive value.
static void lognotes(FILE* out, const int drawn[], const int logdrawn[])
{
    fprintf(out, "<g id=\"log-notes\">\n");
    double y = logpanel.top + 16.0;
    sideline(out, y, -1, "Logarithmic scale: T, rho and P", "14");
    sideline(out, y + 20.0, -1, "over their central values.", "14");
    y += 46.0;
    bool partly = false;
    for (int curve = 0; curve < logcurves; curve++) {
        if (logdrawn[curve] != 0 && logdrawn[curve] < drawn[curve])
            partly = true;
        if (drawn[curve] == 0 || logdrawn[curve] != 0)
            continue;
        char note[80];
        std::snprintf(note, sizeof note, "%s has no positive value: not drawn here.",
                      curvename[curve]);
        sideline(out, y, -1, note, "12");
        y += 20.0;
    }
    if (partly)
        sideline(out, y, -1, "Points of 0 or below are left out.", "12");
    fprintf(out, "</g>\n");
}

static void writesvg(FILE* out)
{
    axis xa, ya, la;
    la.lo = 0.0;
    la.hi = 0.0;
    for (int curve = 0; curve < curves; curve++)
        for (int row = 0; row < points; row++) {
            double xv, yv;
            if (panelpoint(linearpanel, curve, row, xv, yv)) {
                widen(xa, xv);
                widen(ya, yv);
            }
            if (curve < logcurves && panelpoint(logpanel, curve, row, xv, yv))
                widen(la, yv);
        }
    settle(xa, 0.01);
    settle(ya, 0.03);
    // whole decades, at least one
    la.lo = std::floor(la.lo);
    la.hi = std::ceil(la.hi);
    if (la.hi - la.lo < 1.0)
        la.lo = la.hi - 1.0;
    settle(la, 0.03);

    fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                 "viewBox=\"0 0 %.0f %.0f\" font-family=\"DejaVu Sans, Arial, sans-serif\" "
                 "font-size=\"14\">\n",
            pagewidth, pageheight, pagewidth, pageheight);
    const char* structure = starform[0] == 0 ? "polytrope n=3, gamma=4/3"
                                             : "polytrope n=1.5, gamma=5/3";
    fprintf(out, "<title>PELOR profiles: ");
    xmltext(out, sp[0].starname);
    fprintf(out, ", %s; ", structure);
    centralvalues(out);
    fprintf(out, "</title>\n");
    fprintf(out, "<rect x=\"0\" y=\"0\" width=\"%.0f\" height=\"%.0f\" fill=\"white\"/>\n",
            pagewidth, pageheight);

    // Title: the star, its structure and the central values the curves are
    // scaled by.
    double centre = (plotleft + plotright) / 2.0;
    fprintf(out, "<text x=\"%.2f\" y=\"34\" text-anchor=\"middle\" font-size=\"20\" "
                 "font-weight=\"bold\">Centre-to-surface profiles of ",
            centre);
    xmltext(out, sp[0].starname);
    fprintf(out, "</text>\n");
    fprintf(out, "<text x=\"%.2f\" y=\"58\" text-anchor=\"middle\" font-size=\"15\">%s</text>\n",
            centre, structure);
    fprintf(out, "<text id=\"central-values\" x=\"%.2f\" y=\"84\" text-anchor=\"middle\" "
                 "font-size=\"14\">",
            centre);
    centralvalues(out);
    fprintf(out, "</text>\n");
    fprintf(out, "<text x=\"%.2f\" y=\"106\" text-anchor=\"middle\" font-size=\"13\">"
                 "L(r): nuclear luminosity within r; L: the star's luminosity</text>\n",
            centre);

    int drawn[curves] = {0}, logdrawn[curves] = {0};
    panelplot(out, linearpanel, xa, ya, drawn);
    panelplot(out, logpanel, xa, la, logdrawn);
    legend(out, drawn);
    lognotes(out, drawn, logdrawn);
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
    else
        fprintf(stderr, "pelor: wrote %s\n", name);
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
