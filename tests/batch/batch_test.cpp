// The batch mode's handling of its catalogue: every refusal named by column,
// value and rule while the other rows go on; quoted fields and extra columns
// carried through; the exit statuses with nothing written on a fatal fault;
// output independent of the number of workers; report names that cannot
// leave their folder; the HR diagram as well-formed XML.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "batch/batch.h"
#include "batch/batch_private.h"
#include "batch/batchrun.h"

namespace fs = std::filesystem;

namespace {

// Runs the pelor program in batch mode on small catalogues and checks its exit status, its CSV
// output, its messages and the files it leaves. Tests build a catalogue as text, often from this
// header and goodrow, pass it to runbatch, and read the output back through csvrows by position or
// csvtable by column name. The header has 15 columns, so status stands at index 15 of an output
// row and message at 16. Rows written against it depend on that count and order, so a column added
// here shifts both the row literals and the fixed indexes.
const std::string header =
    "name,distance_ly,distance_pc,parallax_arcsec,parallax_mas,distance_au,vmag,spectral,teff,class,"
    "chemistry,x,y,xcno,structure\n";
// A star that must be modelled: distance_ly 32.6, vmag 4.83, spectral G2 and class V, with the
// other fields empty. Tests put it beside faulty rows to show that the fault stays in its own row.
const std::string goodrow = "Good,32.6,,,,,4.83,G2,,V,,,,,\n";

TEST(BatchRefusals, EachReasonNamesColumnValueAndRuleAndTheOtherRowsGoOn)
{
    struct Case {
        const char* row;
        std::vector<const char*> message; // pieces the message must hold
    };
    const Case cases[] = {
        {"a,0,,,,,5,G2,,,,,,,", {"distance_ly=0", "above 0"}},
        {"a,-1,,,,,5,G2,,,,,,,", {"distance_ly=-1", "above 0"}},
        {"a,,-3,,,,5,G2,,,,,,,", {"distance_pc=-3", "above 0"}},
        {"a,,,0,,,5,G2,,,,,,,", {"parallax_arcsec=0", "above 0"}},
        {"a,,,,-2,,5,G2,,,,,,,", {"parallax_mas=-2", "above 0"}},
        {"a,,,,,0,5,G2,,,,,,,", {"distance_au=0", "above 0"}},
        // Distances no star can be seen at: inside the smallest star, beyond
        // the observable universe (a parallax too small or too large to hold).
        {"a,,,,1e-320,,5,G2,,,,,,,", {"parallax_mas=1e-320", "farther than", "observable universe"}},
        {"a,,,,1e308,,5,G2,,,,,,,", {"parallax_mas=1e308", "nearer than 1e-5 AU", "inside any star"}},
        {"a,,,1e-11,,,5,G2,,,,,,,", {"parallax_arcsec=1e-11", "observable universe"}},
        {"a,5e10,,,,,5,G2,,,,,,,", {"distance_ly=5e10", "observable universe"}},
        {"a,,2e10,,,,5,G2,,,,,,,", {"distance_pc=2e10", "observable universe"}},
        {"a,,,,,9e-6,5,G2,,,,,,,", {"distance_au=9e-6", "inside any star"}},
        {"a,10,3,,,,5,G2,,,,,,,", {"distance_ly", "distance_pc", "exactly one distance"}},
        {"a,,,,,,5,G2,,,,,,,", {"no distance"}},
        {"a,10,,,,,5,G2,,,custom,1.5,0,0,", {"x=1.5", "0 to 1"}},
        {"a,10,,,,,5,G2,,,custom,-0.1,0.2,0,", {"x=-0.1", "0 to 1"}},
        {"a,10,,,,,5,G2,,,custom,0.7,0.4,0,", {"y=0.4", "Z = 1 - x - y = -0.1", "0 to 1"}},
        {"a,10,,,,,5,G2,,,custom,0.7,0.28,0.03,", {"xcno=0.03", "above Z", "0.02"}},
        {"a,10,,,,,5,G2,,,custom,0.7,,0.01,", {"y is empty"}},
        {"a,10,,,,,5,W2,,,,,,,", {"spectral=W2", "unknown letter"}},
        {"a,10,,,,,5,G,,,,,,,", {"spectral=G", "subclass"}},
        {"a,10,,,,,5,Ap,,,,,,,", {"spectral=Ap", "the subclass 0 to 10 must follow the letter"}},
        {"a,10,,,,,5,M.,,,,,,,", {"spectral=M.", "the subclass 0 to 10 must follow the letter"}},
        {"a,10,,,,,5,G2VIII,,,,,,,", {"spectral=G2VIII", "luminosity class VIII"}},
        {"a,10,,,,,5,,0,,,,,,", {"teff=0", "above 0 K"}},
        {"a,10,,,,,5,,-5000,,,,,,", {"teff=-5000", "above 0 K"}},
        {"a,10,,,,,5,G2,,,custom,0.7,-0.1,0,", {"y=-0.1", "below 0"}},
        {"a,10,,,,,5,G2,,,custom,0.7,0.28,-0.01,", {"xcno=-0.01", "below 0"}},
        {"a,10,,,,,5,G10.5,,,,,,,", {"spectral=G10.5", "0 to 10"}},
        {"a,10,,,,,5,G2e-5,,,,,,,", {"spectral=G2e-5", "exponent"}},
        {"a,10,,,,,5,G2.5.5V,,,,,,,", {"spectral=G2.5.5V", "subclass 2.5.5", "not one number"}},
        {"a,10,,,,,5x,G2,,,,,,,", {"vmag=5x", "not a decimal number"}},
        {"a,10,,,,,nan,G2,,,,,,,", {"vmag=nan", "not a decimal number"}},
        {"a,inf,,,,,5,G2,,,,,,,", {"distance_ly=inf", "not a decimal number"}},
        {"a,1e400,,,,,5,G2,,,,,,,", {"distance_ly=1e400", "not a finite number"}},
        {"a,10,,,,,5,,1e400,,,,,,", {"teff=1e400", "not a finite number"}},
        {"a,10,,,,,,G2,,,,,,,", {"vmag is empty"}},
        {",10,,,,,5,G2,,,,,,,", {"name is empty"}},
        {"a,10,,,,,5,G2,5000,,,,,,", {"spectral and teff", "exactly one"}},
        {"a,10,,,,,5,,,,,,,,", {"neither spectral nor teff"}},
        {"a,10,,,,,5,,5000,V,,,,,", {"class=V", "with teff"}},
        {"a,10,,,,,5,G2,,VIII,,,,,", {"class=VIII", "I, II, III, IV, V, VI, VII, ZAMS"}},
        {"a,10,,,,,5,G2,,,7,,,,", {"chemistry=7", "1, 2, 4, 5, 6 or custom"}},
        {"a,10,,,,,5,G2,,,5,0.7,,,", {"x, y and xcno", "custom only"}},
        {"a,10,,,,,5,G2,,,,,,,2", {"structure=2", "3 or 1.5"}},
        {"a,10,,,,,5,G2,,,,,,,,extra", {"16 fields", "15"}},
    };
    std::string catalogue = header + goodrow;
    for (const Case& c : cases)
        catalogue += std::string(c.row) + "\n" + goodrow;
    RunResult run = runbatch(catalogue);
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<std::vector<std::string>> rows = csvrows(run.out);
    const size_t ncases = sizeof cases / sizeof cases[0];
    ASSERT_EQ(rows.size(), 2 + 2 * ncases);
    const size_t status = 15, message = 16;
    ASSERT_EQ(rows[0][status], "status");
    const size_t luminosity = message + 6;
    ASSERT_EQ(rows[0][luminosity], "L_Lsun");
    for (size_t k = 0; k < ncases; k++) {
        const std::vector<std::string>& refused = rows[2 + 2 * k];
        SCOPED_TRACE(cases[k].row);
        EXPECT_EQ(refused[status], "refused");
        for (const char* piece : cases[k].message)
            EXPECT_NE(refused[message].find(piece), std::string::npos) << refused[message];
        // No result values for a refused row, every result for the next one.
        ASSERT_EQ(refused.size(), rows[0].size());
        for (size_t c = message + 1; c < refused.size(); c++)
            EXPECT_EQ(refused[c], "") << rows[0][c];
        EXPECT_EQ(rows[3 + 2 * k][status], "ok");
        EXPECT_NE(rows[3 + 2 * k][luminosity], "");
    }
}

// The open quote takes in everything up to the end of the input, line ends included, so the faulty
// row can only be the last one; the row before it must be unharmed.
TEST(BatchRefusals, AnUnclosedQuoteRefusesTheLastRow)
{
    RunResult run = runbatch(header + goodrow + "\"Open,10,,,,,5,G2,,,,,,,\n");
    EXPECT_EQ(run.status, 1);
    // csvtable uses the header row for its keys and leaves it out, so index 0 is the good row and
    // index 1 the refused one.
    std::vector<std::map<std::string, std::string>> rows = csvtable(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("status"), "ok");
    EXPECT_EQ(rows[1].at("status"), "refused");
    EXPECT_NE(rows[1].at("message").find("quoted field is not closed"), std::string::npos);
}

TEST(BatchColumns, QuotedFieldsAndExtraColumnsAreCarriedThrough)
{
    // A byte order mark, CRLF line ends, columns in any order and case,
    // extra columns, names with commas, quotes, blanks and line ends.
    std::string catalogue =
        "\xEF\xBB\xBF" "Id,VMAG,\"Name\",notes, Distance_PC ,spectral,Class\r\n"
        "HIP 32349,-1.46,\"Sirius, \"\"the\"\" Dog Star\",\"bright, white\",2.64,A1,V\r\n"
        "7,0.03,Vega,\"two\nlines\",7.68,A0,Va\r\n"
        ",11.13,Proxima Centauri,,1.30,M5.5,\r\n"
        "\r\n,,,, ,,\r\n"; // a blank line and a row of empty fields: no stars
    // Reports are asked for as well, because the file names and the name line inside them show how
    // a name with commas, quotes and blanks is used.
    RunResult run = runbatch(catalogue, {"--reports", "out"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::vector<std::string>> rows = csvrows(run.out);
    // The header and three stars. The blank line and the row of empty fields must neither appear
    // here nor count as refusals, which would have made the status 1.
    ASSERT_EQ(rows.size(), 4u);
    // Headings come back as written, with their case and the blanks around Distance_PC, although
    // the program matched them to its own columns. The first must be plain Id, so the byte order
    // mark is not carried along.
    std::vector<std::string> head = {"Id", "VMAG", "Name", "notes", " Distance_PC ", "spectral", "Class",
                                     "status", "message"};
    for (size_t c = 0; c < head.size(); c++)
        EXPECT_EQ(rows[0][c], head[c]);
    // The fields after unquoting, compared with what csvrows reads back: a line end inside a
    // quoted field and a doubled quote must survive the trip through the program's own quoting.
    std::vector<std::vector<std::string>> given = {
        {"HIP 32349", "-1.46", "Sirius, \"the\" Dog Star", "bright, white", "2.64", "A1", "V"},
        {"7", "0.03", "Vega", "two\nlines", "7.68", "A0", "Va"},
        {"", "11.13", "Proxima Centauri", "", "1.30", "M5.5", ""},
    };
    for (size_t r = 0; r < given.size(); r++) {
        for (size_t c = 0; c < given[r].size(); c++)
            EXPECT_EQ(rows[r + 1][c], given[r][c]);
        // There are seven input columns here, so status is at index 7, not at 15 as with the
        // shared header.
        EXPECT_EQ(rows[r + 1][7], "ok");
    }
    // The name, blanks and all, is the report's star name.
    std::string sirius = run.file("out/1-SiriustheDogStar.txt");
    EXPECT_NE(sirius.find("Starname = Sirius, \"the\" Dog Star.\n"), std::string::npos);
    EXPECT_NE(run.file("out/3-ProximaCentauri.txt").find("Starname = Proxima Centauri.\n"),
              std::string::npos);
}

TEST(BatchColumns, ARowShorterThanItsHeaderHasItsMissingFieldsEmpty)
{
    // The name last, so that a short row lacks it too; with reports, where
    // the name also makes the file name.
    std::string catalogue = "distance_ly,vmag,spectral,notes,name\n"
                            "10,5,G2,,Sun\n"   // whole
                            "10,5,G2\n"        // no notes, no name
                            "10,5\n"           // no spectral either
                            "10\n";            // a single field
    // The same catalogue with one worker and with two, since the padding of short rows must not
    // depend on how rows are shared out.
    for (const char* workers : {"1", "2"}) {
        SCOPED_TRACE(workers);
        RunResult run = runbatch(catalogue, {"-j", workers, "--reports", "out"});
        EXPECT_EQ(run.status, 1) << run.err;
        std::vector<std::vector<std::string>> rows = csvrows(run.out);
        ASSERT_EQ(rows.size(), 5u);
        // Five input fields, then status and message. The last two rows also lack a spectral type
        // or a magnitude, yet the message speaks of the name, so the name is the first thing
        // reported.
        std::vector<std::vector<std::string>> given = {
            {"10", "5", "G2", "", "Sun", "ok", ""},
            {"10", "5", "G2", "", "", "refused", "name is empty; a name is required"},
            {"10", "5", "", "", "", "refused", "name is empty; a name is required"},
            {"10", "", "", "", "", "refused", "name is empty; a name is required"},
        };
        for (size_t r = 0; r < given.size(); r++) {
            // Short rows are filled up to the full width of the header. Without that, status and
            // message would slide left into the input columns.
            ASSERT_EQ(rows[r + 1].size(), rows[0].size());
            for (size_t c = 0; c < given[r].size(); c++)
                EXPECT_EQ(rows[r + 1][c], given[r][c]) << "row " << r + 1 << " column " << c;
        }
        EXPECT_TRUE(run.exists("out/1-Sun.txt"));
    }
    // A short row that has its name is refused for what it lacks.
    RunResult run = runbatch("name,distance_ly,vmag,spectral,notes\nSun,10,5,G2\nTwo,10,5\n");
    // The first row lacks only notes, which is an extra column, and is modelled; the second lacks
    // its spectral type as well, and with no teff column that is a refusal.
    std::vector<std::map<std::string, std::string>> rows = csvtable(run.out);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("status"), "ok");
    EXPECT_EQ(rows[0].at("notes"), "");
    EXPECT_EQ(rows[1].at("message"), "neither spectral nor teff given; exactly one is required");
}

// Runs two spellings of one star in one catalogue and compares what the program computed for them,
// which must agree field for field as text.
TEST(BatchColumns, SpellingsOfOneAnswerGiveOneResult)
{
    // Case, blanks, an explicit default, the same number written otherwise,
    // milli-arc-seconds against arc-seconds: the same dialogue answers.
    std::vector<std::pair<std::string, std::string>> pairs = {
        {"a,10,,,,,5,G2,,V,,,,,", "a,10,,,,,5,g2,,v,5,,,,3"},
        {"a,,,0.1,,,5,K0,,III,,,,,1.5", "a,,,,100,,5, K0 ,,iii,,,,,1.50"},
        {"a,,2,,,,5,,6000,,custom,0.7,0.28,0.01,", "a,,2.0,,,,5,,6e3,,CUSTOM,.7,0.28,1e-2,3.0"},
        {"a,10,,,,,5,B5,,I,,,,,", "a,10,,,,,5,B5,,Iab,,,,,"},
    };
    // In the second pair a parallax of 0.1 arc-seconds stands against 100 milli-arc-seconds. In
    // the first, chemistry 5 and structure 3 are written out against empty fields, which pins
    // these two as the defaults.
    for (const auto& p : pairs) {
        RunResult run = runbatch(header + p.first + "\n" + p.second + "\n");
        // Status 0 makes sure that both rows were modelled; two equal refusals would otherwise
        // also compare as equal.
        ASSERT_EQ(run.status, 0) << p.second << run.err;
        std::vector<std::vector<std::string>> rows = csvrows(run.out);
        ASSERT_EQ(rows.size(), 3u);
        // Skips the 15 input columns, which are carried as written and so differ between the two
        // rows, and keeps everything from status on.
        std::vector<std::string> first(rows[1].begin() + 15, rows[1].end());
        std::vector<std::string> second(rows[2].begin() + 15, rows[2].end());
        EXPECT_EQ(first, second) << p.second;
    }
}

TEST(BatchColumns, NamesAreKeptToTheDialoguesFortyNineBytes)
{
    // 60 bytes, 11 more than are kept. The CSV must still show all 60, because input columns are
    // carried through untouched; only the report's file name and its name line are cut to 49.
    std::string longname(60, 'n');
    RunResult run = runbatch(header + longname + ",10,,,,,5,G2,,,,,,,\n", {"--reports", "r"});
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(csvtable(run.out)[0].at("name"), longname);
    EXPECT_NE(run.file("r/1-" + longname.substr(0, 49) + ".txt").find("Starname = " + longname.substr(0, 49) + ".\n"),
              std::string::npos);
}

TEST(BatchExit, FatalFaultsWriteNothingAndExitTwo)
{
    struct Case {
        const char* what;
        std::string catalogue;
        std::vector<std::string> options;
        const char* said; // on standard error
    };
    const Case cases[] = {
        {"empty file", "", {}, "no header"},
        {"blank lines only", "\n\r\n\n", {}, "no header"},
        {"no vmag column", "name,distance_ly,teff\na,10,5000\n", {}, "no vmag column"},
        {"G without BP-RP", "name,distance_ly,phot_g_mean_mag,teff\na,10,5,5000\n", {}, "no vmag column"},
        {"parallax and parallax_mas", "name,parallax,vmag,teff,PARALLAX\na,10,5,5000,10\n", {}, "parallax appears twice"},
        {"unknown result column", header + goodrow, {"--columns", "L_Lsun,L_sun"}, "L_sun is not a result column"},
        {"unknown format", header + goodrow, {"--format", "parquet"}, "--format parquet"},
        {"ECSV delimiter", "# %ECSV 1.0\n# ---\n# delimiter: '|'\n" + header + goodrow, {}, "delimiter '|'"},
        {"no distance column", "name,vmag,teff\na,5,5000\n", {}, "no distance column"},
        {"no spectral or teff", "name,distance_ly,vmag\na,10,5\n", {}, "neither a spectral nor a teff"},
        {"a column twice", "name,distance_ly,vmag,teff,TEFF\na,10,5,5000,5000\n", {}, "teff appears twice"},
        {"bad worker count", header + goodrow, {"-j", "0"}, "-j 0"},
        {"bad opacity", header + goodrow, {"--opacity", "4"}, "--opacity 4"},
        {"bad mix", header + goodrow, {"--mix", "x"}, "--mix x"},
        {"profiles without reports", header + goodrow, {"--profiles"}, "--reports"},
        {"unknown option", header + goodrow, {"--colour"}, "--colour"},
        {"--columns twice", header + goodrow, {"--columns", "L_Lsun", "--columns", "M_Msun"}, "--columns is given twice"},
        {"first row beyond the limit", header + goodrow, {"--samples", "2", "--first-row", "9223372036854775807"},
         "must be 1 to 4611686018427387903"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> options = c.options;
        options.insert(options.end(), {"--out", "results.csv"});
        RunResult run = runbatch(c.catalogue, options);
        EXPECT_EQ(run.status, 2) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << c.what << ": " << run.err;
        EXPECT_FALSE(run.exists("results.csv")) << c.what;
    }
    // A file that cannot be read: missing, a directory, a FIFO.
    for (const char* what : {"missing", "directory", "fifo"}) {
        RunOptions options;
        options.args = {"--batch", "stars.csv"};
        options.setup = [what](const std::string& dir) {
            if (std::string(what) == "directory")
                fs::create_directory(dir + "/stars.csv");
            if (std::string(what) == "fifo")
                mkfifo((dir + "/stars.csv").c_str(), 0600);
        };
        RunResult run = runpelor("", options);
        EXPECT_EQ(run.status, 2) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_NE(run.err.find("cannot read stars.csv"), std::string::npos) << what;
    }
}

TEST(BatchExit, ZeroWhenEveryRowIsModelledAndTheOutFileMatchesStandardOutput)
{
    std::string catalogue = header + goodrow + "Other,,,0.1,,,3,,7000,,1,,,,1.5\n";
    RunResult plain = runbatch(catalogue);
    EXPECT_EQ(plain.status, 0);
    // Standard error holds the run's summary and nothing else. With the
    // rates' own screening both polytropes' central temperatures are more
    // than the window off the one their luminosity asks for, and both apply
    // a screening exponent beyond the weak regime; the 7000 K star at 10 pc
    // burns too little for an age. The class-less one was taken as V.
    std::vector<std::string> said = splitlines(plain.err);
    ASSERT_EQ(said.size(), 6u) << plain.err;
    EXPECT_EQ(said[0], "pelor: 2 rows read: 2 modelled, 0 refused, 2 flagged, 0 luminosity warnings");
    EXPECT_EQ(said[1], "pelor:   2 flagged nuclear_mismatch");
    EXPECT_EQ(said[2], "pelor:   2 flagged beyond_weak_screening");
    EXPECT_EQ(said[3], "pelor:   1 flagged age_not_meaningful");
    EXPECT_EQ(said[4], "pelor: 1 star taken as class V for want of a class, 0 of them more than 1.5 mag "
                       "brighter than a dwarf (giants or multiples)");
    EXPECT_EQ(said[5].compare(0, 7, "pelor: "), 0);
    EXPECT_NE(said[5].find(" s wall time, "), std::string::npos) << said[5];
    RunResult file = runbatch(catalogue, {"--out", "results.csv"});
    EXPECT_EQ(file.status, 0);
    EXPECT_EQ(file.out, "");
    EXPECT_EQ(file.file("results.csv"), plain.out);
    // The temporary is gone; only the catalogue, the output and kv/ remain.
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(file.dir))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"kv", "results.csv", "stars.csv"}));
}

TEST(BatchExit, AnOutputThatCannotBeWrittenIsAFailure)
{
    // --out names a directory: the temporary is made, the rename fails.
    RunResult dir = runbatch(header + goodrow, {"--out", "taken"},
                             [](const std::string& d) { fs::create_directory(d + "/taken"); });
    // Every row could be modelled here, yet the status is 2: losing the output counts as fatal,
    // unlike a single report that cannot be written.
    EXPECT_EQ(dir.status, 2);
    EXPECT_TRUE(fs::is_directory(dir.dir + "/taken"));
    // Standard output on a full device.
    std::string work = dir.dir + "/full";
    // The harness captures standard output, so sending it to a device needs a shell command, and
    // the working folder with its catalogue and kv/ is built by hand.
    fs::create_directory(work);
    writefile(work + "/stars.csv", header + goodrow);
    fs::copy(sourcepath("kv"), work + "/kv", fs::copy_options::recursive);
    // Writes to /dev/full fail with a no-space error. Output may be buffered, so the failure may
    // first show at a flush or at the close, and the program must still notice it.
    std::string cmd = "cd '" + work + "' && '" PELOR_BINARY "' --batch stars.csv >/dev/full 2>err.txt";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code, so it is unpacked first; WIFEXITED
    // tells an ordinary exit from death by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    EXPECT_NE(readfile(work + "/err.txt").find("cannot write"), std::string::npos);
}

TEST(BatchWorkers, OutputIsTheSameForAnyNumberOfWorkersAndFromStandardInput)
{
    std::string catalogue = header;
    // A mixture of distance units, spectral types and temperatures, chemistries and structures,
    // with one refused row, so neighbouring rows take different paths and one star's settings
    // leaking into the next would show.
    const char* rows[] = {
        "Sun,,,,,1,-26.74,,5770,,,,,,",
        "Sirius,8.6,,,,,-1.46,A1,,V,,,,,",
        "Bad,0,,,,,1,G2,,,,,,,",
        "Arcturus,36.7,,,,,-0.05,K1.5,,III,4,,,,1.5",
        "Proxima,,,,768.07,,11.13,M5.5,,,1,,,,1.5",
        "Custom,,2.64,,,,8.44,B9,,VII,custom,0.7,0.28,0.01,",
    };
    // Six rows repeated 40 times: 240 stars, of which 40 are refused, hence status 1 in each run,
    // and 241 records with the header.
    for (int k = 0; k < 240; k++)
        catalogue += std::string(rows[k % 6]) + "\n";
    RunResult one = runbatch(catalogue, {"-j", "1"});
    RunResult eight = runbatch(catalogue, {"-j", "8"});
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(eight.status, 1);
    EXPECT_EQ(csvrows(one.out).size(), 241u);
    // Compared as whole text, so the order of rows must follow the input however the workers
    // finish.
    EXPECT_EQ(one.out, eight.out);
    RunOptions piped;
    // The catalogue name - stands for standard input. The fifth worker count and the different
    // source of the text must both leave the output unchanged.
    piped.args = {"--batch", "-", "-j", "5"};
    RunResult fromstdin = runpelor(catalogue, piped);
    EXPECT_EQ(fromstdin.status, 1);
    EXPECT_EQ(fromstdin.out, one.out);
}

// Rows of every kind the parent passes on: blocks whose results are too
// long for the memory shared with a worker (a long extra field carried
// into every output row) beside short ones, and rows the reader takes byte
// by byte (quotes, CR LF, a blank line, a row of empty fields): the same
// output at several workers as at one.
TEST(BatchWorkers, LongAndShortBlocksAndQuotedRowsGiveTheSameOutputOnWorkers)
{
    std::string catalogue = header.substr(0, header.size() - 1) + ",note\n";
    std::string longnote(20000, 'n');
    for (int k = 0; k < 200; k++) {
        bool longblock = k / 32 % 2 == 1;
        std::string note = longblock ? longnote : "n" + std::to_string(k);
        switch (k % 5) {
        case 0: catalogue += "Sun" + std::to_string(k) + ",,,,,1,-26.74,,5770,,,,,,," + note + "\n"; break;
        case 1: catalogue += "\"Sirius, A\",8.6,,,,,-1.46,A1,,V,,,,,,\"" + note + "\"\r\n"; break;
        case 2: catalogue += "Bad,0,,,,,1,G2,,,,,,,," + note + "\n\n"; break;
        case 3: catalogue += ",,,,,,,,,,,,,,,\n" + std::string("Arcturus,36.7,,,,,-0.05,K1.5,,III,4,,,,1.5,") + note + "\n"; break;
        default: catalogue += "\"Two\nlines\",,2.64,,,,8.44,B9,,VII,,,,,,\"a \"\"quoted\"\" " + note + "\"\n"; break;
        }
    }
    RunResult one = runbatch(catalogue, {"-j", "1"});
    EXPECT_EQ(one.status, 1);
    // 200 rows, less the 40 rows of empty fields that are no star, plus the
    // 40 stars after them; each output row carries its note.
    EXPECT_EQ(csvrows(one.out).size(), 201u);
    EXPECT_NE(one.out.find(longnote), std::string::npos);
    for (const char* workers : {"2", "3", "8"}) {
        RunResult more = runbatch(catalogue, {"-j", workers});
        EXPECT_EQ(more.status, 1) << workers << " workers";
        EXPECT_TRUE(more.out == one.out) << workers << " workers: the output differs from one worker's";
    }
}

// Results shown on a terminal come as they are modelled, line by line, not
// when a buffer fills: the rest of the catalogue is fed only once the first
// row is on the terminal (script(1) gives the program one), which a
// program holding its rows back would never show (the feed then gives up
// after a minute and says so).
TEST(BatchOutput, OnATerminalRowsAreShownAsTheyAreModelled)
{
    char name[] = "/tmp/pelor-ttyrows-XXXXXX";
    std::string dir = mkdtemp(name);
    std::string feed = "printf '%s' '" + header + "'\n"
                       "for i in $(seq 32); do echo \"Sun$i,10,,,,,4.83,G2,,V,,,,,\"; done\n"
                       "n=0\n"
                       "while ! grep -q '^Sun1,' tty.txt && [ $n -lt 600 ]; do sleep 0.1; n=$((n + 1)); done\n"
                       "[ $n -lt 600 ] || echo held >held.txt\n"
                       "echo 'Last,10,,,,,4.83,G2,,V,,,,,'\n";
    writefile(dir + "/feed.sh", feed);
    writefile(dir + "/run.sh", "sh feed.sh | '" PELOR_BINARY "' --batch - -j 1 2>/dev/null\n");
    std::string cmd = "cd '" + dir + "' && cp -r '" PELOR_TEST_DIR "/../../kv' kv && script -qec 'sh run.sh' /dev/null "
                      "</dev/null >tty.txt 2>&1";
    int status = std::system(cmd.c_str());
    std::string shown = readfile(dir + "/tty.txt");
    bool held = fs::exists(dir + "/held.txt");
    std::system(("rm -rf '" + dir + "'").c_str());
    EXPECT_EQ(status, 0) << shown.substr(0, 400);
    EXPECT_FALSE(held) << "the first rows were not shown until the catalogue ended";
    EXPECT_NE(shown.find("Sun32,"), std::string::npos) << shown.substr(0, 400);
    EXPECT_NE(shown.find("Last,"), std::string::npos) << shown.substr(0, 400);
}

// Star names become part of file names. Here names made of path parts and markup must end up as
// plain files inside the report folder, while the report text keeps the name as given.
TEST(BatchReports, NamesCannotLeaveTheReportFolder)
{
    std::string catalogue = header;
    const char* names[] = {"../../x", "/etc/passwd", "..", "a/b\\c", "<&>", "."};
    for (const char* n : names)
        catalogue += std::string(n) + ",10,,,,,5,G2,,,,,,,\n";
    // The folder itself may be given with .. in its path, since only star names are reduced. The
    // setup makes deep because the path cannot be resolved without it.
    RunResult run = runbatch(catalogue, {"--reports", "deep/../rep", "--profiles", "-j", "2"},
                             [](const std::string& d) { fs::create_directory(d + "/deep"); });
    ASSERT_EQ(run.status, 0) << run.err;
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(run.dir + "/rep"))
        files.insert(entry.path().filename().string());
    std::set<std::string> expected;
    // Slashes, backslashes and markup are dropped and dots are kept, so ../../x becomes ....x. The
    // row number in front keeps a name such as .. from being a folder reference, and gives <&> a
    // file name although nothing of it remains.
    const char* reduced[] = {"1-....x", "2-etcpasswd", "3-..", "4-abc", "5-", "6-."};
    for (const char* r : reduced)
        for (const char* suffix : {".txt", "-profiles.csv", "-profiles.svg"})
            expected.insert(std::string(r) + suffix);
    // Six stars with three files each make 18 names. Equality of the sets catches a file too many
    // as well as one missing.
    EXPECT_EQ(files, expected);
    EXPECT_FALSE(run.exists("x"));
    EXPECT_FALSE(run.exists("../x"));
    EXPECT_FALSE(run.exists("pelor.txt"));
    EXPECT_FALSE(run.exists("pelor-summary.csv"));
    EXPECT_NE(run.file("rep/1-....x.txt").find("Starname = ../../x.\n"), std::string::npos);
}

TEST(BatchReports, AReportThatCannotBeWrittenIsNamedAndExitsOne)
{
    // A folder is made where the first report should go, so that one file cannot be written while
    // the second star's can.
    RunResult run = runbatch(header + goodrow + "Second,10,,,,,5,G2,,,,,,,\n", {"--reports", "rep"},
                             [](const std::string& d) { fs::create_directories(d + "/rep/1-Good.txt"); });
    EXPECT_EQ(run.status, 1);
    std::vector<std::map<std::string, std::string>> rows = csvtable(run.out);
    ASSERT_EQ(rows.size(), 2u);
    // The star was modelled, so it stays ok and keeps its results; the lost report is told in its
    // message, on standard error and by the exit status of 1.
    EXPECT_EQ(rows[0].at("status"), "ok");
    EXPECT_NE(rows[0].at("message").find("report file not written: rep/1-Good.txt"), std::string::npos);
    EXPECT_NE(rows[0].at("T_c_K"), "");
    EXPECT_EQ(rows[1].at("message"), "");
    EXPECT_NE(run.err.find("the report of Good was not written"), std::string::npos);
}

// Runs a star with chemistry 6 and then checks that kv/ is as shipped, both in the bytes of the
// abundance file and in the list of files.
TEST(BatchReports, TheAbundanceFileIsReadNeverRewritten)
{
    RunResult run = runbatch(header + "Six,10,,,,,5,G2,,,6,,,,\n",
                             {"--reports", "rep"}, [](const std::string& d) {
                                 // Read-only mode alone would not prove the point: replacing a
                                 // file by a rename depends on the rights of the folder, not of
                                 // the file, so the content is compared afterwards too.
                                 chmod((d + "/kv/abundan.txt").c_str(), 0444);
                             });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.file("kv/abundan.txt"), readfile(sourcepath("kv/abundan.txt")));
    std::set<std::string> kv;
    for (const auto& entry : fs::directory_iterator(run.dir + "/kv"))
        kv.insert(entry.path().filename().string());
    std::set<std::string> shipped;
    for (const auto& entry : fs::directory_iterator(sourcepath("kv")))
        shipped.insert(entry.path().filename().string());
    // A numbered .bak or a forgotten temporary would appear as an additional name here.
    EXPECT_EQ(kv, shipped);
}

TEST(BatchDiagram, TheHrSvgIsWellFormedXmlWithAPointPerModelledStar)
{
    std::string catalogue = header;
    // Names with markup, quotes and a byte that is not UTF-8.
    const char* odd[] = {"<b>&amp;</b>", "\"\"\"quoted\"\"\"", "it's", "bad\xff" "byte", "caf\xc3\xa9"};
    for (int k = 0; k < 25; k++) {
        // (the others named as a person would, not by a number, so they may be drawn)
        std::string name = k < 5 ? odd[k] : std::string("Star ") + static_cast<char>('A' + k);
        // the odd names are among the most luminous, so they are written
        catalogue += name + "," + std::to_string(k < 5 ? 500 : 5 + k) + ",,,,,"
                     + std::to_string(k < 5 ? -4 : k % 7 - 1) + "," + (k % 3 == 0 ? "B" : "K") + std::to_string(k % 10)
                     + ",," + (k % 4 == 0 ? "III" : k % 4 == 1 ? "V" : k % 4 == 2 ? "Ib" : "") + ",,,,,\n";
    }
    catalogue += "Refused,0,,,,,5,G2,,,,,,,\n";
    RunResult run = runbatch(catalogue, {"--hr", "hr.svg"});
    EXPECT_EQ(run.status, 1);
    ASSERT_TRUE(run.exists("hr.svg"));
    if (std::system("/usr/bin/python3 -c 'import xml.etree.ElementTree' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 with xml.etree is missing";
    // Parsed as XML: 25 stars, 20 names, the axes' titles and the legend.
    std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "ns = '{http://www.w3.org/2000/svg}'\n"
        "root = E.parse(sys.argv[1]).getroot()\n"
        "texts = [t.text or '' for t in root.iter(ns + 'text')]\n"
        "groups = [g for g in root.iter(ns + 'g') if g.get('font-size') == '11']\n"
        "names = [t.text for t in groups[0].iter(ns + 'text')]\n"
        "panels = [g for g in root.iter(ns + 'g') if g.get('class') == 'flagpanel' or g.get('id') == 'share-key']\n"
        "print(len(list(root.iter(ns + 'circle'))) - sum(len(list(g.iter(ns + 'circle'))) for g in panels))\n"
        "print(len(names))\n"
        "print(int('<b>&amp;</b>' in names), int('\"quoted\"' in names), int('caf\\u00e9' in names))\n"
        "print(int(any('temperature' in t for t in texts)), int(any('luminosity' in t for t in texts)))\n"
        "print(int(any(t.startswith('III giant') for t in texts)), int(any(t.startswith('I supergiant') for t in texts)))\n";
    writefile(run.dir + "/check.py", script);
    std::string cmd = "/usr/bin/python3 " + run.dir + "/check.py " + run.dir + "/hr.svg >" + run.dir + "/parsed.txt 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << run.file("parsed.txt");
    // 25 stars plus the legend's markers (one per class present: III, V, I,
    // and the rows without a class, taken as V), and a ring for each flagged
    // star with one more in the legend (the flag panels' dots apart).
    size_t flagged = 0;
    for (const auto& row : csvtable(run.out))
        flagged += row.at("status") == "ok" && !row.at("flags").empty() ? 1 : 0;
    EXPECT_GT(flagged, 0u);
    EXPECT_EQ(run.file("parsed.txt"), std::to_string(29 + flagged + 1) + "\n20\n1 1 1\n1 1\n1 1\n");
}

TEST(BatchSample, TheShippedCatalogueModelsEveryRow)
{
    // Reads the sample from the source tree, so an edit to that catalogue is tested here as well.
    RunResult run = runbatch(readfile(sourcepath("batch/sample-stars.csv")), {"--hr", "hr.svg"});
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::map<std::string, std::string>> rows = csvtable(run.out);
    EXPECT_GT(rows.size(), 30u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.at("status"), "ok") << row.at("name") << ": " << row.at("message");
        // at() throws when there is no such column, so this demands both that the source column
        // exists and that it is filled in for every star.
        EXPECT_NE(row.at("source"), "") << row.at("name");
    }
    EXPECT_TRUE(run.exists("hr.svg"));
}

TEST(BatchParallel, GnuParallelBlocksJoinedInOrderEqualOneRun)
{
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is missing";
    std::string catalogue = header;
    // Distances of 3 to 42 ly, magnitudes 0 to 8 and the seven spectral letters in turn. Every row
    // must be modelled, as the status of 0 is asserted next.
    for (int k = 0; k < 300; k++)
        catalogue += "S" + std::to_string(k) + "," + std::to_string(3 + k % 40) + ",,,,,"
                     + std::to_string(k % 9) + "," + "OBAFGKM"[k % 7] + std::to_string(k % 10) + ",,,,,,,\n";
    RunResult one = runbatch(catalogue);
    ASSERT_EQ(one.status, 0) << one.err;
    // Blocks of about 2 kB, each with the header, run as separate filters;
    // --keep-order joins them in input order; the repeated headers dropped.
    std::string cmd = "cd '" + one.dir + "' && parallel --will-cite --pipe --header : --block 2k "
                      "--keep-order -j 4 '" PELOR_BINARY "' --batch - -j 1 <stars.csv >blocks.csv "
                      "2>parallel.err";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readfile(one.dir + "/parallel.err");
    std::vector<std::string> lines = splitlines(readfile(one.dir + "/blocks.csv"));
    ASSERT_FALSE(lines.empty());
    // Keeps the first header and drops later lines equal to it. Comparing whole lines is enough,
    // as no star's row can equal the header.
    std::string joined = lines[0] + "\n";
    size_t headers = 0;
    for (size_t k = 1; k < lines.size(); k++) {
        if (lines[k] == lines[0])
            headers++;
        else
            joined += lines[k] + "\n";
    }
    EXPECT_GT(headers, 0u); // it was cut into blocks
    EXPECT_EQ(joined, one.out);
}

} // namespace

TEST(BatchReports, RowsAreTheSameWithTheReportTextAsWithout)
{
    // Without a report file the tables' lines that feed no column are not
    // formed; every column must still come out as when the whole report is
    // written. The sample stars: dwarfs, giants, white dwarfs, hot and cool,
    // both structures, several chemistries.
    const std::string catalogue = readfile(sourcepath("batch/sample-stars.csv"));
    RunResult quiet = runbatch(catalogue, {"-j", "1"});
    RunResult written = runbatch(catalogue, {"-j", "1", "--reports", "out", "--profiles"});
    ASSERT_EQ(quiet.status, written.status) << quiet.err << written.err;
    EXPECT_GT(csvrows(quiet.out).size(), 40u);
    EXPECT_EQ(quiet.out, written.out);
}

// "null" in any case, with spaces or tabs around it, in a field of 4 to 12
// bytes is a missing value as an empty field is; anything else is read as
// given (here refused as no number). The table agrees with isnull.
TEST(BatchRefusals, NullInAnyCaseIsAMissingValue)
{
    struct Case {
        const char* vmag;
        bool missing;
    } cases[] = {
        {"null", true},          {"NULL", true},          {"nUlL", true},   {" null", true},
        {"\tNull ", true},       {"    null    ", true},  {"    null     ", false},
        {"nul", false},          {"nulll", false},        {"null1", false}, {"n ull", false},
        {"lull", false},         {"nill", false},         {"1e10l", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isnull(c.vmag), c.missing) << '"' << c.vmag << '"';
        std::string why = batchrowcheck("name,distance_ly,vmag,teff\nA,10," + std::string(c.vmag) + ",5800\n");
        if (c.missing)
            EXPECT_EQ(why, "vmag is empty; a number is required") << '"' << c.vmag << '"';
        else
            EXPECT_NE(why.find("is not a decimal number"), std::string::npos) << '"' << c.vmag << '"' << why;
    }
    EXPECT_EQ(batchrowcheck("name,distance_ly,vmag,teff\nA,10,4.83,5800\n"), "");
}
