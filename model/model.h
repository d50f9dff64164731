// Model building: the input dialogue of a model run, the derivation of the
// star's global quantities, the mass-luminosity laws and the MR modeler.
#ifndef PELOR_MODEL_H
#define PELOR_MODEL_H

// Menu entry 2: dialogue, derivation, report.
void mainseq();
// Derives L, M, R, densities, pressures, beta, Tc and binding energy, runs
// the nuclear integration and prints the verdicts.
void processmsmodels();
// L/Sun of a main-sequence star of mass stmass (M/Sun) by the chosen law.
double luminositymass(double stmass);
// Menu entry 12: the mass-radius modeler.
void sketchpoly();

#endif
