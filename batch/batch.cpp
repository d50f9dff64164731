// pelor --batch: the command line read into the engine's options, the
// catalogue, output and diagram files checked and opened, the run made by
// the engine (batch/engine.h) with the output file as its sink, and the
// output put in place. The header's columns, the --columns list and the
// input names renamed beside the program's own are the engine's rules,
// kept here with the header they read.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/batch.h"
#include "batch/batch_private.h"
#include "batch/engine.h"
#include "batch/tableout_private.h"
#include "state/files.h"
#include "state/format.h"

namespace {

const char* const usage =
    "Usage: pelor --batch FILE|- [--out FILE] [-j N] [--reports DIR [--profiles]]\n"
    "                    [--hr FILE.svg] [--opacity 1-3] [--mix 1-4] [--masslaw 0-3]\n"
    "                    [--screening specified|salpeter]\n"
    "                    [--progress] [--format csv|ecsv|votable|fits] [--columns NAME,...]\n"
    "                    [--samples N [--seed S] [--first-row K]]\n"
    "Models every star of a CSV, ECSV or VOTable catalogue, plain or\n"
    "gzip-compressed, or of a FITS table (a header row; '-' reads standard input)\n"
    "and writes one row of results per star, in input order, to standard output\n"
    "or to --out, in the format --format names or the --out name's suffix gives\n"
    "(.csv, .ecsv, .vot, .fits; .csv.gz and .ecsv.gz compressed; FITS to a named\n"
    "file only). Exit status 0: every row modelled;\n"
    "1: a row refused; 2: the catalogue cannot be used. A summary of the run\n"
    "ends on standard error; progress is shown there on a terminal or with\n"
    "--progress.\n";

int bad(const std::string& why)
{
    std::fprintf(stderr, "pelor: %s\n%s", why.c_str(), usage);
    return 2;
}

} // namespace

std::string batchcolumns(const std::vector<std::string>& header, batchsetup& setup)
{
    struct { const char* name; int* slot; } known[] = {
        {"name", &setup.name}, {"distance_ly", &setup.distance_ly},
        {"distance_pc", &setup.distance_pc}, {"parallax_arcsec", &setup.parallax_arcsec},
        {"parallax_mas", &setup.parallax_mas}, {"distance_au", &setup.distance_au},
        {"vmag", &setup.vmag}, {"spectral", &setup.spectral}, {"teff", &setup.teff},
        {"class", &setup.lclass}, {"chemistry", &setup.chemistry}, {"x", &setup.x},
        {"y", &setup.y}, {"xcno", &setup.xcno}, {"structure", &setup.structure},
        {"parallax", &setup.parallax}, {"v_jkc_mag", &setup.v_jkc_mag},
        {"phot_g_mean_mag", &setup.phot_g_mean_mag}, {"bp_rp", &setup.bp_rp},
        {"teff_gspphot", &setup.teff_gspphot}, {"source_id", &setup.source_id},
        {"designation", &setup.designation}, {"hip", &setup.hip}, {"hd", &setup.hd},
        {"a_v", &setup.a_v}, {"azero_gspphot", &setup.azero_gspphot},
    };
    setup.ncolumns = header.size();
    for (size_t index = 0; index < header.size(); index++) {
        // Blanks around a name are dropped; blanks inside it are part of it.
        std::string lowered = headername(header[index]);
        for (auto& col : known) {
            if (lowered != col.name)
                continue;
            if (*col.slot >= 0)
                return std::string("the column ") + col.name + " appears twice in the header";
            *col.slot = static_cast<int>(index);
        }
    }
    if (setup.vmag < 0 && setup.v_jkc_mag < 0 && (setup.phot_g_mean_mag < 0 || setup.bp_rp < 0))
        return "the header has no vmag column (nor v_jkc_mag, nor phot_g_mean_mag with bp_rp)";
    if (setup.distance_ly < 0 && setup.distance_pc < 0 && setup.parallax_arcsec < 0 &&
        setup.parallax_mas < 0 && setup.parallax < 0 && setup.distance_au < 0)
        return "the header has no distance column (distance_ly, distance_pc, parallax_arcsec, "
               "parallax_mas, parallax or distance_au)";
    if (setup.spectral < 0 && setup.teff < 0 && setup.teff_gspphot < 0)
        return "the header has neither a spectral nor a teff column (nor teff_gspphot)";
    return "";
}

// The result columns --columns names, as indices in output order, or the
// reason the list cannot be used.
std::string keepcolumns(const std::string& list, std::vector<int>& keep)
{
    std::vector<std::string> names = resultnames();
    std::vector<bool> chosen(names.size(), false);
    size_t at = 0;
    while (at <= list.size()) {
        size_t comma = list.find(',', at);
        if (comma == std::string::npos)
            comma = list.size();
        std::string name = list.substr(at, comma - at);
        at = comma + 1;
        if (name.empty() || name == "status" || name == "message")
            continue; // always written
        size_t col = 0;
        while (col < names.size() && names[col] != name)
            col++;
        if (col == names.size())
            return "--columns: " + name + " is not a result column";
        chosen[col] = true;
    }
    for (size_t col = 0; col < names.size(); col++)
        if (chosen[col])
            keep.push_back(static_cast<int>(col));
    if (keep.empty())
        return "--columns needs at least one result column";
    return "";
}

// The input header with each name that the program also gives one of its
// own columns (status, message, a result column, ...) prefixed with
// "input_" until it is unique, so the output never has two columns of one
// name (a results file fed back as a catalogue).
std::vector<std::string> distinctinputnames(const std::vector<std::string>& header, const batchsetup& setup)
{
    std::string own = batchheader({}, setup);
    std::set<std::string> ownnames;
    for (size_t at = 0, end; at < own.size(); at = end + 1) {
        end = own.find_first_of(",\n", at);
        ownnames.insert(own.substr(at, end - at));
    }
    std::set<std::string> taken(header.begin(), header.end());
    taken.insert(ownnames.begin(), ownnames.end());
    std::vector<std::string> names = header;
    for (std::string& name : names) {
        if (ownnames.count(name) == 0)
            continue;
        std::string renamed = "input_" + name;
        while (taken.count(renamed) > 0)
            renamed = "input_" + renamed;
        taken.insert(renamed);
        name = renamed;
    }
    return names;
}

namespace {

// What the command line asks for beside the engine's options: the files.
struct batchoptions {
    const char* input = nullptr;   // the catalogue, "-" for standard input
    const char* outpath = nullptr; // --out, null for standard output
    bool formatgiven = false;      // --format given: not by the --out name
    outputplan plan;               // the output's format and compression
};

// A FIFO or character device (a terminal, /dev/null) is written in place:
// two outputs sharing one replace nothing.
bool sharable(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// 0 when the catalogue, --out, --hr and --reports are distinct files (one
// written over another would lose it), else 2 with the reason on stderr.
int distinctfiles(const batchoptions& b, const engineoptions& o)
{
    struct { const char* what; const char* path; } files[] = {
        {"the catalogue", std::strcmp(b.input, "-") == 0 ? nullptr : b.input},
        {"--out", b.outpath},
        {"--hr", o.hrpath.empty() ? nullptr : o.hrpath.c_str()},
        {"--reports", o.reportdir.empty() ? nullptr : o.reportdir.c_str()},
    };
    for (size_t a = 0; a < 4; a++)
        for (size_t c = a + 1; c < 4; c++) {
            const char* one = files[a].path;
            const char* other = files[c].path;
            if (one == nullptr || other == nullptr || (sharable(one) && sharable(other)))
                continue;
            if (samefile(one, other))
                return bad(std::string(files[c].what) + " " + other + " names the same file as " +
                           files[a].what + " " + one);
        }
    return 0;
}

// Reads the options into b and o; 0, or 2 with the usage on stderr.
int readoptions(int argc, char** argv, batchoptions& b, engineoptions& o)
{
    o.workers = static_cast<int>(std::thread::hardware_concurrency());
    if (o.workers < 1)
        o.workers = 1;
    for (int i = 0; i < argc; i++) {
        std::string arg = argv[i];
        bool takesvalue = false;
        if (arg == "--out" || engineflag(arg, takesvalue)) {
            std::string value;
            if (arg == "--out" || takesvalue) {
                if (i + 1 >= argc)
                    return bad(arg + " needs a value");
                value = argv[++i];
            }
            if (arg == "--out") {
                b.outpath = argv[i];
                continue;
            }
            std::string why = engineset(o, arg, value);
            if (!why.empty())
                return bad(why);
            b.formatgiven = b.formatgiven || arg == "--format";
        } else if (b.input == nullptr && (arg == "-" || arg.compare(0, 1, "-") != 0)) {
            b.input = argv[i];
        } else {
            return bad("unknown batch option '" + arg + "'");
        }
    }
    if (b.input == nullptr)
        return bad("--batch needs a catalogue file or '-'");
    // The format from --format, else from the --out name's suffix (in any
    // case, before a final .gz).
    std::string chosen = chooseformat(b.formatgiven ? o.format.c_str() : nullptr, b.outpath, b.plan);
    if (!chosen.empty())
        return bad(chosen);
    const char* const formats[] = {"csv", "ecsv", "votable", "fits"};
    o.format = formats[static_cast<int>(b.plan.format)];
    o.input = b.input;
    std::string why = enginecheck(o);
    if (!why.empty())
        return bad(why);
    return distinctfiles(b, o);
}

// The batch's temporaries are removed and its workers ended when it is
// interrupted, hung up or told to stop; it then ends by the same signal.
void interrupted(int sig)
{
    batchstopworkers();
    removelivetemporaries();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void catchstops()
{
    struct sigaction on;
    std::memset(&on, 0, sizeof on);
    on.sa_handler = interrupted;
    sigemptyset(&on.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored by the caller (nohup, a background job) stays so.
        struct sigaction was;
        if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler != SIG_IGN)
            sigaction(sig, &on, nullptr);
    }
}

// A --hr naming a descriptor (/dev/stdout) is written after standard
// output has been set aside for the dialogue: the descriptor is kept now,
// under a number of its own, and the diagram goes to that.
void keepdiagramdescriptor(engineoptions& o)
{
    int named = o.hrpath.empty() ? -1 : nameddescriptor(o.hrpath.c_str());
    if (named < 0)
        return;
    int fd = fcntl(named, F_DUPFD_CLOEXEC, 3);
    if (fd < 0)
        return;
    o.hrpath = "/dev/fd/" + std::to_string(fd);
}

// The output file (or standard output) as the engine's sink: opened when
// the header is known, every row written as it comes, put in place at the
// end. The dialogue's console lines go nowhere meanwhile.
const char* const unstreamable =
    "a FITS table cannot be streamed to a pipe, device or descriptor (its size is written in its "
    "header once every row is in); name a file";

class outputfile : public enginesink {
public:
    outputfile(const char* path, const outputplan& how) : outpath(path), plan(how) {}

    std::string begin(const engineheader& header) override
    {
        if (plan.format == tableformat::fits && outpath != nullptr && nameddescriptor(outpath) >= 0)
            return tell("--out " + std::string(outpath) + ": " + unstreamable);
        if (!open())
            return "the output cannot be opened";
        if (plan.format == tableformat::fits && outfile.direct) {
            newfileabandon(outfile);
            return tell("--out " + std::string(outpath) + ": " + unstreamable);
        }
        rows = out;
        if (plan.format != tableformat::csv || plan.gzip) {
            // The typed formats and gzip: the rows through a sink that writes them so.
            sinkplan p;
            p.plan = plan;
            p.columns = header.columns;
            p.meta = header.meta;
            p.inputs = header.ninput;
            p.textheader = header.text;
            if (outpath != nullptr)
                p.fitspath = outfile.temp;
            std::string why;
            rows = opensink(out, p, why);
            if (rows == nullptr) {
                if (outpath != nullptr)
                    newfileabandon(outfile);
                return tell(why);
            }
        } else {
            std::fwrite(header.text.data(), 1, header.text.size(), out);
        }
        return "";
    }

    bool row(const rowresult& r) override
    {
        if (std::fwrite(r.line.data(), 1, r.line.size(), rows) == r.line.size())
            return true;
        if (errno == EPIPE) {
            // The reader has gone (| head): end as any filter does.
            std::signal(SIGPIPE, SIG_DFL);
            std::raise(SIGPIPE);
        }
        std::fprintf(stderr, "pelor: cannot write the output: %s\n", std::strerror(errno));
        return false;
    }

    // The output put in place (file) or flushed and closed (standard
    // output); false, with the reason on stderr when the rows ran, when it
    // is not.
    bool end(bool ran) override
    {
        if (rows != out && rows != nullptr && !closesink(rows, ran)) {
            if (ran)
                std::fprintf(stderr, "pelor: cannot write %s\n", outpath != nullptr ? outpath : "the output");
            ran = false;
        }
        bool written;
        if (outpath != nullptr) {
            written = ran && newfilecommit(outfile, false);
            if (!ran)
                newfileabandon(outfile);
        } else {
            written = std::fflush(out) == 0 && !std::ferror(out);
            if (!written && errno == EPIPE) {
                std::signal(SIGPIPE, SIG_DFL); // the reader has gone: end as any filter does
                std::raise(SIGPIPE);
            }
            written = std::fclose(out) == 0 && written;
        }
        if (ran && !written)
            std::fprintf(stderr, "pelor: cannot write %s\n", outpath != nullptr ? outpath : "the output");
        return ran && written;
    }

private:
    // The original standard output or the new file; standard output itself
    // becomes /dev/null. False with the reason on stderr.
    bool open()
    {
        if (outpath != nullptr) {
            out = namedfileopen(outfile, outpath);
            if (out == nullptr) {
                std::fprintf(stderr, "pelor: cannot write %s: %s\n", outpath, std::strerror(errno));
                return false;
            }
        } else {
            int fd = dup(1);
            out = fd < 0 ? nullptr : fdopen(fd, "w");
            if (out == nullptr) {
                std::fprintf(stderr, "pelor: cannot write the standard output\n");
                return false;
            }
        }
        // Rows of some 1,600 bytes (default columns) would go out a write
        // per two or three through the stream's default buffer (the file
        // system's block, 4 kB): a pipe or file takes them 256 kB at a time
        // instead (a write per 160 rows; a larger buffer, past a core's
        // second-level cache, made the rows' copy into it dearer than the
        // writes it saved). A terminal keeps its line buffer, so rows show
        // as they come. The buffer is static: the stream may be flushed at
        // exit, after this object has gone.
        if (!isatty(fileno(out)))
            std::setvbuf(out, outbuffer, _IOFBF, sizeof outbuffer);
        std::signal(SIGPIPE, SIG_IGN); // a worker gone is a write error, not the end
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            std::fprintf(stderr, "pelor: cannot set the console aside\n");
            return false;
        }
        return true;
    }

    // A reason told on stderr now, for the run to end with.
    static std::string tell(const std::string& why)
    {
        std::fprintf(stderr, "pelor: %s\n", why.c_str());
        return why;
    }

    const char* outpath;
    outputplan plan;
    newfile outfile;
    FILE* out = nullptr;
    FILE* rows = nullptr; // out, or the sink of a typed or compressed format
    static char outbuffer[256 * 1024];
};

char outputfile::outbuffer[256 * 1024];


} // namespace

int batchmain(int argc, char** argv)
{
    batchoptions b;
    engineoptions o;
    if (readoptions(argc, argv, b, o) != 0)
        return 2;
    catchstops();
    keepdiagramdescriptor(o);
    o.summary = true;
    o.resultsonterminal = b.outpath == nullptr && isatty(1) != 0;
    outputfile sink(b.outpath, b.plan);
    enginefault fault;
    int status = enginerun(nullptr, o, sink, fault);
    if (!fault.why.empty() && !fault.told)
        std::fprintf(stderr, "pelor: %s\n%s", fault.text().c_str(), fault.usage ? usage : "");
    return status;
}
