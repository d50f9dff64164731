// The batch's typed outputs: the format chosen from --format or the --out
// name, the input columns' datatypes, and the sink that takes
// the rows as CSV text lines and writes them as CSV or ECSV (through zlib
// for a .gz name), as a VOTable or, at the end of the run, as a FITS table.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "batch/tableout_private.h"

#ifdef PELOR_GZIP
#include <zlib.h>
#endif

const size_t typingrows = 1000;

namespace {

bool endswith(const std::string& s, const char* tail)
{
    size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t k = 0; k < n; k++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + k])) != tail[k])
            return false;
    return true;
}

// Whether f (without blanks around it) is empty or null in any case.
bool missing(const std::string& f)
{
    size_t b = f.find_first_not_of(" \t");
    if (b == std::string::npos)
        return true;
    size_t e = f.find_last_not_of(" \t");
    if (e - b != 3)
        return false;
    const char* n = "null";
    for (size_t k = 0; k < 4; k++)
        if (std::tolower(static_cast<unsigned char>(f[b + k])) != n[k])
            return false;
    return true;
}

// A whole number in decimal digits (a sign allowed, no leading zero before
// another digit: "007" is an identifier's text), within lo to hi.
bool integer(const std::string& t, bool isunsigned, double lo, double hi)
{
    size_t at = t[0] == '+' || t[0] == '-' ? 1 : 0;
    if (at == t.size() || t.find_first_not_of("0123456789", at) != std::string::npos)
        return false;
    if (t[at] == '0' && t.size() > at + 1)
        return false;
    errno = 0;
    char* end = nullptr;
    if (isunsigned) {
        if (t[0] == '-')
            return t == "-0";
        unsigned long long v = std::strtoull(t.c_str(), &end, 10);
        return errno == 0 && static_cast<double>(v) <= hi;
    }
    long long v = std::strtoll(t.c_str(), &end, 10);
    return errno == 0 && static_cast<double>(v) >= lo && static_cast<double>(v) <= hi;
}

// A decimal number as C reads it (no hexadecimal, no leading zero before
// another digit), or nan, inf.
bool real(const std::string& t)
{
    size_t at = t[0] == '+' || t[0] == '-' ? 1 : 0;
    bool digits = false;
    for (size_t k = at; k < t.size(); k++) {
        char ch = t[k];
        if (ch >= '0' && ch <= '9')
            digits = true;
        else if (ch != '.' && ch != 'e' && ch != 'E' && ch != '+' && ch != '-')
            digits = false, k = t.size(); // a word: nan, inf
    }
    if (!digits) {
        std::string word;
        for (size_t k = at; k < t.size() && word.size() < 9; k++)
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(t[k])));
        return word == "nan" || word == "inf" || word == "infinity";
    }
    if (t[at] == '0' && at + 1 < t.size() && t[at + 1] >= '0' && t[at + 1] <= '9')
        return false; // "007", "00.5": an identifier's text
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return end != t.c_str() && *end == '\0';
}

} // namespace

// A CSV field as text: quoted when it holds a comma, quote or line end, or
// begins with '#' (lest it read as a comment).
void csvtext(std::string& out, const std::string& f)
{
    if (f.find_first_of(",\"\r\n") == std::string::npos && !(f.size() > 0 && f[0] == '#')) {
        out += f;
        return;
    }
    out += '"';
    for (char ch : f) {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

// A unit in astropy's spelling ("kg / m3", "1 / (m2 s)") with its factors
// joined by join and each power written after power; a unit without a
// division stays as it is.
std::string unitspelled(const std::string& unit, char join, const char* power)
{
    size_t slash = unit.find('/');
    if (slash == std::string::npos)
        return unit;
    std::string out;
    auto factors = [&out, join, power](std::string part, bool below) {
        for (char& ch : part)
            if (ch == '(' || ch == ')')
                ch = ' ';
        size_t at = 0;
        while (at < part.size()) {
            size_t from = part.find_first_not_of(' ', at);
            if (from == std::string::npos)
                break;
            size_t to = part.find(' ', from);
            std::string f = part.substr(from, to == std::string::npos ? std::string::npos : to - from);
            at = to == std::string::npos ? part.size() : to;
            if (f == "1")
                continue;
            size_t digits = f.find_first_of("0123456789");
            std::string name = f.substr(0, digits);
            std::string exponent = digits == std::string::npos ? "1" : f.substr(digits);
            if (!out.empty())
                out += join;
            out += name;
            if (below)
                out += std::string(power) + "-" + exponent;
            else if (exponent != "1")
                out += power + exponent;
        }
    };
    factors(unit.substr(0, slash), false);
    factors(unit.substr(slash + 1), true);
    return out;
}

bool fitstype(const std::string& field, const std::string& datatype)
{
    if (datatype == "string" || missing(field))
        return true;
    bool padded = field[0] == ' ' || field[0] == '\t' || field.back() == ' ' || field.back() == '\t';
    std::string copy;
    if (padded)
        copy = trim(field);
    const std::string& t = padded ? copy : field;
    if (datatype == "bool") {
        std::string lowered;
        for (char ch : t)
            lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return lowered == "true" || lowered == "false";
    }
    if (datatype.compare(0, 5, "float") == 0)
        return real(t);
    struct { const char* name; bool isunsigned; double lo, hi; } ints[] = {
        {"int8", false, -128, 127}, {"int16", false, -32768, 32767},
        {"int32", false, -2147483648.0, 2147483647.0},
        {"int64", false, -9223372036854775808.0, 9223372036854775807.0},
        {"uint8", true, 0, 255}, {"uint16", true, 0, 65535}, {"uint32", true, 0, 4294967295.0},
        {"uint64", true, 0, 18446744073709551615.0},
    };
    for (const auto& i : ints)
        if (datatype == i.name)
            return integer(t, i.isunsigned, i.lo, i.hi);
    return false;
}

std::string chooseformat(const char* format, const char* outpath, outputplan& plan)
{
    std::string out = outpath != nullptr ? outpath : "";
    plan.gzip = endswith(out, ".gz");
    if (plan.gzip)
        out.erase(out.size() - 3);
    std::string f = format != nullptr ? format : "";
    if (f.empty()) {
        if (endswith(out, ".ecsv"))
            f = "ecsv";
        else if (endswith(out, ".vot") || endswith(out, ".votable") || endswith(out, ".xml"))
            f = "votable";
        else if (endswith(out, ".fits") || endswith(out, ".fit"))
            f = "fits";
        else
            f = "csv";
    }
    if (f == "csv")
        plan.format = tableformat::csv;
    else if (f == "ecsv")
        plan.format = tableformat::ecsv;
    else if (f == "votable")
        plan.format = tableformat::votable;
    else if (f == "fits")
        plan.format = tableformat::fits;
    else
        return "--format " + f + ": the output format must be csv, ecsv, votable or fits";
#ifndef PELOR_GZIP
    if (plan.gzip)
        return "gzip output is not written in this build";
#endif
    if (plan.gzip && (plan.format == tableformat::fits || plan.format == tableformat::votable))
        return out + ".gz: gzip output is written for CSV and ECSV; name the " +
               (plan.format == tableformat::fits ? std::string("FITS") : std::string("VOTable")) +
               " file without .gz";
    if (plan.format == tableformat::fits) {
#ifndef PELOR_FITS
        return "FITS output is not written in this build";
#endif
        if (outpath == nullptr)
            return "--format fits needs --out naming a file: a FITS table's size is written in its "
                   "header once every row is in, so it cannot be streamed to a pipe or standard output";
    }
    return "";
}

// ---- Typing the input columns from the first rows ----

namespace {

// The bytes read from the catalogue while the first rows are typed, then
// the catalogue's own stream.
struct replay {
    FILE* in = nullptr;
    std::string kept;
    size_t at = 0;
    bool recording = true;
};

ssize_t replayread(void* cookie, char* to, size_t size)
{
    replay& r = *static_cast<replay*>(cookie);
    if (!r.recording && r.at < r.kept.size()) {
        size_t n = std::min(size, r.kept.size() - r.at);
        std::memcpy(to, r.kept.data() + r.at, n);
        r.at += n;
        if (r.at == r.kept.size())
            std::string().swap(r.kept);
        return static_cast<ssize_t>(n);
    }
    size_t n = std::fread(to, 1, size, r.in);
    if (n == 0 && std::ferror(r.in))
        return -1;
    if (r.recording)
        r.kept.append(to, n);
    return static_cast<ssize_t>(n);
}

int replayclose(void* cookie)
{
    replay* r = static_cast<replay*>(cookie);
    int status = r->in == stdin || r->in == nullptr ? 0 : std::fclose(r->in);
    delete r;
    return status;
}

int recorderclose(void*)
{
    return 0; // the replay that follows reads on
}

} // namespace

FILE* typecolumns(FILE* in, const std::vector<std::string>& header, size_t ncolumns,
                  const std::vector<std::string>& bynames, std::vector<std::string>& types)
{
    // Types are fixed before any row: every part of a catalogue cut into
    // pieces (the page's blocks, GNU parallel's, a job array's files) then
    // gets the same header, and joined parts are one table.
    std::vector<std::string> declared(ncolumns), first(ncolumns);
    std::vector<long> firstrow(ncolumns, 0);
    bool check = false;
    for (size_t k = 0; k < ncolumns; k++) {
        const declaredcolumn* d = k < header.size() ? inputdeclared(header[k]) : nullptr;
        if (d != nullptr && !d->datatype.empty()) {
            if (ecsvdatatype(d->datatype)) {
                declared[k] = d->datatype;
                check = check || d->datatype != "string";
            } else {
                std::fprintf(stderr, "pelor: the column %s is declared of datatype '%s', which is not one of "
                             "ECSV's; it is written as string\n", header[k].c_str(), d->datatype.c_str());
                declared[k] = "string";
            }
        }
    }
    types.assign(ncolumns, "string");
    for (size_t k = 0; k < ncolumns; k++)
        types[k] = !declared[k].empty() ? declared[k] : k < bynames.size() && !bynames[k].empty() ? bynames[k]
                                                                                          : "string";
    if (!check)
        return in;
    // A declared type checked on the first rows: a header that lies about a
    // column (name declared int64) gets the column written as text, said.
    replay* r = new replay;
    r->in = in;
    cookie_io_functions_t recordio = {replayread, nullptr, nullptr, recorderclose};
    FILE* recorder = fopencookie(r, "r", recordio);
    csvrecord rec;
    long row = 0;
    if (recorder != nullptr)
        while (row < static_cast<long>(typingrows) && r->kept.size() < (8u << 20) &&
               csvread(recorder, rec, false)) {
            row++;
            if (!rec.fault.empty())
                continue;
            for (size_t k = 0; k < ncolumns && k < rec.fields.size(); k++)
                if (!declared[k].empty() && firstrow[k] == 0 && !fitstype(rec.fields[k], declared[k]))
                    firstrow[k] = row, first[k] = rec.fields[k];
        }
    if (recorder != nullptr)
        std::fclose(recorder);
    r->recording = false;
    for (size_t k = 0; k < ncolumns; k++)
        if (firstrow[k] > 0) {
            std::fprintf(stderr, "pelor: the column %s is declared %s, but row %ld holds '%s'; it is "
                         "written as string\n", header[k].c_str(), declared[k].c_str(), firstrow[k],
                         first[k].substr(0, 40).c_str());
            types[k] = "string";
        }
    cookie_io_functions_t io = {replayread, nullptr, nullptr, replayclose};
    FILE* out = fopencookie(r, "r", io);
    if (out == nullptr)
        replayclose(r);
    return out;
}

// ---- The sink ----

namespace {

// One output being written: the CSV text lines in, the format out.
struct sink {
    sinkplan p;
    FILE* out = nullptr;
    std::string pending;       // bytes of a line not yet complete
    long rows = 0;
    bool failed = false;
    std::vector<long> unfit;   // later values of an input column that do not fit its type
    std::vector<long> firstunfit;
    bool checks = false;       // some input column is typed
#ifdef PELOR_GZIP
    z_stream z{};
    bool deflating = false;
#endif
    FILE* spool = nullptr;     // FITS: the rows kept until the end
    std::vector<size_t> widths; // FITS: the longest text of each column
};

// Writes bytes to the output (deflated for a .gz name).
void put(sink& s, const char* data, size_t n)
{
    if (s.failed || n == 0)
        return;
#ifdef PELOR_GZIP
    if (s.deflating) {
        unsigned char buffer[1 << 15];
        s.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        s.z.avail_in = static_cast<uInt>(n);
        while (s.z.avail_in > 0) {
            s.z.next_out = buffer;
            s.z.avail_out = sizeof buffer;
            deflate(&s.z, Z_NO_FLUSH);
            size_t made = sizeof buffer - s.z.avail_out;
            if (made > 0 && std::fwrite(buffer, 1, made, s.out) != made)
                s.failed = true;
        }
        return;
    }
#endif
    if (std::fwrite(data, 1, n, s.out) != n)
        s.failed = true;
}

void put(sink& s, const std::string& text)
{
    put(s, text.data(), text.size());
}

// XML character data with &, <, >, quotes escaped and the characters XML
// 1.0 cannot hold (controls other than tab and line ends) replaced by U+FFFD.
void xmltext(std::string& out, const std::string& text)
{
    for (unsigned char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0x7f)
                out += "\xEF\xBF\xBD";
            else
                out += static_cast<char>(ch);
        }
    }
}

std::string xml(const std::string& text)
{
    std::string out;
    xmltext(out, text);
    return out;
}

// The VOUnits syntax VOTable's unit attribute takes (IVOA VOUnits 1.0:
// factors joined by '.', a power after "**"; as astropy's "vounit" format
// writes them: "kg.m**-3", "m**-2.s**-1").
std::string vounit(const std::string& unit) { return unitspelled(unit, '.', "**"); }

// VOTable's datatype for an ECSV one.
const char* votype(const std::string& datatype)
{
    if (datatype == "bool")
        return "boolean";
    if (datatype == "int8" || datatype == "int16" || datatype == "uint8")
        return "short";
    if (datatype == "int32" || datatype == "uint16")
        return "int";
    if (datatype.compare(0, 3, "int") == 0 || datatype.compare(0, 4, "uint") == 0)
        return "long";
    if (datatype == "float16" || datatype == "float32")
        return "float";
    if (datatype.compare(0, 5, "float") == 0)
        return "double";
    return "unicodeChar";
}

std::string voheader(const sinkplan& p)
{
    // VOTable 1.4 keeps the 1.3 namespace (IVOA VOTable 1.4, section 3).
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<VOTABLE version=\"1.4\" xmlns=\"http://www.ivoa.net/xml/VOTable/v1.3\">\n"
                      "<RESOURCE type=\"results\">\n";
    for (const auto& item : p.meta)
        out += "<INFO name=\"" + xml(item.first) + "\" value=\"" + xml(item.second) + "\"/>\n";
    out += "<TABLE name=\"pelor\">\n";
    for (const outcolumn& c : p.columns) {
        out += "<FIELD name=\"" + xml(c.name) + "\" datatype=\"" + votype(c.datatype) + "\"";
        if (std::strcmp(votype(c.datatype), "unicodeChar") == 0)
            out += " arraysize=\"*\"";
        if (!c.unit.empty())
            out += " unit=\"" + xml(vounit(c.unit)) + "\"";
        if (!c.ucd.empty())
            out += " ucd=\"" + xml(c.ucd) + "\"";
        if (c.description.empty())
            out += "/>\n";
        else
            out += "><DESCRIPTION>" + xml(c.description) + "</DESCRIPTION></FIELD>\n";
    }
    return out + "<DATA><TABLEDATA>\n";
}

// The row's input fields checked against their types: a value that does not
// fit is written as missing and counted.
void checkrow(sink& s, std::vector<std::string>& fields)
{
    for (size_t k = 0; k < s.p.inputs && k < fields.size(); k++) {
        const std::string& type = s.p.columns[k].datatype;
        if (type == "string" || fitstype(fields[k], type))
            continue;
        if (s.unfit[k]++ == 0)
            s.firstunfit[k] = s.rows;
        fields[k].clear();
    }
}

void fitsrow(sink& s, const std::vector<std::string>& fields);

// Whether every typed input field of line fits its type, read in place (the
// common case, which then writes the line as it is).
bool inputsfit(const sink& s, const std::string& line)
{
    size_t at = 0, n = line.size();
    std::string field;
    for (size_t k = 0; k < s.p.inputs && at <= n; k++) {
        size_t start = at;
        at = rawfieldend(line, at);
        const std::string& type = s.p.columns[k].datatype;
        if (type != "string") {
            field.assign(line, start, at - start);
            if (field.find('"') != std::string::npos)
                return false; // quoted: the whole line is read
            if (!fitstype(field, type))
                return false;
        }
        at++;
    }
    return true;
}

void takeline(sink& s, const std::string& line)
{
    s.rows++;
    if (s.p.plan.format == tableformat::csv ||
        (s.p.plan.format == tableformat::ecsv && (!s.checks || inputsfit(s, line)))) {
        put(s, line);
        put(s, "\n", 1);
        return;
    }
    std::vector<std::string> fields;
    csvsplit(line, fields); // the batch's own reader
    fields.resize(s.p.columns.size());
    checkrow(s, fields);
    if (s.p.plan.format == tableformat::ecsv) {
        std::string out;
        for (size_t k = 0; k < fields.size(); k++) {
            if (k > 0)
                out += ',';
            csvtext(out, fields[k]);
        }
        out += '\n';
        put(s, out);
    } else if (s.p.plan.format == tableformat::votable) {
        std::string out = "<TR>";
        for (const std::string& f : fields) {
            if (f.empty()) {
                out += "<TD/>";
            } else {
                out += "<TD>";
                xmltext(out, f);
                out += "</TD>";
            }
        }
        out += "</TR>\n";
        put(s, out);
    } else {
        fitsrow(s, fields);
    }
}

ssize_t sinkwrite(void* cookie, const char* data, size_t size)
{
    sink& s = *static_cast<sink*>(cookie);
    if (s.p.plan.format == tableformat::csv || (s.p.plan.format == tableformat::ecsv && !s.checks)) {
        put(s, data, size); // only compressed: the lines as they come
        s.rows += static_cast<long>(std::count(data, data + size, '\n'));
        if (s.failed) {
            if (errno == 0)
                errno = EIO;
            return -1;
        }
        return static_cast<ssize_t>(size);
    }
    // A line ends at a line end outside quotes.
    size_t from = 0;
    bool quoted = false;
    for (char ch : s.pending)
        if (ch == '"')
            quoted = !quoted;
    for (size_t k = 0; k < size; k++) {
        if (data[k] == '"') {
            quoted = !quoted;
        } else if (data[k] == '\n' && !quoted) {
            s.pending.append(data + from, k - from);
            takeline(s, s.pending);
            s.pending.clear();
            from = k + 1;
        }
    }
    s.pending.append(data + from, size - from);
    if (s.failed) {
        // The write's own errno stays (EPIPE: the reader has gone).
        if (errno == 0)
            errno = EIO;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int sinkclose(void*)
{
    return 0; // closesink finishes the output
}

} // namespace

#ifdef PELOR_FITS
#include "batch/fits_private.h"
#endif

namespace {

void fitsrow(sink& s, const std::vector<std::string>& fields)
{
    // Kept as a line (fields separated by the unit separator, which no
    // field written so holds) until the table's widths are known.
    std::string line;
    for (size_t k = 0; k < fields.size(); k++) {
        if (k > 0)
            line += '\x1f';
        for (char ch : fields[k])
            line += ch == '\x1f' || ch == '\n' ? ' ' : ch;
        if (fields[k].size() > s.widths[k])
            s.widths[k] = fields[k].size();
    }
    line += '\n';
    if (std::fwrite(line.data(), 1, line.size(), s.spool) != line.size())
        s.failed = true;
}

} // namespace

namespace {
// The open sinks, each found again at the end by its stream.
std::vector<std::pair<FILE*, sink*>> sinks;
} // namespace

FILE* opensink(FILE* out, const sinkplan& p, std::string& why)
{
    sink* s = new sink;
    s->p = p;
    s->out = out;
    s->unfit.assign(p.inputs, 0);
    s->firstunfit.assign(p.inputs, 0);
    for (size_t k = 0; k < p.inputs && k < p.columns.size(); k++)
        s->checks = s->checks || p.columns[k].datatype != "string";
#ifdef PELOR_GZIP
    if (p.plan.gzip) {
        // 16 + MAX_WBITS: a gzip wrapper, as gzip(1) writes; level 6 its default.
        if (deflateInit2(&s->z, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            why = "cannot start the gzip compression";
            delete s;
            return nullptr;
        }
        s->deflating = true;
    }
#endif
    if (p.plan.format == tableformat::fits) {
        s->spool = std::tmpfile();
        if (s->spool == nullptr) {
            why = std::string("cannot make the FITS table's spool file: ") + std::strerror(errno);
            delete s;
            return nullptr;
        }
        s->widths.assign(p.columns.size(), 1);
    } else if (p.plan.format == tableformat::votable) {
        put(*s, voheader(p));
    } else {
        put(*s, p.textheader);
    }
    cookie_io_functions_t io = {nullptr, sinkwrite, nullptr, sinkclose};
    FILE* f = fopencookie(s, "w", io);
    if (f == nullptr) {
        why = "cannot start the output";
        delete s;
        return nullptr;
    }
    sinks.emplace_back(f, s);
    return f;
}

bool closesink(FILE* f, bool ran)
{
    sink* s = nullptr;
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
        if (it->first == f) {
            s = it->second;
            sinks.erase(it);
            break;
        }
    if (std::fflush(f) != 0)
        s->failed = true;
    std::fclose(f);
    if (!s->pending.empty())
        takeline(*s, s->pending);
    for (size_t k = 0; k < s->unfit.size(); k++)
        if (s->unfit[k] > 0)
            std::fprintf(stderr, "pelor: %ld %s of the column %s (of datatype %s) %s not read as such and "
                         "%s written as missing, the first in row %ld\n", s->unfit[k],
                         s->unfit[k] == 1 ? "value" : "values", s->p.columns[k].name.c_str(),
                         s->p.columns[k].datatype.c_str(), s->unfit[k] == 1 ? "is" : "are",
                         s->unfit[k] == 1 ? "was" : "were", s->firstunfit[k]);
    if (ran && s->p.plan.format == tableformat::votable)
        put(*s, "</TABLEDATA></DATA>\n</TABLE>\n</RESOURCE>\n</VOTABLE>\n");
#ifdef PELOR_GZIP
    if (s->deflating) {
        unsigned char buffer[1 << 15];
        int status;
        s->z.next_in = nullptr;
        s->z.avail_in = 0;
        do {
            s->z.next_out = buffer;
            s->z.avail_out = sizeof buffer;
            status = deflate(&s->z, Z_FINISH);
            size_t made = sizeof buffer - s->z.avail_out;
            if (made > 0 && std::fwrite(buffer, 1, made, s->out) != made)
                s->failed = true;
        } while (status == Z_OK && !s->failed);
        deflateEnd(&s->z);
    }
#endif
    if (s->spool != nullptr) {
#ifdef PELOR_FITS
        if (ran && !s->failed) {
            std::rewind(s->spool);
            std::string why = fitswrite(s->out, s->p.fitspath, s->p.columns, s->p.meta, s->widths, s->rows,
                                        s->spool);
            if (!why.empty()) {
                std::fprintf(stderr, "pelor: the FITS table: %s\n", why.c_str());
                s->failed = true;
            }
        }
#endif
        std::fclose(s->spool);
    }
    bool ok = !s->failed;
    delete s;
    return ok;
}
