// Page viewers: show one reference page of kv/ on the console, up to its
// first "$" or 2000 characters. Ten serve main-menu entries and end with a
// return prompt; readpmenu shows the MR modeler's help page in its dialogue.
#include <cstdio>

#include "state/files.h"
#include "state/state.h"
#include "console/console.h"

// Shows the page in `path` through `handle`, or prints `message` when the
// file cannot be opened or is not a regular file (a directory or a FIFO of
// that name is not waited on).
static void showpage(FILE*& handle, const char* path, const char* message)
{
    handle = openregular(path);
    if (handle == nullptr) {
        std::printf("%s", message);
        return;
    }
    int count = 0;
    while (count < 2000) {
        int ch = std::getc(handle);
        if (ch == EOF)
            break;
        rdbuf = static_cast<char>(ch);
        count++;
        if (rdbuf == '$')
            break;
        std::printf("%c", rdbuf);
    }
    std::fclose(handle);
    handle = nullptr;
}

static void returnprompt()
{
    std::printf("ENTER any number to return to the main menu: ");
    readtoken();
}

void listmainseq()
{
    showpage(fp4, "kv/kvlistm.txt", "Cannot read file kv/kvlistm.txt.\n");
    returnprompt();
}

void morehelp()
{
    showpage(fp4, "kv/kvhelp.txt", "Cannot read file kv/kvhelp.txt.\n");
    returnprompt();
}

void tsurf()
{
    showpage(fp4, "kv/kvtsurf.txt", "Cannot read file kv/kvtsurf.txt.\n");
    returnprompt();
}

void spectraldata()
{
    showpage(fp4, "kv/kvspect.txt", "Cannot read file kv/kvspect.txt.\n");
    returnprompt();
}

void brighteststars()
{
    showpage(fp4, "kv/kvbrite.txt", "Cannot read file kv/kvbrite.txt.\n");
    returnprompt();
}

void neareststars()
{
    showpage(fp4, "kv/kvnear.txt", "Cannot read file kv/kvnear.txt.\n");
    returnprompt();
}

void whitedwarfs()
{
    showpage(fp4, "kv/kvdwarf.txt", "Cannot read file kv/kvdwarf.txt.\n");
    returnprompt();
}

void mstars()
{
    showpage(fp2, "kv/kvmnseq.txt", "Cannot read file kv/kvmnseq.txt.\n");
    returnprompt();
}

void giants()
{
    showpage(fp2, "kv/kvgiants.txt", "Cannot read file kv/kvgiants.txt.\n");
    returnprompt();
}

void supergiants()
{
    showpage(fp2, "kv/kvsuperg.txt", "Cannot read file kv/kvsuperg.txt.\n");
    returnprompt();
}

// The modeler's help page; the dialogue goes on straight after it.
void readpmenu()
{
    showpage(fp2, "kv/kvsketch.txt", "Cannot read file kv/kvsketch.txt.\n");
}
