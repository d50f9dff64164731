// Placeholder until the spectral, polytrope, bolometric and white-dwarf tables land.
#include "tables.h"
void initspectable() {}
double templookup(char, int, int) { return 0.0; }
double templookup2(char, double, int) { return 0.0; }
void setspectype(double, int) {}
void initpolytrope() {}
double bolometric(double) { return 0.0; }
void bcprobe(double, int) {}
double dwarfm(double) { return 0.0; }
double dwarfradius(double) { return 0.0; }
double dwradius(double) { return 0.0; }
