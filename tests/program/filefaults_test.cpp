// File faults met by whole program runs: no data folder at all, the
// abundance file damaged or a directory under chemistry option 6, the
// report file and the modeler's page a directory. Each must give its
// message, lose no file, and let the menu go on to a normal exit.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

#include "console/transcript.h"
#include "harness/harness.h"
#include "model/modelrun.h"

namespace fs = std::filesystem;

namespace {

const std::string startup = "Cannot read file kv/abundan.txt; using the default abundances.\n";
const std::string editorread = "Cannot read file kv/abundan.txt; keeping the abundances in memory.\n";
const std::string wrote = "Wrote abundances in parts by weight to kv/abundan.txt.\n";
const std::string cannotwrite = "Cannot write file kv/abundan.txt.\n";
const std::string cannotreport = "Cannot write file pelor.txt.\n";
const std::string returnprompt = "ENTER any number to return to the main menu: ";
const std::string ending = "18 to exit PELOR: Entered 18\nExit.\n";
const std::string editorprompt = "0 to restore the Pop I Aller 1961 default, or 30 to continue: ";

// The modeler's Sun: mass 1, n = 3, radius mode, radius 1, the chemistry
// editor left at once, seen from 1 AU, class 8, back to the menu.
const std::string modelerinput = "12 1 0 0 1 1 30 Sun 1.581395349e-5 8 0\n";
const std::string modelerhelp = "MODELER HELP\n";
const std::string modelerhelpmissing = "Cannot read file kv/kvsketch.txt.\n";

const char* const pages[] = {"kvlistm.txt", "kvhelp.txt",  "kvtsurf.txt",  "kvspect.txt",  "kvbrite.txt",
                             "kvnear.txt",  "kvdwarf.txt", "kvmnseq.txt",  "kvgiants.txt", "kvsuperg.txt"};
const int pageentries[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 11};

std::string replaceall(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::set<std::string> entries(const std::string& dir)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        names.insert(e.path().filename().string());
    return names;
}

bool isdirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void nodatafolder(const std::string& dir)
{
    fs::remove_all(dir + "/kv");
}

void abundancefiledirectory(const std::string& dir)
{
    fs::remove(dir + "/kv/abundan.txt");
    fs::create_directory(dir + "/kv/abundan.txt");
}

RunOptions with(std::function<void(const std::string&)> setup)
{
    RunOptions options;
    options.setup = std::move(setup);
    return options;
}

// A known modeler page, so that where it stood can be seen in a transcript.
void knownhelp(const std::string& dir)
{
    writefile(dir + "/kv/kvsketch.txt", modelerhelp + "$notes");
}

void expectnormalend(const RunResult& run, const char* what)
{
    EXPECT_EQ(run.status, 0) << what;
    EXPECT_EQ(run.err, "") << what;
    ASSERT_GE(run.out.size(), ending.size()) << what;
    EXPECT_EQ(run.out.substr(run.out.size() - ending.size()), ending) << what;
}

} // namespace

TEST(FileFaults, NoDataFolderViewersAndEditor)
{
    std::string input;
    for (int entry : pageentries)
        input += std::to_string(entry) + " x\n";
    input += "14 1 500 30\n18\n";
    RunResult run = runpelor(input, with(nodatafolder));
    expectnormalend(run, "no kv/");
    EXPECT_EQ(run.out.substr(0, startup.size() + menubanner().size()), startup + menubanner());

    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), std::size(pages) + 1);
    for (size_t i = 0; i < std::size(pages); i++)
        EXPECT_EQ(s[i], std::string("Cannot read file kv/") + pages[i] + ".\n" + returnprompt) << pages[i];

    // The editor starts from the default table, takes the edit in memory,
    // and its save fails without leaving anything behind.
    const std::string& editor = s.back();
    EXPECT_EQ(editor.substr(0, editorread.size()), editorread);
    EXPECT_NE(editor.find("X(H) = 0.597607, Y(He) = 0.382469, Z(hvy) = 0.019924.\n"), std::string::npos);
    EXPECT_NE(editor.find(" 1  H -> 0.59760718,  1000.000000 ENTER new Parts_by_Wt value : "), std::string::npos);
    char edited[100];
    std::snprintf(edited, sizeof edited, " 1  H -> %1.8f, 500.000000 -> ", 500.0 / 1173.34);
    EXPECT_NE(editor.find(edited), std::string::npos);
    EXPECT_EQ(editor.substr(editor.size() - editorprompt.size() - cannotwrite.size()), editorprompt + cannotwrite);
    EXPECT_EQ(count(editor, wrote), 0u);
    EXPECT_EQ(entries(run.dir), std::set<std::string>{});
}

TEST(FileFaults, NoDataFolderModelRunIsUnchanged)
{
    // A model run reads nothing from kv/ but the start-up table, whose
    // default equals the shipped file: console and report are those of a
    // run with kv/ in place.
    const std::string input = modelanswers(Star()) + "18\n";
    RunResult reference = runpelor(input);
    RunResult run = runpelor(input, with(nodatafolder));
    expectnormalend(run, "no kv/");
    EXPECT_EQ(run.out, startup + reference.out);
    EXPECT_EQ(count(run.out, "Report file=pelor.txt in PELOR directory. Enter 1 for new run:"), 1u);
    ASSERT_TRUE(run.exists("pelor.txt"));
    EXPECT_EQ(run.file("pelor.txt"), reference.file("pelor.txt"));
    EXPECT_EQ(entries(run.dir), std::set<std::string>{"pelor.txt"});
}

TEST(FileFaults, NoDataFolderModelerRunReportsAsUsual)
{
    const std::string input = modelerinput + "18\n";
    RunResult reference = runpelor(input, with(knownhelp));
    RunResult run = runpelor(input, with(nodatafolder));
    expectnormalend(run, "no kv/");

    // Each showing of the page becomes its message; the chemistry editor
    // keeps the default in memory and cannot save it.
    std::string expected = firstsection(reference.out);
    ASSERT_EQ(count(expected, modelerhelp), 7u);
    ASSERT_EQ(count(expected, wrote), 1u);
    expected = replaceall(expected, modelerhelp, modelerhelpmissing);
    expected = replaceall(expected, "modify the chemistry: ", "modify the chemistry: " + editorread);
    expected = replaceall(expected, wrote, cannotwrite);
    EXPECT_EQ(firstsection(run.out), expected);
    EXPECT_NE(expected.find("Report=pelor.txt,PELOR directory. ENTER 0->menu,1->MR Modeler:"), std::string::npos);
    EXPECT_EQ(run.file("pelor.txt"), reference.file("pelor.txt"));
    EXPECT_EQ(entries(run.dir), std::set<std::string>{"pelor.txt"});
}

TEST(FileFaults, ModelerPageADirectory)
{
    RunResult reference = runpelor(modelerinput + "18\n", with(knownhelp));
    RunResult run = runpelor(modelerinput + "18\n", with([](const std::string& dir) {
                                 fs::remove(dir + "/kv/kvsketch.txt");
                                 fs::create_directory(dir + "/kv/kvsketch.txt");
                             }));
    expectnormalend(run, "kvsketch.txt a directory");
    EXPECT_EQ(firstsection(run.out), replaceall(firstsection(reference.out), modelerhelp, modelerhelpmissing));
    EXPECT_EQ(run.file("pelor.txt"), reference.file("pelor.txt"));
    EXPECT_TRUE(isdirectory(run.dir + "/kv/kvsketch.txt"));
}

TEST(FileFaults, AbundanceFileADirectoryUnderChemistrySix)
{
    Star s;
    s.chemistry = "6 30";
    const std::string input = modelanswers(s) + "18\n";
    RunResult reference = runpelor(input);
    RunResult run = runpelor(input, with(abundancefiledirectory));
    expectnormalend(run, "kv/abundan.txt a directory");

    // The default table stands in for the file: only the editor's messages
    // differ from a run with the shipped file, and the report is the same.
    std::string expected = startup + reference.out;
    expected = replaceall(expected, "table of elements in parts by weight: \nEntered 6.\n",
                          "table of elements in parts by weight: \nEntered 6.\n" + editorread);
    expected = replaceall(expected, wrote, cannotwrite);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(count(run.out, cannotwrite), 1u);
    EXPECT_NE(run.out.find("Model=0 chemistry:X = 0.597607, Y = 0.382469, Z = 0.019924, mu = "), std::string::npos);
    EXPECT_EQ(run.file("pelor.txt"), reference.file("pelor.txt"));
    EXPECT_TRUE(isdirectory(run.dir + "/kv/abundan.txt"));
    EXPECT_FALSE(run.exists("kv/abundan.txt.tmp"));
    EXPECT_FALSE(run.exists("kv/abundan.txt.bak"));
}

TEST(FileFaults, DamagedAbundanceFileIsKeptUnderChemistrySix)
{
    // Bytes that are no abundance table at all, too few tokens among them.
    const char bytes[] = "\x7f" "ELF\x02\x01\x01\0\0\0 H 1000\n\xff\xfe He";
    const std::string damaged(bytes, sizeof bytes - 1);
    Star s;
    s.chemistry = "6 30";
    const std::string input = modelanswers(s) + "18\n";
    RunResult reference = runpelor(input);
    RunResult run = runpelor(input, with([&](const std::string& dir) { writefile(dir + "/kv/abundan.txt", damaged); }));
    expectnormalend(run, "kv/abundan.txt damaged");

    std::string expected = startup + reference.out;
    expected = replaceall(expected, "table of elements in parts by weight: \nEntered 6.\n",
                          "table of elements in parts by weight: \nEntered 6.\n" + editorread);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.file("pelor.txt"), reference.file("pelor.txt"));
    EXPECT_EQ(run.file("kv/abundan.txt.bak"), damaged);
    EXPECT_EQ(run.file("kv/abundan.txt"), readfile(sourcepath("kv/abundan.txt")));
    EXPECT_FALSE(run.exists("kv/abundan.txt.tmp"));
}

TEST(FileFaults, ReportFileADirectoryInModelAndModelerRuns)
{
    RunOptions options = with([](const std::string& dir) {
        knownhelp(dir);
        fs::create_directory(dir + "/pelor.txt");
        writefile(dir + "/pelor.txt/kept", "kept\n");
    });
    RunResult run = runpelor(modelanswers(Star()) + modelerinput + "1 x\n18\n", options);
    expectnormalend(run, "pelor.txt a directory");

    std::vector<std::string> s = toolsections(run.out);
    ASSERT_EQ(s.size(), 3u);
    const std::string modelend = cannotreport + "Enter 1 for new run:";
    const std::string modelerend = cannotreport + "ENTER 0->menu,1->MR Modeler:";
    ASSERT_GE(s[0].size(), modelend.size());
    EXPECT_EQ(s[0].substr(s[0].size() - modelend.size()), modelend);
    ASSERT_GE(s[1].size(), modelerend.size());
    EXPECT_EQ(s[1].substr(s[1].size() - modelerend.size()), modelerend);
    EXPECT_EQ(count(run.out, cannotreport), 2u);
    EXPECT_EQ(run.out.find("Report file="), std::string::npos);
    EXPECT_EQ(run.out.find("Report=pelor.txt"), std::string::npos);
    // The menu goes on: the next entry shows its page.
    EXPECT_EQ(s[2].substr(s[2].size() - returnprompt.size()), returnprompt);
    EXPECT_TRUE(isdirectory(run.dir + "/pelor.txt"));
    EXPECT_EQ(entries(run.dir + "/pelor.txt"), std::set<std::string>{"kept"});
    EXPECT_EQ(run.file("pelor.txt/kept"), "kept\n");
}

TEST(FileFaults, SideFileNamesTakenByDirectoriesDoNotStopTheSave)
{
    // The editor writes a temporary of its own unique name and renames it
    // over kv/abundan.txt, keeping a damaged file under the first free .bak
    // name. A directory under the old fixed names (kv/abundan.txt.tmp,
    // kv/abundan.txt.bak) is left alone and the save goes through.
    const std::string shortfile = "Abundances_in_parts_by_weight_TU_is_NULL\nTU 0.0\n";
    struct Case {
        const char* taken;
        std::string before;
        const char* backup; // where the damaged file is kept, or nullptr
    } cases[] = {{"kv/abundan.txt.tmp", readfile(sourcepath("kv/abundan.txt")), nullptr},
                 {"kv/abundan.txt.bak", shortfile, "kv/abundan.txt.bak.1"}};
    std::string edited = readfile(sourcepath("kv/abundan.txt"));
    edited.replace(edited.find(" H    1000.000000"), 17, " H    500.000000");
    for (const Case& c : cases) {
        RunResult run = runpelor("14 1 500 30\n18\n", with([&](const std::string& dir) {
                                     writefile(dir + "/kv/abundan.txt", c.before);
                                     fs::create_directory(dir + "/" + c.taken);
                                 }));
        expectnormalend(run, c.taken);
        std::string editor = firstsection(run.out);
        EXPECT_EQ(editor.substr(editor.size() - wrote.size()), wrote) << c.taken;
        EXPECT_EQ(count(run.out, cannotwrite), 0u) << c.taken;
        EXPECT_EQ(run.file("kv/abundan.txt"), edited) << c.taken;
        if (c.backup != nullptr) {
            EXPECT_EQ(run.file(c.backup), c.before) << c.taken;
        }
        EXPECT_TRUE(isdirectory(run.dir + "/" + c.taken)) << c.taken;
        EXPECT_EQ(entries(run.dir + "/" + c.taken), std::set<std::string>{}) << c.taken;
    }
}
