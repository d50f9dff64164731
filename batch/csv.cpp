// Streaming reader of CSV records (RFC 4180): fields separated by commas (or
// the blanks of a space-delimited ECSV table), quoted fields holding the
// separator, quotes (doubled) and line ends, records ended by CRLF, LF or CR.
// One record is held at a time. The one reader of fields in the batch: the
// catalogue's rows, the output lines read back (the diagram, the Python
// module), the result tables of --hr-from; with the field rules beside it
// (the trim, the header-name rule, the null rule).
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "batch/batch_private.h"

static const std::string bom = "\xEF\xBB\xBF";

// The most bytes one record may hold (its line end not counted): a
// catalogue row is a few hundred bytes, and a stream with no line end
// (/dev/zero) must not grow the reader without bound.
static const size_t recordlimit = 1048576;

namespace {

// A byte that may end a run of a field's plain bytes: the reader decides
// on it one byte at a time.
inline bool special(unsigned char ch, char delimiter)
{
    return ch == static_cast<unsigned char>(delimiter) || ch == '"' || ch == '\n' || ch == '\r';
}

// The first byte in [at, end) that special() holds for, or end: sixteen
// bytes compared at a time where the processor has SSE2, then one by one.
inline const char* nextspecial(const char* at, const char* end, char delimiter)
{
#ifdef __SSE2__
    const __m128i sep = _mm_set1_epi8(delimiter), quote = _mm_set1_epi8('"');
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    while (end - at >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, sep), _mm_cmpeq_epi8(v, quote)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (mask != 0)
            return at + __builtin_ctz(mask);
        at += 16;
    }
#endif
    while (at < end && !special(static_cast<unsigned char>(*at), delimiter))
        at++;
    return at;
}

// The bytes of a stream, or of a string held in memory; EOF at the end.
// run() appends to a field, at once, the plain bytes that follow (at most
// most of them, up to the next special byte), as next() would give them one
// by one; with glibc it takes them from the stream's own buffer, where
// getc_unlocked takes them, and elsewhere it takes none.
// view() gives the bytes read ahead and not yet taken (with glibc, the
// stream's own buffer; elsewhere none), with whether the input ends where
// they end; skip() takes the first n of them.
struct filesource {
    FILE* in;
    int next() { return getc_unlocked(in); }
    void back(int ch) { ungetc(ch, in); }
    bool view(const char*& from, const char*& end, bool& last)
    {
#ifdef __GLIBC__
        from = in->_IO_read_ptr;
        end = in->_IO_read_end;
        last = false;
        return from != nullptr && end != nullptr && from < end;
#else
        (void)from, (void)end, (void)last;
        return false;
#endif
    }
    void skip(size_t n)
    {
#ifdef __GLIBC__
        in->_IO_read_ptr += n;
#else
        (void)n;
#endif
    }
    size_t run(std::string& to, char delimiter, size_t most)
    {
#ifdef __GLIBC__
        const char* from = in->_IO_read_ptr;
        const char* end = in->_IO_read_end;
        if (from == nullptr || end == nullptr || end <= from)
            return 0;
        if (static_cast<size_t>(end - from) > most)
            end = from + most;
        const char* at = nextspecial(from, end, delimiter);
        size_t n = static_cast<size_t>(at - from);
        if (n > 0) {
            to.append(from, n);
            in->_IO_read_ptr = const_cast<char*>(at);
        }
        return n;
#else
        (void)to, (void)delimiter, (void)most;
        return 0;
#endif
    }
};

struct stringsource {
    const std::string& s;
    size_t at = 0;
    int next() { return at < s.size() ? static_cast<unsigned char>(s[at++]) : EOF; }
    void back(int) { at--; }
    bool view(const char*& from, const char*& end, bool& last)
    {
        from = s.data() + at;
        end = s.data() + s.size();
        last = true;
        return from < end;
    }
    void skip(size_t n) { at += n; }
    size_t run(std::string& to, char delimiter, size_t most)
    {
        size_t from = at, end = s.size() - at > most ? at + most : s.size();
        at = static_cast<size_t>(nextspecial(s.data() + at, s.data() + end, delimiter) - s.data());
        if (at > from)
            to.append(s, from, at - from);
        return at - from;
    }
};

// Drops a record that is too long and reads on to its end: the next line
// end outside quotes, or the end of the file. A header that long ends the
// run, so it is not read on (a stream of /dev/zero has no end).
template <typename source> bool toolong(source& in, csvrecord& rec, bool first, bool quoted)
{
    std::vector<std::string>().swap(rec.fields);
    rec.fault = "the record is longer than 1 MiB (1048576 bytes), the most a row or the header may hold";
    if (first)
        return true;
    for (int ch = in.next(); ch != EOF; ch = in.next()) {
        if (ch == '"')
            quoted = !quoted;
        else if (!quoted && (ch == '\n' || ch == '\r'))
            break;
    }
    return true;
}

// A record that lies whole in the bytes read ahead, up to its line feed
// (or the input's end), with neither a quote nor a carriage return in it:
// its fields are the runs between delimiters, split there at once instead
// of byte by byte, and the record is taken. False, with nothing taken,
// for any other record (a blank line before it, a quote, a CR, a record
// cut by the buffer's end or longer than the limit, the blank-separated
// tables' runs of blanks, the header with its byte order mark): the byte
// by byte reader then reads it, by the same rules.
template <typename source, typename keep> bool plainrecord(source& in, char delimiter, keep&& field)
{
    const char* from;
    const char* end;
    bool last;
    if (delimiter == ' ' || delimiter == '\n' || delimiter == '\r' || delimiter == '"' || !in.view(from, end, last) ||
        *from == '\n' || *from == '\r')
        return false;
    // The line end first: a record cut by the buffer's end goes to the
    // byte-by-byte reader before any field is kept. (A quote or CR found
    // later does so after some fields: the caller drops those.)
    const char* stop = static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(end - from)));
    if (stop == nullptr && !last)
        return false;
    if (stop == nullptr)
        stop = end;
    if (static_cast<size_t>(stop - from) > recordlimit)
        return false;
    const char* start = from;
    const char* at = from;
#ifdef __SSE2__
    // Sixteen bytes at a time while they lie in the bytes read ahead: a bit
    // for each separator, quote or CR, taken in order (those past the line
    // end masked off).
    const __m128i sep = _mm_set1_epi8(delimiter), quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r');
    while (at < stop && end - at >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, sep), _mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, cr)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (stop - at < 16)
            mask &= (1u << (stop - at)) - 1;
        for (; mask != 0; mask &= mask - 1) {
            const char* byte = at + __builtin_ctz(mask);
            if (*byte != delimiter)
                return false; // a quote or CR
            field(start, static_cast<size_t>(byte - start));
            start = byte + 1;
        }
        at += 16;
    }
#endif
    for (; at < stop; at++) {
        if (*at == delimiter) {
            field(start, static_cast<size_t>(at - start));
            start = at + 1;
        } else if (*at == '"' || *at == '\r') {
            return false;
        }
    }
    field(start, static_cast<size_t>(stop - start));
    in.skip(static_cast<size_t>(stop - from) + (stop < end ? 1 : 0));
    return true;
}

// The reader: one record's fields split at delimiter from in. The strings
// of rec.fields are reused, so a run of records allocates nothing once the
// first have been read.
template <typename source> bool readcsv(source& in, char delimiter, csvrecord& rec, bool first)
{
    size_t count = 0;
    auto newfield = [&rec, &count]() -> std::string& {
        if (count == rec.fields.size())
            rec.fields.emplace_back();
        rec.fields[count].clear();
        return rec.fields[count++];
    };
    auto finish = [&rec, &count]() {
        rec.fields.resize(count);
        return true;
    };
    rec.fault.clear();
    if (!first) {
        size_t kept = 0;
        auto keep = [&rec, &kept](const char* from, size_t n) {
            if (kept == rec.fields.size())
                rec.fields.emplace_back();
            std::string& field = rec.fields[kept++];
            field.clear();
            field.append(from, n);
        };
        if (plainrecord(in, delimiter, keep)) {
            rec.fields.resize(kept);
            return true;
        }
    }
    int ch = in.next();
    // Blank lines between records are skipped (and, in a blank-separated
    // table, the blanks that begin a line).
    while (ch == '\n' || ch == '\r' || (ch == ' ' && delimiter == ' '))
        ch = in.next();
    if (ch == EOF) {
        rec.fields.clear();
        return false;
    }
    std::string* field = &newfield();
    size_t taken = 0; // bytes of the record so far
    for (;;) {
        if (ch == '"' && (field->empty() || (first && count == 1 && *field == bom))) {
            field->clear(); // a byte order mark before a quoted first name
            // A quoted field: up to the quote that is not doubled.
            for (;;) {
                ch = in.next();
                if (ch == EOF) {
                    rec.fault = "a quoted field is not closed before the end of the file";
                    return finish();
                }
                if (ch == '"') {
                    ch = in.next();
                    if (ch != '"')
                        break;
                }
                if (++taken > recordlimit)
                    return toolong(in, rec, first, true);
                *field += static_cast<char>(ch);
            }
            // Text after the closing quote is kept with the field.
            continue;
        }
        if (ch == delimiter) {
            if (first && count == 1 && field->compare(0, 3, bom) == 0)
                field->erase(0, 3);
            if (++taken > recordlimit)
                return toolong(in, rec, first, false);
            ch = in.next();
            if (delimiter == ' ') {
                // A run of blanks is one separator; blanks before the line end are none.
                while (ch == ' ')
                    ch = in.next();
                if (ch == '\r' || ch == '\n' || ch == EOF)
                    continue;
            }
            field = &newfield();
            continue;
        }
        if (ch == '\r' || ch == '\n' || ch == EOF) {
            if (ch == '\r') {
                ch = in.next();
                if (ch != '\n' && ch != EOF)
                    in.back(ch);
            }
            if (first && count == 1 && rec.fields[0].compare(0, 3, bom) == 0)
                rec.fields[0].erase(0, 3);
            return finish();
        }
        if (++taken > recordlimit)
            return toolong(in, rec, first, false);
        *field += static_cast<char>(ch);
        // The plain bytes after it, up to the next byte the reader decides
        // on, as a run (the bytes a record may still hold at most).
        taken += in.run(*field, delimiter, recordlimit - taken);
        ch = in.next();
    }
}

} // namespace

char csvdelimiter = ',';

bool csvreadviews(FILE* in, csvrecord& rec, std::vector<std::string_view>& fields)
{
    fields.clear();
    filesource source{in};
    rec.fault.clear();
    auto keep = [&fields](const char* from, size_t n) { fields.emplace_back(from, n); };
    if (plainrecord(source, csvdelimiter, keep))
        return true;
    fields.clear();
    if (!readcsv(source, csvdelimiter, rec, false))
        return false;
    for (const std::string& f : rec.fields)
        fields.emplace_back(f);
    return true;
}

bool csvread(FILE* in, csvrecord& rec, bool first)
{
    filesource source{in};
    return readcsv(source, csvdelimiter, rec, first);
}

bool csvreadwith(FILE* in, char delimiter, csvrecord& rec, bool first)
{
    filesource source{in};
    return readcsv(source, delimiter, rec, first);
}

void csvsplit(const std::string& line, std::vector<std::string>& fields)
{
    csvrecord rec;
    rec.fields.swap(fields);
    stringsource source{line};
    readcsv(source, ',', rec, false);
    rec.fields.swap(fields);
}

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string headername(const std::string& s)
{
    std::string out = trim(s);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

bool isnull(const std::string& f)
{
    return f.size() >= 4 && f.size() <= 12 && headername(f) == "null";
}

// A decimal number as the dialogue's conversion reads it whole: optional
// sign, digits with an optional point, optional exponent; nothing else.
bool decimal(const std::string& t)
{
    size_t i = 0, n = t.size(), digits = 0;
    if (i < n && (t[i] == '+' || t[i] == '-'))
        i++;
    while (i < n && std::isdigit(static_cast<unsigned char>(t[i])))
        i++, digits++;
    if (i < n && t[i] == '.') {
        i++;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i])))
            i++, digits++;
    }
    if (digits == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        i++;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            i++;
        size_t expdigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i])))
            i++, expdigits++;
        if (expdigits == 0)
            return false;
    }
    return i == n;
}

bool decimalnumber(const std::string& f, double& v)
{
    std::string t = trim(f);
    if (t.empty() || isnull(t) || !decimal(t))
        return false;
    v = std::strtod(t.c_str(), nullptr);
    return std::isfinite(v);
}

bool absent(const std::string& f)
{
    return f.find_first_not_of(" \t") == std::string::npos || isnull(f);
}
