// Command-line options around the menu-driven program: usage, version,
// starting a working folder from the installed data, companion profiles.
// Without options the program is the menu loop alone.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

#include "batch/batch.h"
#include "state/state.h"
#include "console/console.h"

namespace fs = std::filesystem;

static const char* const usage =
    "Usage: pelor [--profiles]\n"
    "       pelor --batch FILE|- [--out FILE] [-j N] [--reports DIR [--profiles]]\n"
    "             [--hr FILE.svg] [--opacity N] [--mix N] [--masslaw N]\n"
    "       pelor --init-data DIR\n"
    "       pelor --help | --version\n"
    "\n"
    "PELOR computes the physics of one main-sequence star at a time: from its\n"
    "distance, visual magnitude, spectral type or temperature, class, chemistry\n"
    "and an assumed polytrope it derives luminosity, mass, radius, densities,\n"
    "central pressure and temperature, and integrates fusion, opacity and energy\n"
    "transport shell by shell. It is driven by its numbered menu; answers may be\n"
    "piped to it, one blank-separated token per prompt.\n"
    "\n"
    "Files, relative to the working directory:\n"
    "  kv/kv*.txt        reference pages (read)\n"
    "  kv/abundan.txt    element abundances (read; rewritten by the editor)\n"
    "  pelor.txt         report of the last model (written by every model run)\n"
    "\n"
    "Options:\n"
    "  --profiles        also write pelor-profiles.csv and pelor-profiles.svg\n"
    "                    beside pelor.txt at every model run (or set\n"
    "                    PELOR_PROFILES=1)\n"
    "  --batch FILE      model every star of a CSV catalogue (see the README)\n"
    "  --init-data DIR   copy the installed kv/ into DIR/kv to start a working\n"
    "                    folder (an existing DIR/kv/abundan.txt is kept)\n"
    "  --help            show this text\n"
    "  --version         show the version\n";

// The folder holding this program's executable.
static fs::path exedir()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// The pristine data: ../share/pelor/kv beside an installed binary, else the
// kv/ of the source tree the binary was built from.
static fs::path installeddata()
{
    std::error_code ec;
    fs::path shared = exedir() / ".." / "share" / "pelor" / "kv";
    if (fs::is_directory(shared, ec))
        return shared.lexically_normal();
#ifdef PELOR_SOURCE_KV
    if (fs::is_directory(PELOR_SOURCE_KV, ec))
        return fs::path(PELOR_SOURCE_KV);
#endif
    return fs::path();
}

static int initdata(const char* dir)
{
    fs::path from = installeddata();
    if (from.empty()) {
        std::fprintf(stderr, "pelor: cannot find the installed data folder share/pelor/kv\n");
        return 1;
    }
    fs::path to = fs::path(dir) / "kv";
    std::error_code ec;
    if (fs::exists(to / "abundan.txt", ec)) {
        std::fprintf(stderr, "pelor: %s already exists; not overwritten\n", (to / "abundan.txt").c_str());
        return 1;
    }
    fs::create_directories(to, ec);
    if (!ec)
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::fprintf(stderr, "pelor: cannot copy %s to %s: %s\n", from.c_str(), to.c_str(),
                     ec.message().c_str());
        return 1;
    }
    std::printf("Copied %s to %s.\n", from.c_str(), to.c_str());
    return 0;
}

int commandline(int argc, char** argv)
{
    const char* profiles = std::getenv("PELOR_PROFILES");
    if (profiles != nullptr && std::strcmp(profiles, "1") == 0)
        writeprofiles = 1;
    for (int i = 1; i < argc; i++) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("pelor %s\n", PELOR_VERSION);
            return 0;
        }
        if (arg == "--batch")
            return batchmain(argc - i - 1, argv + i + 1);
        if (arg == "--profiles") {
            writeprofiles = 1;
        } else if (arg == "--init-data") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "pelor: --init-data needs a folder\n%s", usage);
                return 2;
            }
            return initdata(argv[i + 1]);
        } else {
            std::fprintf(stderr, "pelor: unknown option '%s'\n%s", argv[i], usage);
            return 2;
        }
    }
    return -1;
}
