// Private to state/ and its tests: the reference forms of the beta search
// and the root, kept beside the fast ones in state/numeric.cpp, which must
// return the same value for every argument.
#ifndef PELOR_STATE_NUMERICINT_H
#define PELOR_STATE_NUMERICINT_H

// The exhaustive scan of the 30000 grid values of beta, first nearest wins.
double findbetascan(double fbetanumber);

// The root's bisection run to its 1000th step or its tolerance, whichever
// comes first.
double nthrootscan(double xx, int nn);

#endif
