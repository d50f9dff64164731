// Report and evolution: the report file pelor.txt with all its sections, the
// age and core-collapse analysis and the auxiliary luminosities.
#ifndef PELOR_REPORT_H
#define PELOR_REPORT_H

// The name under which reportms() writes the report, "pelor.txt" unless a
// caller names another file; the profile files take its name without ".txt".
// Null: reportms() computes every section and writes no file.
extern const char* reportfilename;
// Writes the report (reportfilename) for the model just derived (model 0)
// from the state the derivation and integration left; sets the report results (the lifetimes,
// photontime, claynormx, corex, the core and the abundance maps), secs_now,
// str_now and status, and writes the profile files when writeprofiles is 1.
// Returns 1, or 0 when the report cannot be written (one console line).
int reportms();
// The same sections with fp null: every value and state result of reportms
// is computed and the profile tables are filled, but no text is formatted and
// no file is written; reporttap sees each line's format and arguments.
void reportvalues();
// Appends the stellar wind (power W, mass loss kg/s and Msun/yr) and the
// neutrino fluxes at 1 AU (per s and m^2) with their luminosity (W) to the
// open report, from bcmratiobest, xmstar, xrstar, chemx, chemz and
// scclaytonluminosity (model 0); writes no state.
void auxluminosities();
// Appends the age, perturbation and core-collapse analysis to the open report
// (model 0), from the derived quantities, the integration totals and the
// lifetimes and photontime of the output section; sets rhcore (solar radii),
// mshell (kg), glomcore (kg) and claynormx.
void evolver();

#endif
