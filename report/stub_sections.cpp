// Placeholder until the centre-to-surface tables, age analysis and closing sections land.
#include "report.h"
#include "sections.h"
void evolver() {}
void reportcentretables(int) {}
void reportclosing(int) {}
