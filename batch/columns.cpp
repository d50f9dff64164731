// The table of the output columns' datatypes, units and descriptions, in
// output order after the input columns.
#include <cstring>
#include <string>

#include "batch/columns.h"

namespace {

// Answers, by name, what datatype, unit and description a batch column carries. Output and input
// columns live in separate lists, each with its own lookup that scans for the name and hands back
// a pointer to the matching row or nullptr. The output rows are a constant array; the input rows
// are built on first request, when the uncertainty columns are added with units copied from the
// values they belong to. The flag words form a third list, handed out whole. Rows hold bare
// pointers to string literals and no list changes once built, so callers may keep the pointers and
// references they get.
const columnmeta table[] = {
    {"status", "string", "", "ok when the row was modelled, refused when not"},
    {"message", "string", "", "why the row was refused, or a report file that was not written"},
    {"flags", "string", "", "where the model is out of its depth, words separated by ;"},
    {"vmag_source", "string", "", "where V came from: vmag, v_jkc_mag or G_BP_RP"},
    {"vmag_used", "float64", "mag", "apparent visual magnitude V used"},
    {"class_used", "string", "", "luminosity class used"},
    {"class_source", "string", "", "where the class came from: class, spectral or default V"},
    {"L_Lsun", "float64", "solLum", "luminosity with the bolometric correction"},
    {"M_Msun", "float64", "solMass", "mass from the mass-luminosity law"},
    {"R_Rsun", "float64", "solRad", "radius"},
    {"Teff_K", "float64", "K", "surface temperature"},
    {"spectral_type", "string", "", "spectral letter and subclass"},
    {"BC", "float64", "mag", "bolometric correction"},
    {"rho_mean_kg_m3", "float64", "kg / m3", "mean density"},
    {"rho_c_kg_m3", "float64", "kg / m3", "central density"},
    {"P_c_N_m2", "float64", "Pa", "central pressure"},
    {"T_c_K", "float64", "K", "central temperature"},
    {"beta", "float64", "", "gas pressure over total pressure"},
    {"luminosity_warning", "bool", "", "the luminosity is above 1e7 Lsun"},
    {"M_V", "float64", "mag", "absolute magnitude before the bolometric correction"},
    {"M_bol", "float64", "mag", "absolute bolometric magnitude"},
    {"L_noBC_Lsun", "float64", "solLum", "luminosity without the bolometric correction"},
    {"M_noBC_Msun", "float64", "solMass", "mass without the bolometric correction"},
    {"R_noBC_Rsun", "float64", "solRad", "radius without the bolometric correction"},
    {"R_m", "float64", "m", "radius"},
    {"M_kg", "float64", "kg", "mass"},
    {"n_c_m3", "float64", "1 / m3", "central number density of particles"},
    {"nQ_c_m3", "float64", "1 / m3", "quantum concentration at the central temperature"},
    {"nQ_over_n", "float64", "", "quantum concentration over the central number density"},
    {"fbeta", "float64", "", "(1 - beta) / beta^4"},
    {"P_gas_c_N_m2", "float64", "Pa", "central gas pressure"},
    {"P_rad_c_N_m2", "float64", "Pa", "central radiation pressure"},
    {"P_rad_over_P_gas", "float64", "", "central radiation pressure over gas pressure"},
    {"photon_density_c_m3", "float64", "1 / m3", "central photon number density"},
    {"photon_energy_density_c_J_m3", "float64", "J / m3", "central photon energy density"},
    {"T_i_K", "float64", "K", "typical internal temperature"},
    {"binding_energy_J", "float64", "J", "gravitational binding energy"},
    {"supernova_progenitor", "bool", "", "a Type II supernova progenitor (above 6.23 Msun)"},
    {"supernova_likelihood", "float64", "", "relative likelihood of a supernova soon in its class"},
    {"lifetime_ms_yr", "float64", "yr", "main-sequence lifetime 12.88e9 (M/Msun)^-2.409"},
    {"lifetime_zombeck_yr", "float64", "yr", "main-sequence lifetime 13.0e9 (M/Msun)^-2.5"},
    {"lifetime_varnel_yr", "float64", "yr", "main-sequence lifetime 9.92e9 (M/Msun)^-2"},
    {"lifetime_hk_yr", "float64", "yr", "Helmholtz-Kelvin contraction lifetime"},
    {"R_formation_Rsun", "float64", "solRad", "ionised radius at star formation"},
    {"freefall_min", "float64", "min", "free-fall pulsation time scale"},
    {"breakup_rad_s", "float64", "rad / s", "critical break-up angular velocity"},
    {"breakup_velocity_km_s", "float64", "km / s", "surface velocity at break-up"},
    {"photon_mfp_m", "float64", "m", "photon mean free path"},
    {"photon_escape_s", "float64", "s", "photon random-walk escape time"},
    {"L_wind_W", "float64", "W", "stellar wind luminosity"},
    {"L_wind_Lsun", "float64", "solLum", "stellar wind luminosity"},
    {"mass_loss_kg_s", "float64", "kg / s", "mass-loss rate"},
    {"mass_loss_Msun_yr", "float64", "solMass / yr", "mass-loss rate"},
    {"neutrino_flux_m2_s", "float64", "1 / (m2 s)", "neutrino flux at 1 AU"},
    {"neutrino_flux_pp_m2_s", "float64", "1 / (m2 s)", "p-p neutrino flux at 1 AU"},
    {"neutrino_flux_pep_m2_s", "float64", "1 / (m2 s)", "pep neutrino flux at 1 AU"},
    {"neutrino_flux_be7_m2_s", "float64", "1 / (m2 s)", "7Be neutrino flux at 1 AU"},
    {"neutrino_flux_b8_m2_s", "float64", "1 / (m2 s)", "8B neutrino flux at 1 AU"},
    {"neutrino_flux_n13_m2_s", "float64", "1 / (m2 s)", "13N neutrino flux at 1 AU"},
    {"neutrino_flux_o15_m2_s", "float64", "1 / (m2 s)", "15O neutrino flux at 1 AU"},
    {"L_neutrino_W", "float64", "W", "neutrino luminosity"},
    {"L_neutrino_Lsun", "float64", "solLum", "neutrino luminosity"},
    {"age_clayton_yr", "float64", "yr", "age from the hydrogen burnt in the core"},
    {"core_radius_Rsun", "float64", "solRad", "radius of the 1e7 K hydrogen-burning core"},
    {"core_mass_kg", "float64", "kg", "mass of the hydrogen-burning core"},
    {"core_mass_Msun", "float64", "solMass", "mass of the hydrogen-burning core"},
    {"core_mass_fraction", "float64", "", "core mass over the star's mass"},
    {"core_collapse_hk_yr", "float64", "yr", "Helmholtz-Kelvin core collapse time"},
    {"time_to_core_collapse_yr", "float64", "yr", "time from now to the core's collapse"},
    {"lifetime_h_burning_yr", "float64", "yr", "main-sequence lifetime until core collapse"},
    {"nucmix", "int64", "", "reaction mix option 1 to 4"},
    {"L_max_M4_Lsun", "float64", "solLum", "upper bound (M/Msun)^4"},
    {"L_min_M3_Lsun", "float64", "solLum", "lower bound (M/Msun)^3"},
    {"L_pp_unscreened_Lsun", "float64", "solLum", "p-p chain luminosity, unscreened"},
    {"L_pp_Lsun", "float64", "solLum", "p-p chain luminosity, screened"},
    {"L_CNO_unscreened_Lsun", "float64", "solLum", "CNO cycle luminosity, unscreened"},
    {"L_CNO_Lsun", "float64", "solLum", "CNO cycle luminosity, screened"},
    {"L_3alpha_Lsun", "float64", "solLum", "triple-alpha luminosity"},
    {"L_H_Lsun", "float64", "solLum", "hydrogen-burning luminosity"},
    {"L_nuc_Lsun", "float64", "solLum", "total nuclear luminosity"},
    {"L_nuc_Lstar", "float64", "", "total nuclear luminosity over the star's luminosity"},
    {"pp_share", "float64", "", "p-p chain share of the nuclear luminosity"},
    {"CNO_share", "float64", "", "CNO cycle share of the nuclear luminosity"},
    {"3alpha_share", "float64", "", "triple-alpha share of the nuclear luminosity"},
    {"white_dwarf", "bool", "", "the derivation took the star for a white dwarf"},
    {"white_dwarf_mass_Msun", "float64", "solMass", "white-dwarf mass from the mass-radius relation"},
    {"white_dwarf_mass_fit_Msun", "float64", "solMass", "white-dwarf mass from the curve fit"},
    {"red_giant", "bool", "", "the derivation took the star for a red giant"},
    {"L_pp_2nd_Lsun", "float64", "solLum", "p-p luminosity of the second-order recalculation"},
    {"L_CNO_2nd_Lsun", "float64", "solLum", "CNO luminosity of the second-order recalculation"},
    {"L_H_2nd_Lsun", "float64", "solLum", "hydrogen-burning luminosity of the recalculation"},
    {"L_rad_max_Lsun", "float64", "solLum", "largest radiative luminosity"},
    {"screening", "string", "", "the weak-screening factor in force: specified or salpeter"},
    {"screening_exponent_max", "float64", "", "largest screening exponent applied where the nuclear luminosity is made"},
    {"nu_T", "float64", "", "luminosity-weighted temperature exponent of the p-p and CNO rates at the centre"},
    {"T_c_factor_for_L", "float64", "", "factor the central temperature would have to change by for L_nuc = L"},
    {"n_e_over_nQ_e", "float64", "", "central electron density over the electrons' quantum concentration"},
    {"M_V_dwarf", "float64", "mag", "absolute visual magnitude of a dwarf of this temperature"},
};

} // namespace

// Finds a row by exact, case-sensitive name. Output names mix cases, so the lower-cased form that
// headername() makes misses many of them: "Teff_K" is found, "teff_k" is not. A result column
// added without a row in the table gets nullptr here, and so has no datatype or unit to report.
const columnmeta* outputcolumnmeta(const std::string& name)
{
    // The loop variable has to be a reference: &m is then the address of the array element, which
    // outlives the call, where a copy would leave the caller with a dangling pointer. The
    // comparison is of the whole text, not of a prefix or of pointers, so "L_pp" does not match
    // "L_pp_Lsun". The scan is linear, so a caller with many rows does better to look a column up
    // once and keep the pointer.
    for (const columnmeta& m : table)
        if (name == m.name)
            return &m;
    // A miss is an ordinary answer, not an error, so the caller must test the pointer before
    // reading through it. An empty name ends here too, as no row has one.
    return nullptr;
}

namespace {

// The input columns with their datatypes and units.
std::vector<columnmeta> makeinputs()
{
    // The measured values come first because the step below looks up their units by name. Similar
    // names differ in unit: the bare parallax is in mas, like parallax_mas, while parallax_arcsec
    // is 1000 times coarser, so a star at 10 pc reads 100 in the first two and 0.1 in the third.
    // The catalogue numbers are int64 because a Gaia source_id can exceed 2^53, beyond which a
    // float64 no longer holds every integer and would alter its last digits.
    std::vector<columnmeta> c = {
        {"name", "string", "", "the star's name"},
        {"distance_ly", "float64", "lyr", "distance"},
        {"distance_pc", "float64", "pc", "distance"},
        {"distance_au", "float64", "AU", "distance"},
        {"parallax_arcsec", "float64", "arcsec", "parallax"},
        {"parallax_mas", "float64", "mas", "parallax"},
        {"parallax", "float64", "mas", "parallax (Gaia)"},
        {"vmag", "float64", "mag", "apparent visual magnitude V"},
        {"v_jkc_mag", "float64", "mag", "Johnson V of Gaia's synthetic photometry"},
        {"phot_g_mean_mag", "float64", "mag", "Gaia G magnitude"},
        {"bp_rp", "float64", "mag", "Gaia BP - RP colour"},
        {"a_v", "float64", "mag", "extinction in V"},
        {"azero_gspphot", "float64", "mag", "Gaia GSP-Phot extinction at 541.4 nm"},
        {"spectral", "string", "", "spectral type"},
        {"teff", "float64", "K", "surface temperature"},
        {"teff_gspphot", "float64", "K", "Gaia GSP-Phot surface temperature"},
        {"teff_gspphot_lower", "float64", "K", "16th percentile of teff_gspphot"},
        {"teff_gspphot_upper", "float64", "K", "84th percentile of teff_gspphot"},
        {"class", "string", "", "luminosity class"},
        {"chemistry", "string", "", "chemistry option"},
        {"x", "float64", "", "hydrogen mass fraction"},
        {"y", "float64", "", "helium mass fraction"},
        {"xcno", "float64", "", "CNO mass fraction"},
        {"structure", "float64", "", "polytropic index"},
        {"source_id", "int64", "", "Gaia DR3 source identifier"},
        {"designation", "string", "", "catalogue designation"},
        {"hip", "int64", "", "Hipparcos number"},
        {"hd", "int64", "", "Henry Draper number"},
    };
    // The error columns the draws read, in the unit of the value each
    // spreads (one standard deviation).
    static const char* const errors[][2] = {
        {"parallax_error", "parallax"}, {"parallax_mas_error", "parallax_mas"},
        {"parallax_arcsec_error", "parallax_arcsec"}, {"distance_ly_error", "distance_ly"},
        {"distance_pc_error", "distance_pc"}, {"distance_au_error", "distance_au"},
        {"vmag_error", "vmag"}, {"phot_g_mean_mag_error", "phot_g_mean_mag"}, {"bp_rp_error", "bp_rp"},
        {"teff_error", "teff"}, {"x_error", "x"}, {"y_error", "y"}, {"xcno_error", "xcno"},
        {"a_v_error", "a_v"}, {"azero_gspphot_error", "azero_gspphot"}};
    // The count is taken before the loop appends anything, so the search covers the value columns
    // alone and not the error rows added behind them. Each unit is copied from its value's row, so
    // the two cannot drift apart: parallax_error finds parallax and takes "mas",
    // parallax_arcsec_error takes "arcsec", and x_error takes the empty unit of x. A pair whose
    // second name matches no row adds nothing, silently, so renaming a value column means renaming
    // it in the pairs as well.
    size_t values = c.size();
    for (const auto& e : errors)
        for (size_t k = 0; k < values; k++)
            if (std::strcmp(c[k].name, e[1]) == 0)
                c.push_back({e[0], "float64", c[k].unit, "uncertainty (one standard deviation)"});
    // With the 28 value columns and 15 pairs that each match once, the list holds 43 rows, the
    // error columns last and in the order of the pairs.
    return c;
}

} // namespace

// Gives the whole input list, and is also what batchinputmeta() searches, so both see the same
// rows, error columns included.
const std::vector<columnmeta>& batchinputs()
{
    // A local static is built on the first call, once even when threads arrive together, so it is
    // ready even for a caller that runs during another source file's static initialisation. Being
    // const, the vector never reallocates, which keeps the row pointers from batchinputmeta()
    // valid.
    static const std::vector<columnmeta> inputs = makeinputs();
    return inputs;
}

// The name must already be trimmed and lower-case, the form headername() gives: a header of " Teff
// " becomes "teff" and is found with unit K, while "Teff" passed as it stands is not.
const columnmeta* batchinputmeta(const std::string& name)
{
    // The reference leads to a row in the static vector, so its address stays good after the
    // return. Iterating over a copy of the list, or of a row, would break that.
    for (const columnmeta& m : batchinputs())
        if (name == m.name)
            return &m;
    // An output column's name ends here as well, since the two lists share no name; a caller that
    // accepts either kind has to ask both lookups.
    return nullptr;
}

// The words are joined with ; in the flags column, so a new word must not contain one, though its
// sentence may. The limits quoted are only text and nothing here computes them: a threshold
// changed where a flag is raised has to be changed in its sentence too. For nuclear_mismatch, a
// quarter hotter is a factor of 1.25 and a fifth cooler is 0.8, which is 1/1.25, so the band is
// even on both sides as a ratio.
const std::vector<flagmeta>& outputflags()
{
    // Their thresholds and sources: docs/batch.md, Flags.
    static const std::vector<flagmeta> flags = {
        {"nuclear_mismatch",
         "The model\u2019s fusion does not make this star\u2019s light: its centre would have to be more than a quarter hotter or a fifth cooler for the two to match (or the fusion power is not a finite number), so its fusion figures do not describe the star."},
        {"beyond_weak_screening",
         "The screening the fusion rates applied, where the energy is made, is beyond the weak screening its formula is made for, so the screened rates are not to be trusted; the option salpeter gives Salpeter\u2019s own factor."},
        {"degenerate_centre",
         "The electrons at the centre are packed beyond their quantum concentration, so they are degenerate: their pressure, which this ideal-gas model leaves out, holds the star up."},
        {"not_main_sequence",
         "The star is not on the main sequence (its class, or a red giant or a white dwarf of a white dwarf\u2019s radius found below), and this is a main-sequence model: read its numbers as a rough sketch at best."},
        {"outside_temperature_table",
         "The temperature is outside the spectral table (2353 to 38,000 K) or the bolometric corrections (2630 to 31,623 K), so values were taken from their nearest end."},
        {"luminosity_check",
         "The luminosity is above 10 million Suns, more than any stable star gives out: the distance or the magnitude is most likely wrong."},
        {"brighter_than_dwarf",
         "The star is more than 1.5 magnitudes brighter than a dwarf of its temperature: a giant or a multiple star, which a dwarf model does not describe."},
        {"age_not_meaningful",
         "The age from the burnt hydrogen means nothing here: it is 0, older than the universe (13.8 billion years) or older than the star\u2019s own lifetime."},
        {"gaia_v_red_end",
         "V came from Gaia\u2019s G and a BP-RP colour redder than 3, where that relation makes V 0.16 to 0.30 magnitudes too faint for a dwarf."},
        {"parallax_error_over_20pc",
         "The parallax\u2019s error is more than 20 % of the parallax: one over the parallax is then no sound distance, nor its spread the distance\u2019s."},
        {"draws_refused_over_1pc",
         "More than 1 % of the draws were refused (nearly always a parallax drawn at or below 0); the intervals leave them out, so they are biased."},
    };
    // The caller gets a reference to the one static list, not a copy, and may keep pointers to its
    // entries.
    return flags;
}
