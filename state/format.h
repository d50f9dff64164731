// Number text for the batch's columns and the console switch: a double as
// printf's "%.17g" writes it, formed without printf, and the print routine
// of the dialogue's console lines, which writes nothing when nobody reads them.
#ifndef PELOR_STATE_FORMAT_H
#define PELOR_STATE_FORMAT_H

#include <string>

// Appends v in the shortest of fixed and exponent form with 17 significant
// digits, trailing zeros dropped: the text of printf's "%.17g" in the C
// locale, "inf", "-inf", "nan" and "-nan" included.
void appendg17(std::string& out, double v);

// True while the console lines go nowhere (the batch sets the dialogue's
// standard output aside); consolef then formats nothing.
extern bool consolequiet;

// printf to the console, or nothing while consolequiet is set.
void consolef(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
