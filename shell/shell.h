// Shell physics: opacity, reaction rates with screening, the shell limits of
// the polytrope grid and the two centre-to-surface integrations.
#ifndef PELOR_SHELL_H
#define PELOR_SHELL_H

// ---- Opacity ----
double opacity(double ro, double t, double x, int i, int ij);

// ---- Reaction rates and screening ----
double clay(double t, double ro, int j);
double psi(double alpha, double ro, double t, int j);
double zetacal();
double zetacal2(int shelli);
double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1,
                double ro, double ro1, double tluminosity);

// ---- Shell limits ----
int looplimset();
int looplimset2(int i);
void limset0();
void limset1(int j, int i);
void limset2(int j);
void limsetr(int j, int i);

// ---- Integrations ----
void nuclearluminosity(int j);
void nuclearlumrecal(int j, int tflag);

#endif
