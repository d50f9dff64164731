// The batch's CSV reader: records split into fields by RFC 4180's rules
// (quotes, doubled quotes, CR LF, CR, blank lines, empty fields), whatever
// the size of the stream's buffer, so that a record split at any byte by
// the buffer's end, or read one byte at a time from an unbuffered stream,
// gives the same fields as one lying whole in the buffer; and the 1 MiB
// cap of a record at and past its edge.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "batch/batch_private.h"

namespace {

using fields = std::vector<std::string>;

// A record as read: its fields, or its fault (then its fields do not count).
struct expected {
    fields f;
    std::string fault;
};

// Every record of text, read from a memory stream with a buffer of
// buffersize bytes (0: unbuffered).
std::vector<expected> readall(const std::string& text, size_t buffersize, char delimiter = ',')
{
    std::vector<expected> out;
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    EXPECT_NE(in, nullptr);
    if (in == nullptr)
        return out;
    std::vector<char> buffer(buffersize > 0 ? buffersize : 1);
    setvbuf(in, buffersize > 0 ? buffer.data() : nullptr, buffersize > 0 ? _IOFBF : _IONBF, buffersize);
    csvrecord rec;
    while (csvreadwith(in, delimiter, rec, false) && out.size() < 100)
        out.push_back(rec.fault.empty() ? expected{rec.fields, ""} : expected{{}, rec.fault});
    std::fclose(in);
    return out;
}

std::string show(const std::vector<expected>& records)
{
    std::string s;
    for (const expected& r : records) {
        s += r.fault.empty() ? "[" : "[fault: " + r.fault;
        for (const std::string& f : r.f)
            s += "<" + f + ">";
        s += "]";
    }
    return s;
}

const std::string unclosed = "a quoted field is not closed before the end of the file";

struct csvcase {
    const char* what;
    std::string text;
    std::vector<expected> records;
};

const std::vector<csvcase> cases = {
    {"plain records", "name,vmag,spectral\nSun,4.83,G2\nVega,0.03,A0\n",
     {{{"name", "vmag", "spectral"}, ""}, {{"Sun", "4.83", "G2"}, ""}, {{"Vega", "0.03", "A0"}, ""}}},
    {"CR LF line ends", "a,b\r\nc,d\r\n", {{{"a", "b"}, ""}, {{"c", "d"}, ""}}},
    {"CR line ends, the last record without one", "a,b\rc,d", {{{"a", "b"}, ""}, {{"c", "d"}, ""}}},
    {"empty fields, leading and trailing", ",,\nx,,y\n,z\n",
     {{{"", "", ""}, ""}, {{"x", "", "y"}, ""}, {{"", "z"}, ""}}},
    {"blank lines between records are skipped", "\n\na,b\n\r\n\nc\n\n", {{{"a", "b"}, ""}, {{"c"}, ""}}},
    {"blanks are part of the field", " a , b \n\t1\t,2\n", {{{" a ", " b "}, ""}, {{"\t1\t", "2"}, ""}}},
    {"quoted separators, line ends and doubled quotes", "\"a,b\",c\n\"x\"\"y\",\"line\nbreak\"\n\"\",e\n",
     {{{"a,b", "c"}, ""}, {{"x\"y", "line\nbreak"}, ""}, {{"", "e"}, ""}}},
    {"a quote inside a plain field is a plain byte", "ab\"c,d\ne,f\n", {{{"ab\"c", "d"}, ""}, {{"e", "f"}, ""}}},
    {"text after a closing quote is kept", "\"a\"b,c\n", {{{"ab", "c"}, ""}}},
    {"a CR inside a quoted field is kept", "\"a\rb\",c\r\nd\n", {{{"a\rb", "c"}, ""}, {{"d"}, ""}}},
    {"an unclosed quote ends the file with a fault", "a,b\nc,\"d\ne,f\n", {{{"a", "b"}, ""}, {{}, unclosed}}},
    {"a NUL byte is a plain byte", std::string("a\0b,c\nd,e\n", 10),
     {{{std::string("a\0b", 3), "c"}, ""}, {{"d", "e"}, ""}}},
    {"no line end at the end", "a,b\nlast", {{{"a", "b"}, ""}, {{"last"}, ""}}},
    {"short records, several to a sixteen-byte stretch", "a,b\nc,d\ne,,f\ng,h\n\"i\",j\nk,l\nm,n\no,p\nq,r,s\n",
     {{{"a", "b"}, ""}, {{"c", "d"}, ""}, {{"e", "", "f"}, ""}, {{"g", "h"}, ""}, {{"i", "j"}, ""},
      {{"k", "l"}, ""}, {{"m", "n"}, ""}, {{"o", "p"}, ""}, {{"q", "r", "s"}, ""}}},
    // Fields around sixteen and thirty-two bytes long, so that a separator,
    // a quote or a line end falls at every place of a sixteen-byte stretch.
    {"long fields",
     std::string(15, 'a') + "," + std::string(16, 'b') + "," + std::string(17, 'c') + "\n" +
         std::string(31, 'd') + "," + std::string(32, 'e') + "\r\n" + std::string(20, 'f') + "\"g," +
         std::string(33, 'h') + "\n\"" + std::string(18, 'i') + ",\"\"" + std::string(14, 'j') + "\"\n",
     {{{std::string(15, 'a'), std::string(16, 'b'), std::string(17, 'c')}, ""},
      {{std::string(31, 'd'), std::string(32, 'e')}, ""},
      {{std::string(20, 'f') + "\"g", std::string(33, 'h')}, ""},
      {{std::string(18, 'i') + ",\"" + std::string(14, 'j')}, ""}}},
};

TEST(CsvReader, RecordsAreTheSameForEveryBufferSize)
{
    for (const csvcase& c : cases) {
        std::string want = show(c.records);
        // Unbuffered, then every size from one byte to past the whole text:
        // each record starts, and is cut, at every offset of a buffer.
        EXPECT_EQ(show(readall(c.text, 0)), want) << c.what << ", unbuffered";
        for (size_t size = 1; size <= c.text.size() + 2; size++)
            EXPECT_EQ(show(readall(c.text, size)), want) << c.what << ", a buffer of " << size << " bytes";
        EXPECT_EQ(show(readall(c.text, 65536)), want) << c.what << ", a 64 kB buffer";
    }
}

TEST(CsvReader, AStringGivesTheFieldsOfItsFirstRecord)
{
    for (const csvcase& c : cases) {
        if (c.records.empty() || !c.records[0].fault.empty())
            continue;
        fields got;
        csvsplit(c.text, got);
        EXPECT_EQ(got, c.records[0].f) << c.what;
    }
}

TEST(CsvReader, TheOneMebibyteCapAtAndPastItsEdge)
{
    const size_t cap = 1048576;
    const std::string toolong =
        "the record is longer than 1 MiB (1048576 bytes), the most a row or the header may hold";
    // A record of exactly the cap's bytes (its line end not counted) is read;
    // one byte more is refused whole and the next record read as usual.
    std::string fits = std::string(cap - 2, 'x') + ",y";
    std::string over = std::string(cap - 1, 'x') + ",y";
    std::string text = fits + "\n" + over + "\nnext,row\n" + fits + "\r\n" + over;
    std::vector<expected> want = {
        {{std::string(cap - 2, 'x'), "y"}, ""}, {{}, toolong}, {{"next", "row"}, ""},
        {{std::string(cap - 2, 'x'), "y"}, ""}, {{}, toolong}};
    // The whole text in the buffer, the default buffer's size, and a buffer
    // ending inside every record.
    for (size_t size : {size_t(4) << 20, size_t(4096), cap + 1, cap})
        EXPECT_TRUE(readall(text, size).size() == want.size() && show(readall(text, size)) == show(want))
            << "a buffer of " << size << " bytes";
    // A quoted record past the cap is read on to its own line end.
    std::string quoted = "\"" + std::string(cap, 'q') + "\nstill,quoted\",z\nafter,it\n";
    EXPECT_EQ(show(readall(quoted, size_t(4) << 20)), show({{{}, toolong}, {{"after", "it"}, ""}}));
    fields got;
    csvsplit(over, got);
    EXPECT_LT(got.size(), 2u) << "a string past the cap gave the record whole";
}

} // namespace
