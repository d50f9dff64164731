// Safe file access: regular files only on input; written files replaced by
// rename from a unique temporary, never written through a link.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "state/files.h"

namespace {

// Exercises file handling against a real file system: opening regular files, replacing files
// through temporaries, locking, and sweeping up temporaries left behind. Tests that touch the disk
// do so in a scratch folder of their own, so they do not see each other's files. A write runs in a
// fixed order: newfileopen or namedfileopen fills a newfile, the test writes to its fp, and
// newfilecommit puts the result in place. Afterwards slurp checks the content, lstat or stat the
// kind and mode, and entries that no stray temporary remains.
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

// Follows links and returns an empty string for a file that cannot be opened as well as for an
// empty one, so it cannot prove that a file exists. The tests compare with text that is not empty.
std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts by asking the shell whether the number of names equals 0, then 1, and so on: with two
// files the tries for 0 and 1 fail and 2 is returned. Hidden names count, "." and ".." do not. Ten
// or more entries give -1.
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
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the next step reads it.
    std::ofstream(s.at("page.txt")) << "text";
    // Nobody opens the write end, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(mkfifo(s.at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("page.txt", s.at("link").c_str()), 0);
    FILE* in = openregular(s.at("page.txt").c_str());
    ASSERT_NE(in, nullptr);
    std::fclose(in);
    in = openregular(s.at("link").c_str());
    // A link is accepted because the file it leads to is regular; the kind of the target decides,
    // not the kind of the name.
    ASSERT_NE(in, nullptr);
    std::fclose(in);
    EXPECT_EQ(openregular(s.at("fifo").c_str()), nullptr);
    // On Linux a folder can be opened for reading, so a successful open alone does not prove a
    // regular file.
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
    // Writing through the link would have changed this file; replacing the name leaves it alone.
    EXPECT_EQ(slurp(s.at("victim")), "outside");
    EXPECT_EQ(slurp(s.at("out.txt")), "new");
    struct stat st;
    // lstat looks at the name itself. stat would follow a surviving link to the victim and report
    // a regular file in either case.
    ASSERT_EQ(lstat(s.at("out.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The victim and out.txt; a third entry would be a leftover temporary.
    EXPECT_EQ(entries(s.dir), 2);
}

TEST(NewFile, KeepsThePermissionBitsOfTheFileItReplaces)
{
    scratch s;
    std::ofstream(s.at("out.txt")) << "old";
    // chmod is not subject to the umask, so the mode is exactly 0640. It differs from 0600 and
    // 0644, common modes for a fresh file, so a match shows that the bits were carried over.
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
    // This short text only reaches the stream's buffer, so fputs can succeed although the device
    // takes nothing. The error appears at the flush, which the commit must check before it
    // renames.
    std::fputs("new", f.fp);
    EXPECT_FALSE(newfilecommit(f, false));
    EXPECT_EQ(slurp(s.at("out.txt")), "old");
    EXPECT_EQ(entries(s.dir), 1);
}

// A folder or a device under the target's name is never replaced: the
// write fails before anything is made (as root a rename would otherwise put
// a plain file in place of a device such as /dev/null).
TEST(NewFile, NeverReplacesAFolderOrADevice)
{
    scratch s;
    ASSERT_EQ(mkdir(s.at("folder").c_str(), 0700), 0);
    std::vector<std::string> targets = {s.at("folder")};
    // Making a device node needs privilege. Without it the call fails and the test goes on with
    // the folder alone.
    if (mknod(s.at("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.push_back(s.at("null"));
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        newfile f;
        EXPECT_EQ(newfileopen(f, target.c_str()), nullptr);
        // A commit after a failed open must report failure and do nothing.
        EXPECT_FALSE(newfilecommit(f, false));
    }
    struct stat st;
    // Each target is still there and no temporary was added beside it.
    EXPECT_EQ(entries(s.dir), static_cast<int>(targets.size()));
    if (targets.size() > 1) {
        ASSERT_EQ(lstat(s.at("null").c_str(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST(NewFile, RecognisesItsOwnTemporaries)
{
    // The accepted name has six characters after ".tmp-"; the rejected ones lack that tail, have
    // only three characters, or end differently.
    EXPECT_TRUE(istemporaryof("kv/abundan.txt.tmp-a1B2c3", "kv/abundan.txt"));
    EXPECT_FALSE(istemporaryof("kv/abundan.txt.tmp", "kv/abundan.txt"));
    EXPECT_FALSE(istemporaryof("kv/abundan.txt.tmp-abc", "kv/abundan.txt"));
    EXPECT_FALSE(istemporaryof("kv/abundan.txt.bak", "kv/abundan.txt"));
}

namespace {

// True when another open of path can take its exclusive lock at once.
bool lockfree(const std::string& path)
{
    // flock locks belong to the open file, not the process, so this second open conflicts with a
    // lock held elsewhere in the same test. Closing it drops any lock the probe itself took.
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
    // The limit of 8 used below plus one place for the terminating zero.
    char text[9];
    size_t length;
    struct Case {
        const char* content;
        int result;
        const char* read;
    } cases[] = {{"1234567", 1, "1234567"}, {"12345678", 1, "12345678"}, {"123456789", -1, "12345678"}, {"", 1, ""}};
    // The result is 1 when the whole file fits and -1 when it is longer, with the first part still
    // delivered: nine characters give -1 and "12345678". An empty file is a success of length 0,
    // distinct from the 0 returned below for something that cannot be read.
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
    // No descriptor stays open on this file, so nothing holds a lock on it, just as after a writer
    // was killed.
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
    // The link's target was never created, so stat would fail even with the link in place; lstat
    // sees the link itself.
    EXPECT_EQ(lstat(s.at("out.txt.tmp-Link00").c_str(), &st), 0);
    EXPECT_EQ(lstat(s.at("other.txt.tmp-Stale2").c_str(), &st), 0);
    std::fputs("second", second.fp);
    ASSERT_TRUE(newfilecommit(second, false));
    std::fputs("live", live.fp);
    // Both writers aim at one target and the last commit wins, so the text from the second is
    // replaced whole.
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
    // Starts invalid, so the check after the commit proves that the commit filled it in.
    int newlock = -1;
    ASSERT_TRUE(newfilecommit(f, true, &newlock));
    ASSERT_GE(newlock, 0);
    // The old lock sits on the replaced file, which the name no longer reaches. Releasing it only
    // after the new lock is held leaves no moment when another program could lock the table.
    unlockfile(lock);
    EXPECT_EQ(slurp(path), "new");
    EXPECT_FALSE(lockfree(path));
    unlockfile(newlock);
    EXPECT_TRUE(lockfree(path));

    ASSERT_EQ(mkfifo(s.at("fifo").c_str(), 0600), 0);
    EXPECT_EQ(lockregular(s.at("fifo").c_str()), -1);
    EXPECT_EQ(lockregular(s.at("absent").c_str()), -1);
}

// An output the user names is written where the name leads: through links
// to the real file's folder, and straight into a FIFO or a descriptor.
TEST(NamedFile, FollowsLinksToTheRealTargetsFolder)
{
    scratch s;
    ASSERT_EQ(mkdir(s.at("real").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(s.at("links").c_str(), 0700), 0);
    std::ofstream(s.at("real/old.csv")) << "old";
    ASSERT_EQ(chmod(s.at("real/old.csv").c_str(), 0640), 0);
    // A relative target is resolved from the folder that holds the link, hence the "../".
    ASSERT_EQ(symlink("../real/old.csv", s.at("links/hop").c_str()), 0);
    ASSERT_EQ(symlink("hop", s.at("links/old.csv").c_str()), 0);      // a chain of two
    ASSERT_EQ(symlink("../real/new.csv", s.at("links/new.csv").c_str()), 0); // dangling
    struct { const char* link; const char* real; } cases[] = {
        {"links/old.csv", "real/old.csv"},
        {"links/new.csv", "real/new.csv"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.link);
        newfile f;
        ASSERT_NE(namedfileopen(f, s.at(c.link).c_str()), nullptr);
        // The temporary is beside the real target, not the link.
        std::string folder(f.temp, std::strrchr(f.temp, '/'));
        // Both folders are resolved first because one may be spelled through "links/..". realpath
        // allocates the results, so they are freed below.
        char* real = realpath(folder.c_str(), nullptr);
        char* want = realpath(s.at("real").c_str(), nullptr);
        EXPECT_STREQ(real, want) << f.temp;
        std::free(real);
        std::free(want);
        std::fputs("rows", f.fp);
        ASSERT_TRUE(newfilecommit(f, false));
        EXPECT_EQ(slurp(s.at(c.real)), "rows");
        struct stat st;
        ASSERT_EQ(lstat(s.at(c.link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    struct stat st;
    ASSERT_EQ(stat(s.at("real/old.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The links hop, old.csv and new.csv, with no temporary among them.
    EXPECT_EQ(entries(s.at("links")), 3);
    EXPECT_EQ(entries(s.at("real")), 2);
}

TEST(NamedFile, WritesAFifoOrADescriptorInPlace)
{
    scratch s;
    ASSERT_EQ(mkfifo(s.at("fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("fifo", s.at("tofifo").c_str()), 0);
    // Without O_NONBLOCK this open would wait for a writer. With a reader present, the later open
    // for writing does not block either.
    int reader = open(s.at("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string fdname = "/dev/fd/" + std::to_string(ends[1]);
    struct { std::string name; int from; } cases[] = {
        {s.at("tofifo"), reader},
        {fdname, ends[0]},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        newfile f;
        ASSERT_NE(namedfileopen(f, c.name.c_str()), nullptr);
        EXPECT_TRUE(f.direct);
        std::fputs("rows", f.fp);
        ASSERT_TRUE(newfilecommit(f, false));
        char got[16] = {};
        // The read comes straight after the commit, so the commit must have flushed the stream.
        // One byte is held back to keep the text terminated.
        EXPECT_EQ(read(c.from, got, sizeof got - 1), 4);
        EXPECT_STREQ(got, "rows");
    }
    // The caller's descriptor is still its own, still open.
    EXPECT_NE(fcntl(ends[1], F_GETFD), -1);
    struct stat st;
    ASSERT_EQ(lstat(s.at("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(s.dir), 2);
    // A descriptor open for reading only, or a folder, is no output.
    newfile f;
    std::string readend = "/dev/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(namedfileopen(f, readend.c_str()), nullptr);
    EXPECT_EQ(namedfileopen(f, s.dir.c_str()), nullptr);
    // errno is read directly after the failing call, before another call can change it.
    EXPECT_EQ(errno, EISDIR);
    close(reader);
    close(ends[0]);
    close(ends[1]);
}

TEST(SameFile, OneFileByInodeOrByResolvedName)
{
    scratch s;
    ASSERT_EQ(mkdir(s.at("sub").c_str(), 0700), 0);
    std::ofstream(s.at("a.csv")) << "a";
    std::ofstream(s.at("b.csv")) << "b";
    ASSERT_EQ(link(s.at("a.csv").c_str(), s.at("hard.csv").c_str()), 0);
    ASSERT_EQ(symlink("../a.csv", s.at("sub/soft.csv").c_str()), 0);
    ASSERT_EQ(symlink("../new.csv", s.at("sub/dangling.csv").c_str()), 0);
    // The first three rows can be settled by inode. new.csv does not exist, so its rows depend on
    // the resolved names: "sub/../new.csv" and the dangling link both lead to the same missing
    // file.
    struct { const char* a; const char* b; bool same; } cases[] = {
        {"a.csv", "hard.csv", true},
        {"a.csv", "sub/soft.csv", true},
        {"a.csv", "b.csv", false},
        {"new.csv", "sub/../new.csv", true},
        {"new.csv", "sub/dangling.csv", true},
        {"new.csv", "other.csv", false},
        {"new.csv", "a.csv", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        EXPECT_EQ(samefile(s.at(c.a).c_str(), s.at(c.b).c_str()), c.same);
    }
}

// Matches at the very start of the string, so the sweep has to pass bare names; a full path would
// begin with a slash and never match.
static bool reportlike(const char* target) { return std::strncmp(target, "1-", 2) == 0; }

TEST(NewFile, OneSweepOfAFolderRemovesOnlyAbandonedWantedTemporaries)
{
    scratch s;
    for (const char* name : {"1-a.txt.tmp-AAAAAA", "1-b.txt.tmp-BBBBBB", "notes.tmp-CCCCCC", "1-c.txt"})
        std::ofstream(s.at(name)) << "x";
    newfile held;
    ASSERT_NE(newfileopen(held, s.at("1-d.txt").c_str()), nullptr); // being written: locked
    removestaletemporariesin(s.dir.c_str(), reportlike);
    // Five files less the two abandoned "1-" temporaries. 1-c.txt passes the filter but does not
    // carry a temporary's ending.
    EXPECT_EQ(entries(s.dir), 3); // notes.tmp-CCCCCC, 1-c.txt and the one being written
    EXPECT_TRUE(std::ifstream(s.at("notes.tmp-CCCCCC")).good());
    EXPECT_TRUE(std::ifstream(held.temp).good());
    // What a signal handler calls: the live temporary goes.
    removelivetemporaries();
    EXPECT_FALSE(std::ifstream(held.temp).good());
    // The temporary is already gone by now, so abandoning must cope with a missing file.
    newfileabandon(held);
    // The target 1-d.txt was never committed and so never appears.
    EXPECT_EQ(entries(s.dir), 2);
}
