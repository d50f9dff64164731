// Compares the program's sin and cos (state/elementary.h) with the C
// library's: every argument the model forms (the abundance map's
// deflection, and the air-mass calculator's zenith angles in thousandths of
// a degree), then N seeded random arguments each (default 5 million) over 0
// to pi, over |x| < 2**20 pi/2 (the medium reduction) and as random bit
// patterns (the large reduction, subnormals, infinities, NaNs). Prints the
// count of differing results per set (a NaN differing only in sign or
// payload counted apart) and a checksum of the program's own results, the
// same in every build. Our results are the correctly rounded ones, which the
// C library's are on all but some 0.14 %; what the model makes of them must
// not differ: the deflection's factor 1 + 0.21 sin x for every argument, and
// cos and 1/cos as the calculator prints them (%f). Exit status 1 when one
// of those differs.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "state/elementary.h"

namespace {

std::uint64_t bits(double d)
{
    std::uint64_t i;
    std::memcpy(&i, &d, sizeof i);
    return i;
}

double frombits(std::uint64_t i)
{
    double d;
    std::memcpy(&d, &i, sizeof d);
    return d;
}

// Called through pointers so that the compiler folds nothing.
double (*volatile libsin)(double) = std::sin;
double (*volatile libcos)(double) = std::cos;

std::uint64_t checksum = 1469598103934665603ull;

struct tally {
    const char* name;
    long total = 0, differ = 0, nansign = 0;
    void compare(double lib, double own, double x)
    {
        total++;
        checksum = (checksum ^ bits(own)) * 1099511628211ull;
        if (bits(lib) == bits(own))
            return;
        if (std::isnan(lib) && std::isnan(own)) {
            nansign++;
            return;
        }
        if (differ < 5)
            std::printf("%s(%a): C library %a, ours %a\n", name, x, lib, own);
        differ++;
    }
};

} // namespace

int main(int argc, char** argv)
{
    long n = argc > 1 ? std::atol(argv[1]) : 5000000;
    std::mt19937_64 rng(20261225);
    tally deflection[2] = {{"sin, deflection"}, {"cos, deflection"}};
    tally zenith[2] = {{"sin, zenith angles"}, {"cos, zenith angles"}};
    tally factors{"deflection factor"}, printed{"zenith, printed"};
    tally sets[3][2] = {{{"sin, 0 to pi"}, {"cos, 0 to pi"}},
                        {{"sin, |x| < 2^20 pi/2"}, {"cos, |x| < 2^20 pi/2"}},
                        {{"sin, any bits"}, {"cos, any bits"}}};
    // Every argument the abundance map's deflection forms: (k / cells) *
    // 3.14159 over a core of up to the model's 30 grid points.
    for (int cells = 1; cells <= 30; cells++)
        for (int k = 0; k <= cells; k++) {
            double x = (static_cast<double>(k) / cells) * 3.14159;
            deflection[0].compare(libsin(x), elemsin(x), x);
            deflection[1].compare(libcos(x), elemcos(x), x);
            // The map's factor, as the model forms it.
            factors.compare(libsin(x) * 0.21 + 1, elemsin(x) * 0.21 + 1, x);
        }
    // Zenith angles of the air-mass calculator, 0 to 180 degrees in steps of
    // a thousandth, turned to radians as it does.
    for (int m = 0; m <= 180000; m++) {
        double x = (m / 1000.0) * 3.14159 / 180.0;
        zenith[0].compare(libsin(x), elemsin(x), x);
        zenith[1].compare(libcos(x), elemcos(x), x);
        // What the calculator prints: cos and 1/cos with %f.
        char lib[2][64], own[2][64];
        std::snprintf(lib[0], sizeof lib[0], "%f", libcos(x));
        std::snprintf(lib[1], sizeof lib[1], "%f", 1.0 / libcos(x));
        std::snprintf(own[0], sizeof own[0], "%f", elemcos(x));
        std::snprintf(own[1], sizeof own[1], "%f", 1.0 / elemcos(x));
        printed.total++;
        if (std::strcmp(lib[0], own[0]) != 0 || std::strcmp(lib[1], own[1]) != 0)
            printed.differ++;
    }
    std::uniform_real_distribution<double> half(0.0, 3.14159265358979);
    std::uniform_real_distribution<double> medium(-1647099.0, 1647099.0);
    for (long k = 0; k < n; k++) {
        double x = half(rng);
        sets[0][0].compare(libsin(x), elemsin(x), x);
        sets[0][1].compare(libcos(x), elemcos(x), x);
        x = medium(rng);
        sets[1][0].compare(libsin(x), elemsin(x), x);
        sets[1][1].compare(libcos(x), elemcos(x), x);
        x = frombits(rng());
        sets[2][0].compare(libsin(x), elemsin(x), x);
        sets[2][1].compare(libcos(x), elemcos(x), x);
    }
    std::vector<tally*> all = {&deflection[0], &deflection[1], &factors, &zenith[0], &zenith[1], &printed};
    for (auto& set : sets)
        for (auto& t : set)
            all.push_back(&t);
    for (tally* t : all)
        std::printf("%-22s %8ld arguments, %6ld differ, %ld NaN sign/payload only\n", t->name, t->total,
                    t->differ, t->nansign);
    std::printf("checksum of our results %016llx\n", static_cast<unsigned long long>(checksum));
    return factors.differ || printed.differ ? 1 : 0;
}
