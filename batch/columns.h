// The metadata of the batch's output columns: the ECSV datatype, the unit in
// astropy's spelling and a one-line description of every column this program
// writes (status, message, flags, the provenance and the result columns).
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
