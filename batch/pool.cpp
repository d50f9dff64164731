// The worker pool: each worker is a process of its own (the model state is
// program-wide, so one model at a time per process), fed blocks of rows
// through a pipe and answering with the blocks' output rows. One thread per
// worker in the parent takes the next block from the shared reader, has it
// modelled and hands it to the writer, which keeps rows in input order, so
// a bounded number of blocks is held in memory. A worker that dies is
// replaced and its block sent once more.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "batch/batch_private.h"
#include "state/files.h"

namespace {

// Rows per block: 32 models' work, so a block is worth a trip through the
// pipes; a row with N draws is N + 1 models, so with draws the blocks are
// smaller (one row from 31 draws on) and a short catalogue still spreads
// over every worker.
// The most rows a block holds (without draws).
const size_t maxblockrows = 32;

size_t blocksize(const batchsetup& setup)
{
    const size_t models = maxblockrows;
    size_t permodel = static_cast<size_t>(setup.sampling.draws) + 1;
    return permodel >= models ? 1 : models / permodel;
}

// ---- Framing: lengths and strings over a pipe ----

void put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
void putdouble(std::string& b, double v) { b.append(reinterpret_cast<const char*>(&v), 8); }
void putstring(std::string& b, const std::string& s)
{
    put32(b, static_cast<uint32_t>(s.size()));
    b += s;
}

// A received message: its size bytes at data, in a buffer kept from
// message to message (bytes, of which only the first size are this
// message's) or in the memory shared with a worker.
struct message {
    std::string bytes;
    size_t size = 0;
    const char* data = nullptr;
};

struct reader {
    const message& b;
    size_t at = 0;
    bool ok = true;
    void take(void* to, size_t n)
    {
        if (at + n > b.size) {
            ok = false;
            std::memset(to, 0, n);
            return;
        }
        std::memcpy(to, b.data + at, n);
        at += n;
    }
    uint32_t get32() { uint32_t v; take(&v, 4); return v; }
    uint64_t get64() { uint64_t v; take(&v, 8); return v; }
    double getdouble() { double v; take(&v, 8); return v; }
    // Into s, whose storage is reused.
    void getstring(std::string& s)
    {
        uint32_t n = get32();
        if (!ok || at + n > b.size) {
            ok = false;
            s.clear();
            return;
        }
        s.clear();
        s.append(b.data + at, n);
        at += n;
    }
};

bool writeall(int fd, const char* b, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(fd, b + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool readall(int fd, char* to, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = read(fd, to + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A message: its length, then its bytes. The body is formed after eight
// bytes left for its length (startmessage), so it goes in one write
// without a copy.
void startmessage(std::string& b)
{
    b.assign(8, '\0');
}

// The message of the first size bytes of b.
bool sendmessage(int fd, std::string& b, size_t size)
{
    uint64_t n = size - 8;
    std::memcpy(&b[0], &n, 8);
    return writeall(fd, b.data(), size);
}

bool sendmessage(int fd, std::string& b) { return sendmessage(fd, b, b.size()); }

// A worker's results go back through memory shared with the parent when
// they fit in half of it: the answers alternate between the two halves,
// and only the length goes through the pipe, marked so. The parent has
// read an answer before the worker can write the one after next (it sends
// the block after next only then), so a half is never written while it is
// read; and the rows' text is not copied into and out of the pipe's pages
// by the system (some 50 kB a block with the default columns).
const size_t sharedhalf = 256 * 1024;
const uint64_t inshared = uint64_t(1) << 63, secondhalf = uint64_t(1) << 62;

// Into the buffer of body, grown (never shrunk) to the largest message
// met, so that its bytes are not cleared for every message; or, for a
// message marked as in shared (a worker's region), there.
bool receivemessage(int fd, message& body, const char* shared = nullptr)
{
    uint64_t n = 0;
    if (!readall(fd, reinterpret_cast<char*>(&n), 8))
        return false;
    if ((n & inshared) != 0) {
        uint64_t size = n & ~(inshared | secondhalf);
        if (shared == nullptr || size > sharedhalf)
            return false;
        body.data = shared + ((n & secondhalf) != 0 ? sharedhalf : 0);
        body.size = size;
        return true;
    }
    if (body.bytes.size() < n)
        body.bytes.resize(n);
    body.size = n;
    body.data = body.bytes.data();
    return n == 0 || readall(fd, &body.bytes[0], n);
}

// ---- A block of rows ----

struct block {
    long first = 0;                 // 1-based number of its first row
    std::vector<csvrecord> rows;
    std::vector<rowresult> results;
    // Fed to a worker, the rows are read into their message instead: its
    // first wireused bytes (the length's eight, then the body), count rows.
    std::string wire;
    size_t wireused = 0;
    size_t count = 0;
};

// Into b's records, whose strings keep their storage from block to block.
bool decoderows(const message& m, block& b)
{
    reader in{m};
    b.first = static_cast<long>(in.get64());
    uint32_t n = in.get32();
    if (n > maxblockrows)
        return false;
    b.rows.resize(n);
    for (uint32_t k = 0; k < n && in.ok; k++) {
        csvrecord& r = b.rows[k];
        in.getstring(r.fault);
        uint32_t nf = in.get32();
        if (nf > (m.size - in.at) / 4) {
            in.ok = false;
            break;
        }
        r.fields.resize(nf);
        for (uint32_t f = 0; f < nf && in.ok; f++)
            in.getstring(r.fields[f]);
    }
    return in.ok;
}

void encoderesults(const std::vector<rowresult>& results, std::string& m)
{
    startmessage(m);
    put32(m, static_cast<uint32_t>(results.size()));
    for (const rowresult& r : results) {
        put32(m, (r.refused ? 1u : 0u) | (r.reportfailed ? 2u : 0u) | (r.defaultclass ? 4u : 0u));
        putdouble(m, r.lum);
        putdouble(m, r.teff);
        put32(m, static_cast<uint32_t>(r.classcode));
        put32(m, static_cast<uint32_t>(r.samplesused));
        put32(m, static_cast<uint32_t>(r.samplesrefused));
        putstring(m, r.name);
        putstring(m, r.flags);
        putstring(m, r.line);
        put32(m, static_cast<uint32_t>(r.values.size()));
        if (!r.values.empty())
            m.append(reinterpret_cast<const char*>(r.values.data()), r.values.size() * sizeof(double));
    }
}

bool decoderesults(const message& m, std::vector<rowresult>& results)
{
    reader in{m};
    uint32_t n = in.get32();
    if (n > maxblockrows)
        return false;
    results.resize(n);
    for (uint32_t k = 0; k < n && in.ok; k++) {
        rowresult& r = results[k];
        uint32_t flags = in.get32();
        r.refused = (flags & 1u) != 0;
        r.reportfailed = (flags & 2u) != 0;
        r.defaultclass = (flags & 4u) != 0;
        r.lum = in.getdouble();
        r.teff = in.getdouble();
        r.classcode = static_cast<int>(in.get32());
        r.samplesused = static_cast<int>(in.get32());
        r.samplesrefused = static_cast<int>(in.get32());
        in.getstring(r.name);
        in.getstring(r.flags);
        in.getstring(r.line);
        uint32_t nvalues = in.get32();
        if (nvalues > (m.size - in.at) / sizeof(double)) {
            in.ok = false;
            break;
        }
        r.values.resize(nvalues);
        if (nvalues > 0)
            in.take(r.values.data(), nvalues * sizeof(double));
    }
    return in.ok;
}

void modelblock(const batchsetup& setup, block& b)
{
    b.results.resize(b.rows.size());
    for (size_t k = 0; k < b.rows.size(); k++)
        samplerow(setup, b.first + static_cast<long>(k), b.rows[k], b.results[k]);
}

// The worker process: blocks in, results out (through shared, when it is
// not null and they fit), until its input ends.
[[noreturn]] void workerloop(const batchsetup& setup, int in, int out, char* shared)
{
    message m;
    std::string answer;
    block b;
    int half = 0;
    while (receivemessage(in, m)) {
        if (!decoderows(m, b) )
            _exit(3);
        modelblock(setup, b);
        encoderesults(b.results, answer);
        size_t body = answer.size() - 8;
        bool sent;
        if (shared != nullptr && body <= sharedhalf) {
            std::memcpy(shared + half * sharedhalf, answer.data() + 8, body);
            uint64_t head = body | inshared | (half == 1 ? secondhalf : 0);
            std::memcpy(&answer[0], &head, 8);
            sent = writeall(out, answer.data(), 8);
            half = 1 - half;
        } else {
            sent = sendmessage(out, answer);
        }
        if (!sent)
            _exit(3);
    }
    std::fflush(stdout);
    _exit(0);
}

// ---- The parent's side ----

struct shared {
    shared(FILE* i, const std::function<bool(const rowresult&)>& k, bool (*c)())
        : in(i), keep(k), cancelled(c) {}
    FILE* in;
    const std::function<bool(const rowresult&)>& keep;
    bool (*cancelled)();
    std::mutex lock;
    std::condition_variable turn;
    long nextfirst = 1;      // the first row number of the next block read
    long nextblock = 0;      // the next block to read
    long writing = 0;        // the block whose turn it is to be written
    long window = 1;         // blocks that may be modelled ahead of it
    size_t blockrows = 32;   // rows per block
    long workers = 1;        // worker processes
    std::map<long, std::vector<rowresult>> waiting; // modelled, not yet written
    std::vector<std::vector<rowresult>> spare;       // written blocks' rows, their storage kept
    bool ended = false;      // the input is exhausted
    bool failed = false;     // the output or the catalogue failed: stop
    bool cancel = false;     // the caller's cancel check said stop
    std::atomic<bool> halt{false}; // cancelled while blocks were out: the workers ended
    csvrecord scratch;                   // a record the byte-by-byte reader took
    std::vector<std::string_view> views; // the fields of the record being read
};

void fail(shared& s, const std::string& why)
{
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.failed)
        std::fprintf(stderr, "pelor: %s\n", why.c_str());
    s.failed = true;
    s.turn.notify_all();
}

// Under the lock: whether another block may be read (the run has not
// ended or failed, and the caller's cancel check lets it go on).
bool mayread(shared& s)
{
    if (s.ended || s.failed)
        return false;
    if (s.cancelled != nullptr && s.cancelled()) {
        s.ended = s.failed = s.cancel = true;
        s.turn.notify_all();
        return false;
    }
    return true;
}

// Under the lock, once a block came out short: the input has ended. False
// when it ended in a read error, which fails the run (rows past the error
// are unknown: the output would be a part).
bool inputended(shared& s)
{
    s.ended = true;
    if (!std::ferror(s.in))
        return true;
    std::string why = inputfault();
    std::fprintf(stderr, "pelor: cannot read the catalogue: %s\n", why.empty() ? std::strerror(errno) : why.c_str());
    s.failed = true;
    s.turn.notify_all();
    return false;
}

// Reads the next block (under the lock). Returns false at the end of input,
// and on a read error, which fails the run.
bool nextrows(shared& s, block& b, long& index)
{
    std::lock_guard<std::mutex> hold(s.lock);
    if (!mayread(s))
        return false;
    b.first = s.nextfirst;
    // Read into the block's own records: their strings keep their storage
    // from block to block, so a row costs no allocation.
    b.rows.resize(s.blockrows);
    size_t count = 0;
    while (count < s.blockrows && csvread(s.in, b.rows[count], false)) {
        // A row of empty fields (a spreadsheet's trailing rows) is no star.
        const csvrecord& rec = b.rows[count];
        bool empty = rec.fault.empty();
        for (const std::string& f : rec.fields)
            empty = empty && f.find_first_not_of(" \t", 0, 2) == std::string::npos;
        if (!empty)
            count++;
    }
    b.rows.resize(count);
    if (b.rows.size() < s.blockrows && !inputended(s))
        return false;
    if (b.rows.empty())
        return false;
    s.nextfirst += static_cast<long>(b.rows.size());
    index = s.nextblock++;
    return true;
}

// The same as nextrows, for a worker: the block's rows read straight into
// their message (first row, count, then each row's fault and fields, each
// text after its 32-bit length), without a string of its own per field.
bool nextwire(shared& s, block& b, long& index)
{
    std::lock_guard<std::mutex> hold(s.lock);
    if (!mayread(s))
        return false;
    b.first = s.nextfirst;
    std::string& m = b.wire;
    size_t used = 8 + 8 + 4;
    if (m.size() < 4096)
        m.resize(4096);
    size_t count = 0;
    auto raw32 = [](char*& at, size_t v) {
        uint32_t n = static_cast<uint32_t>(v);
        std::memcpy(at, &n, 4);
        at += 4;
    };
    while (count < s.blockrows && csvreadviews(s.in, s.scratch, s.views)) {
        // A row of empty fields (a spreadsheet's trailing rows) is no star.
        bool empty = s.scratch.fault.empty();
        size_t need = 4 + s.scratch.fault.size() + 4 + 4 * s.views.size();
        for (std::string_view f : s.views) {
            empty = empty && f.find_first_not_of(" \t") == std::string_view::npos;
            need += f.size();
        }
        if (empty)
            continue;
        if (m.size() < used + need)
            m.resize(std::max(2 * m.size(), used + need));
        char* at = &m[used];
        raw32(at, s.scratch.fault.size());
        std::memcpy(at, s.scratch.fault.data(), s.scratch.fault.size());
        at += s.scratch.fault.size();
        raw32(at, s.views.size());
        for (std::string_view f : s.views) {
            raw32(at, f.size());
            std::memcpy(at, f.data(), f.size());
            at += f.size();
        }
        used += need;
        count++;
    }
    if (count < s.blockrows && !inputended(s))
        return false;
    if (count == 0)
        return false;
    uint64_t first = static_cast<uint64_t>(b.first);
    std::memcpy(&m[8], &first, 8);
    uint32_t n = static_cast<uint32_t>(count);
    std::memcpy(&m[16], &n, 4);
    b.wireused = used;
    b.count = count;
    s.nextfirst += static_cast<long>(count);
    index = s.nextblock++;
    return true;
}

// The rows of a block read for a worker, back from their message.
bool wirerows(block& b)
{
    message m;
    m.bytes.assign(b.wire, 8, b.wireused - 8);
    m.size = m.bytes.size();
    m.data = m.bytes.data();
    long first = b.first;
    bool ok = decoderows(m, b) && b.first == first && b.rows.size() == b.count;
    b.first = first;
    return ok;
}

// Hands in a block's rows: they are written at once when it is their turn,
// else kept until the blocks before them are written. A block too far
// ahead of the writing waits, so that memory stays bounded.
void emit(shared& s, long index, std::vector<rowresult>& results)
{
    std::unique_lock<std::mutex> hold(s.lock);
    s.turn.wait(hold, [&] { return index < s.writing + s.window || s.failed; });
    s.waiting[index].swap(results);
    // The caller's next block is decoded into the rows of one written
    // before: their strings keep their storage.
    if (!s.spare.empty()) {
        results.swap(s.spare.back());
        s.spare.pop_back();
    }
    while (!s.failed && s.waiting.count(s.writing) > 0) {
        for (const rowresult& r : s.waiting[s.writing])
            if (!s.keep(r)) {
                s.failed = true;
                break;
            }
        if (s.spare.size() < 64) {
            s.spare.emplace_back();
            s.spare.back().swap(s.waiting[s.writing]);
        }
        s.waiting.erase(s.writing);
        s.writing++;
    }
    s.turn.notify_all();
}

// Every row modelled here, one block after another (-j 1).
void runhere(shared& s, const batchsetup& setup)
{
    block b;
    long index = 0;
    drawscancelled = s.cancelled;
    while (nextrows(s, b, index)) {
        modelblock(setup, b);
        emit(s, index, b.results);
    }
    drawscancelled = nullptr;
}

// ---- Worker processes ----

// A worker seen from the parent: its process and the parent's pipe ends.
struct worker {
    pid_t pid = -1;
    int to = -1, from = -1;
    message answer;   // the last results' message, its storage kept
    size_t capacity = 0; // bytes the pipe to the worker holds unread
    char* shared = nullptr; // the memory its results come back through, or null
};

// The running workers' process ids, for a signal handler to end them, and
// the handler's mark that no worker is to be started any more.
const int maxworkers = 1024;
std::atomic<pid_t> running[maxworkers];
std::atomic<bool> stopping(false); // lock-free: a signal handler sets it

// Closes every descriptor above standard error except a and b.
void closeallbut(int a, int b)
{
#ifdef __GLIBC__
    unsigned lo = static_cast<unsigned>(a < b ? a : b), hi = static_cast<unsigned>(a < b ? b : a);
    if (lo > 3)
        close_range(3, lo - 1, 0);
    if (hi > lo + 1)
        close_range(lo + 1, hi - 1, 0);
    close_range(hi + 1, ~0U, 0);
#else
    long most = sysconf(_SC_OPEN_MAX);
    for (long fd = 3; fd < (most > 0 ? most : 1024); fd++)
        if (fd != a && fd != b)
            close(static_cast<int>(fd));
#endif
}

// Starts the worker of slot w into k; false when no pipe or process can be
// had. The child keeps only its own two pipe ends and the standard
// descriptors: an end of another worker's pipe held open would keep that
// worker from ever seeing its input end.
bool startworker(const batchsetup& setup, int w, worker& k)
{
    int down[2], up[2];
    if (stopping || pipe(down) != 0)
        return false;
    if (pipe(up) != 0) {
        close(down[0]);
        close(down[1]);
        return false;
    }
    void* region = mmap(nullptr, 2 * sharedhalf, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    char* shared = region == MAP_FAILED ? nullptr : static_cast<char*>(region);
    pid_t pid = fork();
    if (pid < 0) {
        close(down[0]); close(down[1]); close(up[0]); close(up[1]);
        if (shared != nullptr)
            munmap(shared, 2 * sharedhalf);
        return false;
    }
    if (pid == 0) {
        // The parent's workers and temporaries are not this worker's to end.
        for (auto& r : running)
            r.store(-1);
        forgetlivetemporaries();
        closeallbut(down[0], up[1]);
        workerloop(setup, down[0], up[1], shared);
    }
    close(down[0]);
    close(up[1]);
    k.pid = pid;
    k.shared = shared;
    k.to = down[1];
    k.from = up[0];
    k.capacity = 0;
#if defined(F_GETPIPE_SZ)
    // Room for a block sent ahead: 256 kB asked for, what the system gives
    // taken (without it, no block is sent ahead).
    fcntl(k.to, F_SETPIPE_SZ, 256 * 1024);
    int room = fcntl(k.to, F_GETPIPE_SZ);
    if (room > 0)
        k.capacity = static_cast<size_t>(room);
#endif
    running[w].store(pid);
    if (stopping)
        kill(pid, SIGTERM); // started as the run was being stopped
    return true;
}

// Ends worker w: its pipes closed (a live worker then sees its input end),
// the process killed when kill is set, and waited for.
void endworker(int w, worker& k, bool kill)
{
    if (k.to >= 0)
        close(k.to);
    if (k.from >= 0)
        close(k.from);
    if (k.pid > 0) {
        if (kill)
            ::kill(k.pid, SIGKILL);
        waitpid(k.pid, nullptr, 0);
    }
    running[w].store(-1);
    if (k.shared != nullptr)
        munmap(k.shared, 2 * sharedhalf);
    k.shared = nullptr;
    k.pid = -1;
    k.to = -1;
    k.from = -1;
}

// Feeds worker slot w blocks until the input ends. The next block is read
// and sent before the current one's results are awaited (once every worker
// has had a block, and not with draws), so the worker
// finds it in its pipe as it finishes and does not wait for this thread to
// be scheduled (on a loaded machine, milliseconds); it is sent ahead only
// when it fits in the pipe's buffer, which the worker has emptied by
// reading the current block, so the send never waits on the worker. A
// worker that stops is replaced and the current block sent to the new one
// (the block sent ahead again in its turn); a block that stops two
// workers is written refused, and the run goes on.
void serveblocks(shared& s, const batchsetup& setup, int w, worker& k)
{
    block b[2];
    long index[2] = {0, 0};
    int c = 0;                // the current block's slot
    bool have = nextwire(s, b[c], index[c]);
    bool sentahead = false;   // b[c] is already in the worker's pipe
    size_t ahead = 0;         // its message's size
    while (have) {
        bool done = false;
        bool nexthave = false;
        bool nextsent = false;
        for (int attempt = 0; attempt < 2 && !done; attempt++) {
            if (stopping || s.halt)
                return; // the run is ending by a signal or was cancelled
            if (k.pid < 0 && !startworker(setup, w, k)) {
                fail(s, "cannot start a worker process");
                b[c].results.clear();
                emit(s, index[c], b[c].results);
                if (nexthave) {
                    b[1 - c].results.clear();
                    emit(s, index[1 - c], b[1 - c].results);
                }
                return;
            }
            bool sent = sentahead;
            size_t inpipe = sentahead ? ahead : 0;
            sentahead = false;
            if (!sent) {
                inpipe = b[c].wireused;
                sent = sendmessage(k.to, b[c].wire, b[c].wireused);
            }
            // Only once every worker has had its first block (a short
            // catalogue still spreads over all of them), and not with
            // draws, whose blocks are long enough that the wait for this
            // thread does not count and a block held ahead could leave
            // another worker idle at the end.
            if (sent && attempt == 0 && index[c] >= s.workers && s.blockrows == maxblockrows) {
                nexthave = nextwire(s, b[1 - c], index[1 - c]);
                if (nexthave) {
                    // The current block may still be unread in the pipe.
                    ahead = b[1 - c].wireused;
                    if (inpipe + ahead <= k.capacity)
                        nextsent = sendmessage(k.to, b[1 - c].wire, ahead);
                }
            }
            done = sent && receivemessage(k.from, k.answer, k.shared) && decoderesults(k.answer, b[c].results) &&
                   b[c].results.size() == b[c].count;
            if (!done && (stopping || s.halt))
                return; // ended by the signal handler, which waits for it, or by the cancel
            if (!done) {
                endworker(w, k, true);
                nextsent = false; // lost with the worker
                std::fprintf(stderr, "pelor: a worker process stopped on rows %ld to %ld%s\n", b[c].first,
                             b[c].first + static_cast<long>(b[c].count) - 1,
                             attempt == 0 ? "; they are run again" : " again; they are refused");
            }
        }
        if (!done) {
            if (!wirerows(b[c])) {
                fail(s, "internal error: a block's rows cannot be read back");
                b[c].rows.clear();
            }
            b[c].results.resize(b[c].rows.size());
            for (size_t r = 0; r < b[c].rows.size(); r++)
                batchrefuse(setup, b[c].rows[r], "internal error: worker stopped", b[c].results[r]);
        }
        emit(s, index[c], b[c].results);
        if (nexthave) {
            c = 1 - c;
            sentahead = nextsent;
        } else {
            have = nextwire(s, b[c], index[c]);
            sentahead = false;
        }
    }
}

// The rows spread over worker processes, each fed by a thread of its own.
void runworkers(shared& s, const batchsetup& setup, int workers)
{
    // The first workers start before any thread.
    std::fflush(nullptr);
    std::vector<worker> pool(workers);
    for (int w = 0; w < workers; w++)
        if (!startworker(setup, w, pool[w])) {
            fail(s, "cannot start the worker processes");
            break;
        }
    std::vector<std::thread> threads;
    std::atomic<int> serving(0);
    for (int w = 0; w < workers && !s.failed; w++) {
        serving++;
        threads.emplace_back([&s, &setup, &pool, &serving, w] {
            serveblocks(s, setup, w, pool[w]);
            serving--;
        });
    }
    // With a cancel check, it is asked every 20 ms while blocks are out
    // (a block can take long with many draws): a cancelled run ends its
    // workers, and their blocks are dropped.
    while (s.cancelled != nullptr && serving > 0 && !s.halt) {
        if (s.cancelled()) {
            {
                std::lock_guard<std::mutex> hold(s.lock);
                s.ended = s.failed = s.cancel = true;
                s.turn.notify_all();
            }
            s.halt = true;
            for (auto& r : running) {
                pid_t pid = r.load();
                if (pid > 0)
                    kill(pid, SIGTERM);
            }
            break;
        }
        struct timespec pause = {0, 20000000};
        nanosleep(&pause, nullptr);
    }
    for (std::thread& t : threads)
        t.join();
    for (int w = 0; w < workers; w++)
        endworker(w, pool[w], false);
}

} // namespace

void batchstopworkers()
{
    stopping = true;
    // Each worker removes its own temporaries as it ends; it is waited for
    // (a worker that a feeding thread started meanwhile is told too), but
    // no longer than two seconds.
    for (int round = 0; round < 200; round++) {
        bool left = false;
        for (auto& r : running) {
            pid_t pid = r.load();
            if (pid <= 0)
                continue;
            kill(pid, SIGTERM);
            pid_t got = waitpid(pid, nullptr, WNOHANG);
            if (got == pid || (got < 0 && errno == ECHILD))
                r.store(-1);
            else
                left = true;
        }
        if (!left)
            break;
        struct timespec pause = {0, 10000000};
        nanosleep(&pause, nullptr);
    }
}

bool batchrun(FILE* in, const batchsetup& setup, int workers,
              const std::function<bool(const rowresult&)>& keep, bool (*cancelled)(), bool& wascancelled)
{
    shared s(in, keep, cancelled);
    // The order window: 32 blocks a worker may be modelled ahead of the one
    // being written, so that a worker held up for a while (descheduled on a
    // loaded machine) does not stop the others at once: some 1,000 rows of
    // output a worker, 2 MB with the default columns.
    s.window = 32 * static_cast<long>(workers);
    s.blockrows = blocksize(setup);
    s.workers = workers;
    if (workers <= 1)
        runhere(s, setup);
    else
        runworkers(s, setup, workers);
    wascancelled = s.cancel;
    return !s.failed;
}
