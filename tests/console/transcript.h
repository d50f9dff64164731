// Cuts the console text of one menu tool out of a transcript: from just
// after its "Entered N" line to where the menu banner is shown again.
#ifndef PELOR_TESTS_TRANSCRIPT_H
#define PELOR_TESTS_TRANSCRIPT_H

#include <string>
#include <vector>

#include "harness/harness.h"

// The two banner lines that open every menu pass.
inline const std::string& menubanner()
{
    static const std::string banner = [] {
        RunResult run = runpelor("18\n");
        return run.out.substr(0, run.out.find("Basic results for the model you define"));
    }();
    return banner;
}

// The texts of the tools run in order, one per "Entered N" line except the
// final 18.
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
