// The profile files pelor-profiles.csv and pelor-profiles.svg: never written
// without the option and never changing the console or the report; the CSV
// holds the values the report's tables print, the SVG is well-formed XML with
// a linear and a logarithmic panel, the central values and a legend that
// leaves out, with a note, a curve with nothing to draw; a file that cannot
// be written is named and the run goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "harness/harness.h"
#include "harness/sunlike.h"
#include "harness/text.h"
#include "report/profiles.h"
#include "state/state.h"

namespace {

// Drives the program in two ways: runpelor() feeds it typed answers and returns its console output
// and files, while writeprofilesof() calls the row functions inside the test process with values
// no real star would give. The CSV is cut with splitlines() and fields(), the report with
// rowsafter() and tokens(), and cells are compared after going through the report's own print
// format. The SVG is turned into an element list by parsexml(), and byid(), below(), textsbelow()
// and vertices() ask questions of that list. Callers check the fault string before they index the
// list, because a failed parse returns what was read so far.
const std::string csvname = "pelor-profiles.csv";
const std::string svgname = "pelor-profiles.svg";

const std::string csvheader =
    "k,tableI_r_over_Rstar,tableI_density_kg_m3,tableI_temperature_K,tableI_pressure_N_m2,"
    "tableI_degeneracy_code,reactionsmap_r_over_Rstar,reactionsmap_temperature_K,"
    "abundance_r_over_Rstar,abundance_relative_reaction_rate,abundance_X_H,abundance_Y_He,"
    "abundance_Z_hvy,abundance_molecular_weight,abundance_Mshell_over_Mstar,"
    "abundance_Mr_over_Mstar,opacity_r_over_Rstar,opacity_density_kg_m3,opacity_ktotal_m2_kg,"
    "opacity_kbf_m2_kg,opacity_kff_m2_kg,opacity_ke_m2_kg,tableII_r_over_Rstar,"
    "tableII_L_nuclear_Lsun,tableII_L_radiative_Lsun,tableII_L_conduction_Lsun,"
    "tableII_L_convection_Lsun";

// Gives a fresh value on each call, so a test can add to it, as the unwritable-file test does with
// setup, without affecting other runs.
RunOptions profilesoption()
{
    RunOptions options;
    options.args = {"--profiles"};
    return options;
}

// Every answer but the structure keeps the default of Star; "0" selects the n = 3 polytrope and
// "1" the n = 1.5 one.
Star sunlike(const std::string& structure)
{
    Star s;
    s.structure = structure;
    return s;
}

// A hot star whose table II saturates (L_radiative > L_nuclear) at the centre.
Star hotstar(const std::string& structure)
{
    Star s;
    s.distance = "1 1000";
    s.name = "Hot";
    s.structure = structure;
    s.magnitude = "2.0";
    s.type = "1 30000";
    s.chemistry = "1";
    return s;
}

// The MR modeler's Sun on structure s, radius given, back to the menu.
std::string modelerinput(const std::string& structure)
{
    return "12 1 " + structure + " 0 1 1 30 Modeled 1.581395349e-5 8 0\n";
}

// Splits on commas alone and keeps empty cells, which the row tests depend on: "a,,b" gives three
// fields, a trailing comma gives a last empty one, and an empty line gives one empty field. There
// is no handling of quotes; the row-count test checks that the CSV holds none.
std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t comma = line.find(',', start);
        out.push_back(line.substr(start, comma == std::string::npos ? std::string::npos
                                                                     : comma - start));
        if (comma == std::string::npos)
            return out;
        start = comma + 1;
    }
}

// Runs of blanks count as one separator, so the padding of the report's columns does not matter.
// Punctuation stays attached to its token, which is why one column below is compared with the
// format "%e,".
std::vector<std::string> tokens(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string t;
    while (in >> t)
        out.push_back(t);
    return out;
}

// The format must take exactly one double. The buffer holds 63 characters plus the terminator, and
// snprintf cuts anything longer.
std::string print(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// The report lines from `skip` lines after the line that starts with title.
std::vector<std::string> rowsafter(const std::vector<std::string>& report, const std::string& title,
                                   int skip)
{
    // Matches the title as a prefix and takes the first line that fits, so titles must be long
    // enough to be unique: "VARIABLES FROM CENTER TO SURFACE I" alone would also fit the heading
    // of table II. The result runs on to the end of the report, not to the end of the table, so
    // callers limit the rows themselves.
    for (size_t n = 0; n < report.size(); n++)
        if (report[n].compare(0, title.size(), title) == 0)
            return std::vector<std::string>(report.begin() + n + skip, report.end());
    ADD_FAILURE() << "no \"" << title << "\" in the report";
    return {};
}

// A small XML parser: one root, balanced and matching tags, quoted
// attributes, no raw '<' in text or values, only the five named entities or
// character references. Gives the elements in document order, each with its
// attributes, its parent (-1 for the root) and the character data directly
// inside it with the entities decoded; fault is "" when the text is
// well-formed.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attrs;
    // An index into the same list, which stays valid while the list grows during parsing, where a
    // pointer could dangle. A parent is stored at its start tag and so has a lower index than its
    // children.
    int parent = -1;
    std::string text;
};

// Walks the text once with p at the start of the next piece, which is character data, a comment,
// an end tag or a start tag. A "<!" or "<?" other than a comment or the leading declaration ends
// in the empty-tag-name fault, since neither character can begin a name here.
std::vector<XmlElement> parsexml(const std::string& s, std::string& fault)
{
    std::vector<XmlElement> elements;
    // A stack of indexes of the elements whose end tag has not come yet; the last one receives
    // character data and is the parent of the next start tag.
    std::vector<int> open;
    size_t p = 0;
    int roots = 0;
    static const char* const named[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    // Runs parallel to the entity names above: decode() uses the same index for both, so the two
    // orders must agree.
    static const char decoded[] = {'&', '<', '>', '"', '\''};
    // the length of the entity at `at`, 0 when there is none
    auto entity = [&](size_t at) -> size_t {
        for (const char* e : named)
            if (s.compare(at, std::strlen(e), e) == 0)
                return std::strlen(e);
        if (s.compare(at, 2, "&#") != 0)
            return 0;
        // For "&#60;" the semicolon lies 4 past the start, so the length is 5; "&#;" has nothing
        // between the marks and gives 0.
        size_t semi = s.find(';', at);
        return semi != std::string::npos && semi > at + 2 ? semi + 1 - at : 0;
    };
    // Requires that every '&' in the range has already passed entity(). With a length of 0 the
    // step at the end of the loop would go back by one and the loop would never finish.
    auto decode = [&](size_t from, size_t to) {
        std::string out;
        for (size_t v = from; v < to; v++) {
            if (s[v] != '&') {
                out += s[v];
                continue;
            }
            for (int e = 0; e < 5; e++)
                if (s.compare(v, std::strlen(named[e]), named[e]) == 0)
                    out += decoded[e];
            // One less than the length, because the loop's own increment adds the last step:
            // "&lt;" moves v by 3 and then by 1.
            v += entity(v) - 1;
        }
        return out;
    };
    // Returns the elements gathered up to the fault, so a non-empty list does not mean that the
    // parse succeeded.
    auto fail = [&](const std::string& what) {
        fault = what;
        return elements;
    };
    // The declaration is accepted at the very start of the text and nowhere else.
    if (s.compare(0, 5, "<?xml") == 0)
        p = s.find("?>") + 2;
    while (p < s.size()) {
        if (s[p] != '<') {
            if (s[p] == '&' && entity(p) == 0)
                return fail("bad entity at " + std::to_string(p));
            // White space such as the newline after the root's end tag is allowed here. The cast
            // matters because isspace() is undefined for negative values, which bytes of non-ASCII
            // text can be where char is signed.
            if (open.empty() && !std::isspace((unsigned char)s[p]))
                return fail("text outside the root at " + std::to_string(p));
            size_t end = s.find('<', p);
            if (end == std::string::npos)
                end = s.size();
            // The whole run is checked before decode() sees it, which keeps decode()'s
            // precondition.
            for (size_t v = p; v < end; v++)
                if (s[v] == '&' && entity(v) == 0)
                    return fail("bad entity at " + std::to_string(v));
            // Appends rather than assigns, because child elements split their parent's text: in
            // "a<b/>c" the outer element ends up with "ac".
            if (!open.empty())
                elements[open.back()].text += decode(p, end);
            p = end;
            continue;
        }
        // Comes before the tag handling, since a comment may contain '<' and '>' that are not
        // markup.
        if (s.compare(p, 4, "<!--") == 0) {
            p = s.find("-->", p);
            if (p == std::string::npos)
                return fail("open comment");
            p += 3;
            continue;
        }
        bool closing = s.compare(p, 2, "</") == 0;
        size_t q = p + (closing ? 2 : 1);
        size_t namestart = q;
        while (q < s.size() && (std::isalnum((unsigned char)s[q]) || s[q] == ':' || s[q] == '-'))
            q++;
        std::string name = s.substr(namestart, q - namestart);
        if (name.empty())
            return fail("empty tag name at " + std::to_string(p));
        if (closing) {
            // The end tag must name the innermost open element, so "<g><text></g>" fails at "</g>"
            // while text is still on top of the stack.
            if (open.empty() || elements[open.back()].name != name)
                return fail("</" + name + "> does not close the open element");
            open.pop_back();
            q = s.find('>', q);
            if (q == std::string::npos)
                return fail("open end tag");
            p = q + 1;
            continue;
        }
        XmlElement element;
        element.name = name;
        // Read before the element itself goes on the stack, otherwise it would become its own
        // parent.
        element.parent = open.empty() ? -1 : open.back();
        while (true) {
            while (q < s.size() && std::isspace((unsigned char)s[q]))
                q++;
            if (q >= s.size())
                return fail("open tag <" + name);
            // Leaves q on the '>' or on the '/' of "/>", and the code after the loop tells the two
            // apart by that character.
            if (s[q] == '>' || s.compare(q, 2, "/>") == 0)
                break;
            size_t attr = q;
            while (q < s.size() && s[q] != '=' && s[q] != '>' && !std::isspace((unsigned char)s[q]))
                q++;
            // Catches a bare word such as "hidden", a blank before the equals sign, and an equals
            // sign with no name in front of it.
            if (q >= s.size() || s[q] != '=' || q == attr)
                return fail("attribute without value in <" + name);
            std::string attrname = s.substr(attr, q - attr);
            q++;
            char quote = s[q];
            if (quote != '"' && quote != '\'')
                return fail("unquoted attribute in <" + name);
            size_t end = s.find(quote, q + 1);
            if (end == std::string::npos)
                return fail("open attribute in <" + name);
            // Checks the raw value before it is decoded, so that a '<' written as "&lt;" is
            // accepted and a literal one is not.
            for (size_t v = q + 1; v < end; v++) {
                if (s[v] == '<')
                    return fail("'<' in an attribute of <" + name);
                if (s[v] == '&' && entity(v) == 0)
                    return fail("bad entity in an attribute of <" + name);
            }
            // XML forbids a repeated attribute; without this check the map would silently keep the
            // later value.
            if (element.attrs.count(attrname) != 0)
                return fail("attribute " + attrname + " twice in <" + name);
            element.attrs[attrname] = decode(q + 1, end);
            q = end + 1;
        }
        bool empty = s[q] == '/';
        // An empty stack at a start tag means the element stands at the top level, and a document
        // may have one such element.
        if (open.empty()) {
            if (++roots > 1)
                return fail("second root element");
        }
        elements.push_back(element);
        // A self-closing element is stored but never opened, since no end tag will follow to take
        // it off the stack.
        if (!empty)
            open.push_back(static_cast<int>(elements.size()) - 1);
        p = q + (empty ? 2 : 1);
    }
    if (!open.empty())
        return fail("<" + elements[open.back()].name + "> not closed");
    // Text with no element at all reaches this point without a fault, so the root count has to be
    // tested here.
    fault = roots == 1 ? "" : "no root element";
    return elements;
}

std::string xmlfault(const std::string& s)
{
    std::string fault;
    parsexml(s, fault);
    return fault;
}

// The element whose id attribute is id, -1 when there is none or several.
int byid(const std::vector<XmlElement>& doc, const std::string& id)
{
    // An id must be unique in a document, so a second match is treated like a missing one and the
    // callers' ASSERT_GE on the index catches both.
    int found = -1;
    for (size_t n = 0; n < doc.size(); n++) {
        auto at = doc[n].attrs.find("id");
        if (at != doc[n].attrs.end() && at->second == id) {
            if (found >= 0)
                return -1;
            found = static_cast<int>(n);
        }
    }
    return found;
}

// Climbs the parent indexes, and an element does not count as within itself. An ancestor of -1
// matches nothing because the climb stops before -1, so asking for the contents of a group that
// byid() did not find gives an empty list.
bool within(const std::vector<XmlElement>& doc, int element, int ancestor)
{
    for (int n = doc[element].parent; n >= 0; n = doc[n].parent)
        if (n == ancestor)
            return true;
    return false;
}

// The elements named name below ancestor, in document order.
std::vector<const XmlElement*> below(const std::vector<XmlElement>& doc, int ancestor,
                                     const std::string& name)
{
    // The pointers lead into doc, so doc must outlive them and must not be changed while they are
    // in use.
    std::vector<const XmlElement*> out;
    for (size_t n = 0; n < doc.size(); n++)
        if (doc[n].name == name && within(doc, static_cast<int>(n), ancestor))
            out.push_back(&doc[n]);
    return out;
}

// The text of every text element below ancestor.
std::vector<std::string> textsbelow(const std::vector<XmlElement>& doc, int ancestor)
{
    std::vector<std::string> out;
    for (const XmlElement* t : below(doc, ancestor, "text"))
        out.push_back(t->text);
    return out;
}

// Vertices of a polyline's points attribute.
size_t vertices(const XmlElement& polyline)
{
    auto at = polyline.attrs.find("points");
    if (at == polyline.attrs.end())
        return 0;
    // Counts commas, one for each "x,y" pair: "0,0 10,5 20,8" has three vertices.
    return std::count(at->second.begin(), at->second.end(), ',');
}

void expectwellformed(const RunResult& run, const std::string& rel)
{
    // The file is read from the run's own folder, with rel as the path below it. The second parse
    // is skipped where python3 or its XML module is missing, so the test does not depend on Python
    // being installed.
    std::string svg = run.file(rel);
    EXPECT_EQ(xmlfault(svg), "");
    // A full parser too, where one is at hand.
    if (std::system("python3 -c 'import xml.dom.minidom' >/dev/null 2>&1") == 0) {
        std::string command = "python3 -c 'import xml.dom.minidom,sys; xml.dom.minidom.parse(sys.argv[1])' '"
                              + run.dir + "/" + rel + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << rel;
    }
}


TEST(Profiles, OptionChangesNeitherConsoleNorReport)
{
    struct Case {
        std::string what;
        std::string input;
    } cases[] = {
        {"n=3", modelanswers(sunlike("0")) + "18\n"},
        {"n=1.5", modelanswers(sunlike("1")) + "18\n"},
        {"hot n=3", modelanswers(hotstar("0")) + "18\n"},
        {"modeler n=1.5", modelerinput("1") + "18\n"},
    };
    // The environment variable is the second way to switch the files on and has to give the same
    // result as the command-line option.
    RunOptions byenv;
    byenv.env = {"PELOR_PROFILES=1"};
    for (const Case& c : cases) {
        RunResult plain = runpelor(c.input);
        RunResult withoption = runpelor(c.input, profilesoption());
        RunResult withenv = runpelor(c.input, byenv);
        // Guards the comparisons below: two missing reports would also be equal to each other.
        ASSERT_FALSE(plain.file("pelor.txt").empty()) << c.what;
        for (const RunResult* run : {&withoption, &withenv}) {
            EXPECT_EQ(run->out, plain.out) << c.what;
            // Fixes the notices to standard error, after the ordinary messages and with the CSV
            // named first; standard output must match the plain run exactly.
            EXPECT_EQ(run->err, plain.err + "pelor: wrote " + csvname + "\npelor: wrote " + svgname + "\n")
                << c.what;
            EXPECT_EQ(run->status, plain.status) << c.what;
            EXPECT_EQ(run->file("pelor.txt"), plain.file("pelor.txt")) << c.what;
            EXPECT_TRUE(run->exists(csvname)) << c.what;
            EXPECT_TRUE(run->exists(svgname)) << c.what;
        }
        EXPECT_FALSE(plain.exists(csvname)) << c.what;
        EXPECT_FALSE(plain.exists(svgname)) << c.what;
        // The ".tmp" names must be gone once the run has ended.
        EXPECT_FALSE(withoption.exists(csvname + ".tmp")) << c.what;
        EXPECT_FALSE(withoption.exists(svgname + ".tmp")) << c.what;
    }
}

TEST(Profiles, CsvHasOneRowPerGridPoint)
{
    struct Case {
        std::string structure;
        // The heading plus one line per point: the n = 3 grid runs from k = 0 to 27 and gives 29,
        // the n = 1.5 grid from 0 to 22 and gives 24.
        size_t lines;
    } cases[] = {{"0", 29}, {"1", 24}};
    for (const Case& c : cases) {
        RunResult run = runpelor(modelanswers(sunlike(c.structure)) + "18\n", profilesoption());
        std::string csv = run.file(csvname);
        ASSERT_FALSE(csv.empty());
        EXPECT_EQ(csv.back(), '\n');
        // Without quotes, blanks or carriage returns a plain split at the commas is enough, which
        // is what fields() does.
        EXPECT_EQ(csv.find_first_of(" \t\r\""), std::string::npos);
        std::vector<std::string> lines = splitlines(csv);
        ASSERT_EQ(lines.size(), c.lines) << c.structure;
        EXPECT_EQ(lines[0], csvheader);
        size_t points = c.lines - 1;
        for (size_t k = 0; k < points; k++) {
            std::vector<std::string> f = fields(lines[k + 1]);
            ASSERT_EQ(f.size(), 27u) << lines[k + 1];
            EXPECT_EQ(f[0], std::to_string(k));
            // table II leaves out the last two points
            bool tableii = k + 2 < points;
            // Checks both directions at once: a cell is empty exactly when it belongs to table II
            // and to one of the last two points. For n = 3 that means fields 22 to 26 at k = 26
            // and 27, and nothing else.
            for (size_t n = 1; n < f.size(); n++)
                EXPECT_EQ(f[n].empty(), n >= 22 && !tableii) << "k " << k << " column " << n;
        }
    }
}

// Every cell against the report's printed row for that point, through the
// format the report prints it with.
TEST(Profiles, CsvValuesAreThoseTheReportPrints)
{
    struct Column {
        int csv;             // field of the CSV row
        const char* table;   // heading line of the report table
        int skip;            // lines from the heading to the first row
        int token;           // blank-separated token of the report row
        const char* format;
    };
    // Field 7 and the table II fields are missing here because their report text does not split
    // evenly into tokens; they are checked separately in the test. Field 6 has the comma in its
    // format because the report prints one straight after the number.
    static const Column columns[] = {
        {1, "VARIABLES FROM CENTER TO SURFACE I - 1st order", 4, 0, "%e"},
        {2, "VARIABLES FROM CENTER TO SURFACE I - 1st order", 4, 1, "%e"},
        {3, "VARIABLES FROM CENTER TO SURFACE I - 1st order", 4, 2, "%e"},
        {4, "VARIABLES FROM CENTER TO SURFACE I - 1st order", 4, 3, "%e"},
        {5, "VARIABLES FROM CENTER TO SURFACE I - 1st order", 4, 4, "%.0f"},
        {6, "NUCLEAR REACTIONS MAP", 8, 0, "%e,"},
        {8, "ABUNDANCES: 2nd order", 9, 1, "%f"},
        {9, "ABUNDANCES: 2nd order", 9, 2, "%1.5f"},
        {10, "ABUNDANCES: 2nd order", 9, 3, "%1.5f"},
        {11, "ABUNDANCES: 2nd order", 9, 4, "%1.5f"},
        {12, "ABUNDANCES: 2nd order", 9, 5, "%1.5f"},
        {13, "ABUNDANCES: 2nd order", 9, 6, "%1.5f"},
        {14, "ABUNDANCES: 2nd order", 9, 7, "%1.8f"},
        {15, "ABUNDANCES: 2nd order", 9, 8, "%1.8f"},
        {16, "OPACITY FROM CENTER TO SURFACE", 4, 0, "%e"},
        {17, "OPACITY FROM CENTER TO SURFACE", 4, 1, "%e"},
        {18, "OPACITY FROM CENTER TO SURFACE", 4, 2, "%e"},
        {19, "OPACITY FROM CENTER TO SURFACE", 4, 3, "%e"},
        {20, "OPACITY FROM CENTER TO SURFACE", 4, 4, "%e"},
        {21, "OPACITY FROM CENTER TO SURFACE", 4, 5, "%e"},
    };
    const char* tableii = "VARIABLES FROM CENTER TO SURFACE II";
    struct Case {
        std::string what;
        Star star;
    } cases[] = {{"n=3", sunlike("0")}, {"n=1.5", sunlike("1")}, {"hot n=1.5", hotstar("1")}};
    // Counted over all the stars and tested at the end, so the test cannot pass without having met
    // both kinds of table II row.
    int saturatedrows = 0, plainrows = 0;
    for (const Case& c : cases) {
        RunResult run = runpelor(modelanswers(c.star) + "18\n", profilesoption());
        std::vector<std::string> report = splitlines(run.file("pelor.txt"));
        std::vector<std::string> lines = splitlines(run.file(csvname));
        // Also keeps points at 2 or more, so that points - 2 further down does not wrap around as
        // an unsigned number.
        ASSERT_GT(lines.size(), 2u) << c.what;
        size_t points = lines.size() - 1;
        for (const Column& col : columns) {
            std::vector<std::string> rows = rowsafter(report, col.table, col.skip);
            ASSERT_GE(rows.size(), points);
            for (size_t k = 0; k < points; k++) {
                std::string cell = fields(lines[k + 1])[col.csv];
                std::vector<std::string> printed = tokens(rows[k]);
                ASSERT_GT(printed.size(), (size_t)col.token) << rows[k];
                // The cell is read back as a double and printed again in the report's format, so
                // the two agree when they round to the same digits; the CSV itself carries more of
                // them.
                EXPECT_EQ(print(col.format, std::strtod(cell.c_str(), nullptr)),
                          printed[col.token])
                    << c.what << " k " << k << " column " << col.csv;
            }
        }
        // the reactions map's temperature sits in "[T=%e K]"
        std::vector<std::string> map = rowsafter(report, "NUCLEAR REACTIONS MAP", 8);
        for (size_t k = 0; k < points; k++) {
            std::string cell = fields(lines[k + 1])[7];
            EXPECT_NE(map[k].find("[T=" + print("%e", std::strtod(cell.c_str(), nullptr)) + " K]"),
                      std::string::npos)
                << c.what << " k " << k;
        }
        // table II: a saturated row prints L_radiative before " *" and a
        // convective 0.000000
        std::vector<std::string> rows = rowsafter(report, tableii, 6);
        for (size_t k = 0; k + 2 < points; k++) {
            std::vector<std::string> f = fields(lines[k + 1]);
            std::vector<std::string> printed = tokens(rows[k]);
            ASSERT_GE(printed.size(), 5u) << rows[k];
            bool saturated = printed[3] == "*";
            if (saturated) {
                // Dropping the star moves the later tokens back by one, so that both kinds of row
                // line up with fields 22 to 26.
                printed.erase(printed.begin() + 3);
                saturatedrows++;
                EXPECT_EQ(f[26], "0");
            } else {
                plainrows++;
            }
            const char* formats[] = {"%f", "%f", "%e", "%e", "%f"};
            for (int n = 0; n < 5; n++)
                EXPECT_EQ(print(formats[n], std::strtod(f[22 + n].c_str(), nullptr)), printed[n])
                    << c.what << " table II k " << k << " column " << 22 + n;
        }
        // The line straight after the last printed row: with 28 points the rows are 0 to 25 and
        // the note is row 26.
        EXPECT_EQ(rows[points - 2], "Last 2 table entries omitted.") << c.what;
        // the table I centre holds the model's central values
        std::vector<std::string> centre = fields(lines[1]);
        EXPECT_NE(run.file("pelor.txt").find("Central temperature = "
                                             + print("%e", std::strtod(centre[3].c_str(), nullptr))
                                             + " degrees Kelvin.\n"),
                  std::string::npos)
            << c.what;
    }
    EXPECT_GT(saturatedrows, 0);
    EXPECT_GT(plainrows, 0);
}

// The number after `name` in a report line, 0 when the line is missing.
double reportvalue(const std::string& report, const std::string& name)
{
    // strtod() skips blanks and stops at the first character that is not part of the number, so a
    // unit or a full stop after it does no harm. A missing name gives 0, and a ratio formed with
    // it then fails the nearness checks.
    size_t at = report.find(name);
    return at == std::string::npos ? 0.0 : std::strtod(report.c_str() + at + name.size(), nullptr);
}

// How many rows of the CSV have a positive finite value in column n.
size_t positive(const std::vector<std::string>& lines, size_t n)
{
    size_t total = 0;
    for (size_t row = 1; row < lines.size(); row++) {
        double v = std::strtod(fields(lines[row])[n].c_str(), nullptr);
        // NaN and infinity are excluded as well as 0, and an empty cell reads as 0, so the count
        // equals the number of points a logarithmic curve can show.
        if (std::isfinite(v) && v > 0.0)
            total++;
    }
    return total;
}

TEST(Profiles, SvgIsWellFormedWithALinearAndALogarithmicPanel)
{
    struct Case {
        std::string structure;
        std::string title;
    } cases[] = {{"0", "n=3"}, {"1", "n=1.5"}};
    for (const Case& c : cases) {
        Star s = sunlike(c.structure);
        // Holds all five characters that XML has named entities for. The report must show them as
        // typed, the SVG must show them escaped.
        s.name = "A&B<\"x'>";
        RunResult run = runpelor(modelanswers(s) + "18\n", profilesoption());
        std::string svg = run.file(svgname);
        ASSERT_FALSE(svg.empty());
        expectwellformed(run, svgname);
        std::string fault;
        std::vector<XmlElement> doc = parsexml(svg, fault);
        ASSERT_EQ(fault, "");
        EXPECT_EQ(svg.find("A&B"), std::string::npos);
        std::string report = run.file("pelor.txt");
        EXPECT_NE(report.find("Starname = A&B<\"x'>.\n"), std::string::npos);
        size_t title = svg.find("<title>");
        ASSERT_NE(title, std::string::npos);
        // Taken from the raw text and not from the parsed element, because the parser would undo
        // the very escaping that is being checked.
        std::string titletext = svg.substr(title, svg.find("</title>") - title);
        EXPECT_NE(titletext.find("A&amp;B&lt;&quot;x&apos;&gt;"), std::string::npos) << titletext;
        EXPECT_NE(titletext.find(c.title), std::string::npos) << titletext;

        // the linear panel: four curves, one vertex per point of the table
        std::vector<std::string> lines = splitlines(run.file(csvname));
        size_t points = lines.size() - 1;
        int linear = byid(doc, "linear-panel"), log = byid(doc, "log-panel");
        ASSERT_GE(linear, 0);
        ASSERT_GE(log, 0);
        EXPECT_EQ(doc[linear].name, "g");
        // Four curves in the linear panel and three in the logarithmic one, with no polyline
        // outside the two.
        EXPECT_EQ(count(svg, "<polyline"), 7u);
        std::vector<const XmlElement*> curves = below(doc, linear, "polyline");
        ASSERT_EQ(curves.size(), 4u);
        // The fourth curve is the luminosity, which comes from table II and so lacks the last two
        // points: 23 vertices against 21 for n = 1.5.
        for (int curve = 0; curve < 4; curve++)
            EXPECT_EQ(vertices(*curves[curve]), curve < 3 ? points : points - 2) << curve;

        // the logarithmic panel: T, rho and P where they are positive, the
        // same colours, decades down to below the lowest value drawn
        std::vector<const XmlElement*> logcurves = below(doc, log, "polyline");
        ASSERT_EQ(logcurves.size(), 3u);
        for (int curve = 0; curve < 3; curve++) {
            // The curves are drawn with temperature first, while the CSV has density before
            // temperature, hence 3, 2, 4.
            const size_t column[] = {3, 2, 4}; // temperature, density, pressure
            EXPECT_EQ(vertices(*logcurves[curve]), positive(lines, column[curve])) << curve;
            EXPECT_EQ(logcurves[curve]->attrs.at("stroke"), curves[curve]->attrs.at("stroke"));
        }
        double lowest = 0.0;
        for (size_t row = 1; row < lines.size(); row++) {
            std::vector<std::string> f = fields(lines[row]);
            std::vector<std::string> centre = fields(lines[1]);
            for (int n : {2, 3, 4}) {
                double ratio = std::strtod(f[n].c_str(), nullptr) / std::strtod(centre[n].c_str(), nullptr);
                // A surface value of 0 has no logarithm and is skipped; it would otherwise pull
                // the minimum to minus infinity.
                if (ratio > 0.0)
                    lowest = std::min(lowest, std::log10(ratio));
            }
        }
        EXPECT_LT(lowest, -2.0) << "the envelope lies decades below the centre";
        std::vector<int> decades;
        for (const XmlElement* t : below(doc, log, "tspan"))
            decades.push_back(std::atoi(t->text.c_str()));
        ASSERT_GE(decades.size(), 2u);
        // The labels may be spaced by more than one decade, but the spacing must be even and the
        // last label must be 0, the central value.
        int step = decades[1] - decades[0];
        EXPECT_GE(step, 1);
        for (size_t n = 1; n < decades.size(); n++)
            EXPECT_EQ(decades[n], decades[n - 1] + step);
        EXPECT_EQ(decades.back(), 0);
        // Allows for the spacing of the labels. With a lowest value of -7.3 and a step of 2 the
        // first label may be -10, -8 or -6; an axis that stops at -4 or reaches down to -12 fails.
        EXPECT_LE(decades.front(), lowest + step);
        EXPECT_GT(decades.front(), lowest - step - 1);

        // the central values the curves are scaled by, as the report prints them
        int central = byid(doc, "central-values");
        ASSERT_GE(central, 0);
        double tc, rhoc, pc, l;
        // All four numbers must be read, which fixes the wording and the units of the line along
        // with its values.
        ASSERT_EQ(std::sscanf(doc[central].text.c_str(), "Tc = %lf K, rho_c = %lf kg/m^3, P_c = %lf N/m^2, L = %lf Lsun",
                              &tc, &rhoc, &pc, &l),
                  4)
            << doc[central].text;
        // The search text spans two lines so that the number is the one under the bolometric
        // heading, and not some other "L/Lsun = " in the report.
        double lmr = reportvalue(report, "After bolometric corrections, the LMR quantities are:\nL/Lsun = ");
        // A relative tolerance, which leaves room for the label being rounded more coarsely than
        // the report.
        EXPECT_NEAR(tc / reportvalue(report, "Central temperature = "), 1.0, 1e-3);
        EXPECT_NEAR(rhoc / reportvalue(report, "Central density = "), 1.0, 1e-3);
        EXPECT_NEAR(pc / reportvalue(report, "Central pressure = "), 1.0, 1e-3);
        EXPECT_NEAR(l / lmr, 1.0, 1e-3);
        EXPECT_NE(titletext.find(doc[central].text), std::string::npos) << titletext;

        // one legend for both panels, naming what the luminosity curve is
        int legend = byid(doc, "legend");
        ASSERT_GE(legend, 0);
        std::vector<std::string> entries = textsbelow(doc, legend);
        EXPECT_EQ(entries, (std::vector<std::string>{"T / Tc (temperature)", "rho / rhoc (density)",
                                                     "P / Pc (pressure)", "L(r) / L (luminosity)",
                                                     "nuclear L(r) over the star's L"}));
        // The '>' ties each label to the start of an element's text, so a second legend in either
        // panel would raise the count to 2.
        for (const char* label : {">T / Tc", ">rho / rhoc", ">P / Pc", ">L(r) / L"})
            EXPECT_EQ(count(svg, label), 1u) << label;
        EXPECT_EQ(svg.find("not drawn"), std::string::npos);
        EXPECT_EQ(svg.find("nan"), std::string::npos);
        // the n = 1.5 table ends at the surface, where T, rho and P are 0
        bool zeros = positive(lines, 2) < points;
        EXPECT_EQ(zeros, c.structure == "1");
        std::vector<std::string> notes = textsbelow(doc, byid(doc, "log-notes"));
        // Asks for exactly one note when zeros were left out and none otherwise. When there is no
        // group of notes the list is empty, which counts as none.
        EXPECT_EQ(std::count(notes.begin(), notes.end(), "Points of 0 or below are left out."), zeros ? 1 : 0);
    }
}

TEST(Profiles, NonFiniteValuesStayReadable)
{
    // A negative distance has no logarithm: every derived value is a NaN.
    Star s;
    s.distance = "2 -5";
    RunResult run = runpelor(modelanswers(s) + "18\n", profilesoption());
    std::string csv = run.file(csvname);
    ASSERT_FALSE(csv.empty());
    EXPECT_NE(run.file("pelor.txt").find("nan"), std::string::npos);
    EXPECT_NE(csv.find(",nan"), std::string::npos);
    // The sign of a NaN carries no meaning and printf may show it, so the CSV has to spell every
    // NaN the same way.
    EXPECT_EQ(csv.find("-nan"), std::string::npos);
    std::string svg = run.file(svgname);
    expectwellformed(run, svgname);
    std::string fault;
    std::vector<XmlElement> doc = parsexml(svg, fault);
    ASSERT_EQ(fault, "");
    // no curve has a point: none is drawn, each is named in a note instead
    // of a legend entry, and the central values say they are not finite
    EXPECT_EQ(count(svg, "<polyline"), 0u);
    ASSERT_GE(byid(doc, "legend"), 0);
    EXPECT_EQ(textsbelow(doc, byid(doc, "legend")),
              (std::vector<std::string>{"T / Tc has no finite value: not drawn.",
                                        "rho / rhoc has no finite value: not drawn.",
                                        "P / Pc has no finite value: not drawn.",
                                        "L(r) / L has no finite value: not drawn."}));
    ASSERT_GE(byid(doc, "central-values"), 0);
    EXPECT_EQ(doc[byid(doc, "central-values")].text,
              "Tc not finite, rho_c not finite, P_c not finite, L not finite");
    ASSERT_GE(byid(doc, "linear-panel"), 0);
    ASSERT_GE(byid(doc, "log-panel"), 0);
    std::vector<std::string> lineartexts = textsbelow(doc, byid(doc, "linear-panel"));
    std::vector<std::string> logtexts = textsbelow(doc, byid(doc, "log-panel"));
    EXPECT_EQ(std::count(lineartexts.begin(), lineartexts.end(), "No finite values to plot"), 1);
    EXPECT_EQ(std::count(logtexts.begin(), logtexts.end(), "No positive finite values to plot"), 1);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    // The notes in the file say "finite", which does not contain "inf", so this search finds
    // printed infinities and not the wording.
    EXPECT_EQ(svg.find("inf"), std::string::npos);
}

// Profile rows set by fill, written by profileswrite() in a scratch folder;
// gives the CSV and the SVG.
struct Written {
    std::string csv, svg;
};

// Runs in the test process and uses the program's global state, so the order matters: the star's
// values are set, old rows are cleared, fill adds the new ones, and then the files are written.
// fill must be a plain function or a lambda without captures.
Written writeprofilesof(void (*fill)())
{
    Written w;
    char folder[] = "/tmp/pelor-profiles-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        ADD_FAILURE() << "no scratch folder";
        return w;
    }
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(folder) != 0) {
        ADD_FAILURE() << "cannot enter the scratch folder";
        return w;
    }
    writeprofiles = 1;
    starform[0] = 1;
    std::snprintf(sp[0].starname, sizeof sp[0].starname, "Test");
    // The central values that the curves are divided by. The fills below start at this
    // temperature, so their first temperature ratio is 1.
    xtc[0] = 1.0e7;
    xdensitycentral[0] = 100.0;
    xpressurecentral[0] = 1.0e15;
    bclratio[0] = 2.0;
    profilesreset();
    fill();
    profileswrite();
    // Switched off again because the flag is global and later tests share the process.
    writeprofiles = 0;
    // The names are relative, so both files must be read before the working folder is changed
    // back.
    w.csv = readfile(csvname);
    w.svg = readfile(svgname);
    EXPECT_EQ(chdir(previous), 0);
    // Comes after leaving the folder, so that the process is not left in a working directory that
    // no longer exists.
    std::filesystem::remove_all(folder);
    return w;
}

// Vertices of each curve of a panel, in drawing order.
std::vector<size_t> panelvertices(const std::vector<XmlElement>& doc, const std::string& panel)
{
    std::vector<size_t> out;
    int at = byid(doc, panel);
    if (at < 0)
        return {999};
    for (const XmlElement* line : below(doc, at, "polyline"))
        out.push_back(vertices(*line));
    return out;
}

// The writer on its own, with a row of each kind of non-finite value.
TEST(Profiles, WriterSpellsNonFiniteValuesAndSkipsThemInThePlot)
{
    Written w = writeprofilesof([] {
        const double nan = std::nan(""), inf = HUGE_VAL;
        for (int k = 0; k < 4; k++) {
            double r = k / 3.0;
            // Each quantity loses a different point: density at k = 1, temperature at k = 2 and
            // pressure at k = 3. A writer that dropped whole rows, or stopped at the first bad
            // value, would give other vertex counts than the three expected for each.
            profilestablei(k, r, k == 1 ? -nan : 100.0 - 30 * k, k == 2 ? inf : 1.0e7 - 3e6 * k,
                           k == 3 ? -inf : 1.0e15 / (k + 1), 0);
            profilesmap(k, r, 1.0e7);
            profilesabundance(k, r, 0.1, 0.7, 0.28, 0.02, 0.6, 0.25, 0.25 * (k + 1));
            profilesopacity(k, r, 100.0, 1.0, 0.5, 0.25, 0.25);
            // Leaves out the last two of the four points, as the real table II does.
            if (k < 2)
                profilestableii(k, r, k + 1.0, 0.5, 0.0, k + 0.5);
        }
    });
    std::vector<std::string> lines = splitlines(w.csv);
    ASSERT_EQ(lines.size(), 5u);
    // 0.1 appears as 0.10000000000000001: 17 significant digits are enough to read back exactly
    // the same double, and whole numbers stay short.
    EXPECT_EQ(lines[1], "0,0,100,10000000,1000000000000000,0,0,10000000,0,0.10000000000000001,"
                        "0.69999999999999996,0.28000000000000003,0.02,0.59999999999999998,0.25,0.25,"
                        "0,100,1,0.5,0.25,0.25,0,1,0.5,0,0.5");
    EXPECT_EQ(fields(lines[2])[2], "nan");
    EXPECT_EQ(fields(lines[3])[3], "inf");
    // Unlike a NaN, an infinity keeps its sign.
    EXPECT_EQ(fields(lines[4])[4], "-inf");
    // Five empty table II cells at the end of a row leave five commas in a row with nothing after
    // them.
    EXPECT_EQ(lines[4].substr(lines[4].size() - 5), ",,,,,");
    std::string fault;
    std::vector<XmlElement> doc = parsexml(w.svg, fault);
    EXPECT_EQ(fault, "");
    EXPECT_EQ(w.svg.find("nan"), std::string::npos);
    EXPECT_EQ(w.svg.find("inf"), std::string::npos);
    // three finite points of four for T, rho and P, two for L; all of them
    // positive, so the logarithmic panel has the same three
    EXPECT_EQ(panelvertices(doc, "linear-panel"), (std::vector<size_t>{3, 3, 3, 2}));
    EXPECT_EQ(panelvertices(doc, "log-panel"), (std::vector<size_t>{3, 3, 3}));
    EXPECT_EQ(w.svg.find("not drawn"), std::string::npos);
}

TEST(Profiles, CurvesWithNothingToDrawAreLeftOutOfTheLegendWithANote)
{
    // No finite density at all, and a pressure that is finite but never
    // positive, so it has no place on the logarithmic scale.
    Written w = writeprofilesof([] {
        for (int k = 0; k < 4; k++) {
            double r = k / 3.0;
            // The negative pressure still has a place in the linear panel, so that panel draws
            // temperature, pressure and luminosity while the logarithmic one is left with
            // temperature alone.
            profilestablei(k, r, std::nan(""), 1.0e7 - 3e6 * k, -1.0e15 / (k + 1), 0);
            profilestableii(k, r, k + 1.0, 0.5, 0.0, k + 0.5);
        }
    });
    std::string fault;
    std::vector<XmlElement> doc = parsexml(w.svg, fault);
    ASSERT_EQ(fault, "");
    EXPECT_EQ(panelvertices(doc, "linear-panel"), (std::vector<size_t>{4, 4, 4}));
    EXPECT_EQ(panelvertices(doc, "log-panel"), (std::vector<size_t>{4}));
    ASSERT_GE(byid(doc, "legend"), 0);
    EXPECT_EQ(textsbelow(doc, byid(doc, "legend")),
              (std::vector<std::string>{"T / Tc (temperature)", "P / Pc (pressure)", "L(r) / L (luminosity)",
                                        "nuclear L(r) over the star's L",
                                        "rho / rhoc has no finite value: not drawn."}));
    // one legend sample per drawn curve, in the curves' colours
    std::vector<const XmlElement*> linear = below(doc, byid(doc, "linear-panel"), "polyline");
    std::vector<const XmlElement*> samples = below(doc, byid(doc, "legend"), "line");
    // Has to be an ASSERT, because the loop below indexes both lists with the same n.
    ASSERT_EQ(samples.size(), linear.size());
    for (size_t n = 0; n < samples.size(); n++)
        EXPECT_EQ(samples[n]->attrs.at("stroke"), linear[n]->attrs.at("stroke")) << n;
    ASSERT_GE(byid(doc, "log-notes"), 0);
    std::vector<std::string> notes = textsbelow(doc, byid(doc, "log-notes"));
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "P / Pc has no positive value: not drawn here."), 1);
    // The legend already says that the density is not drawn at all, so the logarithmic panel must
    // not repeat it.
    EXPECT_EQ(w.svg.find("rho / rhoc has no positive"), std::string::npos);
    // the temperature falls to 0.1 of its central value: one decade
    std::vector<int> decades;
    for (const XmlElement* t : below(doc, byid(doc, "log-panel"), "tspan"))
        decades.push_back(std::atoi(t->text.c_str()));
    EXPECT_EQ(decades, (std::vector<int>{-1, 0}));
}

TEST(Profiles, UnwritableFileIsNamedAndTheRunGoesOn)
{
    const std::string input = modelanswers(sunlike("0")) + "18\n";
    RunResult plain = runpelor(input);
    for (const std::string& blocked : {csvname, svgname}) {
        RunOptions options = profilesoption();
        // A directory that already has the file's name cannot be replaced by a file, which makes
        // the write fail without relying on permissions that a privileged user would bypass.
        options.setup = [&](const std::string& dir) { std::filesystem::create_directory(dir + "/" + blocked); };
        RunResult run = runpelor(input, options);
        const std::string message = "Cannot write file " + blocked + ".\n";
        EXPECT_EQ(count(run.out, message), 1u) << blocked;
        // With the one message cut out, the console must equal that of a run without the option,
        // so the failure adds nothing else and removes nothing.
        std::string without = run.out;
        size_t at = without.find(message);
        if (at != std::string::npos)
            without.erase(at, message.size());
        EXPECT_EQ(without, plain.out) << blocked;
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.file("pelor.txt"), plain.file("pelor.txt"));
        EXPECT_FALSE(run.exists(blocked + ".tmp"));
        // The failure of one file must not stop the other, whichever of the two comes first.
        const std::string& other = blocked == csvname ? svgname : csvname;
        EXPECT_FALSE(run.file(other).empty()) << other;
    }
}

TEST(Profiles, EveryModelRunRewritesThem)
{
    // a n = 3 model, then the modeler's n = 1.5 model: the files follow the last
    RunResult run = runpelor(modelanswers(sunlike("0")) + modelerinput("1") + "18\n",
                             profilesoption());
    // 23 points and the heading. Rows left over from the n = 3 model, which has 28 points, would
    // make the file longer.
    EXPECT_EQ(splitlines(run.file(csvname)).size(), 24u);
    EXPECT_NE(run.file(svgname).find("<title>PELOR profiles: Modeled, polytrope n=1.5"),
              std::string::npos);
}

} // namespace
