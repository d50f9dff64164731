// The program's files under faults a user meets or an attacker plants: a
// report that cannot be written in full, a console that cannot be written,
// links and FIFOs under the names the program uses, endless or huge
// abundance files, parts by weight the loader would refuse, instances that
// share a working folder, runs killed at any moment, stale temporaries, and
// the reproducible report date.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/transcript.h"
#include "harness/harness.h"
#include "model/modelrun.h"

namespace fs = std::filesystem;

namespace {

const std::string cannotreport = "Cannot write file pelor.txt.\n";
const std::string reportdone = "Report file=pelor.txt in PELOR directory. ";
const std::string wrote = "Wrote abundances in parts by weight to kv/abundan.txt.\n";
const std::string startupdefault = "Cannot read file kv/abundan.txt; using the default abundances.\n";
const std::string nottaken =
    "Parts by weight must be 0 or more and leave a positive finite sum; value not taken.\n";
const std::string displayhead = "ELEMENT ABUNDANCES: X(H)=0.6, Y(He)=0.38, Z(hvy)=0.02, typical.\n";
const std::string valueprompt = "ENTER new Parts_by_Wt value : ";

// A working folder holding a copy of kv/, removed at the end.
struct Scratch {
    std::string dir;
    Scratch()
    {
        char templ[] = "/tmp/pelor-faults-XXXXXX";
        dir = mkdtemp(templ);
        fs::copy(sourcepath("kv"), dir + "/kv", fs::copy_options::recursive);
    }
    ~Scratch()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string at(const std::string& rel) const { return dir + "/" + rel; }
    std::string file(const std::string& rel) const { return readfile(at(rel)); }
};

// Runs a bash script in folder s (also named by W) with P naming the
// program and the report date fixed as the harness fixes it. Returns the
// script's exit status.
int bash(const Scratch& s, const std::string& script)
{
    std::string path = s.at("script.sh");
    writefile(path, "W='" + s.dir + "'; cd \"$W\" || exit 99\nexport SOURCE_DATE_EPOCH=1000000000 TZ=UTC\nP='" +
                        PELOR_BINARY + "'\n" + script);
    int status = std::system(("bash '" + path + "'").c_str());
    std::remove(path.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Names in a folder that look like the program's temporaries.
std::set<std::string> temporaries(const std::string& dir)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        if (name.find(".tmp") != std::string::npos)
            names.insert(name);
    }
    return names;
}

bool isregular(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An abundance file as the editor saves it: the default parts, hydrogen
// at `hydrogen`, and every other element at 0 unless `others`.
std::string abundancefile(double hydrogen, bool others = true)
{
    const char* codes[30] = {"TU ", " H ", "He ", "Li ", "Be ", " B ", " C ", " N ", " O ", " F ",
                             "Ne ", "Na ", "Mg ", "Al ", "Si ", " P ", " S ", "Cl ", "Ar ", " K ",
                             "Ca ", "Sc ", "Ti ", " V ", "Cr ", "Mn ", "Fe ", "Co ", "Ni ", ">Ni"};
    const double parts[30] = {0, 1000, 640, 0, 0, 0, 4.8, 1.5, 14, 0.02, 10, 0.05, 0.6, 0.05, 0.9,
                              0, 0.7, 0.07, 0.3, 0, 0.08, 0, 0, 0, 0, 0, 0.2, 0, 0.06, 0.01};
    std::string text = "Abundances_in_parts_by_weight_TU_is_NULL\n";
    for (int z = 0; z < 30; z++) {
        char line[400];
        std::snprintf(line, sizeof line, "%s   %f\n", codes[z], z == 1 ? hydrogen : others ? parts[z] : 0.0);
        text += line;
    }
    return text + "Default is Aller 1961, Clayton pg.85.\n";
}

const std::string sunrun = modelanswers(Star());

} // namespace

TEST(SaveFaults, ReportThatCannotBeWrittenInFullKeepsTheOldOne)
{
    // A file-size limit (with SIGXFSZ ignored, so the write just fails) and
    // a full file system: the report must not be claimed, the previous
    // report stays whole, and the previous star's profiles are not left
    // beside it as if they were this run's.
    struct Case {
        const char* what;
        std::string before; // shell lines run in the folder before the program
        std::string after;
    } cases[] = {
        {"ulimit -f", "ulimit -f 12; trap '' XFSZ\n", ""},
        {"full file system",
         "mount -t tmpfs -o size=256k tmpfs full || exit 77\n"
         "cp -r kv pelor.txt pelor-profiles.csv pelor-profiles.svg full/ && cd full || exit 98\n"
         "dd if=/dev/zero of=filler bs=4k >/dev/null 2>&1\n",
         "cd .. && cp -r full result && umount full\n"},
    };
    for (const Case& c : cases) {
        Scratch s;
        writefile(s.at("pelor.txt"), "the previous report\n");
        writefile(s.at("pelor-profiles.csv"), "previous,profiles\n");
        writefile(s.at("pelor-profiles.svg"), "<svg/>\n");
        fs::create_directory(s.at("full"));
        writefile(s.at("in.txt"), sunrun + "18\n");
        int rc = bash(s, c.before + "\"$P\" --profiles <\"$W\"/in.txt >\"$W\"/out.txt 2>\"$W\"/err.txt\n"
                                    "echo $? >\"$W\"/status.txt\n" + c.after);
        if (rc == 77) {
            std::printf("skipped %s: no tmpfs can be mounted here\n", c.what);
            continue;
        }
        ASSERT_EQ(rc, 0) << c.what;
        std::string where = c.after.empty() ? "" : "result/";
        std::string out = s.file("out.txt");
        EXPECT_EQ(s.file("status.txt"), "0\n") << c.what;
        EXPECT_EQ(s.file("err.txt"), "") << c.what;
        EXPECT_NE(out.find(cannotreport + "Enter 1 for new run:"), std::string::npos) << c.what;
        EXPECT_EQ(out.find(reportdone), std::string::npos) << c.what;
        EXPECT_EQ(s.file(where + "pelor.txt"), "the previous report\n") << c.what;
        EXPECT_FALSE(fs::exists(s.at(where + "pelor-profiles.csv"))) << c.what;
        EXPECT_FALSE(fs::exists(s.at(where + "pelor-profiles.svg"))) << c.what;
        EXPECT_EQ(temporaries(s.at(where.empty() ? "." : where)), std::set<std::string>{}) << c.what;
    }
}

TEST(SaveFaults, ConsoleThatCannotBeWrittenFailsTheRun)
{
    struct Case {
        const char* input;
        const char* err;
    } cases[] = {
        {"18\n", "pelor: cannot write to standard output\n"},
        {"", "pelor: end of input\npelor: cannot write to standard output\n"},
        {"14 30 18\n", "pelor: cannot write to standard output\n"},
    };
    for (const Case& c : cases) {
        Scratch s;
        writefile(s.at("in.txt"), c.input);
        ASSERT_EQ(bash(s, "\"$P\" <in.txt >/dev/full 2>err.txt; echo $? >status.txt\n"), 0);
        EXPECT_EQ(s.file("status.txt"), "1\n") << c.input;
        EXPECT_EQ(s.file("err.txt"), c.err) << c.input;
    }
    // A console that takes everything still ends with status 0 and no note.
    RunResult run = runpelor("18\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

TEST(SaveFaults, PlantedLinksAreReplacedNotWrittenThrough)
{
    struct Case {
        const char* name;
        bool hard;
    } cases[] = {{"kv/abundan.txt.tmp", false},  {"pelor-profiles.csv.tmp", false},
                 {"pelor-profiles.svg.tmp", false}, {"pelor.txt", false},
                 {"pelor.txt", true},            {"pelor-profiles.csv", false},
                 {"kv/abundan.txt", false}};
    const std::string victimtext = "a file outside the working folder\n";
    for (const Case& c : cases) {
        Scratch outside;
        std::string victim = outside.at("victim");
        writefile(victim, victimtext);
        RunOptions options;
        options.args = {"--profiles"};
        options.setup = [&](const std::string& dir) {
            std::string at = dir + "/" + c.name;
            std::remove(at.c_str());
            if (c.hard)
                ASSERT_EQ(link(victim.c_str(), at.c_str()), 0);
            else
                ASSERT_EQ(symlink(victim.c_str(), at.c_str()), 0);
        };
        RunResult run = runpelor("14 30\n" + sunrun + "18\n", options);
        std::string what = std::string(c.name) + (c.hard ? " (hard link)" : "");
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_EQ(readfile(victim), victimtext) << what;
        EXPECT_NE(run.out.find(reportdone), std::string::npos) << what;
        EXPECT_EQ(count(run.out, wrote), 1u) << what;
        for (const char* written : {"pelor.txt", "pelor-profiles.csv", "pelor-profiles.svg", "kv/abundan.txt"})
            EXPECT_TRUE(isregular(run.dir + "/" + written)) << what << ": " << written;
        EXPECT_EQ(run.file("kv/abundan.txt"), readfile(sourcepath("kv/abundan.txt"))) << what;
    }
}

TEST(SaveFaults, FifosAreNotWaitedOn)
{
    struct Case {
        const char* name;
        std::string input;
        std::string expected; // a piece of the console text
    } cases[] = {
        {"kv/kvhelp.txt", "3 x\n18\n", "Entered 3\nCannot read file kv/kvhelp.txt.\nENTER any number"},
        {"kv/kvsketch.txt", "12 1 0 0 1 1 30 Sun 1.581395349e-5 8 0\n18\n", "Cannot read file kv/kvsketch.txt.\n"},
        {"kv/abundan.txt", "14 30\n18\n",
         startupdefault + "PELOR - physics"},
        {"pelor.txt", sunrun + "18\n", reportdone},
    };
    for (const Case& c : cases) {
        RunOptions options;
        options.timeoutseconds = 10;
        options.setup = [&](const std::string& dir) {
            std::string at = dir + "/" + c.name;
            std::remove(at.c_str());
            ASSERT_EQ(mkfifo(at.c_str(), 0644), 0);
        };
        RunResult run = runpelor(c.input, options);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.name;
        EXPECT_NE(run.out.find("Entered 18\nExit.\n"), std::string::npos) << c.name;
    }
}

TEST(SaveFaults, EndlessOrHugeAbundanceFiles)
{
    // The limit is 64 KiB: a table padded to exactly that loads; one byte
    // more is damaged, kept as .bak by the save; a device is never read.
    std::string table = readfile(sourcepath("kv/abundan.txt"));
    std::string atlimit = table + std::string(65536 - table.size(), ' ');
    std::string beyond = atlimit + " ";
    struct Case {
        const char* what;
        std::string content; // "" for a link to /dev/zero
        bool loads;
        bool backup;
    } cases[] = {{"link to /dev/zero", "", false, false},
                 {"64 KiB", atlimit, true, false},
                 {"64 KiB and one byte", beyond, false, true}};
    for (const Case& c : cases) {
        RunOptions options;
        options.timeoutseconds = 10;
        options.setup = [&](const std::string& dir) {
            std::string at = dir + "/kv/abundan.txt";
            if (c.content.empty()) {
                std::remove(at.c_str());
                ASSERT_EQ(symlink("/dev/zero", at.c_str()), 0);
            } else {
                writefile(at, c.content);
            }
        };
        RunResult run = runpelor("14 30\n18\n", options);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out.compare(0, startupdefault.size(), startupdefault) == 0, !c.loads) << c.what;
        EXPECT_EQ(count(run.out, wrote), 1u) << c.what;
        EXPECT_TRUE(isregular(run.dir + "/kv/abundan.txt")) << c.what;
        EXPECT_EQ(run.file("kv/abundan.txt"), table) << c.what;
        EXPECT_EQ(run.exists("kv/abundan.txt.bak"), c.backup) << c.what;
        if (c.backup) {
            EXPECT_EQ(run.file("kv/abundan.txt.bak"), c.content) << c.what;
        }
    }
}

TEST(SaveFaults, EveryDamagedFileIsKeptUnderItsOwnBackupName)
{
    Scratch s;
    writefile(s.at("kv/abundan.txt.bak"), "an earlier backup\n");
    writefile(s.at("in.txt"), "14 30\n18\n");
    std::string script;
    for (const char* damage : {"first damaged", "second damaged"})
        script += std::string("echo '") + damage + "' >kv/abundan.txt\n\"$P\" <in.txt >/dev/null || exit 1\n";
    ASSERT_EQ(bash(s, script), 0);
    EXPECT_EQ(s.file("kv/abundan.txt.bak"), "an earlier backup\n");
    EXPECT_EQ(s.file("kv/abundan.txt.bak.1"), "first damaged\n");
    EXPECT_EQ(s.file("kv/abundan.txt.bak.2"), "second damaged\n");
    EXPECT_EQ(s.file("kv/abundan.txt"), readfile(sourcepath("kv/abundan.txt")));
}

TEST(SaveFaults, EditorRefusesPartsTheLoaderWouldRefuse)
{
    // Each refused value prints the message, leaves the table as it was and
    // shows it again; what is saved loads cleanly at the next start.
    const std::string onlyhydrogen = abundancefile(1000.0, false);
    struct Case {
        const char* edits;
        int refused;
        std::string start;
        std::string saved;
    } cases[] = {
        {"1 1e308 2 1e308", 1, "", ""},
        {"1 -1672.34", 1, "", abundancefile(1000.0)},
        {"1 1e999 1 -0.5 6 nan", 2, "", ""},
        {"1 0", 1, onlyhydrogen, onlyhydrogen},
    };
    for (const Case& c : cases) {
        RunOptions options;
        if (!c.start.empty())
            options.setup = [&](const std::string& dir) { writefile(dir + "/kv/abundan.txt", c.start); };
        RunResult run = runpelor(std::string("14 ") + c.edits + " 30\n18\n", options);
        EXPECT_EQ(run.status, 0) << c.edits;
        EXPECT_EQ(count(run.out, valueprompt + nottaken + displayhead), static_cast<size_t>(c.refused)) << c.edits;
        EXPECT_EQ(count(run.out, nottaken), static_cast<size_t>(c.refused)) << c.edits;
        EXPECT_EQ(count(run.out, wrote), 1u) << c.edits;
        if (!c.saved.empty()) {
            EXPECT_EQ(run.file("kv/abundan.txt"), c.saved) << c.edits;
        }
        // The next start takes the saved table.
        std::string saved = run.file("kv/abundan.txt");
        RunOptions again;
        again.setup = [&](const std::string& dir) { writefile(dir + "/kv/abundan.txt", saved); };
        RunResult next = runpelor("14 30\n18\n", again);
        EXPECT_EQ(next.out.find("Cannot read"), std::string::npos) << c.edits;
        EXPECT_FALSE(next.exists("kv/abundan.txt.bak")) << c.edits;
        EXPECT_EQ(next.out.find("nan"), std::string::npos) << c.edits;
        EXPECT_EQ(next.out.find("inf"), std::string::npos) << c.edits;
    }
}

TEST(SaveFaults, InstancesSharingAFolderNeverSeeAPartialTable)
{
    // Several instances edit and save the table in turn, as fast as they
    // can: every load finds a whole table, every save lands, and what stays
    // is one instance's last table.
    for (int instances : {2, 4}) {
        Scratch s;
        std::string script;
        for (int n = 1; n <= instances; n++) {
            std::string input;
            for (int i = 0; i < 60; i++)
                input += "14 1 " + std::to_string(n * 100) + " 30\n";
            writefile(s.at("in" + std::to_string(n)), input + "18\n");
            script += "\"$P\" <in" + std::to_string(n) + " >out" + std::to_string(n) + " 2>&1 &\n";
        }
        ASSERT_EQ(bash(s, script + "wait\n"), 0);
        std::set<std::string> finals;
        for (int n = 1; n <= instances; n++) {
            std::string out = s.file("out" + std::to_string(n));
            EXPECT_EQ(out.find("Cannot"), std::string::npos) << instances << " instances, " << n;
            EXPECT_EQ(count(out, wrote), 60u) << instances << " instances, " << n;
            EXPECT_NE(out.find("Entered 18\nExit.\n"), std::string::npos) << instances << " instances, " << n;
            finals.insert(abundancefile(n * 100.0));
        }
        EXPECT_EQ(finals.count(s.file("kv/abundan.txt")), 1u) << instances << " instances";
        EXPECT_FALSE(fs::exists(s.at("kv/abundan.txt.bak"))) << instances << " instances";
        EXPECT_EQ(temporaries(s.at("kv")), std::set<std::string>{}) << instances << " instances";
    }
}

TEST(SaveFaults, SecondEditorWaitsForTheFirst)
{
    // A holds the editor open with an edit not yet saved; B, started then,
    // must wait for the lock and load A's saved table, not the one before.
    // Without a file at the start, A's first save (a restore) takes the lock.
    struct Case {
        const char* what;
        bool nofile;
        const char* first; // A's answers before B starts
    } cases[] = {{"file present", false, "14\\n1\\n500\\n"}, {"no file", true, "14\\n0\\n1\\n500\\n"}};
    for (const Case& c : cases) {
        Scratch s;
        if (c.nofile)
            std::remove(s.at("kv/abundan.txt").c_str());
        writefile(s.at("b.in"), "14 30\n18\n");
        int rc = bash(s, std::string("mkfifo a.in\n"
                                     "\"$P\" <a.in >a.out 2>&1 & A=$!\n"
                                     "exec 3>a.in\n"
                                     "printf '") + c.first + "' >&3\n"
                         // A holds the lock once its editor is open (or has saved).
                         "for i in $(seq 500); do [ -e kv/abundan.txt ] && ! flock -n kv/abundan.txt true && break; "
                         "sleep 0.01; done\n"
                         "\"$P\" <b.in >b.out 2>&1 & B=$!\n"
                         // B is then either waiting for a lock or (wrongly) done.
                         "for i in $(seq 500); do grep -q -e '-> FLOCK' /proc/locks && break; "
                         "kill -0 $B 2>/dev/null || break; sleep 0.01; done\n"
                         "printf '30\\n18\\n' >&3\nexec 3>&-\nwait\n");
        ASSERT_EQ(rc, 0) << c.what;
        char edited[100], shown[100];
        std::snprintf(edited, sizeof edited, " 1  H -> %1.8f, 500.000000 -> ", 500.0 / 1173.34);
        std::snprintf(shown, sizeof shown, "\n 0 TU  -> 0.00000000, 0.000000     1  H  -> %1.8f, 500.0000",
                      500.0 / 1173.34);
        EXPECT_NE(s.file("a.out").find(edited), std::string::npos) << c.what;
        EXPECT_NE(s.file("b.out").find(shown), std::string::npos) << c.what;
        EXPECT_EQ(s.file("kv/abundan.txt"), abundancefile(500.0)) << c.what;
    }
}

// Starts the program in folder dir with standard input from the file
// `input` and its output thrown away. Returns its process id.
pid_t startpelor(const std::string& dir, const std::string& input)
{
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(input.c_str(), O_RDONLY);
        int null = open("/dev/null", O_WRONLY);
        if (in < 0 || null < 0 || chdir(dir.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(null, 1);
        dup2(null, 2);
        setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
        setenv("TZ", "UTC", 1);
        execl(PELOR_BINARY, PELOR_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

TEST(SaveFaults, RunsKilledAtAnyMomentLeaveWholeFiles)
{
    // Runs that report a model and save an edited table, killed at moments
    // spread evenly over a whole run: afterwards pelor.txt and
    // kv/abundan.txt are each a complete file, the old one or a new one.
    Scratch s;
    writefile(s.at("a.in"), sunrun + "14 1 900 30\n18\n");
    Star other;
    other.name = "Other_star";
    writefile(s.at("b.in"), modelanswers(other) + "14 1 800 30\n18\n");
    // The complete files: each input run after the table left by either.
    ASSERT_EQ(bash(s, "for start in a b; do for in in a b; do\n"
                      "  rm -rf ref && mkdir ref && cp -r kv ref/ && (cd ref && \"$P\" <../$start.in >/dev/null &&\n"
                      "  \"$P\" <../$in.in >/dev/null) || exit 1\n"
                      "  cp ref/pelor.txt report.$start$in && cp ref/kv/abundan.txt table.$start$in\n"
                      "done; done; rm -rf ref\n"),
              0);
    std::set<std::string> reports, tables;
    for (const char* pair : {"aa", "ab", "ba", "bb"}) {
        reports.insert(s.file(std::string("report.") + pair));
        tables.insert(s.file(std::string("table.") + pair));
    }
    // How long a whole run takes here: the span the kills are spread over.
    auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; i++) {
        pid_t pid = startpelor(s.dir, s.at("a.in"));
        int status;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    long span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                    .count() / 3;
    const int runs = 50;
    for (int i = 0; i < runs; i++) {
        pid_t pid = startpelor(s.dir, s.at(i % 2 == 0 ? "a.in" : "b.in"));
        usleep(static_cast<useconds_t>(span * (i / 2) / (runs / 2)));
        kill(pid, SIGKILL);
        int status;
        waitpid(pid, &status, 0);
        ASSERT_EQ(reports.count(s.file("pelor.txt")), 1u) << "run " << i << ": pelor.txt is no complete report";
        ASSERT_EQ(tables.count(s.file("kv/abundan.txt")), 1u) << "run " << i << ": kv/abundan.txt is no complete table";
    }
    // One more whole run clears what the killed runs left.
    pid_t pid = startpelor(s.dir, s.at("a.in"));
    int status;
    waitpid(pid, &status, 0);
    EXPECT_EQ(temporaries(s.dir), std::set<std::string>{});
    EXPECT_EQ(temporaries(s.at("kv")), std::set<std::string>{});
    EXPECT_FALSE(fs::exists(s.at("kv/abundan.txt.bak")));
}

TEST(SaveFaults, StaleTemporariesGoAndPermissionsStay)
{
    Scratch outside;
    writefile(outside.at("victim"), "outside\n");
    RunOptions options;
    options.args = {"--profiles"};
    options.setup = [&](const std::string& dir) {
        writefile(dir + "/kv/abundan.txt.tmp-Ab12Cd", "left by a killed run\n");
        writefile(dir + "/pelor.txt.tmp-xY34zW", "left by a killed run\n");
        writefile(dir + "/pelor-profiles.svg.tmp-Qq0000", "left by a killed run\n");
        symlink((outside.dir + "/victim").c_str(), (dir + "/pelor.txt.tmp-link00").c_str());
        writefile(dir + "/pelor.txt", "old\n");
        chmod((dir + "/pelor.txt").c_str(), 0600);
        chmod((dir + "/kv/abundan.txt").c_str(), 0640);
    };
    RunResult run = runpelor("14 30\n" + sunrun + "18\n", options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(temporaries(run.dir + "/kv"), std::set<std::string>{});
    // A link is no temporary of ours, whatever its name: left alone.
    EXPECT_EQ(temporaries(run.dir), std::set<std::string>{"pelor.txt.tmp-link00"});
    EXPECT_EQ(readfile(outside.dir + "/victim"), "outside\n");
    struct stat st;
    ASSERT_EQ(stat((run.dir + "/pelor.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat((run.dir + "/kv/abundan.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SaveFaults, ReportDateFromSourceDateEpochIsUtc)
{
    struct Case {
        const char* epoch;
        const char* tz;
        bool valid;
    } cases[] = {{"1000000000", "JST-9", true}, {"0", "EST5", true},     {"abc", "UTC", false},
                 {"-5", "UTC", false},          {"12x", "UTC", false},   {"", "UTC", false},
                 {"99999999999999999999", "UTC", false}, {"253402300800", "UTC", false}};
    for (const Case& c : cases) {
        RunOptions options;
        options.env = {std::string("SOURCE_DATE_EPOCH=") + c.epoch, std::string("TZ=") + c.tz};
        RunResult run = runpelor(sunrun + sunrun + "18\n", options);
        std::vector<std::string> lines = splitlines(run.file("pelor.txt"));
        ASSERT_GE(lines.size(), 3u) << c.epoch;
        std::string date = lines[1];
        EXPECT_EQ(run.status, 0) << c.epoch;
        EXPECT_EQ(lines[2], "") << c.epoch;
        if (c.valid) {
            EXPECT_EQ(date, std::string(c.epoch) == "0" ? "Thu Jan  1 00:00:00 1970" : "Sun Sep  9 01:46:40 2001")
                << c.epoch;
            EXPECT_EQ(run.err, "") << c.epoch;
        } else {
            // The clock's date, and one warning however many reports.
            EXPECT_EQ(date.size(), 24u) << c.epoch;
            EXPECT_EQ(date.find("2001"), std::string::npos) << c.epoch;
            EXPECT_EQ(run.err, "pelor: SOURCE_DATE_EPOCH is not a whole number of seconds; the clock is used\n")
                << c.epoch;
        }
    }
}
