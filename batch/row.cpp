// One catalogue row: its values checked as the dialogue checks its answers,
// turned into the dialogue's answers, the model run by the dialogue itself
// (its console lines go nowhere), and the output row built from the input
// fields and the summary of the report's values.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "batch/batch.h"
#include "batch/batch_private.h"
#include "batch/samples_private.h"
#include "model/model.h"
#include "report/report.h"
#include "report/summary.h"
#include "state/input.h"
#include "state/state.h"

bool rowvalues = false;

namespace {

std::string lower(const std::string& s)
{
    std::string out = s;
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// isnull's test without its trimmed lower-case copy: 4 to 12 bytes that
// are "null" in any case with blanks (spaces, tabs) around it. Most fields
// are numbers, which hold no 'l'.
bool nullfield(const std::string& f)
{
    if (f.size() < 4 || f.size() > 12 || f.find_first_of("lL") == std::string::npos)
        return false;
    size_t b = f.find_first_not_of(" \t"), e = f.find_last_not_of(" \t");
    if (b == std::string::npos || e - b != 3)
        return false;
    static const char word[] = "null";
    for (size_t i = 0; i < 4; i++)
        if (std::tolower(static_cast<unsigned char>(f[b + i])) != word[i])
            return false;
    return true;
}

// A row being checked: its fields by column, the first refusal, and what
// the row was found to give (the star's name, where V and the class came from).
struct checker {
    const batchsetup& setup;
    const csvrecord& rec;
    std::string refusal;
    long row = 0;
    std::string starname, vsource, csource;
    std::string flags; // what the inputs say of the row that the model cannot

    // The field of a column; "null" in any case is a missing value, as an
    // empty field is (archive exports write it so).
    const std::string& field(int column) const
    {
        static const std::string none;
        if (column < 0 || static_cast<size_t>(column) >= rec.fields.size())
            return none;
        const std::string& f = rec.fields[column];
        return nullfield(f) ? none : f;
    }
    // A field with more than blanks in it, and not "null".
    bool present(int column) const
    {
        if (column < 0 || static_cast<size_t>(column) >= rec.fields.size())
            return false;
        const std::string& f = rec.fields[column];
        return f.find_first_not_of(" \t") != std::string::npos && !nullfield(f);
    }
    void refuse(const std::string& why)
    {
        if (refusal.empty())
            refusal = why;
    }
    // The column's number text, or "" with a refusal when it is not a
    // finite decimal number.
    std::string number(int column, const char* name, double& v)
    {
        std::string t = trim(field(column));
        if (t.empty()) {
            refuse(std::string(name) + " is empty; a number is required");
            return "";
        }
        if (!decimal(t)) {
            refuse(std::string(name) + "=" + t + " is not a decimal number");
            return "";
        }
        v = std::strtod(t.c_str(), nullptr);
        if (!std::isfinite(v)) {
            refuse(std::string(name) + "=" + t + " is not a finite number");
            return "";
        }
        return t;
    }
};

// Six significant digits, for messages.
std::string shown(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Text that reads back as exactly v.
std::string exact(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Each step below checks its columns, refusing in c.refusal, and adds the
// dialogue's answers for them to a, in the order the dialogue asks.

// The distances a star can be seen at. Nearer than 1e-5 AU (1,496 km) the
// observer would be inside any star: the smallest known, the white dwarf
// ZTF J1901+1458, is about 4,300 km across (Caiazzo et al. 2021, Nature 595,
// 39; science.ubc.ca/news/astronomers-discover-smallest-white-dwarf-ever).
// Farther than 4.65e10 light-years is beyond the observable universe, whose
// radius is now about 46.5 billion light-years (the particle horizon; Ned
// Wright's cosmology FAQ, astro.ucla.edu/~wright/cosmology_faq.html).
// Only the bounds are judged here, with 1 pc = 3.26156 ly and 1 ly =
// 63241.077 AU; the dialogue converts the value given itself.
const double nearestau = 1e-5;
const double farthestly = 4.65e10;

// The reason the distance v in the dialogue's unit (1 ly, 2 pc, 3 parallax
// in arc-seconds, 4 AU) is none a star can have, or "".
std::string distancebound(const std::string& unit, double v)
{
    double ly = unit == "1" ? v : unit == "2" ? v * 3.26156 : unit == "3" ? 3.26156 / v : v / 63241.077;
    if (!(ly * 63241.077 >= nearestau))
        return " is nearer than 1e-5 AU (1,496 km): inside any star, the smallest known being about 2,100 km "
               "in radius";
    if (!(ly <= farthestly))
        return " is farther than 4.65e10 light-years, the radius of the observable universe";
    return "";
}

// Distance: unit menu answer and value.
void distanceanswer(checker& c, std::vector<std::string>& a)
{
    const batchsetup& s = c.setup;
    struct { int column; const char* name; const char* unit; } units[] = {
        {s.distance_ly, "distance_ly", "1"},     {s.distance_pc, "distance_pc", "2"},
        {s.parallax_arcsec, "parallax_arcsec", "3"}, {s.parallax_mas, "parallax_mas", "3"},
        {s.parallax, "parallax", "3"}, {s.distance_au, "distance_au", "4"},
    };
    int given = 0;
    std::string names;
    for (auto& u : units)
        if (u.column >= 0 && c.present(u.column)) {
            given++;
            names += names.empty() ? u.name : std::string(" and ") + u.name;
        }
    if (given == 0)
        c.refuse("no distance: one of distance_ly, distance_pc, parallax_arcsec, parallax_mas, distance_au is required");
    if (given > 1)
        c.refuse("two distances given (" + names + "); exactly one distance column is allowed");
    for (auto& u : units) {
        if (given != 1 || u.column < 0 || !c.present(u.column))
            continue;
        double v = 0.0;
        std::string t = c.number(u.column, u.name, v);
        if (t.empty())
            return;
        if (u.column == s.parallax_mas || u.column == s.parallax) {
            v = v / 1000.0; // milli-arc-seconds to the dialogue's arc-seconds
            t = exact(v);
        }
        if (!(v > 0)) {
            c.refuse(std::string(u.name) + "=" + trim(c.field(u.column)) + " must be above 0");
            return;
        }
        std::string bound = distancebound(u.unit, v);
        if (!bound.empty()) {
            c.refuse(std::string(u.name) + "=" + trim(c.field(u.column)) + bound);
            return;
        }
        a.push_back(u.unit);
        a.push_back(t);
    }
}

// Name: the dialogue keeps the first 49 bytes. Without a name the star is
// called by the first identifier the row has (source_id, designation, HIP,
// HD), else by its row number; a catalogue with a name column must give
// each star a name or one of those identifiers.
void nameanswer(checker& c, std::vector<std::string>& a)
{
    const batchsetup& s = c.setup;
    struct { int column; const char* prefix; } ids[] = {
        {s.name, ""}, {s.source_id, ""}, {s.designation, ""}, {s.hip, "HIP "}, {s.hd, "HD "},
    };
    std::string name;
    for (auto& id : ids)
        if (name.empty() && c.present(id.column))
            name = id.prefix + (id.column == s.name ? c.field(id.column) : trim(c.field(id.column)));
    if (name.empty() && s.name >= 0)
        c.refuse("name is empty; a name is required");
    else if (name.empty())
        name = "row " + std::to_string(c.row);
    c.starname = name;
    a.push_back(name);
}

// Structure: 0 for n = 3, 1 for n = 1.5.
void structureanswer(checker& c, std::vector<std::string>& a)
{
    std::string structure = trim(c.field(c.setup.structure));
    double index = decimal(structure) ? std::strtod(structure.c_str(), nullptr) : 0.0;
    if (structure.empty() || index == 3.0)
        a.push_back("0");
    else if (index == 1.5)
        a.push_back("1");
    else
        c.refuse("structure=" + structure + " must be 3 or 1.5");
}

// V less the interstellar extinction given with it: a_v, else Gaia's
// azero_gspphot, the monochromatic extinction A_0 at 541.4 nm of GSP-Phot
// (Gaia DR3 documentation, astrophysical_parameters), which lies close to
// A_V. Without either, V is taken as observed, not dereddened.
void extinctionanswer(checker& c, std::string& vtext)
{
    const batchsetup& s = c.setup;
    int column = c.present(s.a_v) ? s.a_v : c.present(s.azero_gspphot) ? s.azero_gspphot : -1;
    if (column < 0 || vtext.empty())
        return;
    double extinction = 0.0;
    std::string t = c.number(column, column == s.a_v ? "a_v" : "azero_gspphot", extinction);
    if (t.empty()) {
        vtext.clear();
        return;
    }
    vtext = exact(std::strtod(vtext.c_str(), nullptr) - extinction);
}

// The apparent visual magnitude: vmag, else the Johnson V of Gaia's
// synthetic photometry, else V from Gaia's G and BP-RP.
void magnitudeanswer(checker& c, std::vector<std::string>& a)
{
    const batchsetup& s = c.setup;
    double vmag = 0.0;
    bool gaia = s.phot_g_mean_mag >= 0 && (c.present(s.phot_g_mean_mag) || c.present(s.bp_rp));
    if (c.present(s.vmag) || (s.v_jkc_mag < 0 && s.phot_g_mean_mag < 0)) {
        c.vsource = "vmag";
        a.push_back(c.number(s.vmag, "vmag", vmag));
    } else if (c.present(s.v_jkc_mag)) {
        c.vsource = "v_jkc_mag";
        a.push_back(c.number(s.v_jkc_mag, "v_jkc_mag", vmag));
    } else if (!gaia) {
        c.refuse("no V: vmag, v_jkc_mag and phot_g_mean_mag with bp_rp are all empty");
        a.push_back("");
    } else {
        c.vsource = "G_BP_RP";
        double g = 0.0, colour = 0.0;
        std::string tg = c.number(s.phot_g_mean_mag, "phot_g_mean_mag", g);
        std::string tc = c.number(s.bp_rp, "bp_rp", colour);
        if (!tg.empty() && !tc.empty() && !gaiacolourvalid(colour)) {
            c.refuse("bp_rp=" + tc + " is outside -0.5 to 5.0 (the colours the Gaia G to V relation holds for)");
            tg.clear();
        }
        a.push_back(tg.empty() || tc.empty() ? "" : exact(gaiav(g, colour)));
        // Redder than BP-RP = 3 (M4 V and later) the relation makes V
        // 0.16 to 0.30 mag fainter than the dwarf sequence's V for the same
        // colour (Pecaut and Mamajek 2013 with E. Mamajek's updated table of
        // dwarf colours, G - V and BP - RP columns), 5 to 10 times its own
        // 0.03 mag scatter.
        if (!tg.empty() && !tc.empty() && colour > 3.0)
            c.flags = "gaia_v_red_end";
    }
    extinctionanswer(c, a.back());
}

// The spectral letter and a subclass 0 to 10 after it: a letter followed
// by a decimal number as the dialogue reads it, or a whole MK type, whose
// luminosity class is returned in lclass ("" when it has none).
void spectraltype(checker& c, const std::string& sp, std::string& sub, std::string& lclass)
{
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(sp[0])));
    lclass.clear();
    if (decimal(sub)) {
        // strchr would find a NUL letter as the list's terminator.
        if (letter == '\0' || std::strchr("OBAFGKMV", letter) == nullptr)
            c.refuse("spectral=" + sp + " has an unknown letter; use O, B, A, F, G, K, M or V");
        // A type's subclass is digits with a point (G2, K1.5), never a power of ten.
        if (sub.find_first_of("eE") != std::string::npos)
            c.refuse("spectral=" + sp + " has a subclass with an exponent; the subclass 0 to 10 is "
                     "digits with an optional point");
        double n = std::strtod(sub.c_str(), nullptr);
        if (!(n >= 0.0 && n <= 10.0))
            c.refuse("spectral=" + sp + " has a subclass outside 0 to 10");
        return;
    }
    mktype t = mkparse(sp);
    if (!t.fault.empty())
        c.refuse("spectral=" + sp + " " + t.fault);
    sub = t.subclass;
    lclass = t.lclass;
}

// The class menu's answer: 1 I, 2 II, 3 III, 4 IV, 5 ZAMS, 6 VI, 7 VII, 8 V
// (8 when no class is given).
std::string classmenu(checker& c, const std::string& lclass)
{
    std::string menu = "8";
    if (lclass.empty())
        return menu;
    std::string upper = lclass;
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    size_t roman = upper.find_first_not_of("IV");
    std::string numeral = upper.substr(0, roman);
    std::string suffix = roman == std::string::npos ? "" : lclass.substr(roman);
    bool suffixok = true;
    for (char ch : suffix)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '/' && ch != '+')
            suffixok = false;
    static const char* const numerals[] = {"I", "II", "III", "IV", "ZAMS", "VI", "VII", "V"};
    menu.clear();
    if (upper == "ZAMS")
        menu = "5";
    else if (suffixok)
        for (int k = 0; k < 8; k++)
            if (numeral == numerals[k])
                menu = std::to_string(k + 1);
    if (menu.empty())
        c.refuse("class=" + lclass + " is not one of I, II, III, IV, V, VI, VII, ZAMS");
    return menu;
}

// Temperature, or spectral type and class. The class is the class
// column's, else the numeral of the type, else V.
void temperatureanswers(checker& c, std::vector<std::string>& a)
{
    const batchsetup& s = c.setup;
    // teff_gspphot stands for teff where teff is not given.
    int teffcolumn = c.present(s.teff) || !c.present(s.teff_gspphot) ? s.teff : s.teff_gspphot;
    const char* teffname = teffcolumn == s.teff_gspphot && s.teff_gspphot >= 0 ? "teff_gspphot" : "teff";
    bool hasspectral = c.present(s.spectral), hasteff = c.present(teffcolumn);
    std::string lclass = trim(c.field(s.lclass));
    if (hasspectral == hasteff)
        c.refuse(hasspectral ? std::string("spectral and ") + teffname + " both given; exactly one is allowed"
                             : "neither spectral nor teff given; exactly one is required");
    c.csource = lclass.empty() ? "default V" : "class";
    if (hasteff) {
        if (!lclass.empty())
            c.refuse("class=" + lclass + " is given with teff; a class goes with spectral only");
        double t = 0.0;
        a.push_back("1");
        std::string text = c.number(teffcolumn, teffname, t);
        if (!text.empty() && !(t > 0.0))
            c.refuse(std::string(teffname) + "=" + text + " must be above 0 K");
        a.push_back(text);
    } else if (hasspectral) {
        std::string sp = trim(c.field(s.spectral));
        std::string sub = trim(sp.substr(1)), typeclass;
        spectraltype(c, sp, sub, typeclass);
        if (lclass.empty() && !typeclass.empty()) {
            lclass = typeclass;
            c.csource = "spectral";
        }
        std::string menu = classmenu(c, lclass);
        a.push_back("2");
        a.push_back(std::string(1, sp[0]));
        a.push_back(sub);
        a.push_back(menu);
    }
}

// Custom X, Y and CNO share, held to the dialogue's own tests in its order
// and arithmetic.
void customanswers(checker& c, std::vector<std::string>& a)
{
    const batchsetup& s = c.setup;
    double xx = 0.0, yy = 0.0, cno = 0.0;
    std::string tx = c.number(s.x, "x", xx);
    std::string ty = c.number(s.y, "y", yy);
    std::string tc = c.number(s.xcno, "xcno", cno);
    if (c.refusal.empty()) {
        double z = 1 - xx - yy;
        if (!(xx >= 0 && xx <= 1.0))
            c.refuse("x=" + tx + " must be within 0 to 1");
        else if (!(yy >= 0))
            c.refuse("y=" + ty + " is below 0; a mass fraction cannot be negative");
        else if (!(cno >= 0))
            c.refuse("xcno=" + tc + " is below 0; a mass fraction cannot be negative");
        else if (!(z >= 0 && z <= 1.0))
            c.refuse("y=" + ty + " gives Z = 1 - x - y = " + shown(z) + ", outside 0 to 1");
        else if (!(cno <= z))
            c.refuse("xcno=" + tc + " is above Z = 1 - x - y = " + shown(z));
    }
    a.push_back("3");
    a.push_back(tx);
    a.push_back(ty);
    a.push_back(tc);
}

// Chemistry: a table option, the abundance table or custom.
void chemistryanswers(checker& c, std::vector<std::string>& a)
{
    const batchsetup& s = c.setup;
    std::string chem = lower(trim(c.field(s.chemistry)));
    bool custom = chem == "custom" || chem == "3";
    bool anyxyz = c.present(s.x) || c.present(s.y) || c.present(s.xcno);
    if (chem.empty())
        chem = "5";
    if (custom) {
        customanswers(c, a);
    } else if (chem == "1" || chem == "2" || chem == "4" || chem == "5" || chem == "6") {
        if (anyxyz)
            c.refuse("x, y and xcno go with chemistry custom only (chemistry=" + chem + ")");
        a.push_back(chem);
        if (chem == "6")
            a.push_back("30"); // leave the abundance table as it is
    } else {
        c.refuse("chemistry=" + trim(c.field(s.chemistry)) + " must be 1, 2, 4, 5, 6 or custom");
    }
}

// The dialogue's answers for a valid row, or a refusal in c.refusal.
std::vector<std::string> answers(checker& c)
{
    std::vector<std::string> a;
    distanceanswer(c, a);
    nameanswer(c, a);
    structureanswer(c, a);
    magnitudeanswer(c, a);
    temperatureanswers(c, a);
    chemistryanswers(c, a);
    // The luminosity check's question (continue) and the closing question.
    a.push_back("1");
    a.push_back("1");
    return a;
}

// The report's file name for a row: ROW-NAME.txt with NAME reduced to
// letters, digits, '-', '_' and '.', so that it stays in the folder.
std::string reportpath(const std::string& dir, long number, const char* name)
{
    std::string file = std::to_string(number) + "-";
    for (const char* p = name; *p != '\0'; p++)
        if (std::isalnum(static_cast<unsigned char>(*p)) || *p == '-' || *p == '_' || *p == '.')
            file += *p;
    return dir + "/" + file + ".txt";
}

// Points the report at the row's file in the --reports folder, kept in
// path (which must outlive the run), or at none. The name is cut as the
// dialogue stores it.
void reportto(const batchsetup& setup, long number, const std::string& name, std::string& path)
{
    if (!setup.reportdir.empty()) {
        char stored[sizeof sp[0].starname];
        size_t n = name.copy(stored, sizeof stored - 1);
        stored[n] = '\0';
        path = reportpath(setup.reportdir, number, stored);
        reportfilename = path.c_str();
        status = -1; // the report's close result, 0 once it is written
    } else {
        reportfilename = nullptr;
    }
}

// The dialogue asked more questions than the row has answers: the row's
// checks and the dialogue's disagree, a fault of this program. The model
// is abandoned by unwinding out of the dialogue (no file is open while it
// asks), and the row is refused; the next row's dialogue starts afresh.
struct disagreement {};
[[noreturn]] void listended()
{
    throw disagreement();
}

const char* const disagreed = "internal error: the dialogue and the row's answers disagree";

// The CSV field that begins at text[at], as csvfield wrote it: quoted with
// its quotes doubled, or plain up to the next comma.
std::string fieldat(const std::string& text, size_t at)
{
    std::string out;
    if (at < text.size() && text[at] == '"') {
        for (size_t i = at + 1; i < text.size(); i++) {
            if (text[i] == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"')
                    i++;
                else
                    break;
            }
            out += text[i];
        }
        return out;
    }
    size_t end = text.find(',', at);
    return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

size_t resultcolumns()
{
    static size_t n = 0;
    if (n == 0) {
        n = 1;
        for (char ch : summaryheader())
            if (ch == ',')
                n++;
    }
    return n;
}

} // namespace

// The row's input fields as given (a short row's missing ones empty), each
// followed by its comma. ECSV writes a missing value as an empty field, and
// quotes a first field that would read as a comment line.
void inputfields(const batchsetup& setup, const csvrecord& rec, std::string& line)
{
    for (size_t field = 0; field < setup.ncolumns; field++) {
        bool given = field < rec.fields.size() && !(setup.ecsv && isnull(rec.fields[field]));
        const std::string text = given ? rec.fields[field] : std::string();
        if (field == 0 && setup.ecsv && text.compare(0, 1, "#") == 0 && text.find('"') == std::string::npos)
            line += '"' + text + '"';
        else
            csvfield(line, text);
        line += ',';
    }
}

void batchrefuse(const batchsetup& setup, const csvrecord& rec, const std::string& why, rowresult& result)
{
    result = rowresult();
    result.refused = true;
    inputfields(setup, rec, result.line);
    std::string tail = "refused,";
    csvfield(tail, why);
    tail.append(resultcolumns(), ',');
    result.line += setup.ecsv || !setup.keep.empty() ? outputtail(setup, tail) : tail;
    result.line += '\n';
}

std::string batchheader(const std::vector<std::string>& header, const batchsetup& setup)
{
    std::string out;
    for (const std::string& f : header) {
        csvfield(out, f);
        out += ',';
    }
    if (setup.keep.empty()) {
        out += "status,message," + summaryheader() + "\n";
        return out;
    }
    out += "status,message";
    std::vector<std::string> names = resultnames();
    for (int kept : setup.keep)
        out += "," + names[kept];
    return out + "\n";
}

void batchrow(const batchsetup& setup, long number, const csvrecord& rec, rowresult& result)
{
    result = rowresult();
    checker check{setup, rec, rec.fault, number, "", "", "", ""};
    if (rec.fields.size() > setup.ncolumns)
        check.refuse("the row has " + std::to_string(rec.fields.size()) + " fields, the header " +
                 std::to_string(setup.ncolumns));
    std::vector<std::string> dialogue;
    if (check.refusal.empty())
        dialogue = answers(check);

    if (!check.refusal.empty()) {
        batchrefuse(setup, rec, check.refusal, result);
        return;
    }

    std::string path;
    reportto(setup, number, check.starname, path);
    summaryclear();
    onlistend = listended;
    answersfrom(&dialogue);
    bool agreed = true;
    try {
        mainseq();
    } catch (const disagreement&) {
        agreed = false;
    }
    // Left: the closing answer, and the luminosity check's when it was not asked.
    if (answersleft() > 1)
        agreed = false;
    answersfrom(nullptr);
    onlistend = nullptr;
    if (!agreed) {
        reportfilename = "pelor.txt";
        batchrefuse(setup, rec, disagreed, result);
        return;
    }
    if (!summaryfilled())
        reportvalues(); // the report file could not be opened: the values all the same
    if (!setup.reportdir.empty() && status != 0)
        result.reportfailed = true;
    reportfilename = "pelor.txt";

    std::string& line = result.line;
    inputfields(setup, rec, line);
    std::string tail = "ok,";
    if (result.reportfailed)
        csvfield(tail, "report file not written: " + path);
    tail += ',';
    summarysources(check.vsource, check.csource);
    std::string flags = setup.rowflags;
    if (!check.flags.empty())
        flags += (flags.empty() ? "" : ";") + check.flags;
    summarybatchflags(flags);
    const size_t flagsat = tail.size(); // summaryfields' first field: the flags
    summaryfields(tail);
    if (rowvalues)
        summaryvalues(result.values);
    line += setup.ecsv || !setup.keep.empty() ? outputtail(setup, tail) : tail;
    line += '\n';
    result.lum = bclratio[0];
    result.teff = surfacetemp[0];
    result.classcode = sp[0].classification;
    result.name = sp[0].starname;
    result.flags = fieldat(tail, flagsat);
    result.defaultclass = check.csource == "default V";
    summarybatchflags("");
}

std::string batchrowcheck(const std::string& csv)
{
    std::vector<std::string> unused;
    return batchrowanswers(csv, unused);
}

std::string batchrowanswers(const std::string& csv, std::vector<std::string>& dialogue)
{
    dialogue.clear();
    FILE* in = fmemopen(const_cast<char*>(csv.data()), csv.size(), "r");
    if (in == nullptr)
        return "the row could not be read";
    csvrecord header, rec;
    bool haveheader = csvread(in, header, true);
    bool haverow = haveheader && csvread(in, rec, false);
    std::fclose(in);
    if (!haverow)
        return "a header line and a row are needed";
    if (!header.fault.empty())
        return header.fault;
    batchsetup setup;
    std::string unusable = batchcolumns(header.fields, setup);
    if (!unusable.empty())
        return unusable;
    // Error columns are read as a run with --samples reads them: a fault
    // there refuses the row before its values are looked at.
    std::string spreadfault = samplecheck(header.fields, rec);
    if (!spreadfault.empty() && rec.fault.empty())
        rec.fault = spreadfault;
    checker check{setup, rec, rec.fault, 1, "", "", "", ""};
    if (rec.fields.size() > setup.ncolumns)
        check.refuse("the row has " + std::to_string(rec.fields.size()) + " fields, the header " +
                     std::to_string(setup.ncolumns));
    if (check.refusal.empty())
        dialogue = answers(check);
    if (!check.refusal.empty())
        dialogue.clear();
    return check.refusal;
}
