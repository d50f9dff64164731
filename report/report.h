// Report and evolution: the report file pelor.txt with all its sections, the
// age and core-collapse analysis and the auxiliary luminosities.
#ifndef PELOR_REPORT_H
#define PELOR_REPORT_H

// The name under which reportms() writes the report, "pelor.txt" unless a
// caller names another file; the profile files take its name without ".txt".
// Null: reportms() computes every section and writes no file.
extern const char* reportfilename;
// Writes pelor.txt for the model just derived. Returns 1 when the report was
// written, 0 when the file could not be opened (a message is printed).
int reportms();
// Runs every section of the report for the model just derived without
// writing any text or file (the profile tables are filled as by reportms).
// The values are those the report would print; reporttap sees each one.
void reportvalues();
// Stellar wind and neutrino estimates, appended to the open report.
void auxluminosities();
// Age, perturbation and core-collapse analysis, appended to the open report.
void evolver();

#endif
