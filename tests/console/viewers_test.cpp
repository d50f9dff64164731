// Transcripts of the page viewers: which entry shows which file, the "$"
// terminator, the 2000-character limit, and unreadable page files.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness/harness.h"
#include "harness/text.h"

namespace {

// Ties a menu entry to the bare name of the page it must print; the tests put "kv/" before the
// name themselves.
struct Viewer {
    int entry;
    const char* file;
};

// The order matters: everyviewer() sends the entries in this order, and the tests compare section
// i with row i. Entry 2 is left out because it starts the model dialogue.
const Viewer viewers[] = {
    {1, "kvlistm.txt"}, {3, "kvhelp.txt"},  {4, "kvtsurf.txt"},   {5, "kvspect.txt"},
    {6, "kvbrite.txt"}, {7, "kvnear.txt"},  {8, "kvdwarf.txt"},   {9, "kvmnseq.txt"},
    {10, "kvgiants.txt"}, {11, "kvsuperg.txt"},
};

// There is no line end after the blank. The scripted answer is not echoed, so the next banner
// follows at once and every viewer section ends in exactly this text.
const std::string returnprompt = "ENTER any number to return to the main menu: ";

void removepage(const std::string& dir, const std::string& name)
{
    // remove_all accepts a name that does not exist and also takes away a folder, so it works
    // whatever stands there.
    std::filesystem::remove_all(dir + "/kv/" + name);
}

// Every viewer once, each answered with a different token.
std::string everyviewer()
{
    std::string input;
    // Gives "1 x1", "3 x3" and so on: the number picks the viewer and the x token answers its
    // return prompt.
    for (const Viewer& v : viewers)
        input += std::to_string(v.entry) + " x" + std::to_string(v.entry) + "\n";
    return input + "18\n";
}

// Entry 1 showing a page of the given text.
std::string showlistpage(const std::string& text)
{
    RunOptions options;
    // The setup runs after kv/ is copied, so this write replaces the real page.
    options.setup = [text](const std::string& dir) { writefile(dir + "/kv/kvlistm.txt", text); };
    RunResult run = runpelor("1 0\n18\n", options);
    return firstsection(run.out);
}

} // namespace

TEST(PageViewers, EachEntryShowsItsOwnFile)
{
    RunOptions options;
    options.setup = [](const std::string& dir) {
        for (const Viewer& v : viewers)
            writefile(dir + "/kv/" + v.file, std::string("Page ") + v.file + "\n  second line\n$notes");
    };
    RunResult run = runpelor(everyviewer(), options);
    std::vector<std::string> s = toolsections(run.out);
    // Must stop the test on a mismatch, since the loop uses i to index viewers as well.
    ASSERT_EQ(s.size(), std::size(viewers));
    for (size_t i = 0; i < s.size(); i++)
        EXPECT_EQ(s[i], std::string("Page ") + viewers[i].file + "\n  second line\n" + returnprompt)
            << viewers[i].entry;
    EXPECT_EQ(run.status, 0);
}

TEST(PageViewers, MissingFileGivesItsMessageAndTheReturnPrompt)
{
    RunOptions options;
    options.setup = [](const std::string& dir) {
        for (const Viewer& v : viewers)
            removepage(dir, v.file);
    };
    RunResult run = runpelor(everyviewer(), options);
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), std::size(viewers));
    for (size_t i = 0; i < s.size(); i++)
        EXPECT_EQ(s[i], std::string("Cannot read file kv/") + viewers[i].file + ".\n" + returnprompt)
            << viewers[i].entry;
}

TEST(PageViewers, DirectoryInPlaceOfTheFileIsUnreadable)
{
    RunOptions options;
    options.setup = [](const std::string& dir) {
        for (const Viewer& v : viewers) {
            // The copied file has to go first, because create_directory cannot make a folder where
            // a file stands.
            removepage(dir, v.file);
            std::filesystem::create_directory(dir + "/kv/" + v.file);
        }
    };
    RunResult run = runpelor(everyviewer(), options);
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), std::size(viewers));
    for (size_t i = 0; i < s.size(); i++)
        EXPECT_EQ(s[i], std::string("Cannot read file kv/") + viewers[i].file + ".\n" + returnprompt)
            << viewers[i].entry;
    EXPECT_EQ(run.err, "");
}

TEST(PageViewers, PageEndsAtTheFirstDollar)
{
    EXPECT_EQ(showlistpage("$everything hidden\n"), returnprompt);
    EXPECT_EQ(showlistpage("shown\n$hidden\n$also hidden"), "shown\n" + returnprompt);
    EXPECT_EQ(showlistpage(""), returnprompt);
}

TEST(PageViewers, PageIsCutAfter2000Characters)
{
    std::string text;
    // A line end falls on every 61st character while the letters repeat every 26, so lost or
    // shifted text would show. Character 2000 is an "x" inside a line, so the prompt follows it
    // directly.
    for (int i = 0; i < 3000; i++)
        text += static_cast<char>(i % 61 == 60 ? '\n' : 'a' + i % 26);
    EXPECT_EQ(showlistpage(text), text.substr(0, 2000) + returnprompt);

    std::string hundred = text.substr(0, 100);
    EXPECT_EQ(showlistpage(hundred), hundred + returnprompt);

    // The "$" counts among the 2000: as character 2000 it still ends the
    // page, as character 2001 it is never read.
    EXPECT_EQ(showlistpage(text.substr(0, 1999) + "$tail"), text.substr(0, 1999) + returnprompt);
    EXPECT_EQ(showlistpage(text.substr(0, 2000) + "$tail"), text.substr(0, 2000) + returnprompt);
}

TEST(PageViewers, ReturnAnswerIsAnyTokenAndTheRestAnswersTheMenu)
{
    RunOptions options;
    options.setup = [](const std::string& dir) { writefile(dir + "/kv/kvsuperg.txt", "S$"); };
    // Three viewer runs and the exit share one input line: "letters", "0" and "7.5" are the
    // answers. Dropping the rest of the line after an answer would lose the later entries.
    RunResult run = runpelor("11 letters 11 0 11 7.5 18\n", options);
    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), 3u);
    for (const std::string& text : s)
        EXPECT_EQ(text, "S" + returnprompt);
    // The expected ending is 17 characters long, line ends included.
    EXPECT_EQ(run.out.substr(run.out.size() - 17), "Entered 18\nExit.\n");
}
