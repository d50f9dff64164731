// Machine-readable profiles of the model report: the values the report's
// centre-to-surface tables print, kept grid point by grid point while the
// report is written, then written as pelor-profiles.csv and a plot,
// pelor-profiles.svg. Nothing is kept or written unless writeprofiles is 1.
#ifndef PELOR_REPORT_PROFILES_H
#define PELOR_REPORT_PROFILES_H

// Forgets the profiles of the previous report.
void profilesreset();

// One row of table I at grid point k: r/Rstar, density (kg/m^3),
// temperature (K), pressure (N/m^2), degeneracy code.
void profilestablei(int k, double r, double ro, double t, double p, int degencode);
// One row of the nuclear reactions map: r/Rstar, temperature (K).
void profilesmap(int k, double r, double t);
// One row of the second-order abundance map: r/Rstar, relative reaction
// rate, X(H), Y(He), Z(hvy), molecular weight, Mshell/Mstar, M(r)/Mstar.
void profilesabundance(int k, double r, double rate, double xh, double yhe, double zh,
                       double mu, double mshellratio, double mrratio);
// One row of the opacity table: r/Rstar, density (kg/m^3), total,
// bound-free, free-free and electron-scattering opacity (m^2/kg).
void profilesopacity(int k, double r, double ro, double ktotal, double kbf, double kff,
                     double ke);
// One row of table II, luminosities in Lsun as printed: r/Rstar, nuclear,
// radiative, conductive, convective.
void profilestableii(int k, double r, double lnuc, double lrad, double lcond, double lconv);

// Writes pelor-profiles.csv and pelor-profiles.svg from the rows kept by
// the report just written; a file that cannot be written is named in one
// console line and the run goes on.
void profileswrite();

// Removes the profile files of an earlier report (a link of that name
// itself, never what it points to), so that when the report of this run
// could not be written no profiles are left that look like its own.
void profilesdiscard();

#endif
