// printf's text without glibc's printf: a double as "%.17g" writes it for the
// batch's columns, a whole format line for the dialogue's console and its
// report, and the console switch, which writes nothing when nobody reads it.
#ifndef PELOR_STATE_FORMAT_H
#define PELOR_STATE_FORMAT_H

#include <cstdarg>
#include <cstdio>
#include <string>

// Appends v in the shortest of fixed and exponent form with 17 significant
// digits, trailing zeros dropped: the text of printf's "%.17g" in the C
// locale, "inf", "-inf", "nan" and "-nan" included.
void appendg17(std::string& out, double v);

// Writes format with args to out, the same bytes as vfprintf. The
// conversions d, i, c, s, e, f and g with a width, a precision and the
// flag '-' are formed here with std::to_chars; a line with anything else
// (other flags or conversions, '*', a null string) goes to vfprintf whole.
void formatline(FILE* out, const char* format, va_list args);

// True while the console lines go nowhere (the batch sets the dialogue's
// standard output aside); consolef then formats nothing.
extern bool consolequiet;

// printf to the console, or nothing while consolequiet is set.
void consolef(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
