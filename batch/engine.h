// The catalogue engine: one call models a whole catalogue. It checks the
// run's options as the batch's command line states them, reads the
// catalogue's header (below an ECSV header, through gzip when compressed),
// makes the start-up the menu loop would make (the abundance table of a
// data folder, the CNO screening fraction zcn fixed from it, the option
// menus' settings), runs every row through the worker pool and hands the
// output back to a sink in input order: its header, then each row, then
// the end. The front ends (pelor --batch, the Python module) use this
// header and nothing below it.
//
// A run, step by step:
//   1. the options are checked (engineset reads each as the command line
//      gives it); a fault ends the run before anything is read;
//   2. the start-up note: the data folder missing;
//   3. the catalogue's header is read and its columns found; the report
//      folder made; the diagram's columns checked;
//   4. sink.begin gets the output's header (names and text);
//   5. the start-up: the console set aside (its lines go nowhere and are
//      not formatted), the abundance table read from options.kvdir;
//   6. the rows, in input order, each to sink.row (and to the summary and
//      the diagram when asked for); options.cancelled is asked between
//      blocks of rows and of draws (and every 20 ms while workers run);
//   7. sink.end, then the diagram written.
// The model state is program-wide: one run at a time in a process.
//
// Extending it: a new option is a field of engineoptions read by engineset
// (so the command line and the Python keywords get it at once); a new
// output format is a sink, or a value of engineoptions.format the header
// text honours; per-row numbers for a caller are in rowresult.values.
#ifndef PELOR_BATCH_ENGINE_H
#define PELOR_BATCH_ENGINE_H

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "batch/columns.h"

// ---- Options ----

struct engineoptions {
    // The catalogue as messages name it ("the catalogue" when it has no
    // name), and the file enginerun opens when it is given no stream.
    std::string input = "the catalogue";
    // The option menus' settings; -1 leaves the one the program starts with.
    int opacity = -1, mix = -1, masslaw = -1;
    int screening = -1;         // --screening: 0 specified, 1 salpeter, -1 as started
    int workers = 1;            // -j: 1 models in this process
    // The folder whose abundan.txt gives the abundance table (chemistry 6
    // and the CNO screening of every star); "" for the default table.
    std::string kvdir = "kv";
    std::string reportdir;      // --reports DIR: a report per row, "" none
    bool profiles = false;      // --profiles with --reports
    // The draws' options as the command line gives them, "" when not given.
    std::string samples, seed, firstrow;
    std::string columns;        // --columns NAME,...: "" keeps every column
    bool columnsgiven = false;
    // The output's format: "csv", "ecsv", "votable" or "fits". The typed
    // ones (all but csv) take the rows as ECSV's (True/False, nulls empty)
    // and type the input columns from the first rows (engineheader.columns).
    std::string format = "csv";
    // The diagram of the rows written (--hr), "" none; hrname is how the
    // user named it, for messages.
    std::string hrpath, hrname;
    // The run's account on standard error (progress and the summary; the
    // time left told from the catalogue file's own bytes read), and whether
    // the results go to the terminal that would show the progress.
    bool summary = false, progress = false, resultsonterminal = false;
    // The catalogue is CSV as it stands: neither gzip nor an ECSV header is
    // looked for, so a first header name beginning with '#' is a name (a
    // caller that has read those formats itself).
    bool plaincsv = false;
    // Each modelled row keeps its result numbers in rowresult.values.
    bool resultvalues = false;
    // Standard error also set aside while the rows run (a caller that reads
    // the reports itself has no use for the notes naming each file).
    bool quiet = false;
    // The caller's stop: asked before each block of rows, every 64th draw
    // modelled in this process (-j 1), and every 20 ms while worker
    // processes model (they are then ended at once). It is called in the
    // calling thread and the run's threads, never in a worker, so it must be
    // safe there (an atomic flag a signal handler sets, say). Once true, the
    // run ends with the fault "the run was cancelled" and sink.end(false),
    // however it answers later.
    bool (*cancelled)() = nullptr;
    // Header names replaced as the header is read, before its columns are
    // found (a table's own names for the batch's: Python's rename=).
    std::map<std::string, std::string> headernames;
};

// Reads one command-line option of the run (flag as typed, its value; flags
// without a value ignore it). Returns "" or the batch's message for a value
// it cannot use; "unknown" for a flag that is not the engine's.
std::string engineset(engineoptions& o, const std::string& flag, const std::string& value);
// Whether flag is one of the engine's, and whether it takes a value.
bool engineflag(const std::string& flag, bool& takesvalue);

// ---- The output ----

// One output column as a typed format declares it: its ECSV datatype
// (an input column's as its header declared it or as its first rows read),
// its unit, description and UCD ("" where none).
struct enginecolumn {
    std::string name, datatype, unit, description, ucd;
};

// The output's header as the run writes it.
struct engineheader {
    std::vector<std::string> input; // the catalogue's header, as read
    std::vector<std::string> names; // every output column, in order
    size_t ninput = 0;              // input columns at the front of names
    std::string text;               // as written: ECSV's '#' lines, then the CSV line
    std::vector<enginecolumn> columns; // a typed format's: every output column
    // A typed format's table metadata: the input's own (key, value), then
    // the run's (the weak-screening factor its rates applied).
    std::vector<std::pair<std::string, std::string>> meta;
};

// One row of the output, as the pool hands it on.
struct rowresult {
    bool refused = false;
    bool reportfailed = false;  // modelled, but its report file not written
    double lum = 0.0, teff = 0.0; // L/Lsun, K
    int classcode = 0;          // luminosity-class code 1-8
    std::string name;           // the model's star name
    std::string flags;          // the model's flags, ';' separated, "" when none
    std::string line;           // the output row with its line end
    int samplesused = 0, samplesrefused = 0; // its draws modelled and refused
    bool defaultclass = false;  // modelled as a dwarf for want of a class
    std::vector<double> values; // with resultvalues: the result numbers of a modelled row
};

// Where the output goes. begin is called once, before any row, and returns
// "" or the reason the output cannot be made (the run then ends with status
// 2 and that reason already told by the sink); row is called for every row
// in input order and returns false when the output failed (the run stops);
// end is called once when begin succeeded, complete false when the rows did
// not all run, and returns whether the output is in place.
class enginesink {
public:
    virtual ~enginesink() = default;
    virtual std::string begin(const engineheader& header) = 0;
    virtual bool row(const rowresult& row) = 0;
    virtual bool end(bool complete) = 0;
};

// ---- The run ----

// Why a run could not start or finish. why is the reason as a caller
// raises it; text() is the line the batch prints after "pelor: " (the
// catalogue named before a fault of its header); usage: the batch also
// prints its usage (a fault of the options).
struct enginefault {
    std::string why, subject;
    bool usage = false;
    bool told = false; // already told on standard error (by the sink or the pool)
    std::string text() const { return subject.empty() ? why : subject + ": " + why; }
};

// The checks of a run's options that need more than one of them; "" or the
// batch's message (enginerun makes them too).
std::string enginecheck(const engineoptions& options);

// Models every row of the catalogue in (read from where it is; a gzip
// stream is decompressed; closed at the end unless it is stdin), or, when
// in is null, of the file options.input names ("-" standard input; only a
// regular file is read). Returns
// the exit status the batch gives: 0 every row modelled, 1 a row refused,
// a report or the diagram not written, 2 the run could not start or its
// output is not in place; fault says why for 2 (and for a diagram not
// written).
int enginerun(FILE* in, const engineoptions& options, enginesink& sink, enginefault& fault);
// The same over a catalogue's bytes.
int enginerun(const std::string& catalogue, const engineoptions& options, enginesink& sink,
              enginefault& fault);

// ---- What a run would give, without a run ----

// The output columns a catalogue with the header input gets (those of a
// --columns list only, when given, and without the draws' columns); ""
// or the reason the list cannot be used.
std::string engineoutputnames(const std::vector<std::string>& input, const std::string& columns,
                              std::vector<std::string>& names);
// The columns the draws add at the end of a row for the sampled result
// columns of a --columns list ("" the default ones); "" or the reason.
std::string enginesamplenames(const std::string& columns, std::vector<std::string>& names);
// The metadata of an output column this program writes (the draws' too),
// or nullptr for a passed-through input column.
const columnmeta* enginecolumnmeta(const std::string& name);
// The result columns after status and message, in the order of
// rowresult.values.
std::vector<std::string> engineresultnames();
// A header name as the engine matches columns by it (the blanks and tabs
// around it dropped, ASCII letters in lower case).
std::string engineheadername(const std::string& name);
// The fields of one CSV record held in line (the batch's reader).
void enginefields(const std::string& line, std::vector<std::string>& fields);
// The fields of an output row's line that holds no quote, as views into
// line (its line end left out): what enginefields gives for such a line,
// without copies. False, with fields empty, when the line holds a quote:
// then enginefields reads it.
bool engineplainfields(std::string_view line, std::vector<std::string_view>& fields);

#endif
