// The flags of a model: where the star last reported lies outside what an
// ideal-gas, weakly screened polytrope of a main-sequence star can describe.
// Read from the state and the summary's values after the report has run.
#include <cmath>
#include <string>

#include "report/report_private.h"
#include "report/summary.h"
#include "state/state.h"

namespace {

// The integrated nuclear luminosity should carry the star's own luminosity
// within a factor of ten either way; beyond that the polytrope's centre is
// not the star's.
bool nuclearmismatch()
{
    double ratio = 0.0;
    if (!summaryvalue("L_nuc_Lstar", ratio))
        return false;
    return !(ratio >= 0.1 && ratio <= 10.0);
}

// Weak (Debye-Hueckel) screening holds while the Coulomb energy of the two
// nuclei at the Debye radius is small beside kT:
//   U/kT = 0.188 Z1 Z2 zeta rho^(1/2) T6^(-3/2), rho in g/cm^3,
//   zeta^2 = sum over species of (Z^2 + Z) X / A.
// The pair with the largest charge product the hydrogen-burning rates screen
// is p + 14N (Z1 Z2 = 7); the flag is raised where its U/kT reaches 1 at the
// centre. The heavy elements count as oxygen ((64 + 8) / 16 = 4.5 per unit
// mass fraction).
bool beyondweakscreening()
{
    double t6 = xtc[0] / 1.0e6;
    double rho = xdensitycentral[0] / 1000.0;
    if (!(t6 > 0.0) || !(rho > 0.0))
        return false;
    double zeta2 = 2.0 * chemx[0] / 1.008 + 6.0 * chemy[0] / 4.0026 + 4.5 * chemz[0];
    if (!(zeta2 > 0.0))
        return false;
    double ratio = 0.188 * 7.0 * std::sqrt(zeta2) * std::sqrt(rho) / (t6 * std::sqrt(t6));
    return !(ratio < 1.0);
}

// The electrons are degenerate where their density exceeds the quantum
// concentration at the central temperature; an ideal-gas polytrope ignores
// the degeneracy pressure that then holds the star up.
bool degeneratecentre()
{
    double ratio = 0.0;
    if (!summaryvalue("nQ_over_n", ratio))
        return false;
    return ratio < 1.0;
}

// Only dwarfs (V) and zero-age main-sequence stars burn hydrogen in a core
// as the model assumes; the derivation's own white-dwarf and red-giant
// verdicts say the same of the star it found.
bool notmainsequence()
{
    int code = sp[0].classification;
    return (code != 2 && code != 5) || wdwarfflag != 0 || redgiant != 0;
}

// The spectral table runs from 38000 K (O0) down to 2353.34 K (dwarf M10)
// or 2200 K (giant M10); a temperature beyond it has no spectral type, and
// the bolometric corrections were not made for it.
bool outsidetemperaturetable()
{
    double t = surfacetemp[0];
    double coolest = sp[0].classification == 1 ? 2200.0 : 2353.34;
    return !(t >= coolest && t <= 38000.0);
}

// The dialogue's luminosity check: above 1e7 Lsun no stable star exists.
bool luminositycheck()
{
    return bclratio[0] > 1.0e7;
}

} // namespace

std::string summaryflags()
{
    struct { const char* word; bool (*raised)(); } const rules[] = {
        {"nuclear_mismatch", nuclearmismatch},
        {"beyond_weak_screening", beyondweakscreening},
        {"degenerate_centre", degeneratecentre},
        {"not_main_sequence", notmainsequence},
        {"outside_temperature_table", outsidetemperaturetable},
        {"luminosity_check", luminositycheck},
    };
    std::string words;
    for (const auto& rule : rules)
        if (rule.raised()) {
            if (!words.empty())
                words += ';';
            words += rule.word;
        }
    return words;
}
