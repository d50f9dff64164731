// The number text of state/format.h. std::to_chars with a precision is
// defined to give printf's digits for the same conversion, without the
// locale, the stream machinery or the multi-precision division of glibc.
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "state/format.h"

bool consolequiet = false;

namespace {

// v in printf's conversion kind ('e', 'f' or 'g') with the precision, into
// [first, last); the end of the text, or nullptr when it does not fit. A C++
// library without floating to_chars (the browser build's) asks snprintf,
// whose text to_chars is defined to reproduce.
char* doubletext(char* first, char* last, double v, char kind, int precision)
{
#if defined(__cpp_lib_to_chars)
    std::chars_format form = kind == 'e'   ? std::chars_format::scientific
                             : kind == 'f' ? std::chars_format::fixed
                                           : std::chars_format::general;
    std::to_chars_result r = std::to_chars(first, last, v, form, precision);
    return r.ec == std::errc() ? r.ptr : nullptr;
#else
    const char* format = kind == 'e' ? "%.*e" : kind == 'f' ? "%.*f" : "%.*g";
    int n = std::snprintf(first, static_cast<size_t>(last - first), format, precision, v);
    return n >= 0 && n < last - first ? first + n : nullptr;
#endif
}

} // namespace

void appendg17(std::string& out, double v)
{
    char text[32];
    char* end = doubletext(text, text + sizeof text, v, 'g', 17);
    out.append(text, end);
}

namespace {

// One conversion as the format spells it.
struct conversion {
    bool left = false;  // flag '-': padded on the right
    int width = 0;
    int precision = -1; // -1: none given
    bool islong = false;
    char kind = 0;
};

// Reads the conversion after a '%' at p (p past the '%'); false for one
// this routine leaves to vfprintf.
bool readconversion(const char*& p, conversion& c)
{
    for (; *p == '-'; p++)
        c.left = true;
    if (*p == '+' || *p == ' ' || *p == '#' || *p == '0' || *p == '*')
        return false;
    for (; *p >= '0' && *p <= '9'; p++) {
        if (c.width > 100000)
            return false;
        c.width = c.width * 10 + (*p - '0');
    }
    if (*p == '.') {
        p++;
        if (*p == '*')
            return false;
        c.precision = 0;
        for (; *p >= '0' && *p <= '9'; p++) {
            if (c.precision > 100000)
                return false;
            c.precision = c.precision * 10 + (*p - '0');
        }
    }
    if (*p == 'l') {
        c.islong = true;
        p++;
    }
    c.kind = *p;
    if (c.kind == '\0')
        return false;
    p++;
    switch (c.kind) {
    case 'd': case 'i': return c.precision < 0;
    case 'c': return c.precision < 0 && !c.islong;
    case 's': return c.precision < 0 && !c.islong;
    case 'e': case 'f': case 'g': return true;
    default: return false;
    }
}

void padded(std::string& out, const conversion& c, const char* text, size_t length)
{
    size_t pad = c.width > 0 && static_cast<size_t>(c.width) > length ? c.width - length : 0;
    if (!c.left)
        out.append(pad, ' ');
    out.append(text, length);
    if (c.left)
        out.append(pad, ' ');
}

// The line in out; false (args partly used) when vfprintf must write it.
bool formatinto(std::string& out, const char* format, va_list args)
{
    char text[512];
    for (const char* p = format; *p != '\0';) {
        if (*p != '%') {
            const char* next = std::strchr(p, '%');
            size_t run = next == nullptr ? std::strlen(p) : static_cast<size_t>(next - p);
            out.append(p, run);
            p += run;
            continue;
        }
        p++;
        if (*p == '%') {
            out += '%';
            p++;
            continue;
        }
        conversion c;
        if (!readconversion(p, c))
            return false;
        std::to_chars_result r{text, std::errc()};
        switch (c.kind) {
        case 'd':
        case 'i':
            r = c.islong ? std::to_chars(text, text + sizeof text, va_arg(args, long))
                         : std::to_chars(text, text + sizeof text, va_arg(args, int));
            break;
        case 'c':
            text[0] = static_cast<char>(static_cast<unsigned char>(va_arg(args, int)));
            r.ptr = text + 1;
            break;
        case 's': {
            const char* str = va_arg(args, const char*);
            if (str == nullptr)
                return false;
            padded(out, c, str, std::strlen(str));
            continue;
        }
        default: {
            double v = va_arg(args, double);
            char* end = doubletext(text, text + sizeof text, v, c.kind, c.precision < 0 ? 6 : c.precision);
            if (end == nullptr)
                return false;
            r.ptr = end;
            break;
        }
        }
        if (r.ec != std::errc())
            return false;
        padded(out, c, text, static_cast<size_t>(r.ptr - text));
    }
    return true;
}

std::string linebuffer; // one line at a time, its storage kept (program-wide, as the model state)

} // namespace

void formatline(FILE* out, const char* format, va_list args)
{
    va_list again;
    va_copy(again, args);
    linebuffer.clear();
    if (formatinto(linebuffer, format, args))
        std::fwrite(linebuffer.data(), 1, linebuffer.size(), out);
    else
        std::vfprintf(out, format, again);
    va_end(again);
}

void consolef(const char* format, ...)
{
    if (consolequiet)
        return;
    va_list args;
    va_start(args, format);
    formatline(stdout, format, args);
    va_end(args);
}
