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
// Energy generation per unit mass, W/kg: p-p chain at t (K) with hydrogen
// fraction xh (branching from model j), CNO cycle at t6 (1e6 K), triple-alpha
// at t8 (1e8 K).
double epsilonpp(double t, double ro, double xh, int j);
double epsiloncno(double t6, double ro, double xh);
double epsilon3a(double t8, double ro, int j);
// Weak-screening factor; invt6 is 1/T6 as the caller forms it.
double weakscreen(double z1z2, double zeta2, double ro, double invt6);

// ---- Shell limits ----
int looplimset();
int looplimset2(int i);
void limset0();
void limset1(int j, int i);
void limset2(int j);
void limsetr(int j, int i);

// ---- Integrations ----
// Central-sphere rule with ro, ro1 and r (grid point 1), W.
double centrallum(double epsilon0, double epsilon1);
// Radiative and conductive transport across radius rr, L/Sun.
double radiativelum(double rr, double temp, double kappa, double rho, double difft);
double conductivelum(double rr, double tin, double tout, double rhobar, double difft,
                     double necount, double nicount, double zbar);
void nuclearluminosity(int j);
void nuclearlumrecal(int j, int tflag);

#endif
