// The batch run's progress and summary lines on standard error. Reasons for
// refusals are the messages with each "=value" (up to the next blank) made
// "=...", so that rows refused by one rule count together whatever their
// values.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "batch/columns.h"
#include "batch/runsummary_private.h"

namespace {

using clock_type = std::chrono::steady_clock;

const long clockrows = 32;      // rows between two looks at the clock
const double interval = 0.5;    // s between two progress lines at least
const size_t reasonlimit = 1000; // distinct reasons kept; later ones count as others
const size_t reasonsshown = 10;


struct tally {
    std::string text;
    long count;
    long first; // the row that first gave it
};

struct account {
    clock_type::time_point start, lastline;
    bool progress = false, terminal = false;
    size_t drawnwidth = 0;  // of the progress line on the terminal
    FILE* in = nullptr;
    size_t inputs = 0;      // input fields before a row's status
    long long size = -1;    // bytes of the input, -1 when unknown
    long rows = 0, modelled = 0, refused = 0, flagged = 0, warnings = 0, otherreasons = 0;
    long drawsused = 0, drawsrefused = 0; // --samples: the rows' draws modelled and refused
    long defaultv = 0, defaultvbright = 0; // modelled as dwarfs for want of a class; of those brighter
    std::map<std::string, size_t> reasonat; // reason -> index in reasons
    std::vector<tally> reasons, flags;
};

account a;

double seconds(clock_type::time_point from, clock_type::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The message with each "=value" up to the next blank replaced by "=...";
// a computed value after " = " that ends the message or a clause (a
// trailing comma) likewise, as in "Z = 1 - x - y = 0.02".
std::string reasonof(const std::string& message)
{
    std::string out;
    size_t n = message.size();
    for (size_t i = 0; i < n; i++) {
        out += message[i];
        if (message[i] != '=' || i + 1 >= n)
            continue;
        if (message[i + 1] != ' ') {
            out += "...";
            while (i + 1 < n && message[i + 1] != ' ')
                i++;
            continue;
        }
        size_t from = i + 2, to = std::min(message.find(' ', from), n);
        if (to > from && (to == n || message[to - 1] == ',')) {
            out += " ...";
            if (message[to - 1] == ',')
                out += ',';
            i = to - 1;
        }
    }
    return out;
}

// The row's message: the field after its status, which follows the input
// fields (a refused row's line, read by the batch's reader).
std::string messageof(const std::string& line)
{
    static std::vector<std::string> fields;
    csvsplit(line, fields);
    return a.inputs + 1 < fields.size() ? fields[a.inputs + 1] : std::string();
}

// Whether the ';'-separated words hold word.
bool hasflag(const std::string& words, const char* word)
{
    size_t from = 0, n = std::strlen(word);
    while (from <= words.size()) {
        size_t to = std::min(words.find(';', from), words.size());
        if (to - from == n && words.compare(from, n, word) == 0)
            return true;
        from = to + 1;
    }
    return false;
}

void count(std::vector<tally>& list, std::string_view text)
{
    for (tally& t : list)
        if (t.text == text) {
            t.count++;
            return;
        }
    list.push_back(tally{std::string(text), 1, a.rows});
}

std::string duration(double s)
{
    char text[64];
    long whole = static_cast<long>(s + 0.5);
    if (whole < 60)
        std::snprintf(text, sizeof text, "%ld s", whole);
    else if (whole < 3600)
        std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld h %02ld min", whole / 3600, whole / 60 % 60);
    return text;
}

void progressline(clock_type::time_point now)
{
    double elapsed = seconds(a.start, now);
    char text[200];
    int n = std::snprintf(text, sizeof text, "pelor: %ld rows done, %.0f rows/s", a.rows,
                          elapsed > 0 ? a.rows / elapsed : 0.0);
    long long at = a.size > 0 ? static_cast<long long>(std::ftell(a.in)) : -1;
    if (at > 0 && at <= a.size && n > 0 && static_cast<size_t>(n) < sizeof text)
        std::snprintf(text + n, sizeof text - n, ", %s left",
                      duration(elapsed * static_cast<double>(a.size - at) / static_cast<double>(at)).c_str());
    std::string line = text;
    if (a.terminal) {
        size_t width = line.size();
        if (width < a.drawnwidth)
            line.append(a.drawnwidth - width, ' ');
        a.drawnwidth = width;
        std::fprintf(stderr, "\r%s", line.c_str());
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    std::fflush(stderr);
    a.lastline = now;
}

const char* plural(long n, const char* one, const char* many) { return n == 1 ? one : many; }

} // namespace

void runstart(FILE* in, size_t inputs, bool progress, bool resultsonterminal)
{
    a = account();
    a.inputs = inputs;
    a.start = a.lastline = clock_type::now();
    // A line redrawn among the result rows would garble them.
    a.terminal = isatty(2) != 0 && !resultsonterminal;
    a.progress = progress || a.terminal;
    a.in = in;
    struct stat st;
    if (in != nullptr && fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        a.size = static_cast<long long>(st.st_size);
}

void runcount(const rowresult& r)
{
    a.rows++;
    a.drawsused += r.samplesused;
    a.drawsrefused += r.samplesrefused;
    if (r.refused) {
        a.refused++;
        std::string reason = reasonof(messageof(r.line));
        auto found = a.reasonat.find(reason);
        if (found != a.reasonat.end()) {
            a.reasons[found->second].count++;
        } else if (a.reasons.size() < reasonlimit) {
            a.reasonat[reason] = a.reasons.size();
            a.reasons.push_back(tally{reason, 1, a.rows});
        } else {
            a.otherreasons++;
        }
    } else {
        a.modelled++;
        if (r.lum > 1.0e7) // the dialogue's luminosity check
            a.warnings++;
        if (r.defaultclass) {
            a.defaultv++;
            if (hasflag(r.flags, "brighter_than_dwarf"))
                a.defaultvbright++;
        }
        if (!r.flags.empty()) {
            a.flagged++;
            size_t from = 0;
            while (from <= r.flags.size()) {
                size_t to = std::min(r.flags.find(';', from), r.flags.size());
                if (to > from)
                    count(a.flags, std::string_view(r.flags).substr(from, to - from));
                from = to + 1;
            }
        }
    }
    if (!a.progress || a.rows % clockrows != 0)
        return;
    clock_type::time_point now = clock_type::now();
    if (seconds(a.lastline, now) >= interval)
        progressline(now);
}

void runend(const char* unwritten)
{
    double wall = seconds(a.start, clock_type::now());
    if (a.terminal && a.drawnwidth > 0)
        std::fprintf(stderr, "\r%s\r", std::string(a.drawnwidth, ' ').c_str());
    if (unwritten != nullptr) {
        std::fprintf(stderr, "pelor: the run stopped at the catalogue's read fault after %ld %s: %s\n", a.rows,
                     plural(a.rows, "row", "rows"), unwritten);
        return;
    }
    std::fprintf(stderr, "pelor: %ld %s read: %ld modelled, %ld refused, %ld flagged, %ld %s\n", a.rows,
                 plural(a.rows, "row", "rows"), a.modelled, a.refused, a.flagged, a.warnings,
                 plural(a.warnings, "luminosity warning", "luminosity warnings"));
    std::stable_sort(a.reasons.begin(), a.reasons.end(),
                     [](const tally& x, const tally& y) { return x.count > y.count; });
    long others = a.otherreasons, otherkinds = a.otherreasons > 0 ? 1 : 0;
    for (size_t k = 0; k < a.reasons.size(); k++) {
        if (k < reasonsshown) {
            std::fprintf(stderr, "pelor:   %ld refused: %s\n", a.reasons[k].count, a.reasons[k].text.c_str());
        } else {
            others += a.reasons[k].count;
            otherkinds++;
        }
    }
    if (others > 0)
        std::fprintf(stderr, "pelor:   %ld refused for %s%ld other %s\n", others,
                     a.otherreasons > 0 ? "at least " : "", otherkinds, plural(otherkinds, "reason", "reasons"));
    // The documented flags in their order, then any other word as first met.
    std::vector<tally> ordered;
    const std::vector<flagmeta>& known = outputflags();
    for (const flagmeta& f : known)
        for (const tally& t : a.flags)
            if (t.text == f.word)
                ordered.push_back(t);
    for (const tally& t : a.flags)
        if (std::none_of(known.begin(), known.end(), [&t](const flagmeta& f) { return t.text == f.word; }))
            ordered.push_back(t);
    for (const tally& t : ordered)
        std::fprintf(stderr, "pelor:   %ld flagged %s\n", t.count, t.text.c_str());
    // A catalogue without classes has every star modelled as a dwarf: say
    // how many, and how many of them look like giants.
    if (a.defaultv > 0)
        std::fprintf(stderr, "pelor: %ld %s taken as class V for want of a class, %ld of them more than 1.5 mag "
                     "brighter than a dwarf (giants or multiples)\n",
                     a.defaultv, plural(a.defaultv, "star", "stars"), a.defaultvbright);
    long draws = a.drawsused + a.drawsrefused;
    if (draws > 0)
        std::fprintf(stderr, "pelor: %ld %s of the inputs: %ld modelled, %ld refused\n", draws,
                     plural(draws, "draw", "draws"), a.drawsused, a.drawsrefused);
    std::fprintf(stderr, "pelor: %.2f s wall time, %.1f models per second\n", wall,
                 wall > 0 ? (a.modelled + a.drawsused) / wall : 0.0);
}
