// Model building: the input dialogue of a model run, the derivation of the
// star's global quantities, the mass-luminosity laws and the MR modeler.
#ifndef PELOR_MODEL_H
#define PELOR_MODEL_H

// Menu entry 2, one model run: fills the spectral and polytrope tables (the
// run-start reset), asks for distance, name, structure, magnitude, type or
// temperature, class and chemistry (writing the star inputs, sp[0] and
// msmodels), then derives the model, writes pelor.txt and waits for a token.
void mainseq();
// Derives each of the msmodels models from the star inputs: magnitudes,
// L, M, R (ratios to the Sun and SI), densities (kg/m^3), pressures (N/m^2),
// beta, Tc (K) and binding energy (J) into the derived state, printing each;
// runs nuclearluminosity, sets normalizeclayton and wdwarfflag, redgiant,
// and prints the verdicts. Reads mrlmodeler (the modeler's L, M, R stand).
// May end the program at the luminosity warning's abort answer.
void processmsmodels();
// L/Sun of a main-sequence star of mass stmass (M/Sun) by the law
// masslumoption; an unknown law sets masslumoption back to 0.
double luminositymass(double stmass);
// Menu entry 12, the mass-radius modeler: asks for mass, structure, radius or
// luminosity and temperature, chemistry, name, distance and class; writes
// bcmratiobest, bcrratio, bclratio, modeltype, surfacetemp, starform, sp[0],
// lightyears, visualmag, mrlmodeler = 1 and msmodels = 1, then derives and
// reports the model; repeats until the user leaves.
void sketchpoly();

#endif
