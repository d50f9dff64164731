// Transcripts of the main menu loop: selections, refusals, end of input.
#include <gtest/gtest.h>

#include "harness/harness.h"

namespace {

// The menu as shown before every selection.
const std::string menu = readfile(PELOR_TEST_DIR "/fixtures/menu_screen.txt");

const std::string returnprompt = "ENTER any number to return to the main menu: ";

void page(const std::string& dir, const std::string& name, const std::string& text)
{
    writefile(dir + "/kv/" + name, text);
}

} // namespace

TEST(MainMenu, TruncatedSelectionEndsTheProgram)
{
    RunResult run = runpelor(readfile(PELOR_TEST_DIR "/fixtures/truncated_selection.in"));
    EXPECT_EQ(run.out, readfile(PELOR_TEST_DIR "/fixtures/truncated_selection.expected"));
    EXPECT_EQ(run.out, menu + "Entered 18\nExit.\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST(MainMenu, SelectionsOutsideTheMenuAreRefused)
{
    struct Case { const char* token; const char* shown; };
    const Case cases[] = {{"0", "0"}, {"19", "19"}, {"-3", "-3"}, {"abc", "0"}, {"-0.7", "0"}};
    for (const Case& c : cases) {
        RunResult run = runpelor(std::string(c.token) + "\n18\n");
        std::string expect = menu + "Entered " + c.shown + "\n" +
                             "Select underfined. Try again." + menu + "Entered 18\nExit.\n";
        EXPECT_EQ(run.out, expect) << c.token;
        EXPECT_EQ(run.status, 0);
    }
}

TEST(MainMenu, NumericPrefixAndExponentSelectEntries)
{
    // 1e1 runs entry 10, the giants page; 2xyz starts the model dialogue.
    RunOptions options;
    options.setup = [](const std::string& dir) { page(dir, "kvgiants.txt", "GIANTS\n$notes"); };
    RunResult giants = runpelor("1e1 x 18\n", options);
    EXPECT_EQ(giants.out, menu + "Entered 10\nGIANTS\n" + returnprompt + menu + "Entered 18\nExit.\n");

    RunResult model = runpelor("2xyz\n");
    EXPECT_EQ(model.out.substr(0, menu.size() + 11), menu + "Entered 2\n\n");
    EXPECT_NE(model.out.find("MAIN SEQUENCE BATCH MODELING VARIABLE INPUT for 1 star.\n"), std::string::npos);
    EXPECT_EQ(model.status, 0);
}

TEST(MainMenu, TokenLeftOnTheLineAnswersTheNextPrompt)
{
    RunOptions options;
    options.setup = [](const std::string& dir) { page(dir, "kvtsurf.txt", "T$"); };
    RunResult run = runpelor("4 5\n18\n", options);
    EXPECT_EQ(run.out, menu + "Entered 4\nT" + returnprompt + menu + "Entered 18\nExit.\n");
}

TEST(MainMenu, EndOfInputEndsTheProgramQuietly)
{
    for (const char* input : {"", "\n  \n", "0\n"}) {
        RunResult run = runpelor(input);
        EXPECT_EQ(run.status, 0) << input;
        EXPECT_EQ(run.err, "pelor: end of input\n") << input;
        ASSERT_GE(run.out.size(), menu.size());
        EXPECT_EQ(run.out.substr(run.out.size() - menu.size()), menu) << input;
    }
}

TEST(MainMenu, LastTokenWithoutLineEndIsRead)
{
    RunResult run = runpelor("18");
    EXPECT_EQ(run.out, menu + "Entered 18\nExit.\n");
    EXPECT_EQ(run.status, 0);
}

TEST(MainMenu, VeryLongTokenIsReadWhole)
{
    std::string token(100000, '9');
    RunResult run = runpelor(token + "\n18\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Entered 2147483647\nSelect underfined. Try again."), std::string::npos);
}
