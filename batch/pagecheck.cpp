// The browser page's entry to the batch's row checker: the page hands over
// a header line and a row in CSV and gets back the batch's refusal message
// ("" when the batch would model the row). Only the WebAssembly build
// exports it; elsewhere this file is empty.
#ifdef __EMSCRIPTEN__
#include <string>

#include <emscripten/emscripten.h>

#include "batch/batch.h"

extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_checkrow(const char* csv)
{
    static std::string message;
    message = batchrowcheck(csv);
    return message.c_str();
}
#endif
