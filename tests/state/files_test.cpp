// Safe file access: regular files only on input; written files replaced by
// rename from a unique temporary, never written through a link.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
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

namespace {

// True when another open of path can take its exclusive lock at once.
bool lockfree(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY);
    bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return free;
}

} // namespace

TEST(ReadRegular, TakesAtMostTheLimit)
{
    scratch s;
    char text[9];
    size_t length;
    struct Case {
        const char* content;
        int result;
        const char* read;
    } cases[] = {{"1234567", 1, "1234567"}, {"12345678", 1, "12345678"}, {"123456789", -1, "12345678"}, {"", 1, ""}};
    for (const Case& c : cases) {
        std::ofstream(s.at("f")) << c.content;
        EXPECT_EQ(readregular(s.at("f").c_str(), text, 8, length), c.result) << c.content;
        EXPECT_EQ(std::string(text, length), c.read) << c.content;
        EXPECT_EQ(text[length], '\0') << c.content;
    }
    ASSERT_EQ(mkfifo(s.at("fifo").c_str(), 0600), 0);
    EXPECT_EQ(readregular(s.at("fifo").c_str(), text, 8, length), 0);
    EXPECT_EQ(readregular("/dev/zero", text, 8, length), 0);
    EXPECT_EQ(readregular(s.at("absent").c_str(), text, 8, length), 0);
}

TEST(NewFile, RemovesOnlyTheTemporariesWhoseWriterIsGone)
{
    scratch s;
    std::string target = s.at("out.txt");
    std::ofstream(s.at("out.txt.tmp-Stale1")) << "left by a killed run";
    std::ofstream(s.at("other.txt.tmp-Stale2")) << "another file's";
    ASSERT_EQ(symlink(s.at("victim").c_str(), s.at("out.txt.tmp-Link00").c_str()), 0);
    newfile live;
    ASSERT_NE(newfileopen(live, target.c_str()), nullptr);
    std::string livename = live.temp;
    // The live temporary survives another writer's clean-up; the stale one
    // does not; a link or another file's temporary is left alone.
    newfile second;
    ASSERT_NE(newfileopen(second, target.c_str()), nullptr);
    EXPECT_NE(std::string(second.temp), livename);
    struct stat st;
    EXPECT_EQ(lstat(livename.c_str(), &st), 0);
    EXPECT_NE(lstat(s.at("out.txt.tmp-Stale1").c_str(), &st), 0);
    EXPECT_EQ(lstat(s.at("out.txt.tmp-Link00").c_str(), &st), 0);
    EXPECT_EQ(lstat(s.at("other.txt.tmp-Stale2").c_str(), &st), 0);
    std::fputs("second", second.fp);
    ASSERT_TRUE(newfilecommit(second, false));
    std::fputs("live", live.fp);
    ASSERT_TRUE(newfilecommit(live, false));
    EXPECT_EQ(slurp(target), "live");
}

TEST(Lock, HeldUntilReleasedAndHandedOverBySave)
{
    scratch s;
    std::string path = s.at("table.txt");
    std::ofstream(path) << "old";
    int lock = lockregular(path.c_str());
    ASSERT_GE(lock, 0);
    EXPECT_FALSE(lockfree(path));
    // A save under the lock: the new file comes locked, the old lock goes.
    newfile f;
    ASSERT_NE(newfileopen(f, path.c_str()), nullptr);
    std::fputs("new", f.fp);
    int newlock = -1;
    ASSERT_TRUE(newfilecommit(f, true, &newlock));
    ASSERT_GE(newlock, 0);
    unlockfile(lock);
    EXPECT_EQ(slurp(path), "new");
    EXPECT_FALSE(lockfree(path));
    unlockfile(newlock);
    EXPECT_TRUE(lockfree(path));

    ASSERT_EQ(mkfifo(s.at("fifo").c_str(), 0600), 0);
    EXPECT_EQ(lockregular(s.at("fifo").c_str()), -1);
    EXPECT_EQ(lockregular(s.at("absent").c_str()), -1);
}
