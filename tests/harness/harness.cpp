// Runs the pelor binary under a scripted standard input in a temporary
// working folder, collecting its output with a time limit.
#include "harness.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

std::string readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    // Streaming an empty file sets the fail state on text, but str() still gives "".
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writefile(const std::string& path, const std::string& text)
{
    // Binary mode keeps line ends as given. The parent folder must already exist, as opening a
    // file does not create it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> splitlines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // "a\n\nb" gives "a", "" and "b", while "a\n" gives only "a": a final line end adds no empty
    // line.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string sourcepath(const std::string& rel)
{
    return std::string(PELOR_SOURCE_DIR) + "/" + rel;
}

std::string RunResult::file(const std::string& rel) const
{
    return readfile(dir + "/" + rel);
}

bool RunResult::exists(const std::string& rel) const
{
    std::error_code ec;
    // The error_code form reports a failed lookup as false instead of throwing.
    return fs::exists(dir + "/" + rel, ec);
}

RunResult::RunResult(RunResult&& other) noexcept
    : out(std::move(other.out)), err(std::move(other.err)), status(other.status),
      dir(std::move(other.dir))
{
    // The destructor deletes whatever folder dir names, and a moved-from string has no guaranteed
    // content. Without this clear, the old object could delete the folder the new one still uses.
    other.dir.clear();
}

RunResult::~RunResult()
{
    if (!dir.empty()) {
        // An exception leaving a destructor would end the test program, so removal errors go into
        // ec.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
}

RunResult runpelor(const std::string& input, const RunOptions& options)
{
    RunResult result;
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char templ[] = "/tmp/pelor-test-XXXXXX";
    char* made = mkdtemp(templ);
    if (made == nullptr)
        return result;
    // Set before the copy, so that the folder is still removed if the copy or the setup throws.
    result.dir = made;
    fs::copy(sourcepath("kv"), result.dir + "/kv", fs::copy_options::recursive);
    if (options.setup)
        options.setup(result.dir);

    int inpipe[2], outpipe[2], errpipe[2];
    if (pipe(inpipe) != 0 || pipe(outpipe) != 0 || pipe(errpipe) != 0)
        return result;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(inpipe[0], 0);
        dup2(outpipe[1], 1);
        dup2(errpipe[1], 2);
        // The child must drop its own copy of the input's write end, or it would never see the end
        // of its standard input.
        close(inpipe[0]); close(inpipe[1]);
        close(outpipe[0]); close(outpipe[1]);
        close(errpipe[0]); close(errpipe[1]);
        if (chdir(result.dir.c_str()) != 0)
            _exit(127);
        // Set before options.env is applied, and the loop overwrites, so a caller's value wins.
        setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
        setenv("TZ", "UTC", 1);
        for (const std::string& e : options.env) {
            // Splits at the first "=", so a value may itself contain one; an entry without "=" is
            // skipped.
            size_t eq = e.find('=');
            if (eq != std::string::npos)
                setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        std::vector<char*> argv;
        std::string binary = PELOR_BINARY;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : options.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit leaves the stdio buffers inherited from the parent
        // unflushed, so their text is not written twice.
        _exit(127);
    }
    // While the parent held the write ends of the output pipes, read would never report their end.
    close(inpipe[0]);
    close(outpipe[1]);
    close(errpipe[1]);
    // Writing to a child that has stopped reading now fails with an error instead of killing the
    // test program.
    signal(SIGPIPE, SIG_IGN);
    // A blocking write of long input could deadlock with a child that is itself waiting for its
    // output to be read.
    fcntl(inpipe[1], F_SETFL, O_NONBLOCK);

    size_t written = 0;
    bool inopen = true;
    if (input.empty()) {
        close(inpipe[1]);
        inopen = false;
    }
    bool outopen = true, erropen = true;
    time_t deadline = time(nullptr) + options.timeoutseconds;
    bool timedout = false;
    char buf[65536];
    while (outopen || erropen) {
        struct pollfd fds[3];
        int n = 0;
        int outi = -1, erri = -1, ini = -1;
        // Only open pipes are polled, packed from index 0; an index left at -1 marks a closed one.
        if (outopen) { fds[n] = {outpipe[0], POLLIN, 0}; outi = n++; }
        if (erropen) { fds[n] = {errpipe[0], POLLIN, 0}; erri = n++; }
        if (inopen) { fds[n] = {inpipe[1], POLLOUT, 0}; ini = n++; }
        // The 200 ms limit lets the deadline be checked even while the child is silent.
        int ready = poll(fds, n, 200);
        if (time(nullptr) > deadline) {
            timedout = true;
            kill(pid, SIGKILL);
            break;
        }
        if (ready <= 0)
            continue;
        // A hang-up counts too: the read then returns 0 and closes that stream's part of the loop.
        if (outi >= 0 && fds[outi].revents) {
            ssize_t got = read(outpipe[0], buf, sizeof buf);
            if (got > 0) result.out.append(buf, got); else outopen = false;
        }
        if (erri >= 0 && fds[erri].revents) {
            ssize_t got = read(errpipe[0], buf, sizeof buf);
            if (got > 0) result.err.append(buf, got); else erropen = false;
        }
        if (ini >= 0 && fds[ini].revents) {
            if (fds[ini].revents & (POLLERR | POLLHUP)) {
                close(inpipe[1]);
                inopen = false;
            } else {
                ssize_t put = write(inpipe[1], input.data() + written, input.size() - written);
                // A partial write moves on by what was taken and EAGAIN tries again later; other
                // errors give up the remaining input.
                if (put > 0)
                    written += put;
                else if (put < 0 && errno != EAGAIN)
                    written = input.size();
                if (written >= input.size()) {
                    close(inpipe[1]);
                    inopen = false;
                }
            }
        }
    }
    if (inopen)
        close(inpipe[1]);
    close(outpipe[0]);
    close(errpipe[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // A child ended by a signal also keeps status -1.
    if (!timedout && WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    return result;
}
