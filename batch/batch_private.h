// Private to batch/: the CSV reader, the model run of one row, the worker
// pool that runs rows in order-keeping blocks (the HR diagram: batch/hr.h).
#ifndef PELOR_BATCH_PRIVATE_H
#define PELOR_BATCH_PRIVATE_H

#include <cstdio>
#include <string>
#include <vector>

// ---- CSV (RFC 4180) ----

// One record read from a CSV stream.
struct csvrecord {
    std::vector<std::string> fields;
    std::string fault;   // non-empty when the record is malformed
};

// Reads the next record from in; blank lines are skipped. A UTF-8 byte
// order mark before the first record is dropped. Returns false at the end.
bool csvread(FILE* in, csvrecord& rec, bool first);

// ---- Columns and options shared by every row ----

// The header's column positions (-1 when absent) and the run's options.
struct batchsetup {
    int name = -1, distance_ly = -1, distance_pc = -1, parallax_arcsec = -1, parallax_mas = -1,
        distance_au = -1, vmag = -1, spectral = -1, teff = -1, lclass = -1, chemistry = -1,
        x = -1, y = -1, xcno = -1, structure = -1;
    size_t ncolumns = 0;       // fields in the header
    std::string reportdir;     // --reports DIR, empty when none
    bool profiles = false;     // --profiles with --reports
};

// Finds the known columns in the header. Returns an empty string, or the
// reason the header cannot be used (a required column missing, a column
// named twice).
std::string batchcolumns(const std::vector<std::string>& header, batchsetup& setup);

// ---- One row ----

// What a row gives back to the merge: its CSV line and its diagram point.
struct rowresult {
    bool refused = false;
    bool reportfailed = false;  // modelled, but its report file not written
    double lum = 0.0, teff = 0.0; // L/Lsun, K
    int classcode = 0;          // luminosity-class code 1-8
    std::string name;           // the model's star name
    std::string flags;          // the model's flags, ';' separated, "" when none
    std::string line;           // the output row with its line end
};

// Validates the row (number is 1-based), models it and fills result.
void batchrow(const batchsetup& setup, long number, const csvrecord& rec, rowresult& result);

// The row written refused for the reason why, its result columns empty.
void batchrefuse(const batchsetup& setup, const csvrecord& rec, const std::string& why, rowresult& result);

// The result header line of the output (input header, status, message,
// result columns) with its line end.
std::string batchheader(const std::vector<std::string>& header);

// ---- Worker pool ----

// Reads every record of in (rows of empty fields skipped, like blank lines)
// and writes each row's line to out in input order,
// with workers processes (1: in this process). Calls keep for each result in
// order. A worker that stops is replaced and its block run again once; a
// block that stops a second worker is written refused. Returns false when
// the catalogue cannot be read, the output cannot be written or no worker
// can be started (a message is on stderr).
bool batchrun(FILE* in, FILE* out, const batchsetup& setup, int workers,
              void (*keep)(const rowresult& result));

// Sends every running worker process SIGTERM and waits for it to end; only
// async-signal-safe calls, for a signal handler.
void batchstopworkers();

#endif
