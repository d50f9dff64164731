// The catalogue engine through its interface alone (batch/engine.h), in this
// process as the Python module runs it: the sink gets the header and every
// row in order, the same lines pelor --batch writes; a cancel check stops
// the run between blocks and the next run starts afresh; the options'
// faults carry the batch's messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "batch/batchrun.h"
#include "batch/engine.h"

namespace {

const std::string kv = PELOR_TEST_DIR "/../../kv";

// What a run hands to its sink.
struct kept : enginesink {
    engineheader header;
    std::vector<rowresult> rows;
    int begun = 0, ended = 0;
    bool complete = false;
    std::string begin(const engineheader& h) override
    {
        header = h;
        begun++;
        return "";
    }
    bool row(const rowresult& r) override
    {
        rows.push_back(r);
        return true;
    }
    bool end(bool all) override
    {
        ended++;
        complete = all;
        return true;
    }
};

const std::string catalogue = "name,distance_ly,vmag,spectral,note\n"
                              "Sun,0.0000158,-26.74,G2,a\n"
                              "Bad,10,5,W2,b\n"
                              "Vega,25,0.03,A0V,c\n";

TEST(Engine, TheSinkGetsTheHeaderAndEveryRowAsTheBatchWritesThem)
{
    engineoptions o;
    o.kvdir = kv;
    o.resultvalues = true;
    ASSERT_EQ(engineset(o, "--columns", "L_Lsun,flags,T_c_K"), "");
    kept sink;
    enginefault fault;
    EXPECT_EQ(enginerun(catalogue, o, sink, fault), 1) << fault.text(); // a row refused
    EXPECT_EQ(sink.begun, 1);
    EXPECT_EQ(sink.ended, 1);
    EXPECT_TRUE(sink.complete);
    EXPECT_EQ(sink.header.ninput, 5u);
    EXPECT_EQ(sink.header.names, (std::vector<std::string>{"name", "distance_ly", "vmag", "spectral", "note",
                                                           "status", "message", "flags", "L_Lsun", "T_c_K"}));

    // The lines are those of the program's own run, in input order.
    RunResult run = runbatch(catalogue, {"--columns", "L_Lsun,flags,T_c_K"});
    std::string text = sink.header.text;
    ASSERT_EQ(sink.rows.size(), 3u);
    for (const rowresult& r : sink.rows)
        text += r.line;
    EXPECT_EQ(text, run.out);
    EXPECT_FALSE(sink.rows[0].refused);
    EXPECT_TRUE(sink.rows[1].refused);
    // A modelled row carries its result numbers; L_Lsun among them is the
    // double its text reads back as.
    std::vector<std::string> results = engineresultnames();
    size_t lum = 0;
    while (lum < results.size() && results[lum] != "L_Lsun")
        lum++;
    ASSERT_LT(lum, results.size());
    ASSERT_EQ(sink.rows[0].values.size(), results.size());
    std::vector<std::string> fields;
    enginefields(sink.rows[0].line, fields);
    EXPECT_EQ(sink.rows[0].values[lum], std::strtod(fields[8].c_str(), nullptr));
    EXPECT_TRUE(sink.rows[1].values.empty());
}

// Says stop the second time it is asked: after the first block.
int asked = 0;
bool secondtime() { return ++asked >= 2; }

TEST(Engine, ACancelStopsBetweenBlocksAndTheNextRunStartsAfresh)
{
    std::string many = "name,distance_ly,vmag,teff\n";
    for (int k = 1; k <= 70; k++)
        many += "S" + std::to_string(k) + "," + std::to_string(k) + ",5,5800\n";
    engineoptions o;
    o.kvdir = kv;
    o.cancelled = secondtime;
    kept stopped;
    enginefault fault;
    EXPECT_EQ(enginerun(many, o, stopped, fault), 2);
    EXPECT_EQ(fault.why, "the run was cancelled");
    EXPECT_FALSE(fault.told);
    EXPECT_EQ(stopped.rows.size(), 32u); // the first block, whole
    EXPECT_EQ(stopped.ended, 1);
    EXPECT_FALSE(stopped.complete);

    o.cancelled = nullptr;
    kept whole;
    enginefault none;
    EXPECT_EQ(enginerun(many, o, whole, none), 0) << none.text();
    ASSERT_EQ(whole.rows.size(), 70u);
    for (size_t k = 0; k < 32; k++)
        EXPECT_EQ(whole.rows[k].line, stopped.rows[k].line);
}

// Says stop from its stopat-th call on, as a Ctrl-C pressed meanwhile.
int calls = 0, stopat = 0;
bool aftermany() { return ++calls >= stopat; }

TEST(Engine, ACancelEndsARowsDrawsHereAndEndsTheWorkers)
{
    // A million draws a row would take minutes; the cancel ends them at
    // once, here (-j 1: between draws) and in worker processes (-j 2: the
    // workers are ended), and the next run is whole.
    const std::string drawn = "name,parallax_mas,parallax_mas_error,vmag,teff\n"
                              "A,100,1,5,5800\nB,50,1,6,6000\n";
    // Asked every 64th draw here; every 20 ms by the run while workers model.
    for (const auto& [workers, asks] : {std::make_pair("1", 20), std::make_pair("2", 5)}) {
        SCOPED_TRACE(workers);
        engineoptions o;
        o.kvdir = kv;
        ASSERT_EQ(engineset(o, "-j", workers), "");
        ASSERT_EQ(engineset(o, "--samples", "1000000"), "");
        calls = 0;
        stopat = asks;
        o.cancelled = aftermany;
        kept sink;
        enginefault fault;
        EXPECT_EQ(enginerun(drawn, o, sink, fault), 2);
        EXPECT_EQ(fault.why, "the run was cancelled");
        EXPECT_EQ(sink.ended, 1);
        EXPECT_FALSE(sink.complete);

        ASSERT_EQ(engineset(o, "--samples", "10"), "");
        o.cancelled = nullptr;
        kept whole;
        enginefault none;
        EXPECT_EQ(enginerun(drawn, o, whole, none), 0) << none.text();
        EXPECT_EQ(whole.rows.size(), 2u);
    }
}

TEST(Engine, FaultsCarryTheBatchsMessages)
{
    const struct { const char* flag; const char* value; const char* message; } options[] = {
        {"-j", "0", "-j 0: the number of workers must be 1 to 1024"},
        {"--mix", "5", "--mix 5: the reaction mix must be 1 to 4"},
        {"--format", "xml", "--format xml: the output format must be csv, ecsv, votable or fits"},
        {"--columns", "L_sun", "--columns: L_sun is not a result column"},
        {"--samples", "0", "--samples 0: the number of draws must be 1 to 1000000"},
        {"--colour", "red", "unknown"},
    };
    for (const auto& c : options) {
        engineoptions o;
        EXPECT_EQ(engineset(o, c.flag, c.value), c.message);
    }
    engineoptions o;
    ASSERT_EQ(engineset(o, "--columns", "L_Lsun"), "");
    EXPECT_EQ(engineset(o, "--columns", "M_Msun"), "--columns is given twice: name every column in one list");

    // A fault of the catalogue's header names the catalogue in the batch's line.
    engineoptions named;
    named.kvdir = kv;
    named.input = "stars.csv";
    kept sink;
    enginefault fault;
    EXPECT_EQ(enginerun(std::string("name,distance_ly,teff\na,10,5000\n"), named, sink, fault), 2);
    EXPECT_EQ(fault.why, "the header has no vmag column (nor v_jkc_mag, nor phot_g_mean_mag with bp_rp)");
    EXPECT_EQ(fault.text(), "stars.csv: " + fault.why);
    EXPECT_EQ(sink.begun, 0);
    // Lines beginning with '#' above the header are an ECSV header (or
    // comments), unless the caller says the bytes are plain CSV.
    const std::string hashed = "#id,name,distance_ly,vmag,spectral\n1,Sun,10,5,G2\n";
    engineoptions plain;
    plain.kvdir = kv;
    plain.plaincsv = true;
    kept withhash;
    enginefault nofault, skipped;
    EXPECT_EQ(enginerun(hashed, plain, withhash, nofault), 0) << nofault.text();
    EXPECT_EQ(withhash.header.names.front(), "#id");
    plain.plaincsv = false;
    EXPECT_EQ(enginerun(hashed, plain, sink, skipped), 2);
    EXPECT_NE(skipped.why.find("no vmag column"), std::string::npos) << skipped.why; // "1,Sun,..." the header
    enginefault empty;
    EXPECT_EQ(enginerun(std::string(), engineoptions(), sink, empty), 2);
    EXPECT_EQ(empty.why, "the catalogue has no header row");
}

} // namespace

// An output line without quotes is split in place as the batch's reader
// splits it, whatever the fields' lengths against the sixteen-byte steps;
// a quote anywhere sends the line to the reader.
TEST(Engine, PlainFieldsAreTheReadersFieldsAndQuotesAreLeftToIt)
{
    const std::string sixteen = "abcdefghijklmnop";
    const std::vector<std::string> plain = {
        "",
        "\n",
        "a\r\n",
        ",,",
        "1,2,3\n",
        sixteen + "," + sixteen + "\n",
        sixteen.substr(0, 15) + ",x,",
        sixteen + sixteen + "," ,
        ",,,,,,,,,,,,,,,,,,,",
        "Star_1,298.806,,,,,9.623,O7,,VII,2,,,,1.5,900000,0,,1.0000000000000002e-05\n",
    };
    for (const std::string& line : plain) {
        std::vector<std::string> read;
        enginefields(line, read);
        std::vector<std::string_view> views;
        ASSERT_TRUE(engineplainfields(line, views)) << line;
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), read) << line;
    }
    for (const std::string& line : {std::string("\"a,b\",c\n"), sixteen + "x\"y,z", sixteen + sixteen + ",\"\"",
                                    std::string("a,b\"")}) {
        std::vector<std::string_view> views;
        EXPECT_FALSE(engineplainfields(line, views)) << line;
        EXPECT_TRUE(views.empty()) << line;
    }
}

// Every word the flags column writes is one the engine explains
// (outputflags), and they come in its order: over the sample stars, with
// draws so that the draws' own flag can be raised too.
TEST(Engine, FlagWordsAreTheExplainedOnesInTheirOrder)
{
    const std::vector<flagmeta>& known = outputflags();
    auto place = [&known](const std::string& word) {
        for (size_t k = 0; k < known.size(); k++)
            if (word == known[k].word)
                return static_cast<int>(k);
        return -1;
    };
    engineoptions o;
    o.kvdir = kv;
    ASSERT_EQ(engineset(o, "--samples", "20"), "");
    o.input = PELOR_TEST_DIR "/../../batch/sample-stars.csv";
    kept sink;
    enginefault fault;
    enginerun(nullptr, o, sink, fault);
    ASSERT_GT(sink.rows.size(), 30u) << fault.text();
    size_t words = 0;
    for (const rowresult& r : sink.rows) {
        int last = -1;
        size_t at = 0;
        while (at < r.flags.size()) {
            size_t end = r.flags.find(';', at);
            std::string word = r.flags.substr(at, end == std::string::npos ? std::string::npos : end - at);
            int k = place(word);
            EXPECT_GT(k, last) << r.name << ": " << r.flags;
            last = k;
            words++;
            at = end == std::string::npos ? r.flags.size() : end + 1;
        }
    }
    EXPECT_GT(words, 40u);
    for (const flagmeta& f : known)
        EXPECT_GT(std::string(f.meaning).size(), 40u) << f.word;
}
