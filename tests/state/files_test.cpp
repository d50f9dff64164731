// Safe file access: regular files only on input; written files replaced by
// rename from a unique temporary, never written through a link.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "state/files.h"

namespace {

struct scratch {
    std::string dir;
    scratch()
    {
        char tmpl[] = "/tmp/pelor-files-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~scratch() { std::system(("rm -rf " + dir).c_str()); }
    std::string at(const char* name) const { return dir + "/" + name; }
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

int entries(const std::string& dir)
{
    std::string cmd = "test $(ls -A " + dir + " | wc -l) -eq ";
    for (int n = 0; n < 10; n++)
        if (std::system((cmd + std::to_string(n)).c_str()) == 0)
            return n;
    return -1;
}

} // namespace

TEST(OpenRegular, RefusesWhatIsNotARegularFileWithoutBlocking)
{
    scratch s;
    std::ofstream(s.at("page.txt")) << "text";
    ASSERT_EQ(mkfifo(s.at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("page.txt", s.at("link").c_str()), 0);
    FILE* in = openregular(s.at("page.txt").c_str());
    ASSERT_NE(in, nullptr);
    std::fclose(in);
    in = openregular(s.at("link").c_str());
    ASSERT_NE(in, nullptr);
    std::fclose(in);
    EXPECT_EQ(openregular(s.at("fifo").c_str()), nullptr);
    EXPECT_EQ(openregular(s.dir.c_str()), nullptr);
    EXPECT_EQ(openregular("/dev/zero"), nullptr);
    EXPECT_EQ(openregular(s.at("absent").c_str()), nullptr);
}

TEST(NewFile, ReplacesALinkInsteadOfWritingThroughIt)
{
    scratch s;
    std::ofstream(s.at("victim")) << "outside";
    ASSERT_EQ(symlink(s.at("victim").c_str(), s.at("out.txt").c_str()), 0);
    newfile f;
    ASSERT_NE(newfileopen(f, s.at("out.txt").c_str()), nullptr);
    std::fputs("new", f.fp);
    ASSERT_TRUE(newfilecommit(f, true));
    EXPECT_EQ(slurp(s.at("victim")), "outside");
    EXPECT_EQ(slurp(s.at("out.txt")), "new");
    struct stat st;
    ASSERT_EQ(lstat(s.at("out.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(entries(s.dir), 2);
}

TEST(NewFile, KeepsThePermissionBitsOfTheFileItReplaces)
{
    scratch s;
    std::ofstream(s.at("out.txt")) << "old";
    ASSERT_EQ(chmod(s.at("out.txt").c_str(), 0640), 0);
    newfile f;
    ASSERT_NE(newfileopen(f, s.at("out.txt").c_str()), nullptr);
    std::fputs("new", f.fp);
    ASSERT_TRUE(newfilecommit(f, false));
    struct stat st;
    ASSERT_EQ(stat(s.at("out.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(NewFile, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    scratch s;
    std::ofstream(s.at("out.txt")) << "old";
    newfile f;
    ASSERT_NE(newfileopen(f, s.at("out.txt").c_str()), nullptr);
    // Point the temporary's stream at a full device: the flush must fail.
    FILE* full = std::freopen("/dev/full", "w", f.fp);
    ASSERT_NE(full, nullptr);
    f.fp = full;
    std::fputs("new", f.fp);
    EXPECT_FALSE(newfilecommit(f, false));
    EXPECT_EQ(slurp(s.at("out.txt")), "old");
    EXPECT_EQ(entries(s.dir), 1);
}

TEST(NewFile, RenameOntoADirectoryFails)
{
    scratch s;
    ASSERT_EQ(mkdir(s.at("out.txt").c_str(), 0700), 0);
    newfile f;
    ASSERT_NE(newfileopen(f, s.at("out.txt").c_str()), nullptr);
    EXPECT_FALSE(newfilecommit(f, false));
    EXPECT_EQ(entries(s.dir), 1);
}

TEST(NewFile, RecognisesItsOwnTemporaries)
{
    EXPECT_TRUE(istemporaryof("kv/abundan.txt.tmp-a1B2c3", "kv/abundan.txt"));
    EXPECT_FALSE(istemporaryof("kv/abundan.txt.tmp", "kv/abundan.txt"));
    EXPECT_FALSE(istemporaryof("kv/abundan.txt.tmp-abc", "kv/abundan.txt"));
    EXPECT_FALSE(istemporaryof("kv/abundan.txt.bak", "kv/abundan.txt"));
}
