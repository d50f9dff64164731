// The Python module's engine (pelor._engine): a catalogue (a file the
// batch's own reader streams, or CSV bytes) through batch/engine.h, and the
// output columns back as numpy arrays typed by the column metadata. Above
// batch/; the pandas, astropy and Dask side is the package's Python code.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "batch/engine.h"

namespace py = pybind11;

namespace {

// The model state is program-wide: one run of the engine at a time.
std::mutex engine;

// The C library's standard streams as the module found them: a child
// forked while a run had them set aside gets them back (see forgetrun).
FILE* ownstdout = nullptr;
FILE* ownstderr = nullptr;

// Set when the Python caller is interrupted (Ctrl-C): the run under way
// stops at its next block of rows, or 64 draws of a row.
std::atomic<bool> interrupted(false);
bool isinterrupted() { return interrupted.load(); }

// ---- The output kept, then the Python objects ----

py::str text(std::string_view s)
{
    PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "surrogateescape");
    if (o == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(o);
}

// A whole number as the batch writes one ("%.17g", nan, inf): the double
// the C library reads from it, exactly.
bool number(std::string_view s, double& v)
{
    if (s.empty())
        return false;
    // The C++ library's reading is correctly rounded, as the C library's is.
    auto got = std::from_chars(s.data(), s.data() + s.size(), v);
    if (got.ec == std::errc() && got.ptr == s.data() + s.size())
        return true;
    char buf[64];
    std::string longer;
    const char* text = buf;
    if (s.size() < sizeof buf) {
        std::memcpy(buf, s.data(), s.size());
        buf[s.size()] = '\0';
    } else {
        longer.assign(s);
        text = longer.c_str();
    }
    char* end = nullptr;
    v = std::strtod(text, &end);
    return end == text + s.size();
}

bool integer(std::string_view s, int64_t& v)
{
    if (s.empty())
        return false;
    const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
    auto got = std::from_chars(begin, s.data() + s.size(), v);
    return got.ec == std::errc() && got.ptr == s.data() + s.size();
}

// One output column as it is kept while the rows come in: as compact as
// the array it becomes (numbers as doubles, whole numbers and verdicts with
// a mask, text in one buffer), so a run's memory is near its result's.
struct keptcolumn {
    std::string type;             // float64, int64, bool, string; "" not kept
    enum { none, real, whole, verdict, words } kind = none; // type, for the rows' loop
    int held = -1;                // its place in rowresult.values, -1 none
    std::vector<double> f;
    std::vector<int64_t> i;
    std::vector<uint8_t> b, missing;
    std::string chars;            // text: the fields one after another
    std::vector<uint64_t> ends;   // where each field ends in chars
    bool anymissing = false;
    std::string_view field(size_t k) const
    {
        size_t from = k == 0 ? 0 : ends[k - 1];
        return std::string_view(chars.data() + from, ends[k] - from);
    }
};

// What a run hands back before the Python objects are made.
struct runresult {
    std::vector<std::string> names; // the output header
    size_t ninput = 0;              // input columns at the front
    size_t nrows = 0;
    std::vector<keptcolumn> columns;
};

// The place of a result column among the columns after message (its index
// in rowresult.values), or -1 for a column the engine adds beside them.
int resultindex(const std::string& name)
{
    static const std::vector<std::string> names = engineresultnames();
    for (size_t k = 0; k < names.size(); k++)
        if (names[k] == name)
            return static_cast<int>(k);
    return -1;
}

// The engine's output kept column by column for the Python objects, the
// result numbers as the engine holds them (the doubles their %.17g text
// reads back as). The input columns are kept as text only when asked
// (the file route types them from their fields); a table's own input
// columns are the caller's.
class collector : public enginesink {
public:
    collector(runresult& r, bool inputs) : result(r), keepinputs(inputs) {}
    std::string begin(const engineheader& header) override
    {
        result.names = header.names;
        result.ninput = header.ninput;
        result.columns.resize(header.names.size());
        for (size_t c = 0; c < header.names.size(); c++) {
            keptcolumn& col = result.columns[c];
            if (c < header.ninput) {
                col.type = keepinputs ? "string" : "";
                continue;
            }
            const columnmeta* meta = enginecolumnmeta(header.names[c]);
            col.type = meta != nullptr ? meta->datatype : "string";
            if (col.type == "float64")
                col.held = resultindex(header.names[c]);
        }
        for (size_t c = 0; c < result.columns.size(); c++) {
            keptcolumn& col = result.columns[c];
            col.kind = col.type.empty() ? keptcolumn::none
                       : col.type == "float64" ? keptcolumn::real
                       : col.type == "int64" ? keptcolumn::whole
                       : col.type == "bool" ? keptcolumn::verdict : keptcolumn::words;
            if (col.kind == keptcolumn::real && col.held >= 0) {
                held.push_back(c);
                maxheld = std::max(maxheld, static_cast<size_t>(col.held));
            }
            else if (col.kind != keptcolumn::none)
                fromtext.push_back(c);
        }
        return "";
    }
    bool row(const rowresult& r) override
    {
        // The result numbers as the engine holds them; a row without them
        // (refused) has its fields read.
        bool numbers = r.values.size() > maxheld;
        if (numbers)
            for (size_t c : held) {
                keptcolumn& col = result.columns[c];
                col.f.push_back(r.values[static_cast<size_t>(col.held)]);
            }
        if (!fromtext.empty() || !numbers)
            splitfields(r.line);
        if (!numbers)
            for (size_t c : held) {
                double v;
                if (c >= fields.size() || !number(fields[c], v))
                    v = std::numeric_limits<double>::quiet_NaN();
                result.columns[c].f.push_back(v);
            }
        for (size_t c : fromtext) {
            keptcolumn& col = result.columns[c];
            std::string_view f = c < fields.size() ? fields[c] : std::string_view();
            if (col.kind == keptcolumn::real) {
                double v = std::numeric_limits<double>::quiet_NaN(); // an empty field: no value
                if (!number(f, v))
                    v = std::numeric_limits<double>::quiet_NaN();
                col.f.push_back(v);
            } else if (col.kind == keptcolumn::whole) {
                int64_t v = 0;
                bool none = !integer(f, v);
                col.i.push_back(none ? 0 : v);
                col.missing.push_back(none);
                col.anymissing = col.anymissing || none;
            } else if (col.kind == keptcolumn::verdict) {
                bool none = f != "1" && f != "0";
                col.b.push_back(f == "1");
                col.missing.push_back(none);
                col.anymissing = col.anymissing || none;
            } else if (col.kind == keptcolumn::words) {
                col.chars.append(f.data(), f.size());
                col.ends.push_back(col.chars.size());
            }
        }
        result.nrows++;
        return true;
    }
    bool end(bool) override { return true; }

private:
    // The fields of an output line (with its line end), by the engine's
    // own reading of its lines.
    void splitfields(const std::string& line)
    {
        if (engineplainfields(line, fields))
            return;
        enginefields(line, quoted);
        for (const std::string& q : quoted)
            fields.emplace_back(q);
    }
    runresult& result;
    bool keepinputs;
    std::vector<size_t> held;     // the columns taken from rowresult.values
    size_t maxheld = 0;           // the last place of rowresult.values they take
    std::vector<size_t> fromtext; // the kept columns read from the row's text
    std::vector<std::string_view> fields;
    std::vector<std::string> quoted;
};

// An input column's text typed as the file route types it: int64 when
// every field is a whole number, float64 when every field is a number or
// empty, else string.
void guesstype(keptcolumn& col, size_t n)
{
    bool whole = n > 0, numeric = n > 0;
    for (size_t k = 0; k < n && numeric; k++) {
        std::string_view f = col.field(k);
        double d;
        int64_t i;
        if (integer(f, i))
            continue; // a whole number is a number too
        whole = false;
        if (!f.empty() && !number(f, d))
            numeric = false;
    }
    if (!whole && !numeric)
        return;
    col.type = whole ? "int64" : "float64";
    for (size_t k = 0; k < n; k++) {
        std::string_view f = col.field(k);
        if (whole) {
            int64_t v = 0;
            integer(f, v);
            col.i.push_back(v);
            col.missing.push_back(0);
        } else {
            double v = std::numeric_limits<double>::quiet_NaN();
            number(f, v);
            col.f.push_back(v);
        }
    }
    std::string().swap(col.chars);
    std::vector<uint64_t>().swap(col.ends);
}

// An array of n values copied from a kept vector, which is then freed, so
// that no more than one column is held twice at a time.
template <typename T, typename From>
py::array_t<T> arrayof(std::vector<From>& kept)
{
    py::array_t<T> a(static_cast<py::ssize_t>(kept.size()));
    T* to = a.mutable_data();
    for (size_t k = 0; k < kept.size(); k++)
        to[k] = static_cast<T>(kept[k]);
    std::vector<From>().swap(kept);
    return a;
}

// The columns as (name, datatype, values, mask) tuples; mask is None, or
// True where the field is empty (no value). A column not kept is "skip".
py::list columnsof(runresult& r, bool guess)
{
    py::list out;
    for (size_t c = 0; c < r.columns.size(); c++) {
        keptcolumn& col = r.columns[c];
        if (c < r.ninput && guess && col.type == "string")
            guesstype(col, r.nrows);
        py::object values = py::none(), mask = py::none();
        if (col.type == "float64") {
            values = arrayof<double>(col.f);
        } else if (col.type == "int64" || col.type == "bool") {
            values = col.type == "int64" ? py::object(arrayof<int64_t>(col.i)) : py::object(arrayof<bool>(col.b));
            if (col.anymissing)
                mask = arrayof<bool>(col.missing);
        } else if (!col.type.empty()) {
            py::list texts(static_cast<py::ssize_t>(r.nrows));
            for (size_t k = 0; k < r.nrows; k++)
                PyList_SET_ITEM(texts.ptr(), static_cast<py::ssize_t>(k), text(col.field(k)).release().ptr());
            values = texts;
            std::string().swap(col.chars);
            std::vector<uint64_t>().swap(col.ends);
        }
        out.append(py::make_tuple(text(r.names[c]), col.type.empty() ? std::string("skip") : col.type, values,
                                  mask));
    }
    return out;
}

// The draws' options as the batch's command line gives them (their text,
// "" when not given), checked by the batch's own rules.
struct drawoptions {
    std::string samples, seed, firstrow;
};

// The options of a run as the batch's command line gives them (their
// text, "" when not given: an option menu left as the program starts, the
// screening the program's own).
struct runoptions {
    std::string opacity, mix, masslaw, workers, screening;
};

// The catalogue of a run: a file, read as the batch reads it (gzip and an
// ECSV header taken as they stream), else CSV bytes held in memory; and
// the header names replaced first.
struct catalogue {
    std::string path, bytes;
    std::map<std::string, std::string> rename;
};

// One run of the engine over the catalogue with the options as the batch's
// command line would give them. Throws std::invalid_argument with the
// batch's message when the catalogue or an option cannot be used.
runresult runbatch(const catalogue& from, const runoptions& options, const std::string& kvdir,
                   const std::string& reportdir, bool profiles, const drawoptions& draws, const std::string& columns,
                   bool keepinputs)
{
    engineoptions o;
    std::string why;
    for (const auto& [flag, given] : {std::make_pair("--opacity", &options.opacity), std::make_pair("--mix", &options.mix),
                                      std::make_pair("--masslaw", &options.masslaw),
                                      std::make_pair("-j", &options.workers),
                                      std::make_pair("--samples", &draws.samples),
                                      std::make_pair("--seed", &draws.seed),
                                      std::make_pair("--first-row", &draws.firstrow),
                                      std::make_pair("--columns", &columns),
                                      std::make_pair("--reports", &reportdir),
                                      std::make_pair("--screening", &options.screening)})
        if (why.empty() && !given->empty())
            why = engineset(o, flag, *given);
    if (why.empty() && profiles)
        why = engineset(o, "--profiles", "");
    if (!why.empty())
        throw std::invalid_argument(why);
    o.kvdir = kvdir;
    // The package's own CSV of a table is plain (a first column named
    // "#id" is a column); a file is read as the batch reads it.
    o.plaincsv = from.path.empty();
    o.resultvalues = true;
    o.headernames = from.rename;
    o.cancelled = isinterrupted;
    // In a report run (a private folder) the notes naming each file written go too.
    o.quiet = !reportdir.empty();

    runresult result;
    collector sink(result, keepinputs);
    enginefault fault;
    int status = 2;
    if (!from.path.empty()) {
        o.input = from.path;
        status = enginerun(nullptr, o, sink, fault);
    } else {
        status = enginerun(from.bytes, o, sink, fault);
    }
    if (status == 2) {
        if (interrupted)
            throw std::runtime_error(fault.why);
        // A catalogue that breaks off (a damaged gzip member, a read error)
        // cannot be used, as in the batch: its message is the fault's.
        if (!from.path.empty() && fault.why.compare(0, 12, "cannot read ") == 0)
            throw std::invalid_argument(fault.text());
        if (fault.usage || !fault.told)
            throw std::invalid_argument(fault.why);
        throw std::runtime_error("the batch could not run the rows (its reason is on standard error)");
    }
    return result;
}

// Runs work on a thread of its own while the caller's thread, without the
// GIL, looks every 50 ms for a signal Python has caught: a Ctrl-C raises
// KeyboardInterrupt (after the run stops at its next block) instead of
// waiting for the whole catalogue.
void runinterruptibly(const std::function<void()>& work)
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    std::exception_ptr failure;
    PyObject *type = nullptr, *value = nullptr, *trace = nullptr;
    {
        py::gil_scoped_release free;
        std::lock_guard<std::mutex> hold(engine);
        interrupted = false;
        std::thread runner([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> mark(lock);
            done = true;
            finished.notify_all();
        });
        std::unique_lock<std::mutex> wait(lock);
        while (!done) {
            if (finished.wait_for(wait, std::chrono::milliseconds(50), [&] { return done; }))
                break;
            wait.unlock();
            if (!interrupted) {
                py::gil_scoped_acquire held;
                if (PyErr_CheckSignals() != 0) {
                    PyErr_Fetch(&type, &value, &trace);
                    interrupted = true;
                }
            }
            wait.lock();
        }
        wait.unlock();
        runner.join();
        interrupted = false;
    }
    if (type != nullptr) {
        PyErr_Restore(type, value, trace);
        throw py::error_already_set();
    }
    if (failure)
        std::rethrow_exception(failure);
}

py::list run(py::bytes csv, const std::string& opacity, const std::string& mix, const std::string& masslaw,
             const std::string& workers, const std::string& kvdir, const std::string& reportdir, bool profiles,
             bool guessinputs, const std::string& samples, const std::string& seed, const std::string& firstrow,
             const std::string& columns, const std::string& path,
             const std::map<std::string, std::string>& rename, const std::string& screening)
{
    catalogue from{path, csv, rename};
    runresult r;
    runinterruptibly([&] {
        r = runbatch(from, runoptions{opacity, mix, masslaw, workers, screening}, kvdir, reportdir, profiles,
                     drawoptions{samples, seed, firstrow}, columns, guessinputs);
    });
    from.bytes.clear();
    from.bytes.shrink_to_fit();
    return columnsof(r, guessinputs);
}

// A child forked while a run was under way in another thread has no such
// run: its lock is free and its standard streams are its own again.
void forgetrun()
{
    if (engine.try_lock()) {
        engine.unlock(); // no run was under way: nothing to forget
        return;
    }
    new (&engine) std::mutex;
    interrupted = false;
    if (ownstdout != nullptr) {
        stdout = ownstdout;
        stderr = ownstderr;
    }
}

// The output header for an input header: the columns a run would give
// (those of a --columns list only, when given).
py::list header(const std::vector<std::string>& input, const std::string& columns)
{
    std::vector<std::string> names;
    std::string why = engineoutputnames(input, columns, names);
    if (!why.empty())
        throw std::invalid_argument(why);
    py::list out;
    for (const std::string& name : names)
        out.append(text(name));
    return out;
}

// The columns the draws add at the end of a row, for the sampled columns
// the batch chooses when --columns names none.
py::list samplenames(const std::string& columns)
{
    std::vector<std::string> names;
    std::string why = enginesamplenames(columns, names);
    if (!why.empty())
        throw std::invalid_argument(why);
    py::list out;
    for (const std::string& name : names)
        out.append(text(name));
    return out;
}

py::object meta(const std::string& name)
{
    const columnmeta* m = enginecolumnmeta(name);
    if (m == nullptr)
        return py::none();
    return py::make_tuple(m->datatype, m->unit, m->description);
}

// The input columns the batch reads: (name, datatype, unit) each.
py::list inputcolumnlist()
{
    py::list out;
    for (const columnmeta& c : batchinputs())
        out.append(py::make_tuple(c.name, c.datatype, c.unit));
    return out;
}

} // namespace

PYBIND11_MODULE(_engine, m)
{
    m.doc() = "The batch's row engine over a catalogue's CSV bytes (used by the pelor package).";
    ownstdout = stdout;
    ownstderr = stderr;
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p)
                std::rethrow_exception(p);
        } catch (const std::invalid_argument& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
        }
    });
    m.def("run", &run, py::arg("csv"), py::arg("opacity"), py::arg("mix"), py::arg("masslaw"),
          py::arg("workers"), py::arg("kv"), py::arg("reportdir"), py::arg("profiles"),
          py::arg("guessinputs"), py::arg("samples") = "", py::arg("seed") = "", py::arg("firstrow") = "",
          py::arg("columns") = "", py::arg("path") = "", py::arg("rename") = std::map<std::string, std::string>(),
          py::arg("screening") = "");
    m.attr("version") = PELOR_VERSION;
    // Called in a child of os.fork (multiprocessing's 'fork' start method)
    // only: the pool's own worker processes keep their streams set aside.
    m.def("forget_run", &forgetrun);
#ifdef PELOR_SOURCE_KV
    m.attr("source_kv") = PELOR_SOURCE_KV;
#else
    m.attr("source_kv") = "";
#endif
    m.def("header", &header, py::arg("input"), py::arg("columns") = "");
    m.def("meta", &meta, py::arg("name"));
    m.def("header_name", &engineheadername, py::arg("name"));
    m.def("input_columns", &inputcolumnlist);
    m.def("sample_columns", &samplenames, py::arg("columns") = "");
}
