// The Hertzsprung-Russell diagram of a batch: log L/Lsun against log Teff
// with the temperature falling to the right, one colour per luminosity class,
// the twenty most luminous stars named. Written as SVG through a temporary.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "state/elementary.h"
#include "batch/batch_private.h"
#include "state/files.h"

namespace {

struct point {
    double logt, logl;
    int classcode;
    std::string name;
};

std::vector<point> points;
long undrawable = 0; // modelled stars whose L or Teff is not positive and finite

// Luminosity classes in legend order: code, label, colour.
struct lclass {
    int code;
    const char* label;
    const char* colour;
};
const lclass classes[] = {
    {3, "I supergiant", "#7b3294"}, {8, "II bright giant", "#2166ac"}, {1, "III giant", "#d7301f"},
    {4, "IV subgiant", "#f08c00"},  {2, "V dwarf", "#1a9850"},        {5, "ZAMS", "#35978f"},
    {6, "VI subdwarf", "#8c510a"},  {7, "VII white dwarf", "#4d4d4d"},
};

const lclass& classof(int code)
{
    for (const lclass& c : classes)
        if (c.code == code)
            return c;
    return classes[4];
}

// Text for XML: markup characters escaped, invalid UTF-8 and control
// characters replaced, so that any name gives a well-formed file.
std::string xmltext(const std::string& s)
{
    std::string out;
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char ch = static_cast<unsigned char>(s[i]);
        if (ch < 0x80) {
            if (ch == '&')
                out += "&amp;";
            else if (ch == '<')
                out += "&lt;";
            else if (ch == '>')
                out += "&gt;";
            else if (ch == '"')
                out += "&quot;";
            else if (ch == '\'')
                out += "&apos;";
            else if (ch < 0x20 || ch == 0x7f)
                out += '?';
            else
                out += static_cast<char>(ch);
            i++;
            continue;
        }
        // A multi-byte sequence is copied only when it is valid UTF-8 of a
        // character XML allows.
        size_t len = ch >= 0xF0 && ch <= 0xF4 ? 4 : ch >= 0xE0 ? 3 : ch >= 0xC2 && ch <= 0xDF ? 2 : 0;
        bool ok = len > 0 && i + len <= n;
        unsigned long cp = len == 2 ? ch & 0x1F : len == 3 ? ch & 0x0F : ch & 0x07;
        for (size_t k = 1; ok && k < len; k++) {
            unsigned char next = static_cast<unsigned char>(s[i + k]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (ok)
            ok = !(len == 3 && cp < 0x800) && !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                 !(cp >= 0xD800 && cp <= 0xDFFF) && cp != 0xFFFE && cp != 0xFFFF;
        if (ok) {
            out.append(s, i, len);
            i += len;
        } else {
            out += '?';
            i++;
        }
    }
    return out;
}

// A tick step that gives about five to ten ticks over span.
double tickstep(double span)
{
    const double steps[] = {0.05, 0.1, 0.2, 0.25, 0.5, 1.0, 2.0, 2.5, 5.0, 10.0, 20.0, 50.0, 100.0};
    for (double s : steps)
        if (span / s <= 10.0)
            return s;
    return elempow(10.0, std::ceil(elemlog10(span / 10.0)));
}

const double width = 900, height = 700;
const double left = 90, right = 690, top = 70, bottom = 620; // the frame, px

// The ranges drawn and the place of a point in the frame.
struct axes {
    double tlo = 3.4, thi = 4.6; // log Teff at the right and left edges
    double llo = -4.0, lhi = 6.0; // log L/Lsun at the bottom and top edges

    // Hotter to the left: log Teff thi at the left edge.
    double px(double logt) const { return left + (thi - logt) / (thi - tlo) * (right - left); }
    double py(double logl) const { return bottom - (logl - llo) / (lhi - llo) * (bottom - top); }
};

// Ranges with a margin; an empty diagram shows the main-sequence span.
axes ranges()
{
    axes ax;
    if (points.empty())
        return ax;
    ax.tlo = ax.thi = points[0].logt;
    ax.llo = ax.lhi = points[0].logl;
    for (const point& p : points) {
        ax.tlo = std::min(ax.tlo, p.logt);
        ax.thi = std::max(ax.thi, p.logt);
        ax.llo = std::min(ax.llo, p.logl);
        ax.lhi = std::max(ax.lhi, p.logl);
    }
    double tpad = std::max(0.05, (ax.thi - ax.tlo) * 0.06), lpad = std::max(0.25, (ax.lhi - ax.llo) * 0.06);
    ax.tlo -= tpad;
    ax.thi += tpad;
    ax.llo -= lpad;
    ax.lhi += lpad;
    return ax;
}

// The SVG opened, its title, background and heading.
void writetitle(FILE* out)
{
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    std::fprintf(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                      "viewBox=\"0 0 %.0f %.0f\" font-family=\"DejaVu Sans, Arial, sans-serif\" "
                      "font-size=\"13\">\n", width, height, width, height);
    std::fprintf(out, "<title>Hertzsprung-Russell diagram of %zu modelled stars</title>\n", points.size());
    std::fprintf(out, "<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n");
    std::fprintf(out, "<text x=\"%.1f\" y=\"34\" text-anchor=\"middle\" font-size=\"18\" "
                      "font-weight=\"bold\">Hertzsprung-Russell diagram</text>\n", (left + right) / 2);
    std::fprintf(out, "<text x=\"%.1f\" y=\"54\" text-anchor=\"middle\" fill=\"#555555\">%zu stars "
                      "modelled by PELOR</text>\n", (left + right) / 2, points.size());
}

// Frame, grid and ticks, with the axis labels.
void writeframe(FILE* out, const axes& ax)
{
    std::fprintf(out, "<g stroke=\"#e0e0e0\" stroke-width=\"1\">\n");
    double ts = tickstep(ax.thi - ax.tlo), ls = tickstep(ax.lhi - ax.llo);
    std::string xticks, yticks;
    for (double t = std::ceil(ax.tlo / ts) * ts; t <= ax.thi + 1e-9; t += ts) {
        double x = ax.px(t);
        std::fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x, top, x, bottom);
        char label[200];
        std::snprintf(label, sizeof label,
                      "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"black\"/>\n"
                      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">%.2f</text>\n",
                      x, bottom, x, bottom + 6, x, bottom + 21, std::fabs(t) < 1e-9 ? 0.0 : t);
        xticks += label;
    }
    for (double l = std::ceil(ax.llo / ls) * ls; l <= ax.lhi + 1e-9; l += ls) {
        double y = ax.py(l);
        std::fprintf(out, "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", left, y, right, y);
        char label[200];
        std::snprintf(label, sizeof label,
                      "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"black\"/>\n"
                      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%g</text>\n",
                      left - 6, y, left, y, left - 9, y + 4, std::fabs(l) < 1e-9 ? 0.0 : l);
        yticks += label;
    }
    std::fprintf(out, "</g>\n");
    std::fprintf(out, "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
                      "stroke=\"black\"/>\n", left, top, right - left, bottom - top);
    std::fprintf(out, "<g>\n%s%s</g>\n", xticks.c_str(), yticks.c_str());
    std::fprintf(out, "<text x=\"%.1f\" y=\"%.1f\" text-anchor=\"middle\">log10 effective temperature "
                      "Teff [K] (hotter to the left)</text>\n", (left + right) / 2, bottom + 45);
    std::fprintf(out, "<text x=\"28\" y=\"%.1f\" text-anchor=\"middle\" transform=\"rotate(-90 28 %.1f)\">"
                      "log10 luminosity L/Lsun</text>\n", (top + bottom) / 2, (top + bottom) / 2);
}

// The stars, in input order.
void writestars(FILE* out, const axes& ax)
{
    double radius = points.size() > 2000 ? 1.6 : 3.5;
    std::fprintf(out, "<g fill-opacity=\"0.8\">\n");
    for (const point& p : points)
        std::fprintf(out, "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.1f\" fill=\"%s\"/>\n", ax.px(p.logt),
                     ax.py(p.logl), radius, classof(p.classcode).colour);
    std::fprintf(out, "</g>\n");
}

// Names of the twenty most luminous, brightest first.
void writenames(FILE* out, const axes& ax)
{
    std::vector<size_t> order(points.size());
    for (size_t k = 0; k < order.size(); k++)
        order[k] = k;
    size_t named = std::min<size_t>(20, order.size());
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(named), order.end(),
                      [](size_t a, size_t b) {
                          return points[a].logl > points[b].logl || (points[a].logl == points[b].logl && a < b);
                      });
    std::fprintf(out, "<g font-size=\"11\" fill=\"#202020\">\n");
    // Each name beside its point, moved up or down where it would cover a
    // name already placed (boxes estimated at 6.5 px a character).
    struct box { double x0, y0, x1, y1; };
    std::vector<box> placed;
    for (size_t k = 0; k < named; k++) {
        const point& p = points[order[k]];
        std::string text = xmltext(p.name);
        double x = ax.px(p.logt), y = ax.py(p.logl);
        bool leftside = x > right - 120; // keep names inside the frame
        double w = 6.5 * static_cast<double>(p.name.size());
        double x0 = leftside ? x - 6 - w : x + 6, x1 = x0 + w;
        const double shifts[] = {-4, 9, -15, 20, -26, 31};
        double ty = y - 4;
        for (double shift : shifts) {
            ty = y + shift;
            bool clear = true;
            for (const box& b : placed)
                if (x0 < b.x1 && b.x0 < x1 && ty - 10 < b.y1 && b.y0 < ty + 2)
                    clear = false;
            if (clear)
                break;
        }
        placed.push_back(box{x0, ty - 10, x1, ty + 2});
        std::fprintf(out, "<text x=\"%.2f\" y=\"%.2f\"%s>%s</text>\n", leftside ? x - 6 : x + 6, ty,
                     leftside ? " text-anchor=\"end\"" : "", text.c_str());
    }
    std::fprintf(out, "</g>\n");
}

// Legend: the classes present, with their counts; the svg closed.
void writelegend(FILE* out)
{
    double ly = top + 4;
    std::fprintf(out, "<g>\n<text x=\"710\" y=\"%.1f\" font-weight=\"bold\">Luminosity class</text>\n", ly + 12);
    ly += 22;
    for (const lclass& c : classes) {
        long count = 0;
        for (const point& p : points)
            if (classof(p.classcode).code == c.code)
                count++;
        if (count == 0)
            continue;
        std::fprintf(out, "<circle cx=\"718\" cy=\"%.1f\" r=\"5\" fill=\"%s\"/>\n", ly + 8, c.colour);
        std::fprintf(out, "<text x=\"730\" y=\"%.1f\">%s (%ld)</text>\n", ly + 12, c.label, count);
        ly += 20;
    }
    if (undrawable > 0)
        std::fprintf(out, "<text x=\"710\" y=\"%.1f\" font-size=\"11\" fill=\"#555555\">%ld not drawn "
                          "(L or Teff not positive)</text>\n", ly + 12, undrawable);
    std::fprintf(out, "</g>\n</svg>\n");
}

} // namespace

void hrkeep(const rowresult& r)
{
    if (!(r.lum > 0) || !(r.teff > 0) || !std::isfinite(r.lum) || !std::isfinite(r.teff)) {
        undrawable++;
        return;
    }
    points.push_back(point{elemlog10(r.teff), elemlog10(r.lum), r.classcode, r.name});
}

bool hrwrite(const char* path)
{
    axes ax = ranges();
    newfile f;
    FILE* out = namedfileopen(f, path);
    if (out == nullptr)
        return false;
    writetitle(out);
    writeframe(out, ax);
    writestars(out, ax);
    writenames(out, ax);
    writelegend(out);
    return newfilecommit(f, false);
}
