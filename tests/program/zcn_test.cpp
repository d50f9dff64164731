// zcn, the charge-weighted carbon and nitrogen fraction of the CNO screening,
// is fixed from the abundance file at start-up: an edit made later in the
// same program run changes the table but not zcn.
#include <gtest/gtest.h>

#include "harness/harness.h"

namespace {

const std::string sunrun = "2\n1\n1.581395349e-5\nSun\n0\n-26.74\n1\n5770\n5\n1\n";

std::string line(const std::string& report, const std::string& start)
{
    for (const std::string& l : splitlines(report))
        if (l.compare(0, start.size(), start) == 0 && l.find("Reeves,scr.]") != std::string::npos)
            return l;
    return "";
}

std::string withcarbon(const std::string& text)
{
    std::string edited = text;
    size_t at = edited.find(" C    4.800000");
    edited.replace(at, 14, " C    100.000000");
    return edited;
}

} // namespace

TEST(StartupScreening, ZcnDoesNotFollowLaterEdits)
{
    // A: carbon raised to 100 parts by the editor, then a model run.
    RunResult edited = runpelor("14\n6\n100\n30\n" + sunrun + "18\n");
    // B: the same table already in the file at start-up.
    RunOptions fromfile;
    fromfile.setup = [](const std::string& dir) {
        writefile(dir + "/kv/abundan.txt", withcarbon(readfile(dir + "/kv/abundan.txt")));
    };
    RunResult atstart = runpelor(sunrun + "18\n", fromfile);
    ASSERT_EQ(edited.status, 0);
    ASSERT_EQ(atstart.status, 0);
    std::string a = edited.file("pelor.txt"), b = atstart.file("pelor.txt");
    ASSERT_FALSE(a.empty());
    // Same table, same unscreened CNO luminosity: the fraction X_CN agrees.
    const std::string unscreened = "Carbon cycle only L_CNO/Lsun = ";
    std::string ua, ub;
    for (const std::string& l : splitlines(a))
        if (l.find(unscreened) == 0 && l.find("unscr.") != std::string::npos) ua = l;
    for (const std::string& l : splitlines(b))
        if (l.find(unscreened) == 0 && l.find("unscr.") != std::string::npos) ub = l;
    ASSERT_FALSE(ua.empty());
    EXPECT_EQ(ua, ub);
    // The screening of the CNO cycle still uses the start-up zcn in run A.
    ASSERT_FALSE(line(a, "Carbon cycle only L_CNO/Lsun = ").empty());
    EXPECT_NE(line(a, "Carbon cycle only L_CNO/Lsun = "), line(b, "Carbon cycle only L_CNO/Lsun = "));
}
