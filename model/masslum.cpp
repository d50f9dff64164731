// Mass-luminosity laws L/Sun = (M/Sun)^b, the exponent chosen by the option
// masslumoption. The MR modeler gives its trial stars their luminosity here
// when the user enters a radius instead of a luminosity.
#include <cmath>

#include "state/elementary.h"
#include "state/state.h"
#include "model/model.h"

double luminositymass(double stmass)
{
    double b;
    switch (masslumoption) {
    case 0:
        b = 3.409; // best fit of the mass-luminosity chart
        break;
    case 1:
    case 3:
        b = 0.4625 * elemlog10(stmass) + 3.277884615; // steepens with mass
        break;
    case 2:
        b = 3.558592857; // main-sequence average
        break;
    default:
        // An unknown law is replaced by law 0 for the rest of the program run.
        masslumoption = 0;
        b = 3.409;
        break;
    }
    return elemexp(elemlog(stmass) * b);
}
