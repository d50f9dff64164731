// Text helpers shared by the tests: pieces of a console transcript or of a
// report, counts of a text in them, and printf into a string for expected
// lines built from values.
#ifndef PELOR_HARNESS_TEXT_H
#define PELOR_HARNESS_TEXT_H

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "harness/harness.h"

// The text from the first `from` up to (not including) the next `to`.
inline std::string between(const std::string& out, const std::string& from, const std::string& to)
{
    size_t start = out.find(from);
    if (start == std::string::npos)
        return "<no \"" + from + "\">";
    size_t end = out.find(to, start + from.size());
    if (end == std::string::npos)
        return "<no \"" + to + "\" after \"" + from + "\">";
    return out.substr(start, end - start);
}

// How often part occurs in text (occurrences may overlap).
inline size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        n++;
    return n;
}

// printf into a string.
inline std::string format(const char* f, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, f);
    vsnprintf(buffer, sizeof buffer, f, args);
    va_end(args);
    return buffer;
}

// Index of the first line equal to want at or after from, or -1.
inline int findline(const std::vector<std::string>& lines, const std::string& want, int from = 0)
{
    for (int n = from; n < (int)lines.size(); n++)
        if (lines[n] == want)
            return n;
    return -1;
}

// How many lines equal want.
inline int countlines(const std::vector<std::string>& lines, const std::string& want)
{
    int n = 0;
    for (const std::string& line : lines)
        n += line == want;
    return n;
}

// ---- Transcripts of the menu: one piece per tool run ----

// The two banner lines that open every menu pass.
inline const std::string& menubanner()
{
    static const std::string banner = [] {
        RunResult run = runpelor("18\n");
        return run.out.substr(0, run.out.find("Basic results for the model you define"));
    }();
    return banner;
}

// The texts of the tools run in order: each from just after its "Entered N"
// line to where the menu banner is shown again (the final 18 has none).
inline std::vector<std::string> toolsections(const std::string& out)
{
    std::vector<std::string> sections;
    const std::string marker = "18 to exit PELOR: Entered ";
    size_t at = out.find(marker);
    while (at != std::string::npos) {
        size_t start = out.find('\n', at) + 1;
        size_t end = out.find(menubanner(), start);
        if (end == std::string::npos)
            break; // the last pass, entry 18
        sections.push_back(out.substr(start, end - start));
        at = out.find(marker, end);
    }
    return sections;
}

// The text of the first tool run.
inline std::string firstsection(const std::string& out)
{
    std::vector<std::string> sections = toolsections(out);
    return sections.empty() ? std::string("<no tool ran>") : sections[0];
}

#endif
