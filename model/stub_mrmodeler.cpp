// Placeholder until the MR modeler and mass-luminosity laws land.
#include "model.h"
double luminositymass(double) { return 0.0; }
void sketchpoly() {}
