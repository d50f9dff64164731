// Entry point of the pelor program: command-line options, then the main menu loop.
#include <cstdlib>

#include "console/console.h"

int main(int argc, char** argv)
{
    std::atexit(closeconsole);
    int status = commandline(argc, argv);
    if (status >= 0)
        return status;
    startupnotes();
    menuloop();
    return 0;
}
