// The catalogue engine (batch/engine.h): a run's options checked, the
// catalogue's header read, the start-up the menu loop would make, every
// row through the worker pool to the caller's sink, the diagram written.
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "batch/batch_private.h"
#include "batch/engine.h"
#include "batch/hr_private.h"
#include "batch/menus_private.h"
#include "batch/runsummary_private.h"
#include "batch/samples_private.h"
#include "batch/tableout_private.h"
#include "batch/votable_private.h"
#include "batch/fits_private.h"
#include "report/summary.h"
#include "state/files.h"
#include "state/format.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

// The option menus' settings as the program starts, for the options left
// unset (a process that runs the engine twice gets the same start).
const int startopacity = opacityflag, startmix = nucmixflag, startmasslaw = masslumoption,
          startscreening = screeningoption;

// The caller's cancel check, latched: once it has said stop the run stays
// cancelled, however the check answers later (a signal already handled).
bool (*callercancel)() = nullptr;
std::atomic<bool> cancelseen(false);
bool cancelnow()
{
    if (!cancelseen.load() && callercancel != nullptr && callercancel())
        cancelseen.store(true);
    return cancelseen.load();
}

// An option's whole-number value within lo to hi, or -1.
int optionvalue(const std::string& text, int lo, int hi)
{
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < lo || v > hi)
        return -1;
    return static_cast<int>(v);
}

// ---- The catalogue's header ----

// What step 3 finds: the header, its columns and the options as the rows use them.
struct catalogue {
    FILE* in = nullptr; // the stream the rows are read from (gzip's, or the file)
    FILE* raw = nullptr; // the file below it, whose bytes read tell the progress
    std::vector<std::string> types; // a typed output's: the input columns' datatypes
    bool closed = false; // the catalogue's streams closed by a reader that failed
    csvrecord head;
    batchsetup setup;
    int opacity = 0, mix = 0, masslaw = 0, screening = 0;
};

// The checks that need more than one option; "" or the batch's message.
std::string checkoptions(const engineoptions& o)
{
    if (o.profiles && o.reportdir.empty())
        return "--profiles in batch mode goes with --reports DIR";
    return "";
}

// The option values into the setup the rows read; "" or the batch's message.
std::string setupoptions(const engineoptions& o, catalogue& cat)
{
    cat.opacity = o.opacity < 0 ? startopacity : o.opacity;
    cat.mix = o.mix < 0 ? startmix : o.mix;
    cat.masslaw = o.masslaw < 0 ? startmasslaw : o.masslaw;
    cat.screening = o.screening < 0 ? startscreening : o.screening;
    cat.setup.screening = cat.screening;
    batchsetup& setup = cat.setup;
    for (const auto& [flag, given] : {std::make_pair("--samples", &o.samples),
                                      std::make_pair("--seed", &o.seed),
                                      std::make_pair("--first-row", &o.firstrow)})
        if (!given->empty()) {
            std::string why = samplingoption(flag, given->c_str(), setup.sampling);
            if (!why.empty())
                return why;
        }
    setup.reportdir = o.reportdir;
    setup.profiles = o.profiles;
    setup.ecsv = o.format != "csv";
    return o.columns.empty() ? std::string() : keepcolumns(o.columns, setup.keep);
}

// Puts table (a FITS table or a VOTable read through into a text table) in
// the place of stream, which is closed unless it is standard input; false
// with the reader's reason when the table could not be read.
[[maybe_unused]] bool readthrough(FILE*& stream, FILE* table, catalogue& cat, const std::string& input,
                                  const std::string& why, enginefault& fault)
{
    if (stream != stdin)
        std::fclose(stream);
    stream = cat.raw = table;
    if (table != nullptr)
        return true;
    cat.closed = true;
    fault.subject = input;
    fault.why = why;
    return false;
}

// A table of a format this build was made without.
[[maybe_unused]] bool unreadable(const std::string& input, const char* what, enginefault& fault)
{
    fault.subject = input;
    fault.why = std::string(what) + " are not read in this build";
    return false;
}

// The catalogue's header read into cat from raw (below an ECSV header,
// through gzip when compressed); false with the fault.
bool readheader(FILE* raw, const engineoptions& o, catalogue& cat, enginefault& fault)
{
    csvdelimiter = ','; // until an ECSV header says otherwise
    std::string why;
    cat.raw = raw;
    std::string name;
    for (char ch : o.input)
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    auto ends = [&name](const char* tail) {
        size_t n = std::strlen(tail);
        return name.size() >= n && name.compare(name.size() - n, n, tail) == 0;
    };
    if (ends(".fits") || ends(".fit") || ends(".fits.gz") || ends(".fit.gz") || ends(".fz")) {
        // A FITS table is read by cfitsio (which decompresses it).
#ifdef PELOR_FITS
        if (!readthrough(raw, fitsinput(o.input.c_str(), why), cat, o.input, why, fault))
            return false;
#else
        return unreadable(o.input, "FITS tables", fault);
#endif
    }
    cat.in = o.plaincsv ? raw : inputstream(raw, why);
    if (cat.in == nullptr) {
        fault.subject = o.input;
        fault.why = why;
        return false;
    }
    // A caller that hands over plain CSV has read its own format.
    if (!o.plaincsv && fitsstart(cat.in)) {
#ifdef PELOR_FITS
        if (!readthrough(cat.in, fitsstream(cat.in, why), cat, o.input, why, fault))
            return false;
#else
        return unreadable(o.input, "FITS tables", fault);
#endif
    }
    if (!o.plaincsv && xmlstart(cat.in)) {
        // A VOTable, plain or gzip.
#ifdef PELOR_VOTABLE
        if (!readthrough(cat.in, votableinput(cat.in, why), cat, o.input, why, fault))
            return false;
#else
        return unreadable(o.input, "VOTables", fault);
#endif
    }
    why = o.plaincsv ? std::string() : ecsvskipheader(cat.in);
    if (!why.empty()) {
        fault.subject = o.input;
        fault.why = why;
        return false;
    }
    if (!csvread(cat.in, cat.head, true)) {
        if (std::ferror(cat.in))
            fault.why = "cannot read " + o.input + ": " + inputfault();
        else
            fault.why = o.input + " has no header row";
        return false;
    }
    for (std::string& field : cat.head.fields) {
        auto renamed = o.headernames.find(field);
        if (renamed != o.headernames.end())
            field = renamed->second;
    }
    why = cat.head.fault.empty() ? batchcolumns(cat.head.fields, cat.setup) : cat.head.fault;
    if (why.empty() && cat.setup.sampling.draws > 0)
        why = samplecolumns(o.columns.empty() ? defaultsampledcolumns : o.columns, cat.head.fields,
                            cat.setup.sampling);
    if (!why.empty()) {
        fault.subject = o.input;
        fault.why = why;
        return false;
    }
    if (cat.setup.ecsv) {
        // A typed output's input columns' datatypes, before its header is written.
        const batchsetup& u = cat.setup;
        // The program's own inputs by name, as the batch reads them: real
        // numbers, and the catalogue numbers (Gaia DR3 source_id, a 64-bit
        // integer; the Hipparcos and Henry Draper numbers), whole.
        std::vector<std::string> bynames(u.ncolumns);
        for (size_t at = 0; at < cat.head.fields.size() && at < bynames.size(); at++) {
            const std::string& n = cat.head.fields[at];
            const columnmeta* m = batchinputmeta(headername(n));
            if (m != nullptr && std::strcmp(m->datatype, "string") != 0)
                bynames[at] = m->datatype;
            else if (n.size() > 6 && n.compare(n.size() - 6, 6, "_error") == 0)
                bynames[at] = "float64"; // an uncertainty
        }
        FILE* typed = typecolumns(cat.in, cat.head.fields, u.ncolumns, bynames, cat.types);
        if (typed == nullptr) {
            cat.closed = true; // closed with the typing's stream
            cat.in = nullptr;
            fault.why = "cannot read " + o.input;
            return false;
        }
        cat.in = typed;
    }
    return true;
}

// The --reports folder made or found; the reports of earlier runs stay.
bool makereportfolder(const std::string& dir, enginefault& fault)
{
    struct stat st;
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        fault.why = "cannot make the folder " + dir + ": " + std::strerror(errno);
        return false;
    }
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fault.why = dir + " is not a folder";
        return false;
    }
    return true;
}

// A name the batch gives a report or its profiles: ROW-NAME.txt,
// ROW-NAME-profiles.csv or .svg, ROW a number.
bool isreportname(const char* name)
{
    size_t digits = std::strspn(name, "0123456789");
    if (digits == 0 || name[digits] != '-')
        return false;
    size_t n = std::strlen(name);
    auto endswith = [&](const char* tail) {
        size_t t = std::strlen(tail);
        return n >= t && std::strcmp(name + n - t, tail) == 0;
    };
    return endswith(".txt") || endswith("-profiles.csv") || endswith("-profiles.svg");
}

// The output's header: the input's names (renamed where they are also the
// program's own), status, message, the result columns kept, the draws'.
engineheader outputheader(const catalogue& cat, const engineoptions& o, enginefault& fault)
{
    engineheader h;
    h.input = cat.head.fields;
    h.ninput = cat.head.fields.size();
    std::vector<std::string> names = distinctinputnames(cat.head.fields, cat.setup);
    h.text = batchheader(names, cat.setup);
    if (cat.setup.sampling.draws > 0)
        h.text.insert(h.text.size() - 1, sampleheader(cat.setup.sampling));
    linesplit(h.text, h.names);
    if (!o.hrpath.empty()) {
        // The diagram reads the rows as written: they must carry its columns.
        std::string why = hrheader(h.names);
        if (!why.empty()) {
            fault.why = "--hr " + o.hrname + ": " + why;
            return h;
        }
    }
    if (cat.setup.ecsv) {
        h.columns = outputcolumns(names, cat.head.fields, cat.types, cat.setup);
        for (const enginecolumn& c : h.columns)
            if (c.name.find_first_of("\r\n") != std::string::npos) {
                // A quoted CSV name may hold a line end; a typed table's header cannot.
                fault.subject = o.input;
                fault.why = "the column name " + yamlquoted(c.name) + " holds a line end, which an " +
                            (o.format == "ecsv" ? std::string("ECSV") : o.format == "fits" ? "FITS" : "VOTable") +
                            " header cannot carry; rename the column";
                return h;
            }
    }
    if (cat.setup.ecsv) {
        h.meta = inputmeta();
        h.meta.emplace_back("screening", cat.setup.screening == 1 ? "salpeter" : "specified");
    }
    if (o.format == "ecsv")
        h.text = ecsvheader(h.columns, h.meta) + h.text;
    return h;
}

// ---- The start-up and the rows ----

// While the rows run the dialogue's console lines go nowhere and are not
// formatted (nobody reads them); standard error too when asked. The streams
// are swapped where the C library lets stdout be assigned (glibc), so the
// caller's own descriptors stay as they are; elsewhere (the page's C
// library) the lines are only left unformatted.
struct consoleaside {
    FILE* nowhere;
    FILE* console;
    FILE* errors;
    explicit consoleaside(bool quiet)
        : nowhere(std::fopen("/dev/null", "w")), console(stdout), errors(stderr)
    {
        if (nowhere == nullptr)
            return;
        std::fflush(stdout);
#ifdef __GLIBC__
        stdout = nowhere;
        if (quiet)
            stderr = nowhere;
#else
        (void)quiet;
#endif
        consolequiet = true;
    }
    ~consoleaside()
    {
        if (nowhere == nullptr)
            return;
        consolequiet = false;
        std::fflush(nowhere);
#ifdef __GLIBC__
        stdout = console;
        stderr = errors;
#endif
        std::fclose(nowhere);
    }
    consoleaside(const consoleaside&) = delete;
    consoleaside& operator=(const consoleaside&) = delete;
};

// As the menu loop starts: the abundance table of the data folder, zcn
// fixed from it, the option menus' settings for every row.
void startrows(const engineoptions& o, const catalogue& cat)
{
    if (o.kvdir.empty()) {
        startabundances(false);
    } else {
        abundancefolder(o.kvdir);
        startabundances(true);
    }
    opacityflag = cat.opacity;
    nucmixflag = cat.mix;
    masslumoption = cat.masslaw;
    screeningoption = cat.screening;
    abundancefixed = 1;
    writesummary = 0;
    writeprofiles = o.profiles ? 1 : 0;
    summarycapture();
    if (!o.reportdir.empty()) {
        // The report folder's temporaries left by a killed run are removed
        // in one pass; the sweep each file's save would make is then off,
        // as each report is a new name in a folder that may hold thousands.
        removestaletemporariesin(o.reportdir.c_str(), isreportname);
        removestale = false;
    }
    rowvalues = o.resultvalues;
}

// What the rows leave for the status.
struct tallies {
    int refused = 0, failedreports = 0;
};

// Every row through the pool to the sink, counted as it goes; false when
// the rows did not all run.
bool runrows(const engineoptions& o, catalogue& cat, FILE* raw, enginesink& sink, tallies& counted,
             enginefault& fault)
{
    bool drawing = !o.hrpath.empty();
    auto keep = [&](const rowresult& r) {
        if (!sink.row(r))
            return false;
        if (r.refused)
            counted.refused++;
        if (r.reportfailed) {
            counted.failedreports++;
            std::fprintf(stderr, "pelor: the report of %s was not written\n", r.name.c_str());
        }
        if (o.summary)
            runcount(r);
        if (drawing)
            hrline(r.line);
        return true;
    };
    if (o.summary)
        runstart(cat.raw != nullptr ? cat.raw : raw, cat.setup.ncolumns, o.progress, o.resultsonterminal);
    callercancel = o.cancelled;
    cancelseen.store(false);
    bool cancelled = false;
    bool ran = batchrun(cat.in, cat.setup, o.workers, keep, o.cancelled != nullptr ? cancelnow : nullptr,
                        cancelled);
    // A stop seen only by a row's draws, with no block read after it, still
    // cancels.
    cancelled = cancelled || cancelseen.load();
    callercancel = nullptr;
    bool readfault = std::ferror(cat.in) != 0; // named by the reader; the output would be a part
    if (o.summary)
        runend(readfault ? "the output is not complete (a named output file is not put in place)" : nullptr);
    rowvalues = false;
    if (cancelled) {
        ran = false; // rows cut short: the output would be a part
        fault.why = "the run was cancelled";
        fault.told = false;
    }
    if (readfault) {
        ran = false; // named by the reader; the output would be a part
        if (!cancelled) {
            fault.why = "cannot read " + o.input + ": " + inputfault();
            fault.told = true; // the pool's reader has said so
        }
    }
    return ran;
}

} // namespace

bool engineflag(const std::string& flag, bool& takesvalue)
{
    takesvalue = !(flag == "--profiles" || flag == "--progress");
    return !takesvalue || samplingoption(flag) || flag == "-j" || flag == "--reports" ||
           flag == "--hr" || flag == "--opacity" || flag == "--mix" || flag == "--masslaw" ||
           flag == "--format" || flag == "--columns" || flag == "--screening";
}

std::string engineset(engineoptions& o, const std::string& flag, const std::string& v)
{
    bool takesvalue = false;
    if (!engineflag(flag, takesvalue))
        return "unknown";
    if (flag == "--profiles") {
        o.profiles = true;
    } else if (flag == "--progress") {
        o.progress = true;
    } else if (samplingoption(flag)) {
        samplesetup scratch;
        std::string why = samplingoption(flag, v.c_str(), scratch);
        if (!why.empty())
            return why;
        (flag == "--samples" ? o.samples : flag == "--seed" ? o.seed : o.firstrow) = v;
    } else if (flag == "--reports") {
        o.reportdir = v;
    } else if (flag == "--hr") {
        o.hrpath = o.hrname = v;
    } else if (flag == "--format") {
        if (v != "csv" && v != "ecsv" && v != "votable" && v != "fits")
            return "--format " + v + ": the output format must be csv, ecsv, votable or fits";
        o.format = v;
    } else if (flag == "--columns") {
        // A second list would silently undo the first.
        if (o.columnsgiven)
            return "--columns is given twice: name every column in one list";
        std::vector<int> keep;
        std::string why = keepcolumns(v, keep);
        if (!why.empty())
            return why;
        o.columns = v;
        o.columnsgiven = true;
    } else if (flag == "-j" && (o.workers = optionvalue(v, 1, 1024)) < 0) {
        return "-j " + v + ": the number of workers must be 1 to 1024";
    } else if (flag == "--screening" && (o.screening = screeningchoice(v.c_str())) < 0) {
        return "--screening " + v + ": the screening must be specified or salpeter";
    } else {
        // The option menus: their values and words are the menus' table's,
        // which the page builds its menus from.
        for (const optionmenu& m : optionmenus())
            if (flag == m.flag) {
                int chosen = optionvalue(v, m.first, m.last);
                if (chosen < 0)
                    return flag + " " + v + ": " + m.range;
                (flag == "--opacity" ? o.opacity : flag == "--mix" ? o.mix : o.masslaw) = chosen;
            }
    }
    return "";
}

std::string enginecheck(const engineoptions& o)
{
    return checkoptions(o);
}

int enginerun(FILE* raw, const engineoptions& o, enginesink& sink, enginefault& fault)
{
    catalogue cat;
    fault.why = checkoptions(o);
    if (fault.why.empty())
        fault.why = setupoptions(o, cat);
    if (!fault.why.empty()) {
        fault.usage = true;
        return 2;
    }
    // Step 2: the start-up note.
    if (o.kvdir == "kv")
        startupnotes();
    if (raw == nullptr)
        raw = o.input == "-" ? stdin : openregular(o.input.c_str());
    if (raw == nullptr) {
        fault.why = "cannot read " + o.input + ": not a readable regular file";
        return 2;
    }
    bool usable = readheader(raw, o, cat, fault) &&
                  (o.reportdir.empty() || makereportfolder(o.reportdir, fault));
    engineheader header;
    if (usable)
        header = outputheader(cat, o, fault);
    if (usable && fault.why.empty()) {
        fault.why = sink.begin(header);
        fault.told = !fault.why.empty();
    }
    if (!fault.why.empty()) {
        FILE* open = cat.in != nullptr ? cat.in : cat.raw != nullptr ? cat.raw : raw;
        if (open != stdin && !cat.closed)
            std::fclose(open);
        return 2;
    }

    tallies counted;
    bool ran = false;
    {
        consoleaside aside(o.quiet);
        startrows(o, cat);
        ran = runrows(o, cat, raw, sink, counted, fault);
    }
    if (cat.in != stdin)
        std::fclose(cat.in);
    bool placed = sink.end(ran);
    if (!ran || !placed) {
        if (fault.why.empty()) {
            fault.why = "the rows could not all be run (the reason is on standard error)";
            fault.told = true;
        }
        return 2;
    }
    if (!o.hrpath.empty() && !hrwrite(o.hrpath.c_str())) {
        // The rows are in place; only the diagram is missing, as for a report.
        fault.why = "cannot write " + o.hrname;
        return 1;
    }
    return counted.refused > 0 || counted.failedreports > 0 ? 1 : 0;
}

int enginerun(const std::string& catalogue, const engineoptions& options, enginesink& sink,
              enginefault& fault)
{
    // Read in place: a stream opened "r" never writes its buffer.
    char* text = const_cast<char*>(catalogue.data());
    FILE* in = catalogue.empty() ? nullptr : fmemopen(text, catalogue.size(), "r");
    if (in == nullptr) {
        // fmemopen takes no empty buffer: an empty catalogue is one with no header.
        in = std::fopen("/dev/null", "r");
        if (in == nullptr) {
            fault.why = "cannot read " + options.input;
            return 2;
        }
    }
    return enginerun(in, options, sink, fault);
}

std::string engineoutputnames(const std::vector<std::string>& input, const std::string& columns,
                              std::vector<std::string>& names)
{
    batchsetup setup;
    if (!columns.empty()) {
        std::string why = keepcolumns(columns, setup.keep);
        if (!why.empty())
            return why;
    }
    linesplit(batchheader(distinctinputnames(input, setup), setup), names);
    return "";
}

std::string enginesamplenames(const std::string& columns, std::vector<std::string>& names)
{
    samplesetup s;
    std::string why = samplecolumns(columns.empty() ? defaultsampledcolumns : columns, {}, s);
    if (why.empty())
        names = samplecolumnnames(s);
    return why;
}

const columnmeta* enginecolumnmeta(const std::string& name)
{
    const columnmeta* m = outputcolumnmeta(name);
    return m != nullptr ? m : samplecolumnmeta(name, outputcolumnmeta);
}

std::vector<std::string> engineresultnames()
{
    return resultnames();
}

std::string engineheadername(const std::string& name)
{
    return headername(name);
}

void enginefields(const std::string& line, std::vector<std::string>& fields)
{
    linesplit(line, fields);
}

bool engineplainfields(std::string_view line, std::vector<std::string_view>& fields)
{
    fields.clear();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.empty())
        return true; // a blank line is no record
    const char* start = line.data();
    const char* at = start;
    const char* end = start + line.size();
#ifdef __SSE2__
    // Sixteen bytes at a time: a bit for each comma or quote, in order.
    const __m128i comma = _mm_set1_epi8(','), quote = _mm_set1_epi8('"');
    for (; end - at >= 16; at += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)) != 0) {
            fields.clear();
            return false;
        }
        for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))); mask != 0;
             mask &= mask - 1) {
            const char* byte = at + __builtin_ctz(mask);
            fields.emplace_back(start, static_cast<size_t>(byte - start));
            start = byte + 1;
        }
    }
#endif
    for (; at < end; at++) {
        if (*at == ',') {
            fields.emplace_back(start, static_cast<size_t>(at - start));
            start = at + 1;
        } else if (*at == '"') {
            fields.clear();
            return false;
        }
    }
    fields.emplace_back(start, static_cast<size_t>(end - start));
    return true;
}
