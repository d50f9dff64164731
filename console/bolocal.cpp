// Bolometric-angle calculator of menu entry 13: from magnitudes measured at
// two zenith angles, the extinction per air mass, the zenith magnitude m0
// (the visual magnitude a model run asks for) and the magnitude above the air.
#include <cmath>
#include <cstdio>
#include <string>

#include "state/elementary.h"
#include "state/state.h"
#include "console/console.h"

// The zenith angle a and the calculator's own token value keep their names
// beside the radiation constant a and the console cell value, on purpose.
#pragma GCC diagnostic ignored "-Wshadow"

// Plane-parallel air mass at zenith angle a (radians).
double sec(double a)
{
    return 1.0 / elemcos(a);
}

// Reads one answer into the calculator's own token, leaving the program-wide
// console cells as they were.
static double readanswer(std::string& token)
{
    std::string keepvalue = value;
    double keepd = d;
    readtoken();
    token = value;
    value = keepvalue;
    d = keepd;
    return atofc(token);
}

void bolocal()
{
    std::string value; // the calculator's own token
    int more = 1;
    while (more == 1) {
        std::printf("bolocal() - Computes:\n");
        std::printf("  1) The bolometric correction B.C. from observations of\n");
        std::printf("     the visual magnitudes m1, m2 made at the zenith \n");
        std::printf("     angles alpha1, alpha2 degrees.\n");
        std::printf("  2) The visual magnitude m0 expectation value for the\n");
        std::printf("     star when at the zenith, when alpha is zero.\n");
        std::printf("     This is the visual magnitude input to TOLVANE.\n");
        std::printf("  3) The corrected magnitude m_bol expected when the\n");
        std::printf("     visual magnitude is measured above the atmosphere.\n\n");
        std::printf("Enter alpha1, the zenith angle for m1 in floating-point: ");
        double alpha1 = readanswer(value);
        std::printf("Enter alpha2, the zenith angle for m2 in floating-point: ");
        double alpha2 = readanswer(value);
        std::printf("Enter m1, the visual magnitude at alpha1 in floating-point: ");
        double m1 = readanswer(value);
        std::printf("Enter m2, the visual magnitude at alpha2 in floating-point: ");
        double m2 = readanswer(value);
        std::printf("\n");
        double alpha1rad = 0.017453277777777776 * alpha1; // 3.14159/180 radians per degree
        double alpha2rad = 0.017453277777777776 * alpha2;
        std::printf("m1 = %f, alpha1 = %f degrees, alpha1 = %f radians\n", m1, alpha1, alpha1rad);
        std::printf("m2 = %f, alpha2 = %f degrees, alpha1 = %f radians\n", m2, alpha2, alpha2rad);
        double sec1 = sec(alpha1rad);
        double sec2 = sec(alpha2rad);
        std::printf("\ncos(alpha1) = %f, sec(alpha1)= %f .\n", elemcos(alpha1rad), sec(alpha1rad));
        std::printf("cos(alpha2) = %f, sec(alpha2)= %f .\n", elemcos(alpha2rad), sec(alpha2rad));
        if (sec1 == sec2) {
            // The extinction slope needs two different air masses.
            std::printf("Equal air masses: the two zenith angles must differ. Try again.\n");
            continue;
        }
        // m = m_above + k sec(alpha), so bc = -k
        double bc = (m2 - m1) / (sec1 - sec2);
        double m0 = m1 + (sec1 - 1) * bc;  // air mass 1
        double mbol = m0 + bc;             // air mass 0
        std::printf("\n");
        std::printf("B.C. = %f, m0 = %f, m_bol = %f.\n", bc, m0, mbol);
        std::printf("Ref.: R. H. Hardie, Photoelectric Reductions, in Astronomical Techniques, ed. W. A. Hiltner, 1962.\n");
        std::printf("\nEnter 1 to continue or 0 to exit:");
        scanint(more);
        std::printf("\n");
    }
}
