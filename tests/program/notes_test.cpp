// Notes the program gives on standard error, the console left as it is: a
// working folder with no kv/ is named at start-up with the command that
// makes one, and a --profiles run names each profile file it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/harness.h"
#include "harness/sunlike.h"
#include "harness/text.h"

namespace fs = std::filesystem;

namespace {

const std::string nokv = "pelor: this folder has no kv/; 'pelor --init-data .' makes one\n";

TEST(StartUpNote, AFolderWithoutKvIsNamedOnStandardError)
{
    struct Case {
        const char* what;
        void (*setup)(const std::string& dir);
        bool note;
    } cases[] = {
        {"kv/ present", [](const std::string&) {}, false},
        {"kv/ a link to a folder",
         [](const std::string& dir) {
             fs::rename(dir + "/kv", dir + "/data");
             fs::create_directory_symlink(dir + "/data", dir + "/kv");
         },
         false},
        {"no kv/", [](const std::string& dir) { fs::remove_all(dir + "/kv"); }, true},
        {"kv a file",
         [](const std::string& dir) {
             fs::remove_all(dir + "/kv");
             writefile(dir + "/kv", "not a folder\n");
         },
         true},
        {"kv a dangling link",
         [](const std::string& dir) {
             fs::remove_all(dir + "/kv");
             fs::create_symlink(dir + "/gone", dir + "/kv");
         },
         true},
    };
    RunResult plain = runpelor("18\n");
    for (const Case& c : cases) {
        RunOptions options;
        options.setup = c.setup;
        RunResult run = runpelor("18\n", options);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.err, c.note ? nokv : "") << c.what;
        // Only the abundance table's own fallback line differs on the console.
        const std::string fallback = "Cannot read file kv/abundan.txt; using the default abundances.\n";
        EXPECT_EQ(run.out, c.note ? fallback + plain.out : plain.out) << c.what;
    }
    // Options that end before the menu give no note.
    RunOptions version;
    version.args = {"--version"};
    version.setup = [](const std::string& dir) { fs::remove_all(dir + "/kv"); };
    EXPECT_EQ(runpelor("", version).err, "");
}

TEST(ProfilesNote, EachProfileFileWrittenIsNamed)
{
    const std::string csv = "pelor: wrote pelor-profiles.csv\n";
    const std::string svg = "pelor: wrote pelor-profiles.svg\n";
    struct Case {
        const char* what;
        std::string blocked; // a folder where this file should go, or ""
        std::string err;
    } cases[] = {
        {"both written", "", csv + svg},
        {"csv blocked", "pelor-profiles.csv", svg},
        {"svg blocked", "pelor-profiles.svg", csv},
    };
    const std::string twomodels = modelanswers(Star()) + modelanswers(Star()) + "18\n";
    for (const Case& c : cases) {
        RunOptions options;
        options.args = {"--profiles"};
        const std::string blocked = c.blocked;
        options.setup = [blocked](const std::string& dir) {
            if (!blocked.empty())
                fs::create_directory(dir + "/" + blocked);
        };
        RunResult one = runpelor(modelanswers(Star()) + "18\n", options);
        EXPECT_EQ(one.status, 0) << c.what;
        EXPECT_EQ(one.err, c.err) << c.what;
        // Every model run writes them again and names them again.
        RunResult two = runpelor(twomodels, options);
        EXPECT_EQ(two.err, c.err + c.err) << c.what;
    }
    // Without the option nothing is written and nothing is said.
    EXPECT_EQ(runpelor(modelanswers(Star()) + "18\n").err, "");
}

} // namespace
