// The two centre-to-surface integrations of nuclear luminosity: the first,
// called by the model derivation, with the model's chemistry (CNO cycle,
// triple-alpha process, p-p chain with the radiative and conductive transport
// of each shell); and the second-order recalculation, called by the report,
// with its shell-by-shell abundance map. Both run the same shell steps.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "state/elementary.h"
#include "state/state.h"
#include "shell/shell.h"
#include "shell/shell_private.h"

// The shell trapezoid takes its radii and densities, and the passes the model
// index j, under the names of the shell working variables, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// Luminosity of the central sphere, radius r of grid point 1, W.
static double centrallum(double epsilon0, double epsilon1)
{
    return ((epsilon0 + epsilon1) / 2) * ((ro + ro1) / 2) * 1.3333333333333333 * pi * r * r * r;
}

// Trapezoidal rule over a spherical shell, W.
double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double tluminosity)
{
    double rmean = (r0 + r1) / 2;
    double dv = 4 * pi * rmean * rmean * (r1 - r0);
    double dl0 = epsilonmks0 * ro * dv;
    double dl1 = epsilonmks1 * ro1 * dv;
    return tluminosity + (dl0 + dl1) / 2;
}

// Luminosity radiative diffusion carries across radius rr for the temperature
// gradient difft (K/m, negative outward), L/Sun.
static double radiativelum(double rr, double temp, double kappa, double rho, double difft)
{
    return (-12.56636 * rr * rr) * (4 * a * c / 3) * (temp * temp * temp / (kappa * rho)) * difft /
           lsun;
}

// Luminosity electron conduction carries across radius rr between edge
// temperatures tin and tout, L/Sun. necount and nicount are the electrons and
// ions per particle mass m, zbar the mean ion charge.
static double conductivelum(double rr, double tin, double tout, double rhobar, double difft,
                            double necount, double nicount, double zbar)
{
    const double m = 1.6725e-27;   // mass per particle, kg
    const double e = 4.802919e-10; // elementary charge, esu
    double ne = necount * rhobar / m;
    double ni = nicount * rhobar / m;
    double tbar = (tin + tout) / 2;
    double ke = std::sqrt(3 * k * (tin + tout) / 2 / me) * (k / 6.28318);
    ke = ke * 12.56636 * ep0 * k * tbar / (zbar * e * e);
    ke = ke * 12.56636 * ep0 * k * tbar / (zbar * e * e);
    ke = (ne / ni) * ke;
    return -(12.56636 * rr * rr * difft * ke) / lsun;
}

// What sets the two integrations apart, passed to every step:
//   shellmap     false: the model's chemistry (chemx, zetacal once per pass);
//                true: profile element i has hydrogen xch[i] and the screening
//                strength zetacal2(i) of the report's abundance map
//   tflag        1: element i's temperatures scaled by (mu / mu_i)^(1/3);
//                any other value: no scaling (a factor of exactly 1)
//   triplealpha  true: the running total totlum2 includes the helium profile

// Temperature factor (mu / mu_shell)^(1/3) of profile element i.
static double mufactor(int i, int tflag)
{
    if (tflag != 1)
        return 1;
    // Both passes of the recalculation ask for every shell's factor: the
    // one formed for shell i with the same mu and mu_i is given again.
    struct formed {
        double mu, mui, factor;
        bool known;
    };
    static formed last[32];
    const double mu = chemmu[0], mui = much[i];
    if (i < 0 || i >= 32)
        return elemexp(0.33333333 * elemlog(mu / mui));
    formed& f = last[i];
    if (f.known && std::memcmp(&mu, &f.mu, sizeof mu) == 0 && std::memcmp(&mui, &f.mui, sizeof mui) == 0)
        return f.factor;
    f = formed{mu, mui, elemexp(0.33333333 * elemlog(mu / mui)), true};
    return f.factor;
}

// Hydrogen fraction profile element i burns with.
static double elementx(int j, int i, bool shellmap)
{
    return shellmap ? xch[i] : chemx[j];
}

// The screening strengths of the shell map's elements, formed once for the
// recalculation's two passes; the last element's mixture (looplim - 1) is
// left in chem, as forming each in turn would leave it; nothing reads chem
// in between.
static double mapzeta2[32];

static void formmapzeta2(int looplim)
{
    for (int i = 0; i < looplim; i++)
        mapzeta2[i] = i == looplim - 1 ? zetacal2(i) : zetastrength2(i);
}

// Screening strength of profile element i; zeta2 is the value in hand, which
// the model's chemistry keeps from the centre to the surface.
static double elementzeta2(int i, bool shellmap, double zeta2)
{
    if (shellmap)
        return mapzeta2[i];
    return i == 0 ? zetacal() : zeta2;
}

// The most shells a pass integrates (n = 3: 26, n = 1.5: 21).
const int maxshells = 32;

// The edges limset1 gives each shell, formed once for all the passes of
// an integration: they come from the polytrope's grid and the model's
// centre, which no pass changes.
struct shelledges {
    double ro, ro1, t, t1;
};

static shelledges passedges[maxshells];

static void formedges(int j, int looplim)
{
    for (int i = 1; i < looplim && i < maxshells; i++) {
        limset1(j, i);
        passedges[i] = shelledges{ro, ro1, t, t1};
    }
}

// limset1(j, i) for the integration's model j.
static void setedges(int i)
{
    const shelledges& e = passedges[i];
    ro = e.ro;
    ro1 = e.ro1;
    t = e.t;
    t1 = e.t1;
}

// The temperature factors of the pass's shells, and the cube roots the
// rates will take of the edges' temperatures in units of 1e6 K, found
// before the pass in pairs of independent bisections (the rates then find
// them again). Each edge's number is formed as the pass forms it: from
// the K of limset0 and limset1, the CNO pass divides by 1e6 and then
// scales, the p-p pass (clay's T6) scales and then divides.
static void passroots(int looplim, int tflag, bool scalefirst, double* f)
{
    double edges[2 * maxshells];
    int n = 0;
    for (int i = 0; i < looplim; i++) {
        f[i] = mufactor(i, tflag);
        if (i == 0)
            limset0();
        else
            setedges(i);
        double inner = i == 0 ? tc : t;
        double outer = i == 0 ? tc1 : t1;
        double in6 = scalefirst ? inner * f[i] / 1.0e6 : inner / 1.0e6 * f[i];
        double out6 = scalefirst ? outer * f[i] / 1.0e6 : outer / 1.0e6 * f[i];
        // a shell's inner edge is the last one's outer edge when the
        // factors agree: handed over once
        if (n == 0 || std::memcmp(&in6, &edges[n - 1], sizeof in6) != 0)
            edges[n++] = in6;
        edges[n++] = out6;
    }
    // Sixteen at a time: cuberootmany holds each handful's roots before it
    // looks at the next, so an argument met again is found there, and its
    // search for repeats within a handful stays short.
    for (int first = 0; first < n; first += 16)
        cuberootmany(edges + first, n - first < 16 ? n - first : 16);
}

// The screening exponents the first integration applies in each profile
// element, the larger of its two edges': CNO and p-p.
static double cnoexponent[30], ppexponent[30];

static double larger(double one, double other)
{
    return one > other ? one : other;
}

// The weak-screening exponent of an edge and the factor e raised to it (as
// weakscreen forms it), for a pass that records the exponents too.
struct screening {
    double exponent, factor;
};

static screening screenedge(double z1z2, double zeta2, double ro, double invt6)
{
    double exponent = screenexponent(z1z2, zeta2, ro, invt6);
    return screening{exponent, elemexp(exponent)};
}

// A rate at a shell's outer edge is the next shell's at its inner edge
// whenever that edge's numbers are the same: in the first integration
// always (one chemistry, no temperature factor), in the recalculation where
// two neighbouring elements have the same hydrogen and temperature factor.
// The rates read nothing else that changes within a pass, so the value
// kept from the last edge is the one forming it again would give, bit for
// bit. The arguments are compared as bits.
template <class Value>
struct edgerate {
    std::uint64_t key[3] = {};
    Value value{};
    bool known = false;

    template <class Rate>
    Value at(double one, double two, double three, Rate rate)
    {
        std::uint64_t k[3];
        std::memcpy(&k[0], &one, sizeof one);
        std::memcpy(&k[1], &two, sizeof two);
        std::memcpy(&k[2], &three, sizeof three);
        if (known && k[0] == key[0] && k[1] == key[1] && k[2] == key[2])
            return value;
        value = rate();
        key[0] = k[0];
        key[1] = k[1];
        key[2] = k[2];
        known = true;
        return value;
    }
};

// CNO cycle, temperatures in units of 1e6 K.
static void cnopass(int j, bool shellmap, int tflag)
{
    int looplim = looplimset();
    double scrn0, scrn1, epsilon0, epsilon1, tluminosity, screentot, xh, zeta2, f;
    double factor[maxshells];
    edgerate<double> rate;
    edgerate<screening> screen;
    passroots(looplim, tflag, false, factor);
    limset0();
    xh = elementx(j, 0, shellmap);
    f = factor[0];
    tc = tc / 1.0e6;
    tc = tc * f;
    zeta2 = elementzeta2(0, shellmap, 0.0);
    screening inner = screenedge(zcn, zeta2, ro, 1 / tc);
    scrn0 = inner.factor;
    epsilon0 = epsiloncno(tc, ro, xh);
    tc1 = tc1 / 1.0e6;
    tc1 = tc1 * f;
    screening outer = screenedge(zcn, zeta2, ro, 1 / tc1); // with the centre's density
    scrn1 = outer.factor;
    if (!shellmap)
        cnoexponent[0] = larger(inner.exponent, outer.exponent);
    epsilon1 = rate.at(tc1, ro1, xh, [&] { return epsiloncno(tc1, ro1, xh); });
    limset2(j);
    tluminosity = centrallum(epsilon0, epsilon1);
    epsilon0 = epsilon0 * scrn0;
    epsilon1 = epsilon1 * scrn1;
    screentot = centrallum(epsilon0, epsilon1);
    cnoreeves[j][0] = screentot / lsun;
    for (int i = 1; i < looplim; i++) {
        setedges(i);
        xh = elementx(j, i, shellmap);
        f = factor[i];
        t = t / 1.0e6;
        t = t * f;
        t1 = t1 / 1.0e6;
        t1 = t1 * f;
        zeta2 = elementzeta2(i, shellmap, zeta2);
        epsilon0 = rate.at(t, ro, xh, [&] { return epsiloncno(t, ro, xh); });
        const double invt = 1 / t, invt1 = 1 / t1;
        inner = screen.at(zeta2, ro, invt, [&] { return screenedge(zcn, zeta2, ro, invt); });
        scrn0 = inner.factor;
        epsilon1 = rate.at(t1, ro1, xh, [&] { return epsiloncno(t1, ro1, xh); });
        outer = screen.at(zeta2, ro1, invt1, [&] { return screenedge(zcn, zeta2, ro1, invt1); });
        scrn1 = outer.factor;
        if (!shellmap)
            cnoexponent[i] = larger(inner.exponent, outer.exponent);
        limsetr(j, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        epsilon0 = epsilon0 * scrn0;
        epsilon1 = epsilon1 * scrn1;
        screentot = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, screentot);
        cnoreeves[j][i] = screentot / lsun;
    }
    cnoluminosityrv[j] = tluminosity / lsun;
    sccnoluminosityrv = screentot / lsun;
}

// Triple-alpha process, unscreened, temperatures in units of 1e8 K; the
// first integration only.
static void triplealphapass(int j)
{
    int looplim = looplimset();
    double epsilon0, epsilon1, tluminosity;
    edgerate<double> rate;
    limset0();
    tc = tc / 1.0e8;
    tc1 = tc1 / 1.0e8;
    epsilon0 = epsilon3a(tc, ro, j);
    epsilon1 = rate.at(tc1, ro1, 0.0, [&] { return epsilon3a(tc1, ro1, j); });
    limset2(j);
    tluminosity = centrallum(epsilon0, epsilon1);
    helum[j][0] = tluminosity / lsun;
    for (int i = 1; i < looplim; i++) {
        setedges(i);
        t = t / 1.0e8;
        t1 = t1 / 1.0e8;
        epsilon0 = rate.at(t, ro, 0.0, [&] { return epsilon3a(t, ro, j); });
        epsilon1 = rate.at(t1, ro1, 0.0, [&] { return epsilon3a(t1, ro1, j); });
        limsetr(j, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        helum[j][i] = tluminosity / lsun;
    }
    heliumluminosity[j] = tluminosity / lsun;
}

// Radiative and conductive luminosity across profile element i, whose edges
// have temperatures tin and tout (K) and densities ro and ro1, at radius r
// (grid point 1 for the central sphere, the mean radius of a shell). The
// model's composition, or hydrogen xh with the model's Z and helium the rest.
static void transport(int j, int i, double tin, double tout, double xh, bool shellmap)
{
    double necount, nicount, zbar;
    if (shellmap) {
        double zh = chemz[j];
        necount = (1 - xh - zh) * 0.5 + xh + 0.5 * zh;
        nicount = (1 - xh - zh) * 0.25 + xh + 0.08333333333333333 * zh;
        zbar = (1 - xh - zh) * 2 + xh + 12 * zh;
    } else {
        double yh = chemy[j];
        double zh = chemz[j];
        necount = xh + 0.5 * yh + 0.5 * zh;
        nicount = xh + 0.25 * yh + zh * 0.08333333333333333;
        zbar = xh + 2 * yh + 12 * zh;
    }
    double kappa = opacity((ro + ro1) / 2, (tin + tout) / 2, xh, j, i);
    double difft = (tout - tin) / r; // a shell's over its mean radius, not its thickness
    // the (scaled) central temperature stands in for a shell's own
    radequilum[j][i] = radiativelum(r, tc, kappa, ro, difft);
    conduclum[j][i] = conductivelum(r, tin, tout, (ro + ro1) / 2, difft, necount, nicount, zbar);
}

// Running nuclear luminosity inside the outer edge of profile element i.
static double runningtotal(int j, int i, bool triplealpha)
{
    if (triplealpha)
        return claylum[j][i] + cnoreeves[j][i] + helum[j][i];
    return claylum[j][i] + cnoreeves[j][i];
}

// P-p chain and transport, temperatures in K.
static void pppass(int j, bool shellmap, int tflag, bool triplealpha)
{
    int looplim = looplimset();
    double scrn0, scrn1, epsilon0, epsilon1, s0, s1, tluminosity, sctluminosity, xh, zeta2, f;
    double factor[maxshells];
    edgerate<double> rate;
    passroots(looplim, tflag, true, factor);
    limset0();
    xh = elementx(j, 0, shellmap);
    zeta2 = elementzeta2(0, shellmap, 0.0);
    f = factor[0];
    tc = tc * f;
    tc1 = tc1 * f;
    screening inner = screenedge(1, zeta2, ro, 1.0e6 / tc);
    screening outer = screenedge(1, zeta2, ro, 1.0e6 / tc1); // with the centre's density
    scrn0 = inner.factor;
    scrn1 = outer.factor;
    if (!shellmap)
        ppexponent[0] = larger(inner.exponent, outer.exponent);
    epsilon0 = epsilonpp(tc, ro, xh, j);
    epsilon1 = rate.at(tc1, ro1, xh, [&] { return epsilonpp(tc1, ro1, xh, j); });
    s0 = epsilon0 * scrn0;
    s1 = epsilon1 * scrn1;
    limset2(j);
    tluminosity = centrallum(epsilon0, epsilon1);
    sctluminosity = centrallum(s0, s1);
    claylum[j][0] = sctluminosity / lsun;
    totlum2[j][0] = runningtotal(j, 0, triplealpha);
    transport(j, 0, tc, tc1, xh, shellmap);
    for (int i = 1; i < looplim; i++) {
        setedges(i);
        xh = elementx(j, i, shellmap);
        f = factor[i];
        t = t * f;
        t1 = t1 * f;
        epsilon0 = rate.at(t, ro, xh, [&] { return epsilonpp(t, ro, xh, j); });
        epsilon1 = rate.at(t1, ro1, xh, [&] { return epsilonpp(t1, ro1, xh, j); });
        zeta2 = elementzeta2(i, shellmap, zeta2);
        inner = screenedge(1, zeta2, ro, 1.0e6 / t);
        outer = screenedge(1, zeta2, ro, 1.0e6 / t1); // with the inner edge's density
        scrn0 = inner.factor;
        scrn1 = outer.factor;
        if (!shellmap)
            ppexponent[i] = larger(inner.exponent, outer.exponent);
        s0 = scrn0 * epsilon0;
        s1 = scrn1 * epsilon1;
        limsetr(j, i);
        tluminosity = lumshell(r0, r1, epsilon0, epsilon1, ro, ro1, tluminosity);
        sctluminosity = lumshell(r0, r1, s0, s1, ro, ro1, sctluminosity);
        claylum[j][i] = sctluminosity / lsun;
        totlum2[j][i] = runningtotal(j, i, triplealpha);
        r = (r0 + r1) / 2;
        transport(j, i, t, t1, xh, shellmap);
        if (radequilum[j][i] > lradmax)
            lradmax = radequilum[j][i];
    }
    claytonluminosity[j] = tluminosity / lsun;
    scclaytonluminosity[j] = sctluminosity / lsun;
}

// The largest screening exponent over the profile elements that make at
// least 1 % of the screened p-p + CNO luminosity of a reaction group; the
// running totals claylum and cnoreeves give each element's share.
static void screenedmost(int j)
{
    int looplim = looplimset();
    double total = scclaytonluminosity[j] + sccnoluminosityrv;
    screenexponentmax = 0.0;
    if (!(total > 0.0))
        return;
    for (int i = 0; i < looplim; i++) {
        double pp = claylum[j][i] - (i > 0 ? claylum[j][i - 1] : 0.0);
        double cno = cnoreeves[j][i] - (i > 0 ? cnoreeves[j][i - 1] : 0.0);
        if (pp >= 0.01 * total)
            screenexponentmax = larger(screenexponentmax, ppexponent[i]);
        if (cno >= 0.01 * total)
            screenexponentmax = larger(screenexponentmax, cnoexponent[i]);
    }
}

void nuclearluminosity(int j)
{
    formedges(j, looplimset());
    cnopass(j, false, 0);
    triplealphapass(j);
    pppass(j, false, 0, true);
    screenedmost(j);

    totalhluminosity = scclaytonluminosity[j] + sccnoluminosityrv;
    totalhluminosity2 = scclaytonluminosity[j] + sccnoluminosityrv;
    totalluminosity = totalhluminosity + heliumluminosity[j];
    totalluminosity2 = totalhluminosity2 + heliumluminosity[j];
}

// The model index is ignored: the recalculation always works on model 0.
void nuclearlumrecal(int, int tflag)
{
    formedges(0, looplimset());
    formmapzeta2(looplimset());
    cnopass(0, true, tflag);
    pppass(0, true, tflag, false);

    // no triple-alpha term: hydrogen burning alone
    totalhluminosity2 = scclaytonluminosity[0] + sccnoluminosityrv;
    totalluminosity2 = totalhluminosity2;
}
