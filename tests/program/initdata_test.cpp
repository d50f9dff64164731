// pelor --init-data DIR: a new working folder gets the shipped pages and
// abundance file; a second run refreshes the pages and keeps the abundance
// file the user has edited; nothing is ever written through a link planted
// in DIR/kv, and a DIR/kv that is itself a link is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "harness/harness.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own, outside the harness's working folder, so that two
// runs can work on the same DIR.
struct Scratch {
    std::string dir;
    Scratch()
    {
        char templ[] = "/tmp/pelor-initdata-XXXXXX";
        dir = mkdtemp(templ);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string at(const std::string& rel) const { return dir + "/" + rel; }
};

RunResult initdata(const std::vector<std::string>& args)
{
    RunOptions options;
    options.args = {"--init-data"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    return runpelor("", options);
}

std::set<std::string> shippednames()
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(sourcepath("kv")))
        names.insert(entry.path().filename().string());
    return names;
}

std::set<std::string> names(const std::string& dir)
{
    std::set<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        found.insert(entry.path().filename().string());
    return found;
}

bool islink(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isregular(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Every shipped page is in DIR/kv as a regular file with the shipped text.
void expectpages(const std::string& kv)
{
    for (const std::string& name : shippednames()) {
        if (name == "abundan.txt")
            continue;
        EXPECT_TRUE(isregular(kv + "/" + name)) << name;
        EXPECT_EQ(readfile(kv + "/" + name), readfile(sourcepath("kv/" + name))) << name;
    }
}

TEST(InitData, TwiceRefreshesThePagesAndKeepsTheAbundances)
{
    Scratch s;
    const std::string kv = s.at("stars/kv");
    RunResult first = initdata({s.at("stars")});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.out, "Copied 11 pages from " + sourcepath("kv") + " to " + kv + ".\n" +
                             "Copied the default abundance file to " + kv + "/abundan.txt.\n");
    EXPECT_EQ(names(kv), shippednames());
    expectpages(kv);
    EXPECT_EQ(readfile(kv + "/abundan.txt"), readfile(sourcepath("kv/abundan.txt")));

    // The user edits the abundances, an old page is out of date, another is gone.
    writefile(kv + "/abundan.txt", "edited abundances\n");
    writefile(kv + "/kvhelp.txt", "old help$");
    fs::remove(kv + "/kvnear.txt");
    RunResult second = initdata({s.at("stars")});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(second.out, "Refreshed 11 pages from " + sourcepath("kv") + " to " + kv + ".\n" +
                              "Kept the abundance file " + kv + "/abundan.txt as it was.\n");
    expectpages(kv);
    EXPECT_EQ(readfile(kv + "/abundan.txt"), "edited abundances\n");
    // No temporary is left behind.
    EXPECT_EQ(names(kv), shippednames());
}

TEST(InitData, PlantedLinksAreReplacedNeverWrittenThrough)
{
    Scratch s;
    const std::string kv = s.at("stars/kv");
    fs::create_directories(kv);
    fs::create_directories(s.at("outside"));
    writefile(s.at("outside/victim"), "victim\n");
    // A page linked to a file outside, a page linked to a name not yet
    // there, and the abundance file a dangling link.
    fs::create_symlink(s.at("outside/victim"), kv + "/kvhelp.txt");
    fs::create_symlink(s.at("outside/made"), kv + "/kvbrite.txt");
    fs::create_symlink(s.at("outside/table"), kv + "/abundan.txt");

    RunResult run = initdata({s.at("stars")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Kept the abundance file " + kv + "/abundan.txt as it was.\n"),
              std::string::npos)
        << run.out;
    expectpages(kv);
    EXPECT_TRUE(islink(kv + "/abundan.txt"));
    EXPECT_EQ(readfile(s.at("outside/victim")), "victim\n");
    EXPECT_EQ(names(s.at("outside")), std::set<std::string>{"victim"});
}

TEST(InitData, ADataFolderThatIsALinkIsRefused)
{
    Scratch s;
    fs::create_directories(s.at("stars"));
    fs::create_directories(s.at("outside"));
    fs::create_directory_symlink(s.at("outside"), s.at("stars/kv"));
    RunResult run = initdata({s.at("stars")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "pelor: " + s.at("stars/kv") + " is not a folder (a link or a file); nothing copied\n");
    EXPECT_EQ(names(s.at("outside")), std::set<std::string>{});
}

TEST(InitData, APageThatCannotBeReplacedIsAFailure)
{
    Scratch s;
    const std::string kv = s.at("stars/kv");
    fs::create_directories(kv + "/kvhelp.txt");
    RunResult run = initdata({s.at("stars")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "pelor: cannot write " + kv + "/kvhelp.txt\n");
    EXPECT_EQ(run.out, "Refreshed 10 pages from " + sourcepath("kv") + " to " + kv + ".\n" +
                           "Copied the default abundance file to " + kv + "/abundan.txt.\n");
    EXPECT_TRUE(fs::is_directory(kv + "/kvhelp.txt"));
}

TEST(InitData, TheDotFolderOfTheStartUpNote)
{
    // The note of a folder with no kv/ names this command; it must work.
    RunOptions options;
    options.args = {"--init-data", "."};
    options.setup = [](const std::string& dir) { fs::remove_all(dir + "/kv"); };
    RunResult run = runpelor("", options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(names(run.dir + "/kv"), shippednames());
    expectpages(run.dir + "/kv");
}

} // namespace
