// Whole model runs through the MR modeler: the report's table, age, collapse
// and closing sections in their order, their row counts, the core they agree
// on, and none of them on the console.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/harness.h"

namespace {

// Mass, structure code, radius and name: a modeler model in radius mode,
// chemistry shown and left as it is, 10 light years away, class 8.
std::string modelerinput(const std::string& mass, const std::string& form, const std::string& radius,
                         const std::string& name)
{
    return "12 " + mass + " " + form + " 0 " + radius + " 1 30 " + name + " 10 8 0\n18\n";
}

const std::vector<std::string> headings{
    "VARIABLES FROM CENTER TO SURFACE I - 1st order",
    "CONVECTION: VARIABLES FROM CENTER TO SURFACE I-B - 1st order",
    "NUCLEAR REACTIONS MAP, ",
    "  STAR AGE ESTIMATION & MODEL PERTURBATION ANALYSIS",
    "THE HYDROGEN-BURNING CORE - COLLAPSE & ENVELOPE EJECTION PROBLEM",
    "FUSION - NUCLEAR LUMINOSITY MEASURES, ",
    "4th NUCLEAR LUMINOSITY RECAL WITH re-renormalized XYZ(r)",
    "ABUNDANCES: 2nd order SELF-CONSISTENT RENORMALIZED MAP, ",
    "OPACITY FROM CENTER TO SURFACE using 2nd-order abundance map.",
    "VARIABLES FROM CENTER TO SURFACE II - Uses 2nd order abundance map.",
};

// An empty head stands for an empty line.
bool startswith(const std::string& line, const std::string& head)
{
    if (head.empty())
        return line.empty();
    return line.compare(0, head.size(), head) == 0;
}

int findline(const std::vector<std::string>& lines, const std::string& head, int from = 0)
{
    for (int n = from; n < (int)lines.size(); n++)
        if (startswith(lines[n], head))
            return n;
    return -1;
}

// Rows from the line after head up to the first line starting with stop.
std::vector<std::string> rowsafter(const std::vector<std::string>& lines, const std::string& head,
                                   const std::string& stop)
{
    int from = findline(lines, head);
    int to = from < 0 ? -1 : findline(lines, stop, from + 1);
    if (to < 0)
        return {};
    return std::vector<std::string>(lines.begin() + from + 1, lines.begin() + to);
}

} // namespace

TEST(SectionsRun, ModelerStarsWriteEverySectionInOrder)
{
    struct Case {
        std::string mass, form, radius, name;
        int points;
        bool hotcore, helium;
    } cases[] = {
        {"1", "0", "1", "Sun", 28, true, false},
        {"1", "1", "1", "SunN15", 23, false, false}, // 8.3e6 K at the centre
        {"15", "0", "6", "Hot", 28, true, true},
        {"0.1", "0", "0.5", "Cool", 28, false, false},
    };
    for (const Case& c : cases) {
        RunResult run = runpelor(modelerinput(c.mass, c.form, c.radius, c.name));
        ASSERT_EQ(run.status, 0) << c.name;
        std::vector<std::string> lines = splitlines(run.file("pelor.txt"));
        int last = -1;
        for (const std::string& head : headings) {
            int at = findline(lines, head);
            EXPECT_GT(at, last) << c.name << ": " << head;
            EXPECT_EQ(findline(lines, head, at + 1), -1) << c.name << ": " << head;
            EXPECT_EQ(run.out.find(head), std::string::npos) << c.name << ": " << head;
            last = at;
        }

        int n = c.points;
        EXPECT_EQ(rowsafter(lines, " r/Rstar         kg/m**3", "Degeneracy Code").size(), (size_t)n) << c.name;
        EXPECT_EQ(rowsafter(lines, "r/r_star,                dT/dr", "").size(), (size_t)n - 1) << c.name;
        std::vector<std::string> map = rowsafter(lines, "r/Rstar   Helium", "Central degeneracy");
        EXPECT_EQ(map.size(), (size_t)n) << c.name;
        std::vector<std::string> abundances = rowsafter(lines, " k      r/Rstar   rate", "** Marks last core shell");
        EXPECT_EQ(abundances.size(), (size_t)n) << c.name;
        EXPECT_EQ(rowsafter(lines, " r/Rstar       kg/m**3         ktotal", "Opacity Flag = ").size(), (size_t)n)
            << c.name;
        EXPECT_EQ(rowsafter(lines, " r/Rstar               [Maximum]", "Last 2 table entries omitted.").size(),
                  (size_t)n - 2)
            << c.name;

        // the abundance table marks the map's last hydrogen-burning point
        int core = 0;
        bool hot = false;
        for (int k = 0; k < (int)map.size(); k++) {
            if (map[k].find(", H->He [T=") != std::string::npos) {
                core = k;
                hot = true;
            }
        }
        EXPECT_EQ(hot, c.hotcore) << c.name;
        EXPECT_EQ(lines[findline(lines, "** Marks last core shell")],
                  "** Marks last core shell " + std::to_string(core) + ", T > 10**7 deg.K.")
            << c.name;
        int marked = 0;
        for (int k = 0; k < (int)abundances.size(); k++) {
            const std::string& row = abundances[k];
            bool mark = row.size() > 3 && row.compare(row.size() - 3, 3, " **") == 0;
            marked += mark;
            EXPECT_EQ(mark, k == core) << c.name << " " << row;
        }
        EXPECT_EQ(marked, 1) << c.name;

        // a core above 0.64 solar masses turns on helium fusion, twice said
        int helium = 0;
        for (const std::string& line : lines)
            helium += line == "Core > 0.64 solar masses -> Turns on Helium fusion to halt collapse. ELSE:"
                      || line == "Core > 0.64 Msun -> Turns on Helium fusion to halt core collapse,";
        EXPECT_EQ(helium, c.helium ? 2 : 0) << c.name;

        // the report closes with the partition's summary
        int max = findline(lines, "MAX(L_radiative) = ");
        ASSERT_GT(max, 0) << c.name;
        bool saturated = false;
        for (const std::string& row : rowsafter(lines, " r/Rstar               [Maximum]", "Last 2"))
            saturated = saturated || row.find(" L_radiative > L_nuclear.") != std::string::npos;
        EXPECT_EQ(lines.size(), (size_t)max + (saturated ? 3 : 1)) << c.name;
        if (saturated) {
            EXPECT_EQ(lines.back(), " probably due to an error in the opacity model.") << c.name;
        }
    }
}
