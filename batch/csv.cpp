// Streaming reader of CSV records (RFC 4180): fields separated by commas (or
// the blanks of a space-delimited ECSV table), quoted fields holding the
// separator, quotes (doubled) and line ends, records ended by CRLF, LF or CR.
// One record is held at a time.
#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_private.h"

static const std::string bom = "\xEF\xBB\xBF";

// The most bytes one record may hold (its line end not counted): a
// catalogue row is a few hundred bytes, and a stream with no line end
// (/dev/zero) must not grow the reader without bound.
static const size_t recordlimit = 1048576;

// Drops a record that is too long and reads on to its end: the next line
// end outside quotes, or the end of the file. A header that long ends the
// run, so it is not read on (a stream of /dev/zero has no end).
static bool toolong(FILE* in, csvrecord& rec, bool first, bool quoted)
{
    std::vector<std::string>().swap(rec.fields);
    rec.fault = "the record is longer than 1 MiB (1048576 bytes), the most a row or the header may hold";
    if (first)
        return true;
    for (int ch = getc_unlocked(in); ch != EOF; ch = getc_unlocked(in)) {
        if (ch == '"')
            quoted = !quoted;
        else if (!quoted && (ch == '\n' || ch == '\r'))
            break;
    }
    return true;
}

char csvdelimiter = ',';

bool csvread(FILE* in, csvrecord& rec, bool first)
{
    rec.fields.clear();
    rec.fault.clear();
    int ch = getc_unlocked(in);
    // Blank lines between records are skipped (and, in a blank-separated
    // table, the blanks that begin a line).
    while (ch == '\n' || ch == '\r' || (ch == ' ' && csvdelimiter == ' '))
        ch = getc_unlocked(in);
    if (ch == EOF)
        return false;
    rec.fields.emplace_back();
    size_t taken = 0; // bytes of the record so far
    for (;;) {
        std::string& field = rec.fields.back();
        if (ch == '"' && (field.empty() || (first && rec.fields.size() == 1 && field == bom))) {
            field.clear(); // a byte order mark before a quoted first name
            // A quoted field: up to the quote that is not doubled.
            for (;;) {
                ch = getc_unlocked(in);
                if (ch == EOF) {
                    rec.fault = "a quoted field is not closed before the end of the file";
                    return true;
                }
                if (ch == '"') {
                    ch = getc_unlocked(in);
                    if (ch != '"')
                        break;
                }
                if (++taken > recordlimit)
                    return toolong(in, rec, first, true);
                field += static_cast<char>(ch);
            }
            // Text after the closing quote is kept with the field.
            continue;
        }
        if (ch == csvdelimiter) {
            if (first && rec.fields.size() == 1 && field.compare(0, 3, bom) == 0)
                field.erase(0, 3);
            if (++taken > recordlimit)
                return toolong(in, rec, first, false);
            ch = getc_unlocked(in);
            if (csvdelimiter == ' ') {
                // A run of blanks is one separator; blanks before the line end are none.
                while (ch == ' ')
                    ch = getc_unlocked(in);
                if (ch == '\r' || ch == '\n' || ch == EOF)
                    continue;
            }
            rec.fields.emplace_back();
            continue;
        }
        if (ch == '\r' || ch == '\n' || ch == EOF) {
            if (ch == '\r') {
                ch = getc_unlocked(in);
                if (ch != '\n' && ch != EOF)
                    ungetc(ch, in);
            }
            if (first && rec.fields.size() == 1 && rec.fields[0].compare(0, 3, bom) == 0)
                rec.fields[0].erase(0, 3);
            return true;
        }
        if (++taken > recordlimit)
            return toolong(in, rec, first, false);
        field += static_cast<char>(ch);
        ch = getc_unlocked(in);
    }
}
