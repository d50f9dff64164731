// The number and line text formed without glibc's printf against printf's
// own for the same arguments: "%.17g" for the batch, every conversion the
// dialogue's console and report lines use over random values, the lines
// left to vfprintf, and the console switch.
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <climits>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <unistd.h>

#include "state/format.h"

namespace {

// What formatline writes, read back from a memory stream.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&data, &size);
    va_list args;
    va_start(args, format);
    formatline(out, format, args);
    va_end(args);
    std::fclose(out);
    std::string text(data, size);
    std::free(data);
    return text;
}

std::string printfs(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printfs(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(&text[0], text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(n));
    return text;
}

// Random doubles of every kind: any bit pattern (every exponent,
// subnormals, infinities, NaNs), the model's magnitudes of either sign,
// and short decimals, where rounding at the last printed digit decides.
std::vector<double> randomdoubles(std::mt19937_64& bits, int count)
{
    std::uniform_real_distribution<double> decade(-30.0, 40.0);
    std::uniform_int_distribution<int> digits(1, 17);
    std::vector<double> values;
    while (static_cast<int>(values.size()) < count) {
        std::uint64_t b = bits();
        double v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
        values.push_back(std::pow(10.0, decade(bits)) * (b & 1 ? -1 : 1));
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", digits(bits) - 1, values.back());
        values.push_back(std::strtod(text, nullptr));
        std::snprintf(text, sizeof text, "%.*f", digits(bits) % 9, values.back() / 1e10);
        values.push_back(std::strtod(text, nullptr));
    }
    return values;
}

std::uint64_t powerof10(int k)
{
    std::uint64_t p = 1;
    while (k-- > 0)
        p *= 10;
    return p;
}

std::string printed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

} // namespace

TEST(AppendG17, SameTextAsPrintfOverRandomDoubles)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> values = {
        0.0, -0.0, inf, -inf, nan, -nan, DBL_MAX, -DBL_MAX, DBL_MIN, DBL_TRUE_MIN, -DBL_TRUE_MIN,
        1.0, 0.1, 1.0e16, 1.0e17, 9.9999999999999999e16, 1.0e-4, 9.9999999999999991e-5, 1.0e-5,
        123456789012345678.0, 0.5, 2.5, 5.0e-324, 1.7976931348623157e308, 1.0 / 3.0,
    };
    std::mt19937_64 bits(20261225);
    std::uniform_real_distribution<double> decade(-30.0, 40.0);
    std::uniform_int_distribution<int> digits(1, 17);
    for (int i = 0; i < 200000; i++) {
        std::uint64_t b = bits();
        double v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v); // any bit pattern: every exponent, subnormals, NaNs
        values.push_back(std::pow(10.0, decade(bits)) * (b & 1 ? -1 : 1)); // the model's magnitudes
        // Short decimals, where the seventeenth digit and the trailing
        // zeros decide the text.
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", digits(bits) - 1, values.back());
        values.push_back(std::strtod(text, nullptr));
    }
    int wrong = 0;
    for (double v : values) {
        std::string out = "x,";
        appendg17(out, v);
        std::string expect = "x," + printed(v);
        if (std::isnan(v)) // the sign of a NaN is printf's to choose; the spelling is not
            expect = std::signbit(v) ? "x,-nan" : "x,nan";
        if (out != expect && ++wrong <= 10)
            ADD_FAILURE() << out << " against printf's " << expect;
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AppendG17, SameTextAsPrintfNearTiesAndPowersOfTen)
{
    // Where the seventeenth digit's rounding is closest to a tie, and where
    // the first digit's place changes: the digits are formed from a rounded
    // product there, so these are the arguments that could go wrong.
    std::vector<double> values;
    std::mt19937_64 bits(20270104);
    // Exact ties: k/4 with k odd below 2^53 has 16 whole digits and .25 or
    // .75, eighteen digits in all, the last a 5; scaled by powers of two
    // the same holds in other ranges of numbers.
    std::uniform_int_distribution<std::uint64_t> odd(std::uint64_t(1) << 51, (std::uint64_t(1) << 53) - 1);
    for (int i = 0; i < 20000; i++) {
        double tie = static_cast<double>(odd(bits) | 1) / 4;
        values.push_back(tie);
        values.push_back(std::ldexp(tie, static_cast<int>(bits() % 200) - 100));
    }
    // Near ties: a random 17-digit decimal with a 5 appended, read as the
    // nearest double, and its neighbours.
    std::uniform_real_distribution<double> decade(-300.0, 300.0);
    for (int i = 0; i < 20000; i++) {
        char text[64];
        std::snprintf(text, sizeof text, "%.16e", std::pow(10.0, decade(bits)));
        std::string digits(text);
        size_t e = digits.find('e');
        digits.insert(e, "5");
        double near = std::strtod(digits.c_str(), nullptr);
        double down = near, up = near;
        for (int step = 0; step < 3; step++) {
            values.push_back(down);
            values.push_back(up);
            down = std::nextafter(down, 0.0);
            up = std::nextafter(up, HUGE_VAL);
        }
    }
    // Every power of ten of the doubles and its neighbours, with either sign.
    for (int k = -323; k <= 308; k++) {
        char text[16];
        std::snprintf(text, sizeof text, "1e%d", k);
        double p = std::strtod(text, nullptr);
        double down = p, up = p;
        for (int step = 0; step < 3; step++) {
            values.push_back(down);
            values.push_back(-up);
            down = std::nextafter(down, 0.0);
            up = std::nextafter(up, HUGE_VAL);
        }
    }
    int wrong = 0;
    for (double v : values) {
        std::string out;
        appendg17(out, v);
        if (out != printed(v) && ++wrong <= 10)
            ADD_FAILURE() << out << " against printf's " << printed(v);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(FormatLine, ExponentAndFixedTextAsPrintfNearTies)
{
    // A decimal of P + 1 significant digits (or P decimals) with a 5 after
    // them, read as the nearest double, and its neighbours: the rounding of
    // the last printed digit is then as close to a tie as doubles come,
    // within the digits' error bound or just outside it.
    std::mt19937_64 bits(104);
    std::uniform_real_distribution<double> decade(-300.0, 300.0);
    std::uniform_real_distribution<double> modest(-6.0, 12.0);
    int wrong = 0;
    for (int precision = 0; precision <= 17; precision++) {
        const std::string e = "v=%." + std::to_string(precision) + "e.";
        const std::string f = "v=%." + std::to_string(precision) + "f.";
        for (int i = 0; i < 3000; i++) {
            char text[400];
            std::snprintf(text, sizeof text, "%.*e", precision, std::pow(10.0, decade(bits)));
            std::string digits(text);
            digits.insert(digits.find('e'), "5");
            double neare = std::strtod(digits.c_str(), nullptr);
            std::snprintf(text, sizeof text, "%.*f5", precision, std::pow(10.0, modest(bits)));
            double nearf = std::strtod(text, nullptr);
            // Exact ties, which printf rounds to even: a whole number of
            // P + 2 digits ending in 5 for "%e" (exact below 2^53), and an
            // odd multiple of 2^-(P + 1) above a whole number for "%f".
            std::uint64_t lead = powerof10(precision + 1) + bits() % (9 * powerof10(precision + 1));
            const double tiee = precision <= 14 ? static_cast<double>(lead * 10 + 5) : neare;
            const double tief = std::ldexp(static_cast<double>(2 * (bits() % 1000) + 1), -(precision + 1)) +
                                static_cast<double>(bits() % 100000);
            for (double v : {neare, std::nextafter(neare, 0.0), std::nextafter(neare, HUGE_VAL), -neare, nearf,
                             std::nextafter(nearf, 0.0), std::nextafter(nearf, HUGE_VAL), -nearf, tiee,
                             std::nextafter(tiee, 0.0), -tiee, tief, std::nextafter(tief, HUGE_VAL), -tief}) {
                for (const std::string& spec : {e, f}) {
                    std::string ours = formatted(spec.c_str(), v), theirs = printfs(spec.c_str(), v);
                    if (ours != theirs && ++wrong <= 10)
                        ADD_FAILURE() << ours << " against printf's " << theirs;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

#if defined(__x86_64__) || defined(__i386__)
TEST(AppendG17, SameTextAsPrintfWithTheX87UnitAtDoublePrecision)
{
    // The digits come from an x87 product whose bound holds at its full
    // precision; a process that set the unit to 53 bits (or another
    // rounding) must still get printf's text.
    unsigned short saved, reduced;
    __asm__("fnstcw %0" : "=m"(saved));
    reduced = static_cast<unsigned short>((saved & ~0x0f00) | 0x0200);
    std::mt19937_64 bits(53);
    std::uniform_real_distribution<double> decade(-30.0, 40.0);
    std::vector<double> values;
    for (int i = 0; i < 20000; i++)
        values.push_back(std::pow(10.0, decade(bits)));
    std::vector<std::string> ours;
    __asm__ volatile("fldcw %0" : : "m"(reduced));
    for (double v : values) {
        std::string out;
        appendg17(out, v);
        ours.push_back(out + " " + formatted("%e %.3f", v, v));
    }
    __asm__ volatile("fldcw %0" : : "m"(saved));
    int wrong = 0;
    for (size_t i = 0; i < values.size(); i++) {
        std::string theirs = printed(values[i]) + " " + printfs("%e %.3f", values[i], values[i]);
        if (ours[i] != theirs && ++wrong <= 10)
            ADD_FAILURE() << ours[i] << " against printf's " << theirs;
    }
    EXPECT_EQ(wrong, 0);
}
#endif

TEST(FormatLine, EveryDoubleConversionOfTheDialogueAsPrintf)
{
    // The floating conversions the console and report lines are written with.
    const char* const specs[] = {
        "%e", "%f", "%g", "%2.1f", "%1.8f", "%1.6f", "%1.5f", "%1.2f", "%.2f", "%3.3f", "%.4g",
        "%.17g", "%10.3e", "%-12.4f", "%lf", "%.0f", "%.0e",
    };
    std::mt19937_64 bits(1225);
    const std::vector<double> values = randomdoubles(bits, 100000);
    const double edges[] = {0.0, -0.0, 0.5, 1.5, 2.5, -0.05, 0.95, 9.9999995, 999999.5, 1e15, 1e16,
                            1e22, 1e23, 5e-324, DBL_MAX, -DBL_MAX, DBL_MIN};
    for (const char* spec : specs) {
        int wrong = 0;
        auto check = [&](double v) {
            std::string line = std::string("v=") + spec + ".\n";
            std::string ours = formatted(line.c_str(), v);
            std::string theirs = printfs(line.c_str(), v);
            if (ours != theirs && ++wrong <= 5)
                ADD_FAILURE() << spec << ": " << ours << " against printf's " << theirs;
        };
        for (double v : values)
            check(v);
        for (double v : edges)
            check(v);
        EXPECT_EQ(wrong, 0) << spec;
    }
}

TEST(FormatLine, IntegersCharactersStringsAndMixedLinesAsPrintf)
{
    std::mt19937_64 bits(2512);
    int wrong = 0;
    for (int i = 0; i < 100000; i++) {
        int n = static_cast<int>(bits());
        if (i % 3 == 0)
            n %= 1000;
        long ln = static_cast<long>(bits());
        char ch = static_cast<char>(32 + bits() % 95);
        std::string ours = formatted("%d|%2d|%i|%5d|%-4d|%ld|%c|%3c|%%|\n", n, n % 100, n, n, n, ln, ch, ch);
        std::string theirs = printfs("%d|%2d|%i|%5d|%-4d|%ld|%c|%3c|%%|\n", n, n % 100, n, n, n, ln, ch, ch);
        if (ours != theirs && ++wrong <= 5)
            ADD_FAILURE() << ours << " against printf's " << theirs;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(formatted("%d %d", INT_MIN, INT_MAX), printfs("%d %d", INT_MIN, INT_MAX));
    EXPECT_EQ(formatted("Starname = %s.\n", "Sun"), "Starname = Sun.\n");
    EXPECT_EQ(formatted("[%8s][%-8s][%s]", "ab", "cd", ""), "[      ab][cd      ][]");
    EXPECT_EQ(formatted("%c%c%c chem[%d] = %f      %f\n", 'H', ' ', ' ', 1, 0.7, 0.70000000001),
              "H   chem[1] = 0.700000      0.700000\n");
    EXPECT_EQ(formatted("Spectral type = %c%2.1f. ", 'G', 2.0), "Spectral type = G2.0. ");
    EXPECT_EQ(formatted("no conversion at all"), "no conversion at all");
    std::string nul = formatted("a%cb", 0);
    EXPECT_EQ(nul, std::string("a\0b", 3)); // a NUL character is written, as printf writes it
}

TEST(FormatLine, ConversionsItLeavesToVfprintfComeOutTheSame)
{
    // Flags, stars, other conversions and a null string: the whole line
    // goes to vfprintf, after conversions this routine had already read.
    EXPECT_EQ(formatted("%d then %+e", 7, 2.5), printfs("%d then %+e", 7, 2.5));
    EXPECT_EQ(formatted("%f %05.1f", 1.0, -2.25), printfs("%f %05.1f", 1.0, -2.25));
    EXPECT_EQ(formatted("%s %x %#g", "hex", 255u, 1.0), printfs("%s %x %#g", "hex", 255u, 1.0));
    EXPECT_EQ(formatted("%*d|%.*f", 6, 42, 2, 3.14159), printfs("%*d|%.*f", 6, 42, 2, 3.14159));
    EXPECT_EQ(formatted("% d %E %G %.3s", 5, 1e10, 1e-10, "abcdef"), printfs("% d %E %G %.3s", 5, 1e10, 1e-10, "abcdef"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-overflow"
#pragma GCC diagnostic ignored "-Wformat"
    const char* none = nullptr;
    EXPECT_EQ(formatted("%e and %s", 1.0, none), printfs("%e and %s", 1.0, none));
#pragma GCC diagnostic pop
}

TEST(FormatLine, LinesLongerThanItsBufferAsPrintf)
{
    // The line is formed in a buffer of 4096 bytes: text, a string or a
    // padding that crosses its end, at and around the end, goes to printf.
    for (size_t length : {4000, 4090, 4094, 4095, 4096, 4097, 5000, 70000}) {
        const std::string plain(length, 'x');
        const std::string text = plain + " %d %e\n";
        EXPECT_EQ(formatted(text.c_str(), 7, 2.5), printfs(text.c_str(), 7, 2.5)) << length;
        EXPECT_EQ(formatted("%s|%e", plain.c_str(), 2.5), printfs("%s|%e", plain.c_str(), 2.5)) << length;
        const std::string wide = "%e|%" + std::to_string(length) + "s|%-" + std::to_string(length) + "d|\n";
        EXPECT_EQ(formatted(wide.c_str(), 1.5, "ab", 3), printfs(wide.c_str(), 1.5, "ab", 3)) << length;
    }
}

namespace {

// formatline's line written through a call, for a table of arguments.
void writeline(FILE* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void writeline(FILE* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    formatline(out, format, args);
    va_end(args);
}

} // namespace

TEST(FormatLine, LinesFormedInAFullyBufferedStreamAsPrintf)
{
    // A report-like stream with a large buffer of its own: lines are formed
    // in its room while it has room for the longest line, and in a buffer
    // of their own near its end; a line left to vfprintf after a part of it
    // was formed, and lines longer than the longest, at every fill.
    FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    std::vector<char> buffer(65536);
    ASSERT_EQ(std::setvbuf(out, buffer.data(), _IOFBF, buffer.size()), 0);
    const std::string longline(5000, 'y');
    std::string expect;
    for (int i = 0; i < 3000; i++) {
        const double v = std::ldexp(1.0 + i, i % 60 - 30);
        switch (i % 5) {
        case 0:
            writeline(out, "Line %d: %e,[%f] %s.\n", i, v, v, "text");
            expect += printfs("Line %d: %e,[%f] %s.\n", i, v, v, "text");
            break;
        case 1:
            writeline(out, " %e   %e   %e   %e  ", v, -v, v / 3, 0.0);
            expect += printfs(" %e   %e   %e   %e  ", v, -v, v / 3, 0.0);
            break;
        case 2:
            writeline(out, "%d then %+e\n", i, v); // vfprintf's, after the %d was formed
            expect += printfs("%d then %+e\n", i, v);
            break;
        case 3:
            writeline(out, "%s|%e\n", longline.c_str(), v); // beyond the longest line
            expect += printfs("%s|%e\n", longline.c_str(), v);
            break;
        default:
            writeline(out, "%-12.4f|%10.3e|%c\n", v, v, 'A' + i % 26);
            expect += printfs("%-12.4f|%10.3e|%c\n", v, v, 'A' + i % 26);
            break;
        }
    }
    ASSERT_EQ(std::fflush(out), 0);
    std::rewind(out);
    std::string written(expect.size() + 1, '\0');
    written.resize(std::fread(&written[0], 1, written.size(), out));
    std::fclose(out);
    EXPECT_EQ(written.size(), expect.size());
    EXPECT_TRUE(written == expect);
}

TEST(ConsoleF, WritesOnlyWhileSomebodyReads)
{
    std::fflush(stdout);
    char path[] = "/tmp/pelor-consolef-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    int saved = dup(1);
    ASSERT_GE(saved, 0);
    ASSERT_EQ(dup2(fd, 1), 1);
    consolef("shown %d %e|", 1, 2.5);
    consolequiet = true;
    consolef("hidden %d %e|", 2, 3.5);
    consolequiet = false;
    consolef("shown %s|", "again");
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    char text[128] = {0};
    ssize_t n = pread(fd, text, sizeof text - 1, 0);
    close(fd);
    unlink(path);
    ASSERT_GE(n, 0);
    EXPECT_STREQ(text, "shown 1 2.500000e+00|shown again|");
}
