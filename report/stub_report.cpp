// Placeholder until the report writer and auxiliary luminosities land.
#include "report.h"
int reportms() { return 0; }
void auxluminosities() {}
