// The reference pages shipped in kv/: each one present, ended by "$" within
// the 2000 characters the viewers show, and shown as plain ASCII lines that
// fit an 80x24 console: at most 22 lines, so that the menu's "Entered" line
// above the page and the return prompt below it stay on the screen. The
// spectral-classes page and the temperature page agree on which class each
// listed dwarf temperature belongs to.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "harness/harness.h"

TEST(ShippedPages, EndWithinTheViewerLimitAndFitTheConsole)
{
    const char* pages[] = {
        "kvlistm.txt", "kvhelp.txt",  "kvtsurf.txt",  "kvspect.txt",  "kvbrite.txt",  "kvnear.txt",
        "kvdwarf.txt", "kvmnseq.txt", "kvgiants.txt", "kvsuperg.txt", "kvsketch.txt",
    };
    for (const char* name : pages) {
        const std::string path = sourcepath(std::string("kv/") + name);
        ASSERT_TRUE(std::filesystem::is_regular_file(path)) << name;
        const std::string text = readfile(path);

        // The viewers stop at the first "$" or after 2000 characters, the "$" counted.
        const size_t end = text.find('$');
        ASSERT_NE(end, std::string::npos) << name;
        EXPECT_LT(end, 2000u) << name;
        const std::string shown = text.substr(0, end);

        const std::vector<std::string> lines = splitlines(shown);
        EXPECT_LE(lines.size(), 22u) << name;
        EXPECT_TRUE(shown.empty() || shown.back() == '\n') << name << " does not end its last line";
        int lineno = 0;
        for (const std::string& line : lines) {
            ++lineno;
            EXPECT_LE(line.size(), 80u) << name << " line " << lineno;
            for (char c : line)
                EXPECT_TRUE(c >= ' ' && c <= '~') << name << " line " << lineno << " holds character "
                                                  << int(static_cast<unsigned char>(c));
        }
    }
}

namespace {

std::string shownpart(const std::string& name)
{
    const std::string text = readfile(sourcepath("kv/" + name));
    return text.substr(0, text.find('$'));
}

} // namespace

TEST(ShippedPages, DwarfTemperaturesLieInTheRangesOfTheirClasses)
{
    // "B  10000-31500  blue-white ..." and "O  above 31500  blue ...".
    struct Range {
        double low, high;
    };
    std::map<char, Range> ranges;
    const std::regex rangerow("^([OBAFGKM])  (?:above ([0-9]+)|([0-9]+)-([0-9]+)) ");
    for (const std::string& line : splitlines(shownpart("kvspect.txt"))) {
        std::smatch m;
        if (!std::regex_search(line, m, rangerow))
            continue;
        char cl = m[1].str()[0];
        ranges[cl] = m[2].matched ? Range{std::stod(m[2]), 1e9} : Range{std::stod(m[3]), std::stod(m[4])};
    }
    ASSERT_EQ(ranges.size(), 7u);

    // The first two columns of the temperature table: " B0     31000 ...".
    const std::regex cell("([OBAFGKM])([0-9])\\s+([0-9]{4,5})");
    int checked = 0;
    for (const std::string& line : splitlines(shownpart("kvtsurf.txt"))) {
        size_t bar = line.find('|');
        if (bar == std::string::npos)
            continue;
        size_t second = line.find('|', bar + 1);
        const std::string columns = line.substr(0, second);
        for (std::sregex_iterator it(columns.begin(), columns.end(), cell), end; it != end; ++it) {
            const char cl = (*it)[1].str()[0];
            const double teff = std::stod((*it)[3]);
            const Range& r = ranges[cl];
            EXPECT_TRUE(r.low < teff && teff < r.high)
                << cl << (*it)[2] << " V at " << teff << " K lies outside " << r.low << "-" << r.high;
            checked++;
        }
    }
    EXPECT_GE(checked, 20);
}
