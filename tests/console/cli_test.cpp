// Command-line options: usage and version on standard output with status 0,
// an unknown option refused with status 2, and --init-data starting a
// working folder from the shipped data without overwriting one in use.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/harness.h"

namespace {

RunOptions withargs(std::vector<std::string> args)
{
    RunOptions options;
    options.args = std::move(args);
    return options;
}

std::string firstline(const std::string& text)
{
    return text.substr(0, text.find('\n') + 1);
}

TEST(CommandLine, HelpAndVersionExitAtOnce)
{
    for (const char* help : {"--help", "-h"}) {
        RunResult run = runpelor("", withargs({help}));
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_EQ(run.err, "") << help;
        EXPECT_EQ(firstline(run.out), "Usage: pelor [--profiles]\n") << help;
        for (const char* named : {"menu", "piped", "kv/abundan.txt", "pelor.txt", "--profiles",
                                  "PELOR_PROFILES=1", "--init-data DIR", "--version"})
            EXPECT_NE(run.out.find(named), std::string::npos) << named;
        EXPECT_EQ(run.out.find("ENTER THE QUENTIL"), std::string::npos);
    }
    RunResult version = runpelor("", withargs({"--version"}));
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pelor 1.0.0\n");
    EXPECT_EQ(version.err, "");
}

TEST(CommandLine, UnknownOptionIsRefusedWithTheUsage)
{
    RunResult usage = runpelor("", withargs({"--help"}));
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "pelor: unknown option '--bogus'\n"},
        {{"--profiles", "extra"}, "pelor: unknown option 'extra'\n"},
        {{"--init-data"}, "pelor: --init-data needs a folder\n"},
    };
    for (const Case& c : cases) {
        RunResult run = runpelor("18\n", withargs(c.args));
        EXPECT_EQ(run.status, 2) << c.error;
        EXPECT_EQ(run.out, "") << c.error;
        EXPECT_EQ(run.err, c.error + usage.out);
        EXPECT_FALSE(run.exists("pelor.txt"));
    }
}

TEST(CommandLine, InitDataCopiesTheDataAndKeepsAFolderInUse)
{
    RunResult run = runpelor("", withargs({"--init-data", "stars"}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.find("ENTER THE QUENTIL"), std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(sourcepath("kv"))) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(run.file("stars/kv/" + name), readfile(entry.path().string())) << name;
    }

    // A folder whose abundances were edited is left as it is.
    RunOptions again = withargs({"--init-data", "stars"});
    again.setup = [](const std::string& dir) {
        std::filesystem::create_directories(dir + "/stars/kv");
        writefile(dir + "/stars/kv/abundan.txt", "edited\n");
    };
    RunResult refused = runpelor("", again);
    EXPECT_NE(refused.status, 0);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("stars/kv/abundan.txt already exists"), std::string::npos)
        << refused.err;
    EXPECT_EQ(refused.file("stars/kv/abundan.txt"), "edited\n");
    EXPECT_FALSE(refused.exists("stars/kv/kvhelp.txt"));
}

} // namespace
