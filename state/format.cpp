// The number text of state/format.h. std::to_chars with a precision is
// defined to give printf's digits for the same conversion, without the
// locale, the stream machinery or the multi-precision division of glibc.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "state/format.h"

bool consolequiet = false;

namespace {

#if defined(__cpp_lib_to_chars) && LDBL_MANT_DIG >= 64 && LDBL_MAX_10_EXP >= 400
#define PELOR_FAST_DIGITS 1

// The powers 10^k, k = -300 to 345, each the long double nearest to it
// (strtold rounds correctly), made on first use.
struct tenpowers {
    static const int low = -300;
    static const int high = 345;
    long double p[high - low + 1];
    __attribute__((noinline)) tenpowers()
    {
        for (int k = low; k <= high; k++) {
            char text[16];
            std::snprintf(text, sizeof text, "1e%d", k);
            p[k - low] = std::strtold(text, nullptr);
        }
    }
};

const tenpowers& tens()
{
    static const tenpowers table;
    return table;
}

const std::uint64_t powersof10[18] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                      10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                      100000000000ull, 1000000000000ull, 10000000000000ull,
                                      100000000000000ull, 1000000000000000ull, 10000000000000000ull,
                                      100000000000000000ull};

// S = v 10^k as a long double product for a finite v > 0: the power and
// the product each round once, by at most 2^-64 of their value, so S lies
// within 1.1e-19 S of the exact number; below 1e17 that is within 0.011.
// False for k outside the table.
inline __attribute__((always_inline)) bool scaled(double v, int k, long double& s)
{
    if (k < tenpowers::low || k > tenpowers::high)
        return false;
#if defined(__x86_64__) || defined(__i386__)
    // The bound needs the x87 unit's 64-bit significand and rounding to
    // nearest (the control word's precision bits 11, rounding bits 00, as
    // the system starts a process); any other setting goes to to_chars.
    unsigned short control;
    __asm__("fnstcw %0" : "=m"(control));
    if ((control & 0x0f00) != 0x0300)
        return false;
#endif
    s = static_cast<long double>(v) * tens().p[k - tenpowers::low];
    return true;
}

// The whole number nearest to the exact v 10^k from its product S below
// 1e17: the exact number lies within 1.1e-19 S of S, so when S's fraction
// lies further than that from a half, the exact number rounds to the same
// whole number. False near a tie or from 1e17 on (the caller then asks
// to_chars, which rounds the exact value, ties to even as printf does).
inline __attribute__((always_inline)) bool rounded(long double s, std::uint64_t& n)
{
    if (!(s < 1.0e17L))
        return false;
    // The nearest whole number in the processor's rounding (to nearest),
    // one instruction; the difference is exact (s < 2^57 keeps 7 bits of
    // fraction).
#if defined(__x86_64__) || defined(__i386__)
    long long nearest;
    __asm__("fistpll %0" : "=m"(nearest) : "t"(s) : "st");
#else
    const long long nearest = std::llrint(s);
#endif
    const long double off = s - static_cast<long double>(nearest);
    // The limit 0.5 - 1.1e-19 S with room to spare: 2e-19 S, and 1e-15 for
    // the rounding of the limit's own arithmetic (some 3e-20); 0.48 near
    // 1e17, 0.5 - 1e-15 for the seven digits of "%e".
    if (std::fabs(off) >= (0.5L - 1e-15L) - s * 2e-19L)
        return false;
    n = static_cast<std::uint64_t>(nearest);
    return true;
}

// The first count (1 to 17) significant digits of a finite v > 0 rounded
// to nearest, as a whole number n of count digits, and the decimal
// exponent x of the first (v = n 10^(x - count + 1) once rounded); false
// where rounded is.
inline __attribute__((always_inline)) bool significantdigits(double v, int count, std::uint64_t& n, int& x)
{
    // The powers of ten below 2^63 as long doubles, exact.
    static const long double whole[19] = {1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L, 1e7L, 1e8L, 1e9L,
                                          1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    int e2 = static_cast<int>(bits >> 52) - 1022; // 2^(e2-1) <= v < 2^e2
    if (e2 == -1022)
        std::frexp(v, &e2); // subnormal
    // floor(log10 v) is x or x + 1 for x = floor((e2 - 1) log10(2)), with
    // log10(2) as 315653 / 2^20, which gives the same floor for every
    // exponent of a double (checked from -1200 to 1200; the shift rounds
    // toward minus infinity).
    x = ((e2 - 1) * 315653) >> 20;
    long double s;
    if (!scaled(v, count - 1 - x, s))
        return false;
    if (s >= whole[count]) {
        x++;
        if (!scaled(v, count - 1 - x, s))
            return false;
    }
    // Below the lowest count-digit number only where the product lies
    // within its error of a power of ten: to_chars decides there.
    if (s < whole[count - 1] || !rounded(s, n))
        return false;
    if (n == powersof10[count]) {
        n = powersof10[count - 1];
        x++;
    }
    return true;
}

const char pairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The eight decimal digits of n below 10^8, leading zeros included, at
// text: two halves of four digits, each two pairs, so no step waits on more
// than two divisions (by constants: multiplications).
inline void eightdigits(char* text, std::uint32_t n)
{
    const std::uint32_t high = n / 10000, low = n % 10000;
    std::memcpy(text, pairs + 2 * (high / 100), 2);
    std::memcpy(text + 2, pairs + 2 * (high % 100), 2);
    std::memcpy(text + 4, pairs + 2 * (low / 100), 2);
    std::memcpy(text + 6, pairs + 2 * (low % 100), 2);
}

// The count (at most 18) decimal digits of n, leading zeros included, at
// the end of text (24 bytes); returns where they begin. The upper ten
// digits only when they are asked for (count above 8).
const char* digitsof(std::uint64_t n, int count, char* text)
{
    eightdigits(text + 16, static_cast<std::uint32_t>(n % 100000000u));
    if (count > 8) {
        const std::uint64_t high = n / 100000000u; // below 10^10
        eightdigits(text + 8, static_cast<std::uint32_t>(high % 100000000u));
        std::memcpy(text + 6, pairs + 2 * (high / 100000000u), 2);
    }
    return text + 24 - count;
}

char* exponenttext(char* p, int x)
{
    *p++ = 'e';
    *p++ = x < 0 ? '-' : '+';
    int a = x < 0 ? -x : x;
    if (a >= 100) {
        *p++ = static_cast<char>('0' + a / 100);
        a %= 100;
    }
    std::memcpy(p, pairs + 2 * a, 2);
    return p + 2;
}

// printf's text of a zero (either sign) in the conversions below.
char* zerotext(char* p, bool negative, char kind, int precision)
{
    if (negative)
        *p++ = '-';
    *p++ = '0';
    if (kind == 'g')
        return p;
    if (precision > 0) {
        *p++ = '.';
        std::memset(p, '0', static_cast<size_t>(precision));
        p += precision;
    }
    if (kind == 'e') {
        std::memcpy(p, "e+00", 4);
        p += 4;
    }
    return p;
}

// "%e" (six places, printf's default) of a finite nonzero v: the seven
// digits as eight with a leading zero, whose place the first digit takes
// before the point; nullptr where the digits are not certain, for zero,
// infinities and NaN. The report's most common conversion, kept apart
// from fastdoubletext so that its call saves few registers.
__attribute__((noinline)) char* exponentsix(char* p, double v)
{
    const double magnitude = std::fabs(v);
    std::uint64_t n;
    int x;
    if (!(magnitude > 0.0 && magnitude <= 1.7976931348623157e308) || !significantdigits(magnitude, 7, n, x))
        return nullptr;
    if (std::signbit(v))
        *p++ = '-';
    eightdigits(p, static_cast<std::uint32_t>(n));
    p[0] = p[1];
    p[1] = '.';
    return exponenttext(p + 8, x);
}

// printf's text of the conversions the lines use most, from the rounded
// digits: "%.Pe" for P up to 16, "%.Pf" for P up to 17 below 1e17 / 10^P,
// and "%.17g"; nullptr where the digits are not certain, for zero,
// infinities and NaN, and for any other conversion.
char* fastdoubletext(char* p, double v, char kind, int precision)
{
    const double magnitude = std::fabs(v);
    const bool negative = std::signbit(v);
    if (magnitude == 0.0)
        return precision <= 16 ? zerotext(p, negative, kind, precision) : nullptr;
    if (!(magnitude <= 1.7976931348623157e308))
        return nullptr;
    char text[24];
    const char* digits;
    std::uint64_t n;
    int x;
    if (kind == 'e') {
        if (precision > 16 || !significantdigits(magnitude, precision + 1, n, x))
            return nullptr;
        digits = digitsof(n, precision + 1, text);
        if (negative)
            *p++ = '-';
        *p++ = digits[0];
        if (precision > 0) {
            *p++ = '.';
            for (int i = 1; i <= precision; i++)
                *p++ = digits[i];
        }
        return exponenttext(p, x);
    }
    if (kind == 'f') {
        long double s;
        if (precision > 17 || !scaled(magnitude, precision, s) || !rounded(s, n))
            return nullptr;
        if (negative)
            *p++ = '-';
        const std::uint64_t unit = powersof10[precision];
        std::uint64_t whole = n / unit;
        if (whole < 10) {
            // Most fixed numbers of the lines lie below 10.
            *p++ = static_cast<char>('0' + whole);
        } else {
            char wholetext[20];
            int count = 0;
            do {
                wholetext[count++] = static_cast<char>('0' + whole % 10);
                whole /= 10;
            } while (whole > 0);
            while (count > 0)
                *p++ = wholetext[--count];
        }
        if (precision == 0)
            return p;
        *p++ = '.';
        if (precision <= 8) {
            // Eight digits, the last precision of them kept: eight bytes
            // copied, precision taken (the callers leave room for 40).
            char eight[16] = {};
            eightdigits(eight, static_cast<std::uint32_t>(n % unit));
            std::memcpy(p, eight + 8 - precision, 8);
            return p + precision;
        }
        digits = digitsof(n % unit, precision, text);
        for (int i = 0; i < precision; i++)
            *p++ = digits[i];
        return p;
    }
    if (kind != 'g' || precision != 17 || !significantdigits(magnitude, 17, n, x))
        return nullptr;
    // Exponent form below 1e-4 and from 1e17 on, fixed otherwise, trailing
    // zeros and a bare point dropped. The digits are copied 16 or 17 at a
    // time, from a buffer with room behind them, into the caller's room
    // (at most 36 bytes written), the end then set by their count.
    char wide[48] = {};
    digits = digitsof(n, 17, wide);
    int count = 17;
    while (count > 1 && digits[count - 1] == '0')
        count--;
    if (negative)
        *p++ = '-';
    if (x < -4 || x >= 17) {
        p[0] = digits[0];
        if (count == 1)
            return exponenttext(p + 1, x);
        p[1] = '.';
        std::memcpy(p + 2, digits + 1, 16);
        return exponenttext(p + 1 + count, x);
    }
    if (x >= 0) {
        std::memcpy(p, digits, 17);
        if (count <= x + 1)
            return p + x + 1;
        p[x + 1] = '.';
        std::memcpy(p + x + 2, digits + x + 1, 16);
        return p + count + 1;
    }
    std::memcpy(p, "0.0000", 6); // "0." and the -x - 1 zeros after the point
    p += 1 - x;
    std::memcpy(p, digits, 17);
    return p + count;
}

#endif

// v in printf's conversion kind ('e', 'f' or 'g') with the precision, into
// [first, last); the end of the text, or nullptr when it does not fit. The
// usual cases come from fastdoubletext, some ten times cheaper than
// to_chars (the Ryu printf tables, some 600 instructions a number); the
// rest from to_chars. A C++ library without floating to_chars (the
// browser build's) asks snprintf, whose text to_chars is defined to
// reproduce.
char* doubletext(char* first, char* last, double v, char kind, int precision)
{
#if defined(__cpp_lib_to_chars)
#if defined(PELOR_FAST_DIGITS)
    // The longest fast text: "%.16e" of a negative number, 24 characters;
    // "%.8f" and below may write 8 beyond their text, 27 bytes at most;
    // "%.17g" writes up to 36.
    if (last - first >= 40) {
        char* end = fastdoubletext(first, v, kind, precision);
        if (end != nullptr)
            return end;
    }
#endif
    std::chars_format form = kind == 'e'   ? std::chars_format::scientific
                             : kind == 'f' ? std::chars_format::fixed
                                           : std::chars_format::general;
    std::to_chars_result r = std::to_chars(first, last, v, form, precision);
    return r.ec == std::errc() ? r.ptr : nullptr;
#else
    const char* format = kind == 'e' ? "%.*e" : kind == 'f' ? "%.*f" : "%.*g";
    int n = std::snprintf(first, static_cast<size_t>(last - first), format, precision, v);
    return n >= 0 && n < last - first ? first + n : nullptr;
#endif
}

} // namespace

void appendg17(std::string& out, double v)
{
    char text[48];
    char* end = doubletext(text, text + sizeof text, v, 'g', 17);
    out.append(text, static_cast<size_t>(end - text));
}

namespace {

// One conversion as the format spells it.
struct conversion {
    bool left = false;  // flag '-': padded on the right
    int width = 0;
    int precision = -1; // -1: none given
    bool islong = false;
    char kind = 0;
};

// Reads the conversion after a '%' at p (p past the '%'); false for one
// this routine leaves to vfprintf.
bool readconversion(const char*& p, conversion& c)
{
    // Most conversions are a bare letter.
    switch (*p) {
    case 'd': case 'i': case 'c': case 's': case 'e': case 'f': case 'g':
        c.kind = *p++;
        return true;
    default:
        break;
    }
    for (; *p == '-'; p++)
        c.left = true;
    if (*p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '*')
        return false;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (c.width > 100000)
            return false;
        c.width = c.width * 10 + (*p - '0');
    }
    if (*p == '.') {
        p++;
        if (*p == '*')
            return false;
        c.precision = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            if (c.precision > 100000)
                return false;
            c.precision = c.precision * 10 + (*p - '0');
        }
    }
    if (*p == 'l') {
        c.islong = true;
        p++;
    }
    c.kind = *p;
    if (c.kind == '\0')
        return false;
    p++;
    switch (c.kind) {
    case 'd': case 'i': return c.precision < 0;
    case 'c': return c.precision < 0 && !c.islong;
    case 's': return c.precision < 0 && !c.islong;
    case 'e': case 'f': case 'g': return true;
    default: return false;
    }
}

// One line's text in a buffer of longest bytes (the stream's own or one on
// the stack), each piece written in place; a piece that does not fit makes
// the whole line printf's (vfprintf writes it, the same text).
struct linetext {
    static const size_t longest = 4096;
    char* at;
    char* const end;
};

// The piece just written at [start, out.at) widened with blanks to the
// conversion's width, on the left or (flag '-') on the right.
bool widen(linetext& out, char* start, const conversion& c)
{
    const size_t length = static_cast<size_t>(out.at - start);
    if (c.width <= 0 || static_cast<size_t>(c.width) <= length)
        return true;
    const size_t pad = static_cast<size_t>(c.width) - length;
    if (pad > static_cast<size_t>(out.end - out.at))
        return false;
    if (c.left) {
        std::memset(out.at, ' ', pad);
    } else {
        std::memmove(start + pad, start, length);
        std::memset(start, ' ', pad);
    }
    out.at += pad;
    return true;
}

bool put(linetext& out, const char* piece, size_t length)
{
    if (length > static_cast<size_t>(out.end - out.at))
        return false;
    std::memcpy(out.at, piece, length);
    out.at += length;
    return true;
}

// The line in [first, last); its end, or nullptr (args partly used) when
// vfprintf must write it.
char* formatinto(char* first, char* last, const char* format, va_list args)
{
    linetext out{first, last};
    for (const char* p = format;;) {
#if defined(__GLIBC__)
        const char* next = strchrnul(p, '%');
#else
        const char* next = std::strchr(p, '%');
        if (next == nullptr)
            next = p + std::strlen(p);
#endif
        if (!put(out, p, static_cast<size_t>(next - p)))
            return nullptr;
        p = next;
        if (*p == '\0')
            return out.at;
        p++;
        if (*p == '%') {
            if (!put(out, "%", 1))
                return nullptr;
            p++;
            continue;
        }
        conversion c;
        if (!readconversion(p, c))
            return nullptr;
        char* const start = out.at;
        switch (c.kind) {
        case 'd':
        case 'i': {
            std::to_chars_result r = c.islong ? std::to_chars(out.at, out.end, va_arg(args, long))
                                              : std::to_chars(out.at, out.end, va_arg(args, int));
            if (r.ec != std::errc())
                return nullptr;
            out.at = r.ptr;
            break;
        }
        case 'c': {
            const char ch = static_cast<char>(static_cast<unsigned char>(va_arg(args, int)));
            if (!put(out, &ch, 1))
                return nullptr;
            break;
        }
        case 's': {
            const char* str = va_arg(args, const char*);
            if (str == nullptr || !put(out, str, std::strlen(str)))
                return nullptr;
            break;
        }
        default: {
            const double v = va_arg(args, double);
            const int precision = c.precision < 0 ? 6 : c.precision;
            char* text = nullptr;
#if defined(PELOR_FAST_DIGITS)
            // The fast texts write 36 bytes at most (doubletext).
            if (out.end - out.at >= 40) {
                if (c.kind == 'e' && precision == 6)
                    text = exponentsix(out.at, v);
                if (text == nullptr)
                    text = fastdoubletext(out.at, v, c.kind, precision);
            }
#endif
            if (text == nullptr) {
                char other[512];
                text = doubletext(other, other + sizeof other, v, c.kind, precision);
                if (text == nullptr || !put(out, other, static_cast<size_t>(text - other)))
                    return nullptr;
                text = out.at;
            }
            out.at = text;
            break;
        }
        }
        if (!widen(out, start, c))
            return nullptr;
    }
}

// The line's bytes to the stream. On glibc, bytes that fit the room left in
// a fully buffered stream's buffer are copied there, as the stream's own
// putc_unlocked does one by one (a line-buffered or unbuffered stream keeps
// no room, so it goes through fwrite and its flushing rules).
void writeline(FILE* out, const char* text, size_t size)
{
#if defined(__GLIBC__)
    if (out->_IO_write_ptr < out->_IO_write_end && static_cast<size_t>(out->_IO_write_end - out->_IO_write_ptr) >= size) {
        std::memcpy(out->_IO_write_ptr, text, size);
        out->_IO_write_ptr += size;
        return;
    }
    fwrite_unlocked(text, 1, size, out);
#else
    std::fwrite(text, 1, size, out);
#endif
}

} // namespace

void formatline(FILE* out, const char* format, va_list args)
{
    va_list again;
    va_copy(again, args);
#if defined(__GLIBC__)
    // The report file is written by the model's thread alone, so its
    // stream's lock guards nothing (the console may be shared with a
    // caller's threads and keeps it). Where its buffer has room for the
    // longest line, the line is formed there and the stream's pointer moved
    // past it, as putc_unlocked moves it; a line left to vfprintf leaves
    // the pointer, and vfprintf writes over the room.
    if (out != stdout && out->_IO_write_ptr < out->_IO_write_end &&
        static_cast<size_t>(out->_IO_write_end - out->_IO_write_ptr) >= linetext::longest) {
        char* end = formatinto(out->_IO_write_ptr, out->_IO_write_ptr + linetext::longest, format, args);
        if (end != nullptr)
            out->_IO_write_ptr = end;
        else
            std::vfprintf(out, format, again);
        va_end(again);
        return;
    }
#endif
    char text[linetext::longest];
    char* end = formatinto(text, text + sizeof text, format, args);
    if (end == nullptr) {
        std::vfprintf(out, format, again);
    } else if (out != stdout) {
        writeline(out, text, static_cast<size_t>(end - text));
    } else {
        flockfile(out);
        writeline(out, text, static_cast<size_t>(end - text));
        funlockfile(out);
    }
    va_end(again);
}

void consolef(const char* format, ...)
{
    if (consolequiet)
        return;
    va_list args;
    va_start(args, format);
    formatline(stdout, format, args);
    va_end(args);
}
