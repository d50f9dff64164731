// Effective temperatures by spectral type and luminosity class: the table
// filled at the start of every model run, the lookups from a type to a
// temperature and the assignment of a dwarf type to a temperature.
#include "state/state.h"
#include "tables/tables.h"

// Row of a spectral letter in the table; -1 for a letter it does not hold.
static int spectrow(char spect)
{
    switch (spect) {
    case 'O': return 0;
    case 'B': return 1;
    case 'A': return 2;
    case 'F': return 3;
    case 'G': return 4;
    case 'K': return 5;
    case 'M': return 6;
    default: return -1;
    }
}

void initspectable()
{
    runstartreset();

    // Giants (class III); 0 where no temperature is tabulated.
    static const double giants[7][11] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 0, 0, 0, 5010, 4963.33, 4916.66, 4870, 4820, 4770},
        {4720, 4580, 4460, 4210, 4010, 3780, 3760, 3740, 3720, 3700, 3680},
        {3660, 3600, 3500, 3300, 3100, 2950, 2800, 2650, 2500, 2350, 2200},
    };
    // Dwarfs (class V, and every class other than giants).
    static const double dwarfs[7][11] = {
        {38000, 38000, 38000, 38000, 38000, 38000, 38000, 38000, 35000, 35000, 31900},
        {30000, 24200, 22100, 18800, 17600, 16400, 15400, 14500, 13400, 12400, 11600},
        {10800, 10265, 9730, 9360, 8990, 8620, 8405, 8190, 7952.5, 7715, 7477.5},
        {7240, 7105, 6930, 6800, 6670, 6540, 6426.66, 6313.33, 6200, 6060, 5990},
        {5920, 5850, 5780, 5723.33, 5666.66, 5610, 5570, 5530, 5490, 5440, 5390},
        {5340, 5060, 4780, 4706, 4632, 4558, 4484, 4410, 4287.5, 4165, 4042.5},
        {3920, 3680, 3500, 3360, 3230, 3120, 2966.66, 2813.33, 2660, 2506.67, 2353.34},
    };
    for (int row = 0; row < 7; row++)
        for (int sub = 0; sub < 11; sub++)
            spectable[1][row][sub] = giants[row][sub];
    for (int row = 0; row < 7; row++)
        for (int sub = 0; sub < 11; sub++)
            spectable[2][row][sub] = dwarfs[row][sub];
}

double templookup(char spect, int spectnum, int spectclass)
{
    if (spect == 'V')
        return 5770.0; // the Sun, whatever subtype and class
    int row = spectrow(spect);
    if (row < 0 || spectnum < 0 || spectnum > 10)
        return 0.0;
    if (spectclass == 1)
        return spectable[1][row][spectnum];
    return spectable[2][row][spectnum];
}

// Straight line between the two whole subtypes around dspectnum.
double templookup2(char spect, double dspectnum, int spectclass)
{
    for (int sub = 0; sub <= 10; sub++)
        if (dspectnum == sub)
            return templookup(spect, sub, spectclass);
    for (int sub = 0; sub < 10; sub++) {
        if (sub < dspectnum && dspectnum < sub + 1) {
            double hightemp = templookup(spect, sub, spectclass);
            double lowtemp = templookup(spect, sub + 1, spectclass);
            return lowtemp + (hightemp - lowtemp) * ((sub + 1) - dspectnum);
        }
    }
    return 0.0;
}

// The hottest dwarf type not hotter than tempsurf; M10 when there is none.
void setspectype(double tempsurf, int i)
{
    static const char letters[7] = {'O', 'B', 'A', 'F', 'G', 'K', 'M'};
    sp[i].classification = 2;
    for (int row = 0; row < 7; row++) {
        for (int sub = 0; sub < 11; sub++) {
            if (spectable[2][row][sub] <= tempsurf) {
                sp[i].spectcode = letters[row];
                sp[i].spectnumber = sub;
                return;
            }
        }
    }
    sp[i].spectcode = 'M';
    sp[i].spectnumber = 10.0;
}
