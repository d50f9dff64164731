// The number text of state/format.h. std::to_chars with a precision is
// defined to give printf's digits for the same conversion, without the
// locale, the stream machinery or the multi-precision division of glibc.
#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "state/format.h"

bool consolequiet = false;

void appendg17(std::string& out, double v)
{
    char text[32];
    std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 17);
    out.append(text, r.ptr);
}

void consolef(const char* format, ...)
{
    if (consolequiet)
        return;
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}
