// Placeholder until the shell physics lands.
#include "shell.h"
double opacity(double, double, double, int, int) { return 0.0; }
double clay(double, double, int) { return 0.0; }
double psi(double, double, double, int) { return 0.0; }
double zetacal() { return 0.0; }
double zetacal2(int) { return 0.0; }
// Passes the running luminosity through unchanged, so a shell adds nothing: 5.0 in gives 5.0 out.
double lumshell(double, double, double, double, double, double, double t) { return t; }
// A bound of 0 means a loop counting from shell 1 while below it never runs.
int looplimset() { return 0; }
int looplimset2(int) { return 0; }
void limset0() {}
void limset1(int, int) {}
void limset2(int) {}
void limsetr(int, int) {}
void nuclearluminosity(int) {}
void nuclearlumrecal(int, int) {}
