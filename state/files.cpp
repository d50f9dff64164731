// Safe reading of data files and safe replacement of written files: regular
// files only on input; on output a unique temporary, checked writes and a
// rename into place.
#include "state/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE* openregular(const char* path)
{
    // O_NONBLOCK keeps open() from waiting for a writer on a FIFO.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE* in = fdopen(fd, "r");
    if (in == nullptr)
        close(fd);
    return in;
}

FILE* newfileopen(newfile& f, const char* target)
{
    f.fp = nullptr;
    f.target[0] = '\0';
    f.temp[0] = '\0';
    size_t n = std::strlen(target);
    if (n + 12 > sizeof f.temp)
        return nullptr;
    std::memcpy(f.target, target, n + 1);
    std::memcpy(f.temp, target, n);
    std::memcpy(f.temp + n, ".tmp-XXXXXX", 12);
    // mkstemp creates the name with O_CREAT|O_EXCL: an existing name, a
    // link included, is never opened.
    int fd = mkstemp(f.temp);
    if (fd < 0) {
        f.temp[0] = '\0';
        return nullptr;
    }
    f.fp = fdopen(fd, "w");
    if (f.fp == nullptr) {
        close(fd);
        unlink(f.temp);
        f.temp[0] = '\0';
    }
    return f.fp;
}

// The permission bits a new file would get from fopen: 0666 less the umask.
static mode_t defaultmode()
{
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

// Forces the directory entry of a renamed file to the disk.
static void syncfolder(const char* target)
{
    char folder[4096];
    const char* slash = std::strrchr(target, '/');
    if (slash == nullptr) {
        std::strcpy(folder, ".");
    } else {
        size_t n = slash == target ? 1 : (size_t)(slash - target);
        std::memcpy(folder, target, n);
        folder[n] = '\0';
    }
    int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

bool newfilecommit(newfile& f, bool sync)
{
    if (f.fp == nullptr)
        return false;
    bool ok = std::fflush(f.fp) == 0 && !std::ferror(f.fp);
    int fd = fileno(f.fp);
    if (ok) {
        struct stat st;
        mode_t mode = defaultmode();
        if (lstat(f.target, &st) == 0 && S_ISREG(st.st_mode))
            mode = st.st_mode & 07777;
        ok = fchmod(fd, mode) == 0;
    }
    if (ok && sync)
        ok = fsync(fd) == 0;
    if (std::fclose(f.fp) != 0)
        ok = false;
    f.fp = nullptr;
    if (ok)
        ok = std::rename(f.temp, f.target) == 0;
    if (!ok) {
        unlink(f.temp);
    } else if (sync) {
        syncfolder(f.target);
    }
    f.temp[0] = '\0';
    return ok;
}

void newfileabandon(newfile& f)
{
    if (f.fp != nullptr)
        std::fclose(f.fp);
    f.fp = nullptr;
    if (f.temp[0] != '\0')
        unlink(f.temp);
    f.temp[0] = '\0';
}

bool istemporaryof(const char* name, const char* target)
{
    size_t n = std::strlen(target);
    return std::strncmp(name, target, n) == 0 && std::strncmp(name + n, ".tmp-", 5) == 0 &&
           std::strlen(name + n + 5) == 6;
}
