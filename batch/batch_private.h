// Private to batch/: the CSV reader, the model run of one row, the worker
// pool that runs rows in order-keeping blocks (the HR diagram: batch/hr_private.h).
#ifndef PELOR_BATCH_PRIVATE_H
#define PELOR_BATCH_PRIVATE_H

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/engine.h"
#include "batch/samples_private.h"

// ---- CSV (RFC 4180) ----

// One record read from a CSV stream.
struct csvrecord {
    std::vector<std::string> fields;
    std::string fault;   // non-empty when the record is malformed
};

// Reads the next record from in; blank lines are skipped. A UTF-8 byte
// order mark before the first record is dropped. Returns false at the end.
bool csvread(FILE* in, csvrecord& rec, bool first);
// The same record as csvread's (after the header), as views of its fields:
// into the stream's buffer, valid until in is read again, or into
// rec.fields, with rec.fault.
bool csvreadviews(FILE* in, csvrecord& rec, std::vector<std::string_view>& fields);
// The field separator csvread splits on: ',' (the default) or the ' ' of an
// ECSV header's "delimiter: ' '". Set before the first record is read.
extern char csvdelimiter;

// The same from in with a delimiter of the caller's (a result table's).
bool csvreadwith(FILE* in, char delimiter, csvrecord& rec, bool first);
// The fields of one CSV record held in line (comma-separated; a record too
// long or with an open quote gives the fields read).
void csvsplit(const std::string& line, std::vector<std::string>& fields);
// Where the field of an output line (the batch's own CSV: commas, quoted
// fields with doubled quotes) that starts at at ends: the next comma outside
// quotes, or the line's end. The field's raw text, quotes and all, is
// line[at, end).
inline size_t rawfieldend(const std::string& line, size_t at)
{
    bool quoted = false;
    while (at < line.size() && (quoted || line[at] != ',')) {
        if (line[at] == '"')
            quoted = !quoted;
        at++;
    }
    return at;
}

// ---- The field rules, one for every reader ----

// A field without the blanks and tabs around it.
std::string trim(const std::string& s);
// A header name as columns are matched: the blanks around it dropped (those
// inside kept), in lower case.
std::string headername(const std::string& s);
// "null" in any case, blanks around it allowed: a missing value, as archive
// exports write it.
bool isnull(const std::string& f);
// A field that gives no value: empty, blank or null.
bool absent(const std::string& f);
// A decimal number as the dialogue's conversion reads it whole: optional
// sign, digits with an optional point, optional exponent; nothing else.
bool decimal(const std::string& t);
// A field's finite decimal number (blanks around it allowed; null none).
bool decimalnumber(const std::string& f, double& v);

// ---- Input sources and ECSV ----

// in as a byte stream for csvread: in itself, or, when its first byte is
// gzip's 0x1f, a stream of its decompressed bytes. Null with the reason in
// why when the compressed input cannot be read in this build.
FILE* inputstream(FILE* in, std::string& why);
// Why the decompressed stream ended in a read error (its FILE's error flag
// is set), or "".
std::string inputfault();

// Reads the lines beginning with '#' before the header row (an ECSV header),
// sets csvdelimiter from its "delimiter:" entry and keeps the datatype, unit
// and description of each column it declares for ecsvinputmeta. Returns the
// reason when the header asks for a delimiter other than ',' and ' '.
std::string ecsvskipheader(FILE* in);

// What the input's own header declared of a column (ECSV's datatype, unit,
// description and UCD; "" where it says nothing), or null.
struct declaredcolumn {
    std::string datatype, unit, description, ucd;
};
const declaredcolumn* inputdeclared(const std::string& name);
// The input table's own metadata (key, scalar value), in its order.
const std::vector<std::pair<std::string, std::string>>& inputmeta();
// True for the datatypes an ECSV header may declare.
bool ecsvdatatype(const std::string& datatype);
// text as a YAML scalar that cannot end its line or its mapping.
std::string yamlquoted(const std::string& text);
// The same, left bare where it is a plain word YAML reads as that string.
std::string yamlword(const std::string& text);

// ---- MK spectral types ----

// A spectral type split into letter, subclass and the luminosity class its
// numeral gives (I, II, III, IV, V, VI, VII; "" when the type has none).
// fault, when set, is the rule the type breaks, worded to follow
// "spectral=TYPE ".
struct mktype {
    std::string letter, subclass, lclass, fault;
};
mktype mkparse(const std::string& type);

// ---- Gaia photometry ----

// V from Gaia G and BP-RP by the published Gaia (E)DR3 relation, and
// whether the colour lies within the range it was fitted over.
double gaiav(double g, double bprp);
bool gaiacolourvalid(double bprp);

// ---- Columns and options shared by every row ----

// The header's column positions (-1 when absent) and the run's options.
struct batchsetup {
    int name = -1, distance_ly = -1, distance_pc = -1, parallax_arcsec = -1, parallax_mas = -1,
        distance_au = -1, vmag = -1, spectral = -1, teff = -1, lclass = -1, chemistry = -1,
        x = -1, y = -1, xcno = -1, structure = -1;
    // The names Gaia DR3 exports and other catalogues use: parallax in mas,
    // V of Gaia's synthetic photometry, G with BP-RP, the GSP-Phot
    // temperature, and the identifiers that name a star without a name.
    int parallax = -1, v_jkc_mag = -1, phot_g_mean_mag = -1, bp_rp = -1, teff_gspphot = -1,
        source_id = -1, designation = -1, hip = -1, hd = -1;
    // Interstellar extinction in V: a_v, or Gaia GSP-Phot's A_0 at 541.4 nm
    // (azero_gspphot), subtracted from V when given.
    int a_v = -1, azero_gspphot = -1;
    size_t ncolumns = 0;       // fields in the header
    std::string reportdir;     // --reports DIR, empty when none
    bool profiles = false;     // --profiles with --reports
    samplesetup sampling;      // --samples N: the draws of every row
    std::string rowflags;      // flags the draws found, for the row they were drawn for
    int screening = 0;         // the run's screening option, for the ECSV metadata
    // The output: ECSV's texts for yes/no columns, and the result columns
    // kept (indices into the fields after message; empty: every one).
    bool ecsv = false;
    std::vector<int> keep;
};

// Finds the known columns in the header. Returns an empty string, or the
// reason the header cannot be used (a required column missing, a column
// named twice).
std::string batchcolumns(const std::vector<std::string>& header, batchsetup& setup);

// ---- One row ----

// True while batchrow also keeps each modelled row's result numbers in
// rowresult.values (engineoptions.resultvalues).
extern bool rowvalues;

// Validates the row (number is 1-based), models it and fills result.
void batchrow(const batchsetup& setup, long number, const csvrecord& rec, rowresult& result);

// The row written refused for the reason why, its result columns empty.
void batchrefuse(const batchsetup& setup, const csvrecord& rec, const std::string& why, rowresult& result);

// The result header line of the output (input header, status, message,
// result columns, those of setup.keep only) with its line end.
std::string batchheader(const std::vector<std::string>& header, const batchsetup& setup);

// The row's input fields as the output writes them, each followed by its
// comma (for ECSV: a null field empty, a first field that would read as a
// comment line quoted).
void inputfields(const batchsetup& setup, const csvrecord& rec, std::string& line);

// The input header with each name that is also one of the program's own
// output columns prefixed with "input_" until unique (no output has two
// columns of one name).
std::vector<std::string> distinctinputnames(const std::vector<std::string>& header, const batchsetup& setup);

// The result columns a --columns list names, as indices in output order
// into keep; an empty string, or the reason the list cannot be used.
std::string keepcolumns(const std::string& list, std::vector<int>& keep);

// One output column as the typed formats (ECSV, VOTable, FITS) declare it.
using outcolumn = enginecolumn;
// The output columns: the input header's (named as written, given as in the
// input's header, of the datatype the run found in types, string where
// empty), status, message and the result columns of setup.keep (every one
// when empty), then the draws' columns.
std::vector<outcolumn> outputcolumns(const std::vector<std::string>& input, const std::vector<std::string>& given,
                                     const std::vector<std::string>& types, const batchsetup& setup);
// The ECSV header lines (from "# %ECSV 1.0" to the last '#' line) of
// columns, with the table's metadata.
std::string ecsvheader(const std::vector<outcolumn>& columns,
                       const std::vector<std::pair<std::string, std::string>>& meta);

// The output fields after the input columns of a row (status, message and
// the result fields as CSV text, without a line end) cut to setup.keep and,
// for ECSV, with the yes/no columns written True and False.
std::string outputtail(const batchsetup& setup, const std::string& tail);
// The names of the columns after message, in output order.
std::vector<std::string> resultnames();

// ---- Worker pool ----

// Reads every record of in (rows of empty fields skipped, like blank lines)
// and models them with workers processes (1: in this process), handing each
// result to keep in input order; keep returns false when the output failed.
// A worker that stops is replaced and its block run again once; a block
// that stops a second worker is written refused. cancelled (when not null)
// is asked before each block is read; when it says stop, the run ends
// there with wascancelled set. Returns false when the catalogue cannot be
// read, keep failed, the run was cancelled or no worker can be started (a
// message is on stderr, but for keep's and the cancel's).
bool batchrun(FILE* in, const batchsetup& setup, int workers,
              const std::function<bool(const rowresult&)>& keep, bool (*cancelled)(), bool& wascancelled);

// Sends every running worker process SIGTERM and waits for it to end; only
// async-signal-safe calls, for a signal handler.
void batchstopworkers();

#endif
