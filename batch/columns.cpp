// The batch's output columns typed: the text columns and verdicts by name,
// every other result column a number. A first version, with the datatypes
// only (units and descriptions are left empty).
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "batch/columns.h"
#include "report/summary.h"

namespace {

struct typed {
    const char* name;
    const char* datatype;
};

const typed named[] = {
    {"status", "string"},
    {"message", "string"},
    {"flags", "string"},
    {"spectral_type", "string"},
    {"luminosity_warning", "bool"},
    {"supernova_progenitor", "bool"},
    {"white_dwarf", "bool"},
    {"red_giant", "bool"},
    {"nucmix", "int64"},
};

// Every column of the output header this program writes, once.
const std::map<std::string, columnmeta>& table()
{
    static std::map<std::string, columnmeta> columns;
    static std::deque<std::string> names; // stable storage for the names
    if (!columns.empty())
        return columns;
    std::string header = "status,message,flags," + summaryheader();
    size_t at = 0;
    while (at <= header.size()) {
        size_t comma = header.find(',', at);
        if (comma == std::string::npos)
            comma = header.size();
        names.push_back(header.substr(at, comma - at));
        at = comma + 1;
    }
    for (const std::string& name : names) {
        const char* datatype = "float64";
        for (const typed& t : named)
            if (name == t.name)
                datatype = t.datatype;
        columns[name] = columnmeta{name.c_str(), datatype, "", ""};
    }
    return columns;
}

} // namespace

const columnmeta* outputcolumnmeta(const std::string& name)
{
    const auto& columns = table();
    auto found = columns.find(name);
    return found == columns.end() ? nullptr : &found->second;
}
