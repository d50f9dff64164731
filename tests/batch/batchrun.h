// Batch-mode runs for the tests: a catalogue written into a fresh working
// folder, pelor --batch run on it, and its output read back as CSV.
#ifndef PELOR_TESTS_BATCH_BATCHRUN_H
#define PELOR_TESTS_BATCH_BATCHRUN_H

#include <map>
#include <string>
#include <vector>

#include "harness/harness.h"

// Runs pelor --batch stars.csv with the catalogue text and further options.
// extra is called with the working folder before the run.
inline RunResult runbatch(const std::string& catalogue, std::vector<std::string> options = {},
                          std::function<void(const std::string&)> extra = nullptr)
{
    RunOptions run;
    run.args = {"--batch", "stars.csv"};
    run.args.insert(run.args.end(), options.begin(), options.end());
    run.setup = [catalogue, extra](const std::string& dir) {
        writefile(dir + "/stars.csv", catalogue);
        if (extra)
            extra(dir);
    };
    return runpelor("", run);
}

// The records of a CSV text (quoted fields, doubled quotes, LF or CRLF).
inline std::vector<std::vector<std::string>> csvrows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); i++) {
        char ch = text[i];
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', i++;
            else if (ch == '"')
                quoted = false;
            else
                field += ch;
        } else if (ch == '"') {
            quoted = true;
            any = true;
        } else if (ch == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (ch == '\n' || ch == '\r') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                i++;
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    if (any) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// The output rows as maps from column name to field.
inline std::vector<std::map<std::string, std::string>> csvtable(const std::string& text)
{
    std::vector<std::vector<std::string>> rows = csvrows(text);
    std::vector<std::map<std::string, std::string>> table;
    for (size_t r = 1; r < rows.size(); r++) {
        std::map<std::string, std::string> m;
        for (size_t c = 0; c < rows[0].size() && c < rows[r].size(); c++)
            m[rows[0][c]] = rows[r][c];
        table.push_back(m);
    }
    return table;
}

#endif
