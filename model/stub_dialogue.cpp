// Placeholder until the model dialogue and derivation land.
#include "model.h"
void mainseq() {}
void processmsmodels() {}
