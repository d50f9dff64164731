// The abundance editor of menu entry 14 and the file kv/abundan.txt: display,
// edits, restore, leaving, and the file faults it must survive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "harness/harness.h"
#include "harness/text.h"
#include "state/state.h"
#include "tables/tables.h"

namespace {

// It ends without a newline, so the program's next output follows directly on the same line. The
// tests rely on this when they search for prompt + wrote or prompt + expect.
const std::string prompt =
    "ENTER the Z-index of the element to be modified,\n"
    "0 to restore the Pop I Aller 1961 default, or 30 to continue: ";
const std::string wrote = "Wrote abundances in parts by weight to kv/abundan.txt.\n";
const std::string cannotwrite = "Cannot write file kv/abundan.txt.\n";

// The editor's display of the built-in default table.
const std::string defaultdisplay =
    readfile(PELOR_TEST_DIR "/fixtures/editor_default_display.txt") + prompt;

// The shipped file, in the canonical layout.
std::string canonical(double helium = 640.0)
{
    char line[64];
    std::string text = "Abundances_in_parts_by_weight_TU_is_NULL\n";
    // Each code is padded to three characters, and the tests compare the saved file byte for byte,
    // so the blanks matter.
    const char* codes[30] = {"TU ", " H ", "He ", "Li ", "Be ", " B ", " C ", " N ", " O ", " F ",
                             "Ne ", "Na ", "Mg ", "Al ", "Si ", " P ", " S ", "Cl ", "Ar ", " K ",
                             "Ca ", "Sc ", "Ti ", " V ", "Cr ", "Mn ", "Fe ", "Co ", "Ni ", ">Ni"};
    // Indexed by Z, with the unused entry 0 at zero. The parts add up to 1673.34, or 1033.34
    // without the 640 of helium; the expected fractions below are built on these two sums.
    const double parts[30] = {0, 1000, 640, 0, 0, 0, 4.8, 1.5, 14, 0.02, 10, 0.05, 0.6, 0.05, 0.9,
                              0, 0.7, 0.07, 0.3, 0, 0.08, 0, 0, 0, 0, 0, 0.2, 0, 0.06, 0.01};
    for (int z = 0; z < 30; z++) {
        // Only entry 2 follows the argument, so canonical(0.0) is the default table with the line
        // "He    0.000000".
        std::snprintf(line, sizeof line, "%s   %f\n", codes[z], z == 2 ? helium : parts[z]);
        text += line;
    }
    return text + "Default is Aller 1961, Clayton pg.85.\n";
}

// The console text after the menu selection "Entered 14\n" up to the next menu.
std::string editorpart(const std::string& out)
{
    size_t from = out.find("Entered 14\n");
    // A run that never reached the editor gives an empty string, which fails the comparisons
    // instead of cutting at a bad offset.
    if (from == std::string::npos)
        return "";
    // The marker "Entered 14\n" is 11 characters long.
    from += 11;
    size_t to = out.find("PELOR - physics", from);
    // When no further menu follows, as after an early end of input, the rest of the output is
    // taken.
    return out.substr(from, to == std::string::npos ? std::string::npos : to - from);
}


} // namespace

// The other tests use canonical() as their yardstick, and this one ties it to the real file. A
// change to the shipped table has to be made in both.
TEST(AbundanceEditor, ShippedFileIsCanonical)
{
    EXPECT_EQ(readfile(sourcepath("kv/abundan.txt")), canonical());
}

TEST(AbundanceEditor, FirstDisplayAndLeaving)
{
    // The answers are 14 for the editor, 30 to leave it and 18 to exit the program. Leaving saves
    // even when nothing was edited.
    RunResult run = runpelor("14\n30\n18\n");
    EXPECT_EQ(editorpart(run.out), defaultdisplay + wrote);
    EXPECT_EQ(run.file("kv/abundan.txt"), canonical());
    EXPECT_EQ(run.status, 0);
}

TEST(AbundanceEditor, EditRenormalisesAndIsSaved)
{
    // Helium to 0: hydrogen becomes 1000/1033.34 of the total.
    RunResult run = runpelor("14\n2\n0\n45\n18\n");
    std::string part = editorpart(run.out);
    char expect[200];
    // Helium's line before the edit still shows its share of the full sum, 640 / 1673.34, about
    // 0.38247.
    std::snprintf(expect, sizeof expect, " 2 He -> %1.8f,  %f ENTER new Parts_by_Wt value : ", 640.0 / 1673.34, 640.0);
    EXPECT_NE(part.find(prompt + expect), std::string::npos);
    EXPECT_NE(part.find(" 2 He -> 0.00000000, 0.000000 -> New sum of abundances by weight = 1.00000000.\n"),
              std::string::npos);
    // With helium gone, hydrogen's share rises from about 0.59760 to 1000 / 1033.34, about
    // 0.96774. Its parts appear as the first eight characters of 1000.000000.
    std::snprintf(expect, sizeof expect, "\n 0 TU  -> 0.00000000, 0.000000     1  H  -> %1.8f, 1000.000", 1000.0 / 1033.34);
    EXPECT_NE(part.find(expect), std::string::npos);
    EXPECT_EQ(run.file("kv/abundan.txt"), canonical(0.0));
    // The 45 leaves the editor just as 30 does: the table is saved once, and the 18 after it goes
    // to the menu.
    EXPECT_EQ(count(part, wrote), 1u);
}

TEST(AbundanceEditor, RestoreNegativeAndLeave)
{
    // The file holds an edit; 0 restores and saves at once, -1 shows the table
    // again, 30 leaves and saves again.
    RunOptions options;
    options.setup = [](const std::string& dir) { writefile(dir + "/kv/abundan.txt", canonical(0.0)); };
    RunResult run = runpelor("14\n0\n-1\n30\n18\n", options);
    std::string part = editorpart(run.out);
    EXPECT_EQ(count(part, wrote), 2u);
    // One prompt comes on entry, one after the restore and one after the -1.
    EXPECT_EQ(count(part, prompt), 3u);
    // The sum shown after a restore is the one before it (1 either way here),
    // and the table shown is the default.
    size_t afterrestore = part.find(prompt + wrote);
    // Stops here if the text is missing, because adding lengths to npos would wrap round to a
    // small offset and compare unrelated output.
    ASSERT_NE(afterrestore, std::string::npos);
    EXPECT_EQ(part.substr(afterrestore + prompt.size() + wrote.size(), defaultdisplay.size()), defaultdisplay);
    EXPECT_EQ(run.file("kv/abundan.txt"), canonical());
}

// The codes in a file are read past and only their position counts. The values 1000 and 640 alone
// sum to 1640, so hydrogen shows 1000 / 1640 = 0.60975610.
TEST(AbundanceEditor, ForeignCodesLoadAndBuiltInCodesAreWrittenBack)
{
    RunOptions options;
    options.setup = [](const std::string& dir) {
        std::string text = "header\n";
        for (int z = 0; z < 30; z++)
            text += "code" + std::to_string(z) + " " + (z == 1 ? "1000" : z == 2 ? "640.0" : "0") + "\n";
        writefile(dir + "/kv/abundan.txt", text);
    };
    RunResult run = runpelor("14\n30\n18\n", options);
    std::string part = editorpart(run.out);
    EXPECT_NE(part.find("\n 0 TU  -> 0.00000000, 0.000000     1  H  -> 0.60975610, 1000.000"), std::string::npos);
    std::string file = run.file("kv/abundan.txt");
    EXPECT_EQ(file.substr(0, 41), "Abundances_in_parts_by_weight_TU_is_NULL\n");
    EXPECT_NE(file.find("\n H    1000.000000\nHe    640.000000\nLi    0.000000\n"), std::string::npos);
    // A file that loaded is simply overwritten; a backup is kept for one that could not be read.
    EXPECT_FALSE(run.exists("kv/abundan.txt.bak"));
}

TEST(AbundanceEditor, MissingFileFallsBackToTheDefault)
{
    RunOptions options;
    options.setup = [](const std::string& dir) { std::remove((dir + "/kv/abundan.txt").c_str()); };
    RunResult run = runpelor("14\n30\n18\n", options);
    // The file is read twice, at program start and again on entering the editor, each time with
    // its own message. The table kept in memory at the second failure is the default chosen at the
    // first.
    EXPECT_EQ(run.out.substr(0, 63), "Cannot read file kv/abundan.txt; using the default abundances.\n");
    EXPECT_EQ(editorpart(run.out),
              "Cannot read file kv/abundan.txt; keeping the abundances in memory.\n" + defaultdisplay + wrote);
    EXPECT_EQ(run.file("kv/abundan.txt"), canonical());
}

TEST(AbundanceEditor, ShortFileIsKeptAsBackupWhenSaved)
{
    // Only five tokens: the header and two codes with their values. The 500 for hydrogen must not
    // slip into the table, which the default display below confirms.
    const std::string damaged = "Abundances_in_parts_by_weight_TU_is_NULL\nTU 0.0\n H 500.0\n";
    RunOptions options;
    options.setup = [&](const std::string& dir) { writefile(dir + "/kv/abundan.txt", damaged); };
    RunResult run = runpelor("14\n30\n18\n", options);
    EXPECT_EQ(run.out.substr(0, 63), "Cannot read file kv/abundan.txt; using the default abundances.\n");
    EXPECT_EQ(editorpart(run.out),
              "Cannot read file kv/abundan.txt; keeping the abundances in memory.\n" + defaultdisplay + wrote);
    EXPECT_EQ(run.file("kv/abundan.txt"), canonical());
    // The unreadable text is preserved byte for byte, so a user's damaged edits can still be
    // recovered after the save.
    EXPECT_EQ(run.file("kv/abundan.txt.bak"), damaged);
}

// The file's 61 tokens (a header, then 30 codes with their values) are the
// least that is read: the whole list without the closing line is used, the
// same list one value short is a short file.
TEST(AbundanceEditor, TheLastValueIsNeededAndEnough)
{
    // Helium at 700 differs from the default 640, so the saved file shows whether the values were
    // loaded or the default was used.
    std::string whole = canonical(700.0);
    whole.erase(whole.find("Default is"));
    // Cuts right after the last code, which leaves 60 tokens.
    std::string short1 = whole.substr(0, whole.rfind(">Ni") + 3) + "\n";
    struct { const std::string* text; bool used; } cases[] = {{&whole, true}, {&short1, false}};
    for (auto& one : cases) {
        SCOPED_TRACE(*one.text);
        RunOptions options;
        options.setup = [&](const std::string& dir) { writefile(dir + "/kv/abundan.txt", *one.text); };
        RunResult run = runpelor("14\n30\n18\n", options);
        const std::string refused = "Cannot read file kv/abundan.txt; using the default abundances.\n";
        // The refusal must open the output exactly when the file is not used.
        EXPECT_EQ(run.out.compare(0, refused.size(), refused) == 0, !one.used);
        EXPECT_EQ(run.file("kv/abundan.txt"), one.used ? canonical(700.0) : canonical());
        EXPECT_EQ(run.file("kv/abundan.txt.bak"), one.used ? "" : *one.text);
    }
}

TEST(AbundanceEditor, SaveThatCannotSucceedChangesNothing)
{
    // A directory where the file should be: nothing can be read or written,
    // the editor still works on the table in memory and the menu goes on.
    RunOptions options;
    options.setup = [](const std::string& dir) {
        // The shipped file has to go first, since mkdir fails on a name that exists.
        std::remove((dir + "/kv/abundan.txt").c_str());
        mkdir((dir + "/kv/abundan.txt").c_str(), 0755);
    };
    // The two zeros mean different things: the first is helium's new value, the second the index
    // that restores the default.
    RunResult run = runpelor("14\n2\n0\n0\n30\n18\n", options);
    std::string part = editorpart(run.out);
    EXPECT_EQ(part.substr(0, 67), "Cannot read file kv/abundan.txt; keeping the abundances in memory.\n");
    EXPECT_EQ(count(part, cannotwrite), 2u); // the restore and the exit
    EXPECT_EQ(count(part, wrote), 0u);
    struct stat st;
    ASSERT_EQ(stat((run.dir + "/kv/abundan.txt").c_str(), &st), 0);
    // The failed saves must not move the directory aside or replace it, nor leave a temporary or
    // backup file behind.
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_FALSE(run.exists("kv/abundan.txt.tmp"));
    EXPECT_FALSE(run.exists("kv/abundan.txt.bak"));
    EXPECT_NE(run.out.find("Entered 18\nExit.\n"), std::string::npos);
}

TEST(AbundanceEditor, EndOfInputInsideTheEditor)
{
    // Input stops while the editor waits for helium's new value.
    RunResult run = runpelor("14\n2\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "pelor: end of input\n");
    // The last 30 characters are that question, so nothing more goes to standard output once the
    // input has ended; the notice goes to standard error, and the status is still 0.
    EXPECT_EQ(run.out.substr(run.out.size() - 30), "ENTER new Parts_by_Wt value : ");
    EXPECT_EQ(run.file("kv/abundan.txt"), canonical());
}

TEST(AbundanceEditor, HugePartsRenderWithinEightCharacters)
{
    // Printed with %f, 1e300 has 301 digits before the point. The display keeps the first eight
    // characters, 10000000, so the columns hold, and the other parts vanish beside it, leaving a
    // fraction of 1.00000000.
    RunResult run = runpelor("14\n1\n1e300\n30\n18\n");
    EXPECT_NE(run.out.find("\n 0 TU  -> 0.00000000, 0.000000     1  H  -> 1.00000000, 10000000"),
              std::string::npos);
    EXPECT_EQ(run.status, 0);
}

TEST(AbundanceTable, NormalisationSumsAllThirtyEntries)
{
    // Runs in the test's own process on the shared tables: the defaults in xn are copied to xb,
    // and newclayx() derives the fractions in x from them. Filling xb here makes the result
    // independent of earlier tests.
    for (int z = 0; z < 30; z++)
        xb[z] = xn[z];
    newclayx();
    EXPECT_DOUBLE_EQ(x[1], 1000.0 / 1673.34);
    // The last entry must be in the divisor too; without its 0.01 the sum would be 1673.33 and
    // both fractions would be off.
    EXPECT_DOUBLE_EQ(x[29], 0.01 / 1673.34);
    double sum = 0;
    for (int z = 0; z < 30; z++)
        sum += x[z];
    EXPECT_NEAR(sum, 1.0, 1e-15);
}

TEST(AbundanceEditor, FileWithoutUsableValuesIsDamaged)
{
    // Enough tokens, but no value a table can be normalised by.
    std::string garbage = "header\n";
    for (int z = 0; z < 30; z++)
        garbage += "XX abc\n";
    RunOptions options;
    options.setup = [&](const std::string& dir) { writefile(dir + "/kv/abundan.txt", garbage); };
    RunResult run = runpelor("14\n30\n18\n", options);
    EXPECT_EQ(run.out.substr(0, 63), "Cannot read file kv/abundan.txt; using the default abundances.\n");
    EXPECT_EQ(editorpart(run.out),
              "Cannot read file kv/abundan.txt; keeping the abundances in memory.\n" + defaultdisplay + wrote);
    // A table of zeros would be normalised as 0 / 0 and show up as nan, so such a file has to be
    // refused before its values are used.
    EXPECT_EQ(run.out.find("nan"), std::string::npos);
    EXPECT_EQ(run.file("kv/abundan.txt.bak"), garbage);
    EXPECT_EQ(run.file("kv/abundan.txt"), canonical());
}
