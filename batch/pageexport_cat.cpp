// The browser page's catalogue panel and the batch engine. Each of the
// page's Web Workers loads the program once and models every block of rows
// it is given in that one instance:
// - pelor_catbatch runs `pelor --batch` with the given arguments in this
//   instance and returns its exit status, without ending the program (a
//   block run leaves the program as a row leaves it for the next in one
//   `pelor --batch -j 1` run, and each run starts the rows afresh as the
//   batch does);
// - pelor_catecsv writes the rows of a CSV result file as `--format ecsv`
//   writes them, with the batch's own field rules, so that one run of a
//   block gives both downloads;
// - pelor_caterrorcolumns names the error columns of a catalogue's header
//   that `--samples` would draw from.
// Only the WebAssembly build exports them; elsewhere this file is empty.
#ifdef __EMSCRIPTEN__
#include <cstdio>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "batch/batch.h"
#include "batch/batch_private.h"
#include "batch/samples_private.h"

namespace {

// The fields of one CSV line as written by the batch (commas, quoted fields
// with doubled quotes), each as its raw text with the quotes, in ranges.
void rawfields(const std::string& line, std::vector<std::pair<size_t, size_t>>& ranges)
{
    ranges.clear();
    size_t at = 0;
    for (;;) {
        size_t start = at;
        at = rawfieldend(line, at);
        ranges.emplace_back(start, at);
        if (at >= line.size())
            break;
        at++;
    }
}

// A raw field's text: the quotes of a quoted field taken off, doubled
// quotes made single.
std::string fieldtext(const std::string& raw)
{
    if (raw.empty() || raw[0] != '"')
        return raw;
    std::string out;
    for (size_t i = 1; i < raw.size(); i++) {
        if (raw[i] == '"') {
            if (i + 1 < raw.size() && raw[i + 1] == '"')
                i++;
            else
                continue;
        }
        out += raw[i];
    }
    return out;
}

// One result line (without its line end) as the ECSV output writes it: the
// input fields by the output's ECSV rule, status, message and the result
// fields through the batch's own ECSV step, the draws' fields as they are.
std::string ecsvline(const batchsetup& setup, size_t nresults, const std::string& line)
{
    std::vector<std::pair<size_t, size_t>> f;
    rawfields(line, f);
    csvrecord rec;
    size_t k = 0;
    for (; k < setup.ncolumns && k < f.size(); k++)
        rec.fields.push_back(fieldtext(line.substr(f[k].first, f[k].second - f[k].first)));
    std::string out;
    inputfields(setup, rec, out);
    size_t tailend = k + 2 + nresults; // the field after the last result
    if (k >= f.size())
        return out;
    size_t from = f[k].first;
    size_t to = tailend <= f.size() ? f[tailend - 1].second : line.size();
    out += outputtail(setup, line.substr(from, to - from));
    if (to < line.size())
        out.append(line, to, std::string::npos);
    return out;
}

std::string readall(FILE* in)
{
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, got);
    return text;
}

} // namespace

// Runs the batch with args, one argument per line (those after "--batch").
extern "C" EMSCRIPTEN_KEEPALIVE int pelor_catbatch(const char* args)
{
    std::vector<std::string> words;
    std::string all = args;
    for (size_t at = 0; at <= all.size();) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        words.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int status = batchmain(static_cast<int>(words.size()), argv.data());
    std::fflush(stderr);
    return status;
}

// The rows of the CSV result file csvpath (its header line first, as the
// batch wrote it) written to ecsvpath as the ECSV output has them. Returns
// 0, or 2 when a file cannot be read or written.
extern "C" EMSCRIPTEN_KEEPALIVE int pelor_catecsv(const char* csvpath, const char* ecsvpath)
{
    FILE* in = std::fopen(csvpath, "rb");
    if (in == nullptr)
        return 2;
    std::string text = readall(in);
    std::fclose(in);
    size_t eol = text.find('\n');
    if (eol == std::string::npos)
        return 2;
    // The output's columns: the input's (renamed where they would clash,
    // so the first "status" is the batch's own), then status and message.
    std::vector<std::pair<size_t, size_t>> f;
    std::string header = text.substr(0, eol);
    rawfields(header, f);
    batchsetup setup;
    setup.ecsv = true;
    while (setup.ncolumns < f.size() &&
           header.compare(f[setup.ncolumns].first, f[setup.ncolumns].second - f[setup.ncolumns].first, "status") != 0)
        setup.ncolumns++;
    size_t nresults = resultnames().size();
    std::string out;
    // Rows end at a line end outside quotes (a message or a name may hold one).
    size_t at = eol + 1;
    while (at < text.size()) {
        size_t end = at;
        bool quoted = false;
        while (end < text.size() && (quoted || text[end] != '\n')) {
            if (text[end] == '"')
                quoted = !quoted;
            end++;
        }
        out += ecsvline(setup, nresults, text.substr(at, end - at));
        out += '\n';
        at = end + 1;
    }
    FILE* o = std::fopen(ecsvpath, "wb");
    if (o == nullptr)
        return 2;
    bool written = std::fwrite(out.data(), 1, out.size(), o) == out.size();
    written = std::fclose(o) == 0 && written;
    return written ? 0 : 2;
}

// The error columns (value_error, or value's percentile columns) of the
// catalogue at path (its header is read as the batch reads it), comma-
// separated, that --samples would draw from; "" for none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_caterrorcolumns(const char* path)
{
    static std::string names;
    names.clear();
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr)
        return "";
    csvrecord head;
    bool have = ecsvskipheader(in).empty() && csvread(in, head, true);
    std::fclose(in);
    if (!have || !head.fault.empty())
        return "";
    samplesetup s;
    samplecolumns(defaultsampledcolumns, head.fields, s);
    for (const perturbedinput& p : s.inputs) {
        if (!names.empty())
            names += ',';
        names += p.errorname.empty() ? p.name : p.errorname;
    }
    return names.c_str();
}
#endif
