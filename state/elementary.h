// The program's own exp, log, pow, log10, sin and cos. Every model quantity is formed
// with these rather than the C library's, so that the printed digits are
// the same in every build (console, batch, browser) and on every processor.
#ifndef PELOR_STATE_ELEMENTARY_H
#define PELOR_STATE_ELEMENTARY_H

// e^x.
double elemexp(double x);
// Natural logarithm of x.
double elemlog(double x);
// x^y.
double elempow(double x, double y);
// Base-10 logarithm of x.
double elemlog10(double x);
// Sine and cosine of x in radians.
double elemsin(double x);
double elemcos(double x);

#endif
