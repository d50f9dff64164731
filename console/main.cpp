// Entry point of the pelor program: command-line options, then the main menu loop.
#include <cstdlib>

#include "console/console.h"
#include "report/summary.h"
#include "state/state.h"

int main(int argc, char** argv)
{
    std::atexit(closeconsole);
    int status = commandline(argc, argv);
    if (status >= 0)
        return status;
    if (writeprofiles == 1)
        summarycapture(); // pelor-summary.csv beside the profiles
    menuloop();
    return 0;
}
