// Streaming reader of CSV records (RFC 4180): fields separated by commas (or
// the blanks of a space-delimited ECSV table), quoted fields holding the
// separator, quotes (doubled) and line ends, records ended by CRLF, LF or CR.
// One record is held at a time.
#include <cstdio>
#include <string>

#include "batch/batch_private.h"

static const std::string bom = "\xEF\xBB\xBF";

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
                field += static_cast<char>(ch);
            }
            // Text after the closing quote is kept with the field.
            continue;
        }
        if (ch == csvdelimiter) {
            if (first && rec.fields.size() == 1 && field.compare(0, 3, bom) == 0)
                field.erase(0, 3);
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
        field += static_cast<char>(ch);
        ch = getc_unlocked(in);
    }
}
