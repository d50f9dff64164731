// Entry point of the pelor program: command-line options, then the main menu
// loop, or the batch mode. As the one place that picks a front end, this file
// alone of console/ includes one.
#include <cstdlib>

#include "batch/batch.h"
#include "console/console.h"
#include "report/summary.h"
#include "state/state.h"

int main(int argc, char** argv)
{
    std::atexit(closeconsole);
    int done = commandline(argc, argv, batchmain, hrfrommain);
    if (done >= 0)
        return done;
    startupnotes();
    if (writeprofiles == 1)
        summarycapture(); // pelor-summary.csv beside the profiles
    menuloop();
    return 0;
}
