// Private to shell/ and its tests: the kernels the two integrations are built
// from (opacity, rates, screening, shell limits, the shell trapezoid). Other
// folders use shell/shell.h.
#ifndef PELOR_SHELL_PRIVATE_H
#define PELOR_SHELL_PRIVATE_H

// ---- Opacity ----
// Kramers opacity (m^2/kg) at density ro (kg/m^3), temperature t (K),
// hydrogen fraction x, with chemz[i], chemy[i] of model i and the opacity
// options; files bound-free, free-free and electron scattering in glokbf,
// glokff, gloke [ij] and, for opacityflag 1 to 3, the total in gloktotal[ij].
double opacity(double ro, double t, double x, int i, int ij);

// ---- Reaction rates and screening ----
// Clayton's p-p factor at t (K) and density ro: psi times the T6 series,
// with chemx[j], chemy[j] of model j.
double clay(double t, double ro, int j);
// Clayton's p-p branching factor psi for alpha, density ro, t (K), with
// chemx[j], chemy[j], chemz[j] and mh.
double psi(double alpha, double ro, double t, int j);
// The same two with root3, the cube root of 1e6 / t, given: the p-p rate
// forms it once for its Gamow factor, the factor and the branching.
double clayof(double t, double ro, int j, double root3);
double psiof(double alpha, double ro, double t, int j, double root3);
// The same for element shelli of the report's map xch, ych; writes chem.
double zetacal2(int shelli);
// zetacal2's value alone, chem left as it is.
double zetastrength2(int shelli);
// The exponent weakscreen raises e to: the specified form with ro as given
// (kg/m^3), or with screeningoption 1 Salpeter's with ro in g/cm^3.
double screenexponent(double z1z2, double zeta2, double ro, double invt6);

// ---- Shell limits (model j, the global j where no argument says) ----
// Number of profile elements the integrations fill: 26 for n = 3, 21 for
// n = 1.5 (starform[j]).
int looplimset();
// Centre and grid point 1: writes ro, tc (centre) and ro1, tc1 (kg/m^3, K)
// from xdensitycentral, xtc and the structure's theta grid.
void limset0();
// Edges of shell i (grid points i and i + 1): writes ro, t and ro1, t1.
void limset1(int j, int i);
// Radius of grid point 1 (m) into r, from xrstar and the xi grid.
void limset2(int j);
// Radii of grid points i and i + 1 (m) into r0, r1.
void limsetr(int j, int i);

// ---- Integration ----
// Running luminosity tluminosity (W) plus the trapezoidal luminosity of the
// shell from radius r0 to r1 (m), rates epsilonmks0, epsilonmks1 (W/kg) and
// densities ro, ro1 (kg/m^3) at its inner and outer edge; reads pi.
double lumshell(double r0, double r1, double epsilonmks0, double epsilonmks1, double ro, double ro1,
                double tluminosity);

#endif
