// The program's own exp, log, pow and log10 against the bits the GNU C
// library returns on an x86-64 processor without fused multiply-add, for
// the hard cases: zeros, infinities, NaNs, subnormals, the overflow and
// underflow edges, arguments next to 1, integer and half-integer powers of
// negative numbers, and arguments where the fused multiply-add library or
// the browser build's C library rounds the other way.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "state/elementary.h"

namespace {

std::uint64_t bitsof(double d)
{
    std::uint64_t i;
    std::memcpy(&i, &d, sizeof i);
    return i;
}

// The inverse of bitsof. It lets a table name values that are awkward to write in decimal, such as
// -0.0 or one particular subnormal: frombits(1) is 2**-1074, the smallest positive double.
double frombits(std::uint64_t i)
{
    double d;
    // Copying the bytes is the defined way to reinterpret them. Reading the integer through a
    // double pointer would break the aliasing rules, and an optimising compiler could then reorder
    // the accesses.
    std::memcpy(&d, &i, sizeof d);
    return d;
}

// One row of a table. Rows are filled by position, so the order of the fields matters: name, x, y,
// want. Rows for functions of one argument still need a y, written as zero, to keep want in the
// fourth place.
struct Case {
    // Chooses the function by its text. The loops end in a catch-all branch, so a misspelt name is
    // not reported: it runs pow in the first table and cos in the sin and cos table.
    const char *fn;
    std::uint64_t x, y; // arguments (y for pow only)
    // The whole pattern must match, which includes the sign of a zero and the sign bit of a NaN.
    // The log rows with a negative argument want 0xfff8000000000000, the log10 rows
    // 0x7ff8000000000000.
    std::uint64_t want; // result
};

// Many rows come in neighbouring pairs that pin an edge from both sides. For exp,
// 0x40862e42fefa39ef (about 709.78) still gives a finite result, and the next double, ending in
// f0, gives infinity. At the other end, the argument ending in 3051 gives the smallest subnormal
// and the one ending in 3052 gives zero. The pow rows also follow the sign: (-2)**3 wants
// 0xc020000000000000, which is -8, and (-0.5)**1075 underflows but must keep the minus sign of an
// odd power, so it wants -0.0.
const Case cases[] = {
    {"exp", 0x0000000000000000ull, 0, 0x3ff0000000000000ull},
    {"exp", 0x8000000000000000ull, 0, 0x3ff0000000000000ull},
    {"exp", 0x7ff0000000000000ull, 0, 0x7ff0000000000000ull},
    {"exp", 0xfff0000000000000ull, 0, 0x0000000000000000ull},
    {"exp", 0x0000000000000001ull, 0, 0x3ff0000000000000ull},
    {"exp", 0x8000000000000001ull, 0, 0x3ff0000000000000ull},
    {"exp", 0x3c90000000000000ull, 0, 0x3ff0000000000000ull},
    {"exp", 0xbc90000000000000ull, 0, 0x3ff0000000000000ull},
    {"exp", 0x3ca0000000000000ull, 0, 0x3ff0000000000000ull},
    {"exp", 0x3ff0000000000000ull, 0, 0x4005bf0a8b145769ull},
    {"exp", 0xbff0000000000000ull, 0, 0x3fd78b56362cef38ull},
    {"exp", 0x3fe0000000000000ull, 0, 0x3ffa61298e1e069cull},
    {"exp", 0x4024000000000000ull, 0, 0x40d5829dcf950560ull},
    {"exp", 0xc024000000000000ull, 0, 0x3f07cd79b5647c9bull},
    {"exp", 0x40862e42fefa39efull, 0, 0x7fefffffffffff2aull},
    {"exp", 0x40862e42fefa39f0ull, 0, 0x7ff0000000000000ull},
    {"exp", 0xc086232bdd7abcd2ull, 0, 0x001000000000007cull},
    {"exp", 0xc086232bdd7abcd4ull, 0, 0x000ffffffffffc7cull},
    {"exp", 0xc0874385446d71c3ull, 0, 0x0000000000000001ull},
    {"exp", 0xc0874910d52d3051ull, 0, 0x0000000000000001ull},
    {"exp", 0xc0874910d52d3052ull, 0, 0x0000000000000000ull},
    {"exp", 0xc08f400000000000ull, 0, 0x0000000000000000ull},
    {"exp", 0x408f400000000000ull, 0, 0x7ff0000000000000ull},
    {"exp", 0x4080000000000000ull, 0, 0x6e19476504ba852eull},
    {"exp", 0xc080000000000000ull, 0, 0x11c44109edb20931ull},
    {"exp", 0x407ffffffffffffeull, 0, 0x6e19476504ba8205ull},
    {"exp", 0x40026bb1bbb58975ull, 0, 0x40240000000082efull},
    {"exp", 0xc040e7ae147ae148ull, 0, 0x3ce2aaf57f66804bull},
    {"exp", 0xc0630a04189374bcull, 0, 0x323324c2f4c92b17ull},
    {"exp", 0xc046028f5c28f5c3ull, 0, 0x3bf682d7176436a8ull},
    {"exp", 0xc059a9999999999aull, 0, 0x36ae0277b1609d92ull},
    {"exp", 0x40862e42fefa39efull, 0, 0x7fefffffffffff2aull},
    {"exp", 0x3f1a36e2eb1c432dull, 0, 0x3ff00068dce3484eull},
    {"log", 0x0000000000000000ull, 0, 0xfff0000000000000ull},
    {"log", 0x8000000000000000ull, 0, 0xfff0000000000000ull},
    {"log", 0x7ff0000000000000ull, 0, 0x7ff0000000000000ull},
    {"log", 0xfff0000000000000ull, 0, 0xfff8000000000000ull},
    {"log", 0xbff0000000000000ull, 0, 0xfff8000000000000ull},
    {"log", 0x0000000000000001ull, 0, 0xc0874385446d71c3ull},
    {"log", 0x000fffffffffffffull, 0, 0xc086232bdd7abcd2ull},
    {"log", 0x0010000000000000ull, 0, 0xc086232bdd7abcd2ull},
    {"log", 0x7fefffffffffffffull, 0, 0x40862e42fefa39efull},
    {"log", 0x3ff0000000000000ull, 0, 0x0000000000000000ull},
    {"log", 0x3fefffffffffffffull, 0, 0xbca0000000000000ull},
    {"log", 0x3ff0000000000001ull, 0, 0x3cafffffffffffffull},
    {"log", 0x3fee000000000000ull, 0, 0xbfb08598b59e3a07ull},
    {"log", 0x3fee000000000000ull, 0, 0xbfb08598b59e3a07ull},
    {"log", 0x3ff1090000000000ull, 0, 0x3fb00c7c14184ec5ull},
    {"log", 0x3ff1090000000000ull, 0, 0x3fb00c7c14184ec5ull},
    {"log", 0x3fee000000000000ull, 0, 0xbfb08598b59e3a07ull},
    {"log", 0x3ff1000000000000ull, 0, 0x3faf0a30c01162a6ull},
    {"log", 0x4000000000000000ull, 0, 0x3fe62e42fefa39efull},
    {"log", 0x3fe0000000000000ull, 0, 0xbfe62e42fefa39efull},
    {"log", 0x4024000000000000ull, 0, 0x40026bb1bbb55516ull},
    {"log", 0x3fe6000000000000ull, 0, 0xbfd7fafa3bd8151cull},
    {"log", 0x3fe5ffffffffffffull, 0, 0xbfd7fafa3bd8151full},
    {"log", 0x40b68a0000000000ull, 0, 0x4021522388ece405ull},
    {"log", 0x01a56e1fc2f8f359ull, 0, 0xc085963447f87fb5ull},
    {"log", 0x7e37e43c8800759cull, 0, 0x4085963447f87fb5ull},
    {"log", 0x400921f9f01b866eull, 0, 0x3ff250cf662abf9aull},
    {"log", 0x3f12599ed7c6fbd2ull, 0, 0xc023224fd4dc5f10ull},
    {"log10", 0x0000000000000000ull, 0, 0xfff0000000000000ull},
    {"log10", 0x8000000000000000ull, 0, 0xfff0000000000000ull},
    {"log10", 0x7ff0000000000000ull, 0, 0x7ff0000000000000ull},
    {"log10", 0xfff0000000000000ull, 0, 0x7ff8000000000000ull},
    {"log10", 0xbff0000000000000ull, 0, 0x7ff8000000000000ull},
    {"log10", 0xfff0000000000000ull, 0, 0x7ff8000000000000ull},
    {"log10", 0x0000000000000001ull, 0, 0xc07434e6420f4374ull},
    {"log10", 0x000fffffffffffffull, 0, 0xc0733a7146f72a42ull},
    {"log10", 0x0010000000000000ull, 0, 0xc0733a7146f72a42ull},
    {"log10", 0x7fefffffffffffffull, 0, 0x40734413509f79ffull},
    {"log10", 0x3ff0000000000000ull, 0, 0x0000000000000000ull},
    {"log10", 0x4024000000000000ull, 0, 0x3ff0000000000000ull},
    {"log10", 0x4059000000000000ull, 0, 0x4000000000000000ull},
    {"log10", 0x4480f0cf064dd592ull, 0, 0x4036000000000000ull},
    {"log10", 0x44b52d02c7e14af6ull, 0, 0x4037000000000000ull},
    {"log10", 0x3ee4f8b588e368f1ull, 0, 0xc014000000000000ull},
    {"log10", 0x01a56e1fc2f8f359ull, 0, 0xc072c00000000000ull},
    {"log10", 0x3fb999999999999aull, 0, 0xbff0000000000000ull},
    {"log10", 0x4000000000000000ull, 0, 0x3fd34413509f79ffull},
    {"log10", 0x3fe0000000000000ull, 0, 0xbfd34413509f79ffull},
    {"log10", 0x3fefffffffffffffull, 0, 0xbc8bcb7b1526e50eull},
    {"log10", 0x3ff0000000000001ull, 0, 0x3c9bcb7b1526e50dull},
    {"log10", 0x40b68a0000000000ull, 0, 0x400e16e3584014a1ull},
    {"log10", 0x3e601b2b29a4692bull, 0, 0xc01e176d869b02a0ull},
    {"log10", 0x3feff7ced916872bull, 0, 0xbf3c79e5dbf022b6ull},
    {"log10", 0x3ff004189374bc6aull, 0, 0x3f3c729c93ddd23aull},
    {"log10", 0x4445857b549a9614ull, 0, 0x4034e65aa2ee31d6ull},
    {"pow", 0x0000000000000000ull, 0x0000000000000000ull, 0x3ff0000000000000ull},
    {"pow", 0x7ff8000000000000ull, 0x0000000000000000ull, 0x3ff0000000000000ull},
    {"pow", 0x3ff0000000000000ull, 0x7ff8000000000000ull, 0x3ff0000000000000ull},
    {"pow", 0x8000000000000000ull, 0xbff0000000000000ull, 0xfff0000000000000ull},
    {"pow", 0x0000000000000000ull, 0xbff0000000000000ull, 0x7ff0000000000000ull},
    {"pow", 0x8000000000000000ull, 0xc000000000000000ull, 0x7ff0000000000000ull},
    {"pow", 0x8000000000000000ull, 0x4008000000000000ull, 0x8000000000000000ull},
    {"pow", 0xfff0000000000000ull, 0x4008000000000000ull, 0xfff0000000000000ull},
    {"pow", 0xfff0000000000000ull, 0xc008000000000000ull, 0x8000000000000000ull},
    {"pow", 0xfff0000000000000ull, 0x4000000000000000ull, 0x7ff0000000000000ull},
    {"pow", 0xbff0000000000000ull, 0x7ff0000000000000ull, 0x3ff0000000000000ull},
    {"pow", 0x3fe0000000000000ull, 0x7ff0000000000000ull, 0x0000000000000000ull},
    {"pow", 0x4000000000000000ull, 0xfff0000000000000ull, 0x0000000000000000ull},
    {"pow", 0x3fe0000000000000ull, 0xfff0000000000000ull, 0x7ff0000000000000ull},
    {"pow", 0xc000000000000000ull, 0x4008000000000000ull, 0xc020000000000000ull},
    {"pow", 0xc000000000000000ull, 0x3fe0000000000000ull, 0xfff8000000000000ull},
    {"pow", 0xc020000000000000ull, 0x3fd5555555555555ull, 0xfff8000000000000ull},
    {"pow", 0xbff8000000000000ull, 0xc090cc0000000000ull, 0x98a1f149e35c134eull},
    {"pow", 0xbff8000000000000ull, 0x408ff80000000000ull, 0xe5555b657431b506ull},
    {"pow", 0xbfe0000000000000ull, 0x4090cc0000000000ull, 0x8000000000000000ull},
    {"pow", 0x4000000000000000ull, 0x4090000000000000ull, 0x7ff0000000000000ull},
    {"pow", 0x4000000000000000ull, 0x408ff80000000000ull, 0x7fe0000000000000ull},
    {"pow", 0x4000000000000000ull, 0xc090c80000000000ull, 0x0000000000000001ull},
    {"pow", 0x4000000000000000ull, 0xc090cc0000000000ull, 0x0000000000000000ull},
    {"pow", 0x4000000000000000ull, 0xc08ff40000000000ull, 0x000b504f333f9de6ull},
    {"pow", 0x4024000000000000ull, 0x4073400000000000ull, 0x7fe1ccf385ebc8a0ull},
    {"pow", 0x4024000000000000ull, 0x4073500000000000ull, 0x7ff0000000000000ull},
    {"pow", 0x4024000000000000ull, 0xc074300000000000ull, 0x0000000000000002ull},
    {"pow", 0x4024000000000000ull, 0xc074400000000000ull, 0x0000000000000000ull},
    {"pow", 0x4024000000000000ull, 0x3fd34413509f79e9ull, 0x3fffffffffffffe7ull},
    {"pow", 0x4024000000000000ull, 0xc004000000000000ull, 0x3f69e7c6e43390b7ull},
    {"pow", 0x4024000000000000ull, 0x4036000000000000ull, 0x4480f0cf064dd592ull},
    {"pow", 0x3ff0000000000001ull, 0x43d0000000000000ull, 0x7ff0000000000000ull},
    {"pow", 0x3ff0000000000001ull, 0x43e0000000000000ull, 0x7ff0000000000000ull},
    {"pow", 0x3fefffffffffffffull, 0x43e0000000000000ull, 0x0000000000000000ull},
    {"pow", 0x4008000000000000ull, 0x3bd0000000000000ull, 0x3ff0000000000000ull},
    {"pow", 0x3fd3333333333333ull, 0xbbd0000000000000ull, 0x3ff0000000000000ull},
    {"pow", 0x0000000000000001ull, 0x3fe0000000000000ull, 0x1e60000000000000ull},
    {"pow", 0x0000000000000001ull, 0xbfe0000000000000ull, 0x6180000000000000ull},
    {"pow", 0x000fffffffffffffull, 0x4000000000000000ull, 0x0000000000000000ull},
    {"pow", 0x7fefffffffffffffull, 0x3fe0000000000000ull, 0x5ff0000000000000ull},
    {"pow", 0x7fefffffffffffffull, 0x3ff000000006df38ull, 0x7ff0000000000000ull},
    {"pow", 0x3ff8000000000000ull, 0xc004000000000000ull, 0x3fd7398bf1d1ee70ull},
    {"pow", 0x401c000000000000ull, 0xbfe0000000000000ull, 0x3fd83091e6a7f7e7ull},
    // The fused multiply-add library rounds these otherwise.
    {"exp", 0x4074de8f9c085ea8ull, 0x0000000000000000ull, 0x5e0a8b9e23311792ull},
    {"exp", 0x4060dabef8de6114ull, 0x0000000000000000ull, 0x4c170ddfaf44cfeeull},
    {"exp", 0x406de41917861c50ull, 0x0000000000000000ull, 0x557fc10c24ad1e4aull},
    {"exp", 0x406dbc58720aa430ull, 0x0000000000000000ull, 0x5562562f606511d8ull},
    {"log", 0x3fee34ca3c5cac8dull, 0x0000000000000000ull, 0xbfad89538848ba4full},
    {"log", 0x3ff0f7380eab870eull, 0x0000000000000000ull, 0x3fae01759c963eccull},
    {"log", 0x3fee9b0e9e45b8bcull, 0x0000000000000000ull, 0xbfa6cf3ebcb3f5c9ull},
    {"log", 0x3fee21cb91c8b57aull, 0x0000000000000000ull, 0xbfaecbafe2901f27ull},
    {"pow", 0x7fefffffffffffffull, 0x3fe0000000000000ull, 0x5ff0000000000000ull},
    {"pow", 0x4024000000000000ull, 0xc05cc7f2f4ef354cull, 0x2807ae65aa8230eaull},
    {"pow", 0x4024000000000000ull, 0x4069952713dcc0c8ull, 0x6a6d39ebb8228dd2ull},
    {"pow", 0x402960d991496902ull, 0xc04746f7dd9e2768ull, 0x3544717b2c54b244ull},
    // The browser build's C library rounds these otherwise.
    {"log10", 0x3fefffffffffffffull, 0x0000000000000000ull, 0xbc8bcb7b1526e50eull},
    {"log10", 0x3f74caf59d885cd0ull, 0x0000000000000000ull, 0xc0025b06e6b52a59ull},
    {"log10", 0x40974e6f4158df03ull, 0x0000000000000000ull, 0x400963a52d226e24ull},
    {"log10", 0x3f50624dd2f1aa08ull, 0x0000000000000000ull, 0xc007fffffffffffeull},
};

} // namespace

// Runs the whole table even after a mismatch, because EXPECT records a failure and carries on. One
// run therefore shows every row that differs, which helps to tell a single rounding slip from a
// broken function.
TEST(Elementary, HardCasesBitForBit)
{
    for (const Case &c : cases) {
        // Both patterns are converted for each row, though y reaches only elempow. For the other
        // functions it is the zero placeholder and has no effect.
        double x = frombits(c.x), y = frombits(c.y);
        // A std::string makes the == below compare the text. Comparing the char pointers would
        // depend on whether the compiler merges equal literals.
        std::string fn = c.fn;
        // The order of the tests decides the function, and pow is whatever remains. A new function
        // name needs its own branch here before rows for it can be added.
        double got = fn == "exp" ? elemexp(x) : fn == "log" ? elemlog(x) : fn == "log10" ? elemlog10(x)
                                                                            : elempow(x, y);
        // The bits decide and the doubles are only for the message. std::hexfloat stays in force
        // for the rest of the stream, so x, y, the result and the wanted value all print without
        // decimal rounding; two results one last bit apart still look different.
        EXPECT_EQ(bitsof(got), c.want) << fn << "(" << std::hexfloat << x << ", " << y << ") = " << got
                                       << ", want " << frombits(c.want);
    }
}

// Checks results that are exactly representable, where a correct answer leaves no room for
// rounding. Plain == on doubles is enough here, except for the sign of zero and for NaN, which get
// checks of their own.
TEST(Elementary, ExactValues)
{
    // 22 is the last exponent for which the power of ten is an exact double: 10**n is 2**n times
    // 5**n, and 5**22 (about 2.4e15) fits in 53 bits while 5**23 (about 1.2e16) does not.
    for (int n = 0; n <= 22; n++) {
        // The power is built by multiplication so that the expected value does not come from the
        // function under test. For n = 3 the steps are 1, 10, 100, 1000, and each product up to
        // 1e22 is exact. For n = 0 the loop is skipped and p stays 1.
        double p = 1.0;
        for (int k = 0; k < n; k++)
            p *= 10.0;
        // The integer n is converted to double for the comparison, so log10(1000) must be 3
        // exactly. A result one bit below would turn into 2 in code that truncates it.
        EXPECT_EQ(elemlog10(p), n) << "log10(1e" << n << ")";
        // The reverse direction: the rounded logarithm of 10 inside a power must not leak into the
        // result, even at n = 22, where a small relative error in the exponent is magnified the
        // most.
        EXPECT_EQ(elempow(10.0, n), p) << "pow(10, " << n << ")";
    }
    EXPECT_EQ(elemexp(0.0), 1.0);
    EXPECT_EQ(elemlog(1.0), 0.0);
    // The comparison with 0.0 above would also accept -0.0, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(elemlog(1.0)));
    // A negative base is valid only with an integer exponent, and an odd one keeps the minus sign.
    // The table holds the counterpart, -2 to the power 0.5, which gives a NaN.
    EXPECT_EQ(elempow(-2.0, 3.0), -8.0);
    // The result is the smallest subnormal, so an implementation that flushes subnormals to zero,
    // or scales in one step that underflows early, fails here.
    EXPECT_EQ(elempow(2.0, -1074.0), frombits(1));
    // A negative argument of log10 gives a positive NaN in every build.
    EXPECT_TRUE(std::isnan(elemlog10(-1.0)));
    // isnan ignores the sign bit, so the sign has to be tested separately.
    EXPECT_FALSE(std::signbit(elemlog10(-1.0)));
}

// sin and cos against the correctly rounded values (400-bit reference
// arithmetic): zeros, the two deflection and zenith-angle arguments where
// the GNU C library rounds the other way, the 3.14159 that stands for pi,
// cancellation next to multiples of pi/2, huge arguments (the long
// reduction) and arguments too small for a polynomial.
TEST(Elementary, SinCosCorrectlyRounded)
{
    // Reuses Case with y left at zero. The tiny wanted values test the argument reduction: cos of
    // pi/2 rounded to a double is about 6.1e-17, not 0, and that remainder is lost if pi/2 is held
    // to double precision only. In the same way sin(3.14159) is about 2.65e-6, the distance from
    // 3.14159 to pi. For 1e-300 the sine must return its argument unchanged.
    const Case trig[] = {
        {"sin", 0x0000000000000000ull, 0, 0x0000000000000000ull},
        {"sin", 0x8000000000000000ull, 0, 0x8000000000000000ull},
        {"cos", 0x0000000000000000ull, 0, 0x3ff0000000000000ull},
        {"sin", 0x3fd015beae261898ull, 0, 0x3fcfd510408c734bull}, // (2/25) 3.14159
        {"sin", 0x3fd2a2b228492b54ull, 0, 0x3fd25f9107a6490full},
        {"cos", 0x3f9e944a5cb6386eull, 0, 0x3feffc58fa763661ull}, // 1.711 degrees
        {"sin", 0x400921f9f01b866eull, 0, 0x3ec6428a6aa44cd0ull}, // 3.14159
        {"cos", 0x3ff921fb54442d18ull, 0, 0x3c91a62633145c07ull}, // pi/2 rounded
        {"cos", 0x400921fb54442d18ull, 0, 0xbff0000000000000ull}, // pi rounded
        {"sin", 0x4076300000000000ull, 0, 0xbeff9bd0307d1de3ull}, // 355
        {"sin", 0x4480f0cf064dd592ull, 0, 0xbfeb453ab76bf397ull}, // 1e22
        {"cos", 0x4480f0cf064dd592ull, 0, 0x3fe0be2cef01c8f4ull},
        {"sin", 0x7e78000000000000ull, 0, 0x3fce6767c6e18d87ull}, // 1.5 * 2**1000
        {"sin", 0x01a56e1fc2f8f359ull, 0, 0x01a56e1fc2f8f359ull}, // 1e-300
        {"cos", 0x3ddb7cdfd9d7bdbbull, 0, 0x3ff0000000000000ull}, // 1e-10
    };
    for (const Case &c : trig) {
        double x = frombits(c.x);
        // Everything that is not "sin" runs as cosine. The temporary std::string again makes this
        // a comparison of text.
        double got = std::string(c.fn) == "sin" ? elemsin(x) : elemcos(x);
        // Comparing bits matters for the first two rows, where sin(0.0) and sin(-0.0) must each
        // keep the sign of the argument.
        EXPECT_EQ(bitsof(got), c.want) << c.fn << "(" << std::hexfloat << x << ") = " << got << ", want "
                                       << frombits(c.want);
    }
    // An infinite angle has no place on the circle, so no reduction can give a result. Only
    // NaN-ness is required; unlike log10 above, the sign of the NaN is left open.
    EXPECT_TRUE(std::isnan(elemsin(INFINITY)));
    EXPECT_TRUE(std::isnan(elemcos(-INFINITY)));
    // A NaN argument must come through as a NaN and not be caught by a range test, since all
    // ordered comparisons with it are false.
    EXPECT_TRUE(std::isnan(elemsin(NAN)));
}
