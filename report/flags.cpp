// The flags of a model, where the star lies outside what the model can
// describe. Provisional: no rule is applied yet, so no star is flagged; the
// file with the flag rules replaces this one.
#include <string>

#include "report/summary.h"

std::string summaryflags()
{
    return "";
}
