// Private to state/ and its tests: the reference form of the beta search,
// kept beside the fast one in state/numeric.cpp, which must return the
// same value for every argument.
#ifndef PELOR_STATE_NUMERICINT_H
#define PELOR_STATE_NUMERICINT_H

// The exhaustive scan of the 30000 grid values of beta, first nearest wins.
double findbetascan(double fbetanumber);

#endif
