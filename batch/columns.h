// The output columns this program defines in the batch's results (status,
// message, flags and every result column): their datatype, unit and a line
// of description, for typed readers (the ECSV header, the Python module).
#ifndef PELOR_BATCH_COLUMNS_H
#define PELOR_BATCH_COLUMNS_H

#include <string>

struct columnmeta {
    const char* name;        // as in the output header
    const char* datatype;    // ECSV datatype: "int64", "bool", "float64" or "string"
    const char* unit;        // astropy's spelling ("solLum", "K", "kg / m3"), "" when none
    const char* description; // one line
};

// The metadata of an output column this program defines (status, message,
// flags and every result column), or nullptr for a passed-through input column.
const columnmeta* outputcolumnmeta(const std::string& name);

#endif
