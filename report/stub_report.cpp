// Placeholder until the report lands.
#include "report.h"
int reportms() { return 0; }
void auxluminosities() {}
void evolver() {}
