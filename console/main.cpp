// Entry point of the pelor program: the main menu loop.
#include "console.h"

int main()
{
    menuloop();
    return 0;
}
