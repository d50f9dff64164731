// Transcript-test helper: runs the built pelor program with a scripted
// standard input in a fresh working folder that holds a copy of kv/, and
// returns its console output, exit status and the files it left.
#ifndef PELOR_HARNESS_H
#define PELOR_HARNESS_H

#include <functional>
#include <string>
#include <vector>

struct RunResult {
    std::string out;     // standard output
    std::string err;     // standard error
    int status = -1;     // exit status; -1 when killed or timed out
    std::string dir;     // the working folder (removed with the result)

    // Contents of a file below the working folder ("" when missing).
    std::string file(const std::string& rel) const;
    bool exists(const std::string& rel) const;

    RunResult() = default;
    RunResult(const RunResult&) = delete;
    RunResult& operator=(const RunResult&) = delete;
    RunResult(RunResult&& other) noexcept;
    ~RunResult();
};

struct RunOptions {
    // Called with the working folder after kv/ is copied, before the run.
    std::function<void(const std::string& dir)> setup;
    // Extra environment, "NAME=value" each. SOURCE_DATE_EPOCH=1000000000 and
    // TZ=UTC are set unless overridden here.
    std::vector<std::string> env;
    std::vector<std::string> args;
    int timeoutseconds = 30;
};

RunResult runpelor(const std::string& input, const RunOptions& options = RunOptions());

// Reads a whole file; "" when it cannot be read.
std::string readfile(const std::string& path);
void writefile(const std::string& path, const std::string& text);

// The lines of a text, without their line ends.
std::vector<std::string> splitlines(const std::string& text);

// Path of a fixture below the test folder of a subsystem.
std::string sourcepath(const std::string& rel);

#endif
