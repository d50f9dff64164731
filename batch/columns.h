// The metadata of the batch's columns: the ECSV datatype, the unit in
// astropy's spelling and a one-line description of every column this program
// writes (status, message, flags, the provenance and the result columns) and
// of every input column it reads.
#ifndef PELOR_BATCH_COLUMNS_H
#define PELOR_BATCH_COLUMNS_H

#include <string>
#include <vector>

struct columnmeta {
    const char* name;        // as in the output header
    const char* datatype;    // ECSV datatype: "int64", "bool", "float64" or "string"
    const char* unit;        // astropy's spelling ("solLum", "K", "kg / m3"), "" when none
    const char* description; // one line
};
// The metadata of an output column this program defines (status, message,
// flags and every result column), or nullptr for a passed-through input column.
const columnmeta* outputcolumnmeta(const std::string& name);

// The input columns the batch reads (by their lower-case names): its own,
// the names Gaia DR3 and other catalogues use, and the error columns the
// draws read, each with the datatype and the unit in which the batch reads
// it; nullptr for a column it passes through unread.
const columnmeta* batchinputmeta(const std::string& name);
const std::vector<columnmeta>& batchinputs();

// A word of the flags column with what it means for the star, in plain
// words (the page shows them beside a model).
struct flagmeta {
    const char* word;
    const char* meaning;
};
// Every word the flags column writes, in the order it writes them.
const std::vector<flagmeta>& outputflags();

#endif
