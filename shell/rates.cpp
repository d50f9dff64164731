// Local nuclear physics at one shell edge: the p-p chain, CNO-cycle and
// triple-alpha energy generation per unit mass, the weak-screening factor and
// its strength from the abundance table; evaluated by the integrations.
#include <cmath>
#include <cstring>

#include "state/elementary.h"
#include "state/state.h"
#include "shell/shell.h"
#include "shell/shell_private.h"

// The kernels take the density ro, temperature t and model index j under
// the names of the state they are called with, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// Atomic weights by nuclear charge; 29 stands for everything beyond nickel.
// clang-format off
static const double atomicweight[30] = {
    1.0,     1.0097,  4.0026,  6.939,   9.0122,  10.811,   12.01115, 14.0067,
    15.9994, 18.9984, 20.183,  22.9898, 24.312,  26.9815,  28.086,   30.9738,
    32.064,  35.453,  39.948,  39.102,  40.08,   44.956,   47.9,     50.942,
    51.996,  54.938,  55.847,  58.9332, 58.71,   60.0};
// clang-format on

// p-p chain after Clayton; t in K.
double epsilonpp(double t, double ro, double xh, int j)
{
    // no hydrogen: no p-p chain, and the branching ratio Y/X is undefined
    if (xh == 0.0 || chemx[j] == 0.0)
        return 0.0;
    double vo = cuberoot(1.0e6 / t); // T6^(-1/3) enters the Gamow factor
    return clayof(t, ro, j, vo) * 0.236 * xh * xh * ro * vo * vo * elemexp(-33.81 * vo);
}

// CNO cycle after Reeves; t6 in units of 1e6 K.
double epsiloncno(double t6, double ro, double xh)
{
    double ssr = nucmixflag == 4 ? 1.75 : 1;
    double root3 = nthroot(t6, 3);
    double root23 = root3 * root3;
    double f141 = 1 + 0.055339859 * std::sqrt(ro) / root23;
    double g141 = 1 + 0.0027 * root3 - 0.0037 * root23 - 7e-05 * t6;
    return ssr * 7.94e20 * f141 * g141 * ro * xh * real_xcno[0] * elemexp(-152.313 / root3) /
           root23;
}

// Triple-alpha process after Schwarzschild; t8 in units of 1e8 K.
double epsilon3a(double t8, double ro, int j)
{
    double y = chemy[j];
    double f3a = 1;
    return 50.8 * y * y * y * ro * ro * (1 / t8) * (1 / t8) * (1 / t8) * f3a * elemexp(-44.02 / t8);
}

// Weak screening; invt6 is 1/T6 as the caller forms it, and T6^(-3/2) is
// the product of three of its square roots. The factor is Salpeter's
// (Salpeter 1954, Aust. J. Phys. 7, 353), exp(0.188 Z1 Z2 zeta rho^(1/2)
// T6^(-3/2)) for rho in g/cm^3. The rates are specified with it evaluated
// at the density in kg/m^3, an exponent sqrt(1000) = 31.6 times Salpeter's;
// screeningoption 1 gives his, the density taken in g/cm^3.
double screenexponent(double z1z2, double zeta2, double ro, double invt6)
{
    double density = screeningoption == 1 ? ro / 1000.0 : ro;
    return 0.188 * z1z2 * std::sqrt(zeta2) * std::sqrt(density) * std::sqrt(invt6) *
           std::sqrt(invt6) * std::sqrt(invt6);
}

double weakscreen(double z1z2, double zeta2, double ro, double invt6)
{
    return elemexp(screenexponent(z1z2, zeta2, ro, invt6));
}

double clay(double t, double ro, int j)
{
    return clayof(t, ro, j, cuberoot(1.0e6 / t));
}

// Clayton's p-p factor with vt, the cube root of 1e6 / t, in hand: the p-p
// rate has just formed it, and the branching needs it again.
double clayof(double t, double ro, int j, double vt)
{
    double xh = chemx[j];
    double y = chemy[j];
    double alpha = elemexp(-100 * vt) * 1.2e17 * (y / xh) * (y / xh);
    double v = psiof(alpha, ro, t, j, vt);
    double t6 = t / 1.0e6;
    double root3t6 = cuberoot(t6);
    return v * (1 + 0.0123 * root3t6 + 0.0109 * root3t6 * root3t6 + 0.00095 * t6);
}

// Branching of the p-p chain into its three terminations.
double psi(double alpha, double ro, double t, int j)
{
    // alpha -> 0: phi -> 1 and all of the chain ends in pp-I
    if (std::isinf(2 / alpha))
        return 0.981;
    return psiof(alpha, ro, t, j, cuberoot(1.0e6 / t));
}

double psiof(double alpha, double ro, double t, int j, double root3)
{
    if (std::isinf(2 / alpha))
        return 0.981;
    double s = std::sqrt(1 + 2 / alpha);
    double phi = 1 - alpha + alpha * s;
    double xh = chemx[j];
    double y = chemy[j];
    double z = chemz[j];
    double np = ro * xh / mh;
    double ne = 1 * ro * xh / mh + 2 * ro * y / (4 * mh) + ro * z / (2 * mh);
    double taue = 1 / (7.05e-33 * ne * std::sqrt(1.0e6 / t));
    double taup = 1 / (6.3e-17 * np * root3 * root3 * elemexp(-102.65 * root3));
    double fi = (s - 1) / (s + 3);
    double fii = (1 - fi) * taup / (taup + taue);
    double fiii = 1 - fi - fii;
    return phi * (0.981 * fi + 0.961 * fii + 0.727 * fiii);
}

// Screening strength zeta^2 of hydrogen xf, helium yf and the table's heavy
// elements rescaled to the rest; leaves that mixture in chem.
// What zetamix takes from the abundance table alone, for the table it was
// formed from: the heavy elements' sum and each one's x / A (Z^2 + Z). The
// recalculation asks for the mixture of every shell with the same table.
struct heavyelements {
    double table[30] = {};
    bool formed = false;
    double sum = 0.0;
    double weight[30] = {};
};

static heavyelements heavy;

static const heavyelements& heavyof()
{
    if (!heavy.formed || std::memcmp(heavy.table + 3, x + 3, 27 * sizeof(double)) != 0) {
        heavy.sum = 0.0;
        for (int z = 3; z < 30; z++) {
            heavy.table[z] = x[z];
            heavy.sum = heavy.sum + x[z];
            heavy.weight[z] = (x[z] / atomicweight[z]) * (z * z + z);
        }
        heavy.formed = true;
    }
    return heavy;
}

static double zetamix(double xf, double yf)
{
    double zf = 1 - xf - yf;
    chem[1] = xf;
    chem[2] = yf;
    const heavyelements& h = heavyof();
    double zf1 = h.sum;
    // helium counts 5, not Z^2 + Z = 6
    double zeta2 = 2 * xf / atomicweight[1] + 5 * yf / atomicweight[2];
    for (int z = 3; z < 30; z++) {
        if (zf1 == 0.0) {
            // a table without heavy elements contributes none
            chem[z] = 0.0;
            continue;
        }
        zeta2 = zeta2 + h.weight[z] * (zf / zf1);
        chem[z] = x[z] * zf / zf1;
    }
    return zeta2;
}

double zetacal()
{
    return zetamix(chemx[0], chemy[0]);
}

double zetacal2(int shelli)
{
    return zetamix(xch[shelli], ych[shelli]);
}

double zetastrength2(int shelli)
{
    double xf = xch[shelli], yf = ych[shelli];
    double zf = 1 - xf - yf;
    const heavyelements& h = heavyof();
    double zf1 = h.sum;
    double zeta2 = 2 * xf / atomicweight[1] + 5 * yf / atomicweight[2];
    if (zf1 == 0.0)
        return zeta2;
    for (int z = 3; z < 30; z++)
        zeta2 = zeta2 + h.weight[z] * (zf / zf1);
    return zeta2;
}
