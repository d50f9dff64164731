// The reference pages shipped in kv/: each one present, ended by "$" within
// the 2000 characters the viewers show, and shown as plain ASCII lines that
// fit an 80-column console.
#include <gtest/gtest.h>

#include <filesystem>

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

        int lineno = 0;
        for (const std::string& line : splitlines(shown)) {
            ++lineno;
            EXPECT_LE(line.size(), 80u) << name << " line " << lineno;
            for (char c : line)
                EXPECT_TRUE(c >= ' ' && c <= '~') << name << " line " << lineno << " holds character "
                                                  << int(static_cast<unsigned char>(c));
        }
    }
}
