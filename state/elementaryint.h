// Private to state/ and its tests: the layout of the tables behind the
// program's own exp, log and pow (state/elementary.cpp), filled in
// state/elementary_data.cpp.
#ifndef PELOR_STATE_ELEMENTARYINT_H
#define PELOR_STATE_ELEMENTARYINT_H

#include <cstdint>

#define ELEM_EXP_TABLE_BITS 7
#define ELEM_EXP_POLY_ORDER 5
#define ELEM_LOG_TABLE_BITS 7
#define ELEM_LOG_POLY_ORDER 6
#define ELEM_LOG_POLY1_ORDER 12
#define ELEM_POW_LOG_TABLE_BITS 7
#define ELEM_POW_LOG_POLY_ORDER 8

struct elemexptables {
    double invln2N;   // N/ln2
    double negln2hiN; // -ln2/N, leading bits
    double negln2loN; // -ln2/N, the rest
    double shift;     // rounds to an integer when added
    double poly[4];   // exp(r) - 1 - r: the last four coefficients
    std::uint64_t tab[2 * (1 << ELEM_EXP_TABLE_BITS)];
};

struct elemlogtables {
    double ln2hi;
    double ln2lo;
    double poly1[ELEM_LOG_POLY1_ORDER - 1]; // near 1
    double poly[ELEM_LOG_POLY_ORDER - 1];   // first coefficient is 1
    struct {
        double invc, logc;
    } tab[1 << ELEM_LOG_TABLE_BITS];
    struct {
        double chi, clo;
    } tab2[1 << ELEM_LOG_TABLE_BITS];
};

struct elempowlogtables {
    double ln2hi;
    double ln2lo;
    double poly[ELEM_POW_LOG_POLY_ORDER - 1]; // first coefficient is 1
    struct {
        double invc, pad, logc, logctail;
    } tab[1 << ELEM_POW_LOG_TABLE_BITS];
};

extern const elemexptables elemexpdata;
extern const elemlogtables elemlogdata;
extern const elempowlogtables elempowlogdata;

#endif
