// The program's own exp, log, pow, log10, sin and cos, carried so that every
// build and every processor forms the same digits (the C library picks its
// variant by processor at run time, and the browser build's C library has
// another log10, sin and cos). exp, log and pow are musl's, for processors
// without a fused multiply-add, which is also what the GNU C library computes
// on such processors; log10 is the GNU C library's (Sun's fdlibm method) over
// this log; sin and cos are musl's, which are Sun's fdlibm's.
//
// Ported from musl libc (src/math), whose licence follows.
//
// Copyright © 2005-2020 Rich Felker, et al.
// The exp, log and pow code and tables: Copyright (c) 2018, Arm Limited.
//
// Permission is hereby granted, free of charge, to any person obtaining
// a copy of this software and associated documentation files (the
// "Software"), to deal in the Software without restriction, including
// without limitation the rights to use, copy, modify, merge, publish,
// distribute, sublicense, and/or sell copies of the Software, and to
// permit persons to whom the Software is furnished to do so, subject to
// the following conditions:
//
// The above copyright notice and this permission notice shall be
// included in all copies or substantial portions of the Software.
//
// THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
// EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
// MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
// IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
// CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
// TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
// SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
//
// log10, sin and cos:
// ====================================================
// Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//
// Developed at SunPro, a Sun Microsystems, Inc. business.
// Permission to use, copy, modify, and distribute this
// software is freely granted, provided that this notice
// is preserved.
// ====================================================

#include "state/elementary.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "state/elementaryint.h"

namespace {

inline std::uint64_t asuint64(double f)
{
    std::uint64_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

inline double asdouble(std::uint64_t i)
{
    double f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

// Returns its input, hiding it from the optimiser (keeps exception side
// effects where the original keeps them).
inline double fp_barrier(double x)
{
    volatile double y = x;
    return y;
}

inline void fp_force_eval(double x)
{
    volatile double y;
    y = x;
    (void)y;
}

double math_xflow(std::uint32_t sign, double y)
{
    return fp_barrier(sign ? -y : y) * y;
}

double math_uflow(std::uint32_t sign)
{
    return math_xflow(sign, 0x1p-767);
}

double math_oflow(std::uint32_t sign)
{
    return math_xflow(sign, 0x1p769);
}

double math_divzero(std::uint32_t sign)
{
    return fp_barrier(sign ? -1.0 : 1.0) / 0.0;
}

double math_invalid(double x)
{
    return (x - x) / (x - x);
}

// Top 12 bits of a double (sign and exponent bits).
inline std::uint32_t top12(double x)
{
    return asuint64(x) >> 52;
}

// Top 16 bits of a double.
inline std::uint32_t top16(double x)
{
    return asuint64(x) >> 48;
}

} // namespace

// ---------------------------------------------------------------- exp

namespace {

#define N (1 << ELEM_EXP_TABLE_BITS)
#define InvLn2N elemexpdata.invln2N
#define NegLn2hiN elemexpdata.negln2hiN
#define NegLn2loN elemexpdata.negln2loN
#define Shift elemexpdata.shift
#define T elemexpdata.tab
#define C2 elemexpdata.poly[5 - ELEM_EXP_POLY_ORDER]
#define C3 elemexpdata.poly[6 - ELEM_EXP_POLY_ORDER]
#define C4 elemexpdata.poly[7 - ELEM_EXP_POLY_ORDER]
#define C5 elemexpdata.poly[8 - ELEM_EXP_POLY_ORDER]

// Handle cases that may overflow or underflow when computing the result that
// is scale*(1+TMP) without intermediate rounding. The bit representation of
// scale is in SBITS, however it has a computed exponent that may have
// overflown into the sign bit so that needs to be adjusted before using it as
// a double. (int32_t)KI is the k used in the argument reduction and exponent
// adjustment of scale, positive k here means the result may overflow and
// negative k means the result may underflow.
double exp_specialcase(double tmp, std::uint64_t sbits, std::uint64_t ki)
{
    double scale, y;

    if ((ki & 0x80000000) == 0) {
        // k > 0, the exponent of scale might have overflowed by <= 460.
        sbits -= 1009ull << 52;
        scale = asdouble(sbits);
        y = 0x1p1009 * (scale + scale * tmp);
        return y;
    }
    // k < 0, need special care in the subnormal range.
    sbits += 1022ull << 52;
    scale = asdouble(sbits);
    y = scale + scale * tmp;
    if (y < 1.0) {
        // Round y to the right precision before scaling it into the subnormal
        // range to avoid double rounding that can cause 0.5+E/2 ulp error.
        double hi, lo;
        lo = scale - y + scale * tmp;
        hi = 1.0 + y;
        lo = 1.0 - hi + y + lo;
        y = (hi + lo) - 1.0;
        // Avoid -0.0 with downward rounding.
        if (y == 0.0)
            y = 0.0;
        // The underflow exception needs to be signaled explicitly.
        fp_force_eval(fp_barrier(0x1p-1022) * 0x1p-1022);
    }
    y = 0x1p-1022 * y;
    return y;
}

} // namespace

double elemexp(double x)
{
    std::uint32_t abstop;
    std::uint64_t ki, idx, top, sbits;
    double kd, z, r, r2, scale, tail, tmp;

    abstop = top12(x) & 0x7ff;
    if (abstop - top12(0x1p-54) >= top12(512.0) - top12(0x1p-54)) {
        if (abstop - top12(0x1p-54) >= 0x80000000)
            // Avoid spurious underflow for tiny x; 0 is a common input.
            return 1.0 + x;
        if (abstop >= top12(1024.0)) {
            if (asuint64(x) == asuint64(-INFINITY))
                return 0.0;
            if (abstop >= top12(INFINITY))
                return 1.0 + x;
            if (asuint64(x) >> 63)
                return math_uflow(0);
            else
                return math_oflow(0);
        }
        // Large x is special cased below.
        abstop = 0;
    }

    // exp(x) = 2^(k/N) * exp(r), with exp(r) in [2^(-1/2N),2^(1/2N)].
    // x = ln2/N*k + r, with int k and r in [-ln2/2N, ln2/2N].
    z = InvLn2N * x;
    // z - kd is in [-1, 1] in non-nearest rounding modes.
    kd = z + Shift;
    ki = asuint64(kd);
    kd -= Shift;
    r = x + kd * NegLn2hiN + kd * NegLn2loN;
    // 2^(k/N) ~= scale * (1 + tail).
    idx = 2 * (ki % N);
    top = ki << (52 - ELEM_EXP_TABLE_BITS);
    tail = asdouble(T[idx]);
    // This is only a valid scale when -1023*N < k < 1024*N.
    sbits = T[idx + 1] + top;
    // exp(x) = 2^(k/N) * exp(r) ~= scale + scale * (tail + exp(r) - 1).
    r2 = r * r;
    // Worst case error is less than 0.5+1.11/N+(abs poly error * 2^53) ulp
    // (0.25/N ulp more without fma).
    tmp = tail + r + r2 * (C2 + r * C3) + r2 * r2 * (C4 + r * C5);
    if (abstop == 0)
        return exp_specialcase(tmp, sbits, ki);
    scale = asdouble(sbits);
    // Note: tmp == 0 or |tmp| > 2^-200 and scale > 2^-739, so there
    // is no spurious underflow here even without fma.
    return scale + scale * tmp;
}

#undef N
#undef T

// ---------------------------------------------------------------- log

#define T elemlogdata.tab
#define T2 elemlogdata.tab2
#define B elemlogdata.poly1
#define A elemlogdata.poly
#define Ln2hi elemlogdata.ln2hi
#define Ln2lo elemlogdata.ln2lo
#define N (1 << ELEM_LOG_TABLE_BITS)
#define OFF 0x3fe6000000000000

double elemlog(double x)
{
    double w, z, r, r2, r3, y, invc, logc, kd, hi, lo;
    std::uint64_t ix, iz, tmp;
    std::uint32_t top;
    int k, i;

    ix = asuint64(x);
    top = top16(x);
    const std::uint64_t lo1 = asuint64(1.0 - 0x1p-4);
    const std::uint64_t hi1 = asuint64(1.0 + 0x1.09p-4);
    if (ix - lo1 < hi1 - lo1) {
        // Handle close to 1.0 inputs separately.
        // Fix sign of zero with downward rounding when x==1.
        if (ix == asuint64(1.0))
            return 0;
        r = x - 1.0;
        r2 = r * r;
        r3 = r * r2;
        y = r3 *
            (B[1] + r * B[2] + r2 * B[3] +
             r3 * (B[4] + r * B[5] + r2 * B[6] +
                   r3 * (B[7] + r * B[8] + r2 * B[9] + r3 * B[10])));
        // Worst-case error is around 0.507 ULP.
        w = r * 0x1p27;
        double rhi = r + w - w;
        double rlo = r - rhi;
        w = rhi * rhi * B[0]; // B[0] == -0.5.
        hi = r + w;
        lo = r - hi + w;
        lo += B[0] * rlo * (rhi + r);
        y += lo;
        y += hi;
        return y;
    }
    if (top - 0x0010 >= 0x7ff0 - 0x0010) {
        // x < 0x1p-1022 or inf or nan.
        if (ix * 2 == 0)
            return math_divzero(1);
        if (ix == asuint64(INFINITY)) // log(inf) == inf.
            return x;
        if ((top & 0x8000) || (top & 0x7ff0) == 0x7ff0)
            return math_invalid(x);
        // x is subnormal, normalize it.
        ix = asuint64(x * 0x1p52);
        ix -= 52ULL << 52;
    }

    // x = 2^k z; where z is in range [OFF,2*OFF) and exact.
    // The range is split into N subintervals.
    // The ith subinterval contains z and c is near its center.
    tmp = ix - OFF;
    i = (tmp >> (52 - ELEM_LOG_TABLE_BITS)) % N;
    k = static_cast<std::int64_t>(tmp) >> 52; // arithmetic shift
    iz = ix - (tmp & 0xfffULL << 52);
    invc = T[i].invc;
    logc = T[i].logc;
    z = asdouble(iz);

    // log(x) = log1p(z/c-1) + log(c) + k*Ln2.
    // r ~= z/c - 1, |r| < 1/(2*N); rounding error: 0x1p-55/N + 0x1p-66.
    r = (z - T2[i].chi - T2[i].clo) * invc;
    kd = static_cast<double>(k);

    // hi + lo = r + log(c) + k*Ln2.
    w = kd * Ln2hi + logc;
    hi = w + r;
    lo = w - hi + r + kd * Ln2lo;

    // log(x) = lo + (log1p(r) - r) + hi.
    r2 = r * r; // rounding error: 0x1p-54/N^2.
    y = lo + r2 * A[0] +
        r * r2 * (A[1] + r * A[2] + r2 * (A[3] + r * A[4])) + hi;
    return y;
}

#undef T
#undef T2
#undef B
#undef A
#undef Ln2hi
#undef Ln2lo
#undef N
#undef OFF

// ---------------------------------------------------------------- pow

namespace {

#define T elempowlogdata.tab
#define A elempowlogdata.poly
#define Ln2hi elempowlogdata.ln2hi
#define Ln2lo elempowlogdata.ln2lo
#define N (1 << ELEM_POW_LOG_TABLE_BITS)
#define OFF 0x3fe6955500000000

// Compute y+TAIL = log(x) where the rounded result is y and TAIL has about
// additional 15 bits precision. IX is the bit representation of x, but
// normalized in the subnormal range using the sign bit for the exponent.
inline double log_inline(std::uint64_t ix, double *tail)
{
    double z, r, y, invc, logc, logctail, kd, hi, t1, t2, lo, lo1, lo2, p;
    std::uint64_t iz, tmp;
    int k, i;

    // x = 2^k z; where z is in range [OFF,2*OFF) and exact.
    tmp = ix - OFF;
    i = (tmp >> (52 - ELEM_POW_LOG_TABLE_BITS)) % N;
    k = static_cast<std::int64_t>(tmp) >> 52; // arithmetic shift
    iz = ix - (tmp & 0xfffULL << 52);
    z = asdouble(iz);
    kd = static_cast<double>(k);

    // log(x) = k*Ln2 + log(c) + log1p(z/c-1).
    invc = T[i].invc;
    logc = T[i].logc;
    logctail = T[i].logctail;

    // Note: 1/c is j/N or j/N/2 where j is an integer in [N,2N) and
    // |z/c - 1| < 1/N, so r = z/c - 1 is exactly representible.
    // Split z such that rhi, rlo and rhi*rhi are exact and |rlo| <= |r|.
    double zhi = asdouble((iz + (1ULL << 31)) & (-1ULL << 32));
    double zlo = z - zhi;
    double rhi = zhi * invc - 1.0;
    double rlo = zlo * invc;
    r = rhi + rlo;

    // k*Ln2 + log(c) + r.
    t1 = kd * Ln2hi + logc;
    t2 = t1 + r;
    lo1 = kd * Ln2lo + logctail;
    lo2 = t1 - t2 + r;

    double ar, ar2, ar3, lo3, lo4;
    ar = A[0] * r; // A[0] = -0.5.
    ar2 = r * ar;
    ar3 = r * ar2;
    // k*Ln2 + log(c) + r + A[0]*r*r.
    double arhi = A[0] * rhi;
    double arhi2 = rhi * arhi;
    hi = t2 + arhi2;
    lo3 = rlo * (ar + arhi);
    lo4 = t2 - hi + arhi2;
    // p = log1p(r) - r - A[0]*r*r.
    p = (ar3 * (A[1] + r * A[2] +
                ar2 * (A[3] + r * A[4] + ar2 * (A[5] + r * A[6]))));
    lo = lo1 + lo2 + lo3 + lo4 + p;
    y = hi + lo;
    *tail = hi - y + lo;
    return y;
}

#undef N
#undef T
#define N (1 << ELEM_EXP_TABLE_BITS)
#define T elemexpdata.tab

// As exp_specialcase, for a result whose sign is carried in sbits.
double pow_specialcase(double tmp, std::uint64_t sbits, std::uint64_t ki)
{
    double scale, y;

    if ((ki & 0x80000000) == 0) {
        // k > 0, the exponent of scale might have overflowed by <= 460.
        sbits -= 1009ull << 52;
        scale = asdouble(sbits);
        y = 0x1p1009 * (scale + scale * tmp);
        return y;
    }
    // k < 0, need special care in the subnormal range.
    sbits += 1022ull << 52;
    // Note: sbits is signed scale.
    scale = asdouble(sbits);
    y = scale + scale * tmp;
    if (std::fabs(y) < 1.0) {
        double hi, lo, one = 1.0;
        if (y < 0.0)
            one = -1.0;
        lo = scale - y + scale * tmp;
        hi = one + y;
        lo = one - hi + y + lo;
        y = (hi + lo) - one;
        // Fix the sign of 0.
        if (y == 0.0)
            y = asdouble(sbits & 0x8000000000000000);
        // The underflow exception needs to be signaled explicitly.
        fp_force_eval(fp_barrier(0x1p-1022) * 0x1p-1022);
    }
    y = 0x1p-1022 * y;
    return y;
}

#define SIGN_BIAS (0x800 << ELEM_EXP_TABLE_BITS)

// Computes sign*exp(x+xtail) where |xtail| < 2^-8/N and |xtail| <= |x|.
// The sign_bias argument is SIGN_BIAS or 0 and sets the sign to -1 or 1.
inline double exp_inline(double x, double xtail, std::uint32_t sign_bias)
{
    std::uint32_t abstop;
    std::uint64_t ki, idx, top, sbits;
    double kd, z, r, r2, scale, tail, tmp;

    abstop = top12(x) & 0x7ff;
    if (abstop - top12(0x1p-54) >= top12(512.0) - top12(0x1p-54)) {
        if (abstop - top12(0x1p-54) >= 0x80000000) {
            // Avoid spurious underflow for tiny x; 0 is a common input.
            double one = 1.0 + x;
            return sign_bias ? -one : one;
        }
        if (abstop >= top12(1024.0)) {
            // Note: inf and nan are already handled.
            if (asuint64(x) >> 63)
                return math_uflow(sign_bias);
            else
                return math_oflow(sign_bias);
        }
        // Large x is special cased below.
        abstop = 0;
    }

    z = InvLn2N * x;
    kd = z + Shift;
    ki = asuint64(kd);
    kd -= Shift;
    r = x + kd * NegLn2hiN + kd * NegLn2loN;
    // The code assumes 2^-200 < |xtail| < 2^-8/N.
    r += xtail;
    // 2^(k/N) ~= scale * (1 + tail).
    idx = 2 * (ki % N);
    top = (ki + sign_bias) << (52 - ELEM_EXP_TABLE_BITS);
    tail = asdouble(T[idx]);
    // This is only a valid scale when -1023*N < k < 1024*N.
    sbits = T[idx + 1] + top;
    r2 = r * r;
    tmp = tail + r + r2 * (C2 + r * C3) + r2 * r2 * (C4 + r * C5);
    if (abstop == 0)
        return pow_specialcase(tmp, sbits, ki);
    scale = asdouble(sbits);
    return scale + scale * tmp;
}

// Returns 0 if not int, 1 if odd int, 2 if even int. The argument is
// the bit representation of a non-zero finite floating-point value.
inline int checkint(std::uint64_t iy)
{
    int e = iy >> 52 & 0x7ff;
    if (e < 0x3ff)
        return 0;
    if (e > 0x3ff + 52)
        return 2;
    if (iy & ((1ULL << (0x3ff + 52 - e)) - 1))
        return 0;
    if (iy & (1ULL << (0x3ff + 52 - e)))
        return 1;
    return 2;
}

// Whether x is a signaling NaN (quiet NaNs have the top mantissa bit set);
// as the GNU C library does, pow(sNaN, 0) and pow(1, sNaN) are NaN.
inline bool signalingnan(double x)
{
    return 2 * (asuint64(x) ^ 0x0008000000000000) > 2 * 0x7ff8000000000000ULL;
}

// Returns 1 if input is the bit representation of 0, infinity or nan.
inline int zeroinfnan(std::uint64_t i)
{
    return 2 * i - 1 >= 2 * asuint64(INFINITY) - 1;
}

} // namespace

double elempow(double x, double y)
{
    std::uint32_t sign_bias = 0;
    std::uint64_t ix, iy;
    std::uint32_t topx, topy;

    ix = asuint64(x);
    iy = asuint64(y);
    topx = top12(x);
    topy = top12(y);
    if (topx - 0x001 >= 0x7ff - 0x001 || (topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
        // Note: if |y| > 1075 * ln2 * 2^53 ~= 0x1.749p62 then pow(x,y) = inf/0
        // and if |y| < 2^-54 / 1075 ~= 0x1.e7b6p-65 then pow(x,y) = +-1.
        // Special cases: (x < 0x1p-126 or inf or nan) or
        // (|y| < 0x1p-65 or |y| >= 0x1p63 or nan).
        if (zeroinfnan(iy)) {
            if (2 * iy == 0)
                return signalingnan(x) ? x + y : 1.0;
            if (ix == asuint64(1.0))
                return signalingnan(y) ? x + y : 1.0;
            if (2 * ix > 2 * asuint64(INFINITY) || 2 * iy > 2 * asuint64(INFINITY))
                return x + y;
            if (2 * ix == 2 * asuint64(1.0))
                return 1.0;
            if ((2 * ix < 2 * asuint64(1.0)) == !(iy >> 63))
                return 0.0; // |x|<1 && y==inf or |x|>1 && y==-inf.
            return y * y;
        }
        if (zeroinfnan(ix)) {
            double x2 = x * x;
            if (ix >> 63 && checkint(iy) == 1)
                x2 = -x2;
            // The barrier keeps the division from being hoisted, which would
            // signal division by zero spuriously.
            return iy >> 63 ? fp_barrier(1 / x2) : x2;
        }
        // Here x and y are non-zero finite.
        if (ix >> 63) {
            // Finite x < 0.
            int yint = checkint(iy);
            if (yint == 0)
                return math_invalid(x);
            if (yint == 1)
                sign_bias = SIGN_BIAS;
            ix &= 0x7fffffffffffffff;
            topx &= 0x7ff;
        }
        if ((topy & 0x7ff) - 0x3be >= 0x43e - 0x3be) {
            // Note: sign_bias == 0 here because y is not odd.
            if (ix == asuint64(1.0))
                return 1.0;
            if ((topy & 0x7ff) < 0x3be) {
                // |y| < 2^-65, x^y ~= 1 + y*log(x).
                return ix > asuint64(1.0) ? 1.0 + y : 1.0 - y;
            }
            return (ix > asuint64(1.0)) == (topy < 0x800) ? math_oflow(0) : math_uflow(0);
        }
        if (topx == 0) {
            // Normalize subnormal x so exponent becomes negative.
            ix = asuint64(x * 0x1p52);
            ix &= 0x7fffffffffffffff;
            ix -= 52ULL << 52;
        }
    }

    double lo;
    double hi = log_inline(ix, &lo);
    double ehi, elo;
    double yhi = asdouble(iy & -1ULL << 27);
    double ylo = y - yhi;
    double lhi = asdouble(asuint64(hi) & -1ULL << 27);
    double llo = hi - lhi + lo;
    ehi = yhi * lhi;
    elo = ylo * lhi + y * llo; // |elo| < |ehi| * 2^-25.
    return exp_inline(ehi, elo, sign_bias);
}

#undef T
#undef A
#undef Ln2hi
#undef Ln2lo
#undef N
#undef OFF
#undef SIGN_BIAS
#undef InvLn2N
#undef NegLn2hiN
#undef NegLn2loN
#undef Shift
#undef C2
#undef C3
#undef C4
#undef C5

// ---------------------------------------------------------------- log10

namespace {
const double two54 = 1.80143985094819840000e+16;     // 0x4350000000000000
const double ivln10 = 4.34294481903251816668e-01;    // 0x3FDBCB7B1526E50E
const double log10_2hi = 3.01029995663611771306e-01; // 0x3FD34413509F6000
const double log10_2lo = 3.69423907715893078616e-13; // 0x3D59FEF311F12B36
} // namespace

// Let log10_2hi = leading 40 bits of log10(2) and
//     log10_2lo = log10(2) - log10_2hi,
//     ivln10    = 1/log(10) rounded.
// Then n = ilogb(x), if(n<0) n = n+1; x = scalbn(x,-n);
//     log10(x) := n*log10_2hi + (n*log10_2lo + ivln10*log(x)).
// log10(10**n) = n for n = 0 .. 22 in round-to-nearest.
double elemlog10(double x)
{
    double y, z;
    std::int64_t i, hx;
    std::int32_t k;

    hx = static_cast<std::int64_t>(asuint64(x));

    k = 0;
    if (hx < INT64_C(0x0010000000000000)) { // x < 2**-1022
        if ((hx & INT64_C(0x7fffffffffffffff)) == 0)
            return -two54 / std::fabs(x); // log(+-0)=-inf
        // log(-#) = NaN: a positive quiet NaN, as the GNU C library's
        // log10 returns for a negative argument (NaN arithmetic would leave
        // the sign to the processor).
        if (hx < 0 && !std::isnan(x))
            return std::numeric_limits<double>::quiet_NaN();
        if (hx < 0)
            return (x - x) / (x - x);
        k -= 54;
        x *= two54; // subnormal number, scale up x
        hx = static_cast<std::int64_t>(asuint64(x));
    }
    // scale up resulted in a NaN number
    if (hx >= INT64_C(0x7ff0000000000000))
        return x + x;
    k += (hx >> 52) - 1023;
    i = (static_cast<std::uint64_t>(k) & UINT64_C(0x8000000000000000)) >> 63;
    hx = (hx & INT64_C(0x000fffffffffffff)) | ((0x3ff - i) << 52);
    y = static_cast<double>(k + i);
    x = asdouble(static_cast<std::uint64_t>(hx));
    z = y * log10_2lo + ivln10 * elemlog(x);
    return z + y * log10_2hi;
}

// ---------------------------------------------------------------- sin, cos
//
// The argument is reduced to r in [-pi/4, pi/4] with x = r + n pi/2 by Sun's
// fdlibm method as musl carries it (__rem_pio2, __rem_pio2_large), under the
// notices above, with r carried as a head and a tail; the medium range always
// takes all three rounds of pi/2, so r is good to some 110 bits. sin r or
// cos r, by the quadrant n, is then summed as a Taylor series in
// double-double arithmetic (about 104 bits) and rounded once, so the result
// is the correctly rounded one but for arguments within about 2**-50 ulp of
// a half-way case. fdlibm's own degree-13 polynomials are off by an ulp on
// some 3 % of arguments, where the GNU C library, nearly correctly rounded,
// is not; a double-double sum gives the C library's digits over the model's
// range and the same digits in every build.

namespace {

// A double-double number: hi + lo with |lo| <= ulp(hi) / 2.
struct ddouble {
    double hi, lo;
};

// a + b exactly, for |a| >= |b|.
inline ddouble quicktwosum(double a, double b)
{
    double s = a + b;
    return {s, b - (s - a)};
}

// a + b exactly.
inline ddouble twosum(double a, double b)
{
    double s = a + b;
    double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// a * b exactly, by Veltkamp's split of each factor into 26-bit halves
// (no fused multiply-add, which the browser build would emulate).
inline ddouble twoprod(double a, double b)
{
    const double splitter = 134217729.0; // 2**27 + 1
    double p = a * b;
    double ca = splitter * a;
    double ah = ca - (ca - a);
    double al = a - ah;
    double cb = splitter * b;
    double bh = cb - (cb - b);
    double bl = b - bh;
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

inline ddouble ddmul(ddouble a, ddouble b)
{
    ddouble p = twoprod(a.hi, b.hi);
    return quicktwosum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline ddouble ddadd(ddouble a, ddouble b)
{
    ddouble s = twosum(a.hi, b.hi);
    return quicktwosum(s.hi, s.lo + (a.lo + b.lo));
}

// (-1)**k / (2k+1)! and (-1)**k / (2k)! as double-doubles; beyond the last
// term the series is below 2**-110 of its sum for |r| <= pi/4.
const ddouble sinterms[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},                  // 1/1!
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},   // -1/3!
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},     // 1/5!
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},  // -1/7!
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},   // 1/9!
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},   // -1/11!
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},    // 1/13!
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},  // -1/15!
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},   // 1/17!
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112}, // -1/19!
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},  // 1/21!
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},  // -1/23!
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},  // 1/25!
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149}, // -1/27!
};
const ddouble costerms[] = {
    {0x1.0000000000000p+0, 0x0.0p+0},                  // 1/0!
    {-0x1.0000000000000p-1, 0x0.0p+0},                 // -1/2!
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},     // 1/4!
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},   // -1/6!
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},    // 1/8!
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},  // -1/10!
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},   // 1/12!
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},  // -1/14!
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},   // 1/16!
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107}, // -1/18!
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},   // 1/20!
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},  // -1/22!
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},  // 1/24!
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143},  // -1/26!
};

// Horner's scheme in r*r over the terms, last term first.
ddouble ddseries(const ddouble* terms, int count, ddouble z)
{
    ddouble p = terms[count - 1];
    for (int k = count - 2; k >= 0; k--)
        p = ddadd(ddmul(p, z), terms[k]);
    return p;
}

// sin and cos of r = x + y on [-pi/4, pi/4], rounded once.
double kernelsin(double x, double y)
{
    ddouble r = quicktwosum(x, y);
    ddouble p = ddseries(sinterms, sizeof sinterms / sizeof sinterms[0], ddmul(r, r));
    ddouble s = ddmul(r, p);
    return s.hi + s.lo;
}

double kernelcos(double x, double y)
{
    ddouble r = quicktwosum(x, y);
    ddouble c = ddseries(costerms, sizeof costerms / sizeof costerms[0], ddmul(r, r));
    return c.hi + c.lo;
}

// 2/pi in 24-bit pieces, enough for the largest double.
const std::int32_t ipio2[] = {
    0xA2F983, 0x6E4E44, 0x1529FC, 0x2757D1, 0xF534DD, 0xC0DB62,
    0x95993C, 0x439041, 0xFE5163, 0xABDEBB, 0xC561B7, 0x246E3A,
    0x424DD2, 0xE00649, 0x2EEA09, 0xD1921C, 0xFE1DEB, 0x1CB129,
    0xA73EE8, 0x8235F5, 0x2EBB44, 0x84E99C, 0x7026B4, 0x5F7E41,
    0x3991D6, 0x398353, 0x39F49C, 0x845F8B, 0xBDF928, 0x3B1FF8,
    0x97FFDE, 0x05980F, 0xEF2F11, 0x8B5A0A, 0x6D1F6D, 0x367ECF,
    0x27CB09, 0xB74F46, 0x3F669E, 0x5FEA2D, 0x7527BA, 0xC7EBE5,
    0xF17B3D, 0x0739F7, 0x8A5292, 0xEA6BFB, 0x5FB11F, 0x8D5D08,
    0x560330, 0x46FC7B, 0x6BABF0, 0xCFBC20, 0x9AF436, 0x1DA9E3,
    0x91615E, 0xE61B08, 0x659985, 0x5F14A0, 0x68408D, 0xFFD880,
    0x4D7327, 0x310606, 0x1556CA, 0x73A8C9, 0x60E27B, 0xC08C6B
};

// pi/2 in pieces of 24 bits each.
const double PIo2[] = {
    1.57079625129699707031e+00, // 0x3FF921FB, 0x40000000
    7.54978941586159635335e-08, // 0x3E74442D, 0x00000000
    5.39030252995776476554e-15, // 0x3CF84698, 0x80000000
    3.28200341580791294123e-22, // 0x3B78CC51, 0x60000000
    1.27065575308067607349e-29, // 0x39F01B83, 0x80000000
    1.22933308981111328932e-36, // 0x387A2520, 0x40000000
    2.73370053816464559624e-44, // 0x36E38222, 0x80000000
    2.16741683877804819444e-51, // 0x3569F31D, 0x00000000
};

// The reduction of a large argument: x[0..nx-1] are 24-bit pieces of the
// argument scaled by 2**-e0; y[0] + y[1] receives the remainder modulo pi/2
// (double precision, prec 1), the return value the quadrant's last 3 bits.
// The product with 2/pi is formed in pieces exactly, and more pieces of 2/pi
// are taken in when the leading bits cancel.
int rempio2large(const double* x, double* y, int e0, int nx)
{
    const int jk = 4; // initial terms for double precision
    const int jp = jk;
    std::int32_t jz, jx, jv, carry, n, iq[20] = {}, i, j, k, m, q0, ih;
    double z, fw, f[20] = {}, fq[20] = {}, q[20] = {};

    jx = nx - 1;
    jv = (e0 - 3) / 24;
    if (jv < 0)
        jv = 0;
    q0 = e0 - 24 * (jv + 1);

    j = jv - jx;
    m = jx + jk;
    for (i = 0; i <= m; i++, j++)
        f[i] = j < 0 ? 0.0 : static_cast<double>(ipio2[j]);

    for (i = 0; i <= jk; i++) {
        for (j = 0, fw = 0.0; j <= jx; j++)
            fw += x[j] * f[jx + i - j];
        q[i] = fw;
    }

    jz = jk;
    for (;;) {
        // Distil q[] into 24-bit integers iq[], lowest first.
        for (i = 0, j = jz, z = q[jz]; j > 0; i++, j--) {
            fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
            iq[i] = static_cast<std::int32_t>(z - 0x1p24 * fw);
            z = q[j - 1] + fw;
        }

        z = std::scalbn(z, q0);
        z -= 8.0 * std::floor(z * 0.125); // integer part modulo 8
        n = static_cast<std::int32_t>(z);
        z -= static_cast<double>(n);
        ih = 0;
        if (q0 > 0) { // iq[jz-1] holds bits of n
            i = iq[jz - 1] >> (24 - q0);
            n += i;
            iq[jz - 1] -= i << (24 - q0);
            ih = iq[jz - 1] >> (23 - q0);
        } else if (q0 == 0) {
            ih = iq[jz - 1] >> 23;
        } else if (z >= 0.5) {
            ih = 2;
        }

        if (ih > 0) { // fraction above 0.5: take 1 - fraction
            n += 1;
            carry = 0;
            for (i = 0; i < jz; i++) {
                j = iq[i];
                if (carry == 0) {
                    if (j != 0) {
                        carry = 1;
                        iq[i] = 0x1000000 - j;
                    }
                } else {
                    iq[i] = 0xffffff - j;
                }
            }
            if (q0 > 0) {
                switch (q0) {
                case 1:
                    iq[jz - 1] &= 0x7fffff;
                    break;
                case 2:
                    iq[jz - 1] &= 0x3fffff;
                    break;
                }
            }
            if (ih == 2) {
                z = 1.0 - z;
                if (carry != 0)
                    z -= std::scalbn(1.0, q0);
            }
        }

        // Cancellation to zero: more pieces of 2/pi are needed.
        if (z == 0) {
            j = 0;
            for (i = jz - 1; i >= jk; i--)
                j |= iq[i];
            if (j == 0) {
                for (k = 1; iq[jk - k] == 0; k++) {
                }
                for (i = jz + 1; i <= jz + k; i++) {
                    f[jx + i] = static_cast<double>(ipio2[jv + i]);
                    for (j = 0, fw = 0.0; j <= jx; j++)
                        fw += x[j] * f[jx + i - j];
                    q[i] = fw;
                }
                jz += k;
                continue;
            }
        }
        break;
    }

    // Chop off zero pieces, or split the last one when it overflows 24 bits.
    if (z == 0.0) {
        jz -= 1;
        q0 -= 24;
        while (iq[jz] == 0) {
            jz--;
            q0 -= 24;
        }
    } else {
        z = std::scalbn(z, -q0);
        if (z >= 0x1p24) {
            fw = static_cast<double>(static_cast<std::int32_t>(0x1p-24 * z));
            iq[jz] = static_cast<std::int32_t>(z - 0x1p24 * fw);
            jz += 1;
            q0 += 24;
            iq[jz] = static_cast<std::int32_t>(fw);
        } else {
            iq[jz] = static_cast<std::int32_t>(z);
        }
    }

    fw = std::scalbn(1.0, q0);
    for (i = jz; i >= 0; i--) {
        q[i] = fw * static_cast<double>(iq[i]);
        fw *= 0x1p-24;
    }

    // The fraction times pi/2.
    for (i = jz; i >= 0; i--) {
        for (fw = 0.0, k = 0; k <= jp && k <= jz - i; k++)
            fw += PIo2[k] * q[i + k];
        fq[jz - i] = fw;
    }

    fw = 0.0;
    for (i = jz; i >= 0; i--)
        fw += fq[i];
    y[0] = ih == 0 ? fw : -fw;
    fw = fq[0] - fw;
    for (i = 1; i <= jz; i++)
        fw += fq[i];
    y[1] = ih == 0 ? fw : -fw;
    return n & 7;
}

// pi/2 split so that n*pio2_1 is exact for the n of a medium argument;
// pio2_1t = pi/2 - pio2_1, and so on for the second and third rounds.
const double toint = 1.5 / 2.22044604925031308085e-16; // 1.5 / DBL_EPSILON
const double pio4 = 0x1.921fb54442d18p-1;
const double invpio2 = 6.36619772367581382433e-01; // 0x3FE45F30, 0x6DC9C883
const double pio2_1 = 1.57079632673412561417e+00;  // 0x3FF921FB, 0x54400000
const double pio2_1t = 6.07710050650619224932e-11; // 0x3DD0B461, 0x1A626331
const double pio2_2 = 6.07710050630396597660e-11;  // 0x3DD0B461, 0x1A600000
const double pio2_3 = 2.02226624871116645580e-21;  // 0x3BA3198A, 0x2E000000
const double pio2_3t = 8.47842766036889956997e-32; // 0x397B839A, 0x252049C1

// x - n pi/2 into y[0] + y[1]; returns n.
int rempio2(double x, double* y)
{
    std::uint64_t ux = asuint64(x);
    double z, w, r, fn;
    double tx[3], ty[2];
    std::uint32_t ix;
    int sign, n, i;

    sign = static_cast<int>(ux >> 63);
    ix = static_cast<std::uint32_t>(ux >> 32) & 0x7fffffff;
    if (ix < 0x413921fb) {                // |x| ~< 2**20 pi/2
        fn = x * invpio2 + toint - toint; // rint(x / (pi/2))
        n = static_cast<std::int32_t>(fn);
        r = x - fn * pio2_1; // exact
        w = fn * pio2_1t;
        // Matters only under directed rounding.
        if (r - w < -pio4) {
            n--;
            fn--;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        } else if (r - w > pio4) {
            n++;
            fn++;
            r = x - fn * pio2_1;
            w = fn * pio2_1t;
        }
        // The rest of pi/2 in three more pieces, summed in double-double:
        // fn times each of pio2_1, pio2_2 and pio2_3 is exact, and the
        // remainder is good to some 100 bits below its leading bit of x.
        ddouble acc = ddadd({r, 0.0}, {-(fn * pio2_2), 0.0});
        acc = ddadd(acc, {-(fn * pio2_3), 0.0});
        acc = ddadd(acc, {-(fn * pio2_3t), 0.0});
        y[0] = acc.hi;
        y[1] = acc.lo;
        return n;
    }
    if (ix >= 0x7ff00000) { // inf or NaN
        y[0] = y[1] = x - x;
        return 0;
    }
    // z = |x| scaled to [2**23, 2**24), cut into three 24-bit pieces.
    ux &= static_cast<std::uint64_t>(-1) >> 12;
    ux |= static_cast<std::uint64_t>(0x3ff + 23) << 52;
    z = asdouble(ux);
    for (i = 0; i < 2; i++) {
        tx[i] = static_cast<double>(static_cast<std::int32_t>(z));
        z = (z - tx[i]) * 0x1p24;
    }
    tx[i] = z;
    while (tx[i] == 0.0) // the first piece is never zero
        i--;
    n = rempio2large(tx, ty, static_cast<int>(ix >> 20) - (0x3ff + 23), i + 1);
    if (sign) {
        y[0] = -ty[0];
        y[1] = -ty[1];
        return -n;
    }
    y[0] = ty[0];
    y[1] = ty[1];
    return n;
}

} // namespace

double elemsin(double x)
{
    double y[2];
    std::uint32_t ix = static_cast<std::uint32_t>(asuint64(x) >> 32) & 0x7fffffff;

    if (ix <= 0x3fe921fb) {      // |x| ~< pi/4
        if (ix < 0x3e500000) {   // |x| < 2**-26: sin x = x
            fp_force_eval(ix < 0x00100000 ? x / 0x1p120 : x + 0x1p120);
            return x;
        }
        return kernelsin(x, 0.0);
    }
    if (ix >= 0x7ff00000) // sin(inf or NaN) is NaN
        return x - x;
    unsigned n = static_cast<unsigned>(rempio2(x, y));
    switch (n & 3) {
    case 0:
        return kernelsin(y[0], y[1]);
    case 1:
        return kernelcos(y[0], y[1]);
    case 2:
        return -kernelsin(y[0], y[1]);
    default:
        return -kernelcos(y[0], y[1]);
    }
}

double elemcos(double x)
{
    double y[2];
    std::uint32_t ix = static_cast<std::uint32_t>(asuint64(x) >> 32) & 0x7fffffff;

    if (ix <= 0x3fe921fb) {      // |x| ~< pi/4
        if (ix < 0x3e46a09e) {   // |x| < 2**-27 sqrt(2): cos x = 1
            fp_force_eval(x + 0x1p120);
            return 1.0;
        }
        return kernelcos(x, 0.0);
    }
    if (ix >= 0x7ff00000) // cos(inf or NaN) is NaN
        return x - x;
    unsigned n = static_cast<unsigned>(rempio2(x, y));
    switch (n & 3) {
    case 0:
        return kernelcos(y[0], y[1]);
    case 1:
        return -kernelsin(y[0], y[1]);
    case 2:
        return -kernelcos(y[0], y[1]);
    default:
        return kernelsin(y[0], y[1]);
    }
}
