// The worker processes of -j: each is forked from the run once its options
// are read, is given files by their numbers in short runs of consecutive
// ones, and sends back each file's piece as one frame on a socket of its own
// (a socket, so that giving work to a worker that has just ended is an
// error to handle, not a SIGPIPE: the run's own signals stay as without -j).
// The run takes the pieces in the order of the files, so the output is the
// one a single process writes.  A worker that ends without a file's piece
// (killed, crashed, out of memory) costs that file alone: the file gets the
// lost piece, the rest of its run goes back to be given out again, and a new
// worker takes its place.
#include "jobs.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <new>
#include <optional>
#include <vector>

namespace cli
{
namespace
{

// A worker's status when memory ran out outside a check.
constexpr int WORKER_NOMEM = 3;
// The longest run of files given to a worker at once, and how many runs it
// may hold, the one it checks and the next.
constexpr size_t MAX_BATCH = 32;
constexpr size_t BATCHES_HELD = 2;
// How far past the next file to take the files given out may reach, in
// batches per worker: the pieces waiting for an earlier one are bounded.
constexpr size_t WINDOW_BATCHES = 8;

// The progress line: on a terminal, after half a second of a run of
// several files, redrawn at most ten times a second, erased before anything
// else is written to the terminal and at the end.
class Progress
{
  public:
    explicit Progress(size_t files)
        : files(files), on(files > 1 && isatty(STDERR_FILENO) == 1), sameterm(isatty(STDOUT_FILENO) == 1)
    {
        const char *term = getenv("TERM");
        if (term != nullptr && strcmp(term, "dumb") == 0)
            on = false;
        start = last = now();
    }
    ~Progress() { erase(); }
    // Before a piece is written: the line gives way to the terminal's output.
    void before(const Piece &p)
    {
        if (drawn && (sameterm || !p.err.empty()))
            erase();
    }
    void after(const Piece &p)
    {
        done++;
        if (p.status != 0)
            bad++;
        if (!on)
            return;
        double t = now();
        if (t - start < 0.5 || (drawn && t - last < 0.1))
            return;
        last = t;
        if (sameterm)
            fflush(stdout);
        try {
            std::string line = "\r\033[K" + grouped(done) + '/' + grouped(files) + " texts, " +
                               grouped(bad) + " with errors";
            drawn = fputs(line.c_str(), stderr) >= 0;
        } catch (const std::bad_alloc &) {
        }
    }
    // A file that ran out of memory here: it counts, with errors.
    void lost()
    {
        erase();
        done++;
        bad++;
    }
    void erase()
    {
        if (!drawn)
            return;
        if (sameterm)
            fflush(stdout);
        fputs("\r\033[K", stderr);
        drawn = false;
    }

  private:
    static double now()
    {
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
    }
    static std::string grouped(size_t n)
    {
        std::string digits = std::to_string(n), s;
        for (size_t i = 0; i < digits.size(); i++) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                s += ',';
            s += digits[i];
        }
        return s;
    }
    size_t files;
    bool on;
    bool sameterm; // standard output is a terminal too
    bool drawn = false;
    size_t done = 0;
    size_t bad = 0;
    double start, last;
};

// The frame of one piece: file number, status, counts and the lengths, then
// the bytes.
struct FrameHead {
    uint64_t file;
    int64_t status;
    int64_t errors, warnings;
    uint64_t head, out, err, sarif, listing;
};

// Writes all of p; flags are send's (MSG_NOSIGNAL for the run's side).
bool writeall(int fd, const char *p, size_t n, int flags = 0)
{
    while (n > 0) {
        ssize_t w = send(fd, p, n, flags);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool readall(int fd, char *p, size_t n)
{
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// File i's piece made in this process, or nothing when memory ran out on
// the way (then the run's nomem takes the file).
std::optional<Piece> made(const Jobs &jobs, size_t i)
{
    try {
        return jobs.make(i);
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

// A batch: files first .. first + count - 1.
struct Batch {
    uint64_t first, count;
};

// The worker's loop: a batch at a time, until its pipe closes.
[[noreturn]] void work(const Jobs &jobs, int fd)
{
    int tasks = fd, results = fd;
    try {
        Batch b;
        while (readall(tasks, reinterpret_cast<char *>(&b), sizeof b)) {
            for (uint64_t i = b.first; i < b.first + b.count; i++) {
                Piece p = jobs.make(i);
                std::string sarif;
                if (!p.sarif.is_null()) {
                    std::vector<uint8_t> cbor = nlohmann::json::to_cbor(p.sarif);
                    sarif.assign(cbor.begin(), cbor.end());
                }
                FrameHead h{i,          p.status,     p.errors,     p.warnings,
                            p.head.size(), p.out.size(), p.err.size(), sarif.size(),
                            p.listing.size()};
                std::string frame(reinterpret_cast<const char *>(&h), sizeof h);
                frame += p.head;
                frame += p.out;
                frame += p.err;
                frame += sarif;
                frame += p.listing;
                if (!writeall(results, frame.data(), frame.size()))
                    _exit(0); // the run has stopped
            }
        }
    } catch (const std::bad_alloc &) {
        _exit(WORKER_NOMEM);
    }
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1; // the batches go out here, the pieces come back
    std::string buffer;
    std::deque<Batch> held; // given and not yet all back, in order
};

class Pool
{
  public:
    explicit Pool(const Jobs &jobs) : jobs(jobs), pieces(jobs.files), progress(jobs.files) {}

    void run()
    {
        size_t count = std::min<size_t>(static_cast<size_t>(jobs.workers), jobs.files);
        workers.resize(count);
        for (Worker &w : workers)
            spawn(w);
        while (taken < jobs.files && !stopped) {
            if (jobs.local && jobs.local(taken)) {
                std::optional<Piece> p = made(jobs, taken);
                if (p)
                    takeone(*p);
                else
                    nomemone();
                continue;
            }
            if (pieces[taken]) {
                Piece p = std::move(*pieces[taken]);
                pieces[taken].reset();
                takeone(p);
                continue;
            }
            feed();
            wait();
        }
        for (Worker &w : workers)
            end(w, stopped);
    }

  private:
    void nomemone()
    {
        progress.lost();
        if (!jobs.nomem(taken))
            stopped = true;
        taken++;
    }

    void takeone(Piece &p)
    {
        progress.before(p);
        if (!jobs.take(taken, p))
            stopped = true;
        progress.after(p);
        taken++;
    }

    // Starts a worker in w; where none can be started, w stays empty and
    // this process makes the files no worker takes.
    void spawn(Worker &w)
    {
        w = Worker{};
        int s[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s) != 0)
            return;
        fflush(stderr);
        pid_t pid = fork();
        if (pid == 0) {
            // the other workers' sockets are theirs alone: each must close
            // when its worker ends
            for (Worker &o : workers)
                if (&o != &w && o.pid > 0)
                    close(o.fd);
            close(s[0]);
            work(jobs, s[1]);
        }
        close(s[1]);
        if (pid < 0) {
            close(s[0]);
            return;
        }
        w.pid = pid;
        w.fd = s[0];
    }

    // The next batch to give out, if any: the files given back by a worker
    // that ended come first, one at a time, then the next consecutive run
    // of files that no worker has had, none of them this process's own.
    std::optional<Batch> nextbatch()
    {
        if (!retry.empty()) {
            Batch b{retry.front(), 1};
            retry.pop_front();
            return b;
        }
        size_t window = WINDOW_BATCHES * MAX_BATCH * workers.size();
        while (next < jobs.files && jobs.local && jobs.local(next))
            next++;
        if (next >= jobs.files || next >= taken + window)
            return std::nullopt;
        size_t left = jobs.files - next;
        size_t size = std::clamp<size_t>(left / (workers.size() * 8), 1, MAX_BATCH);
        Batch b{next, 0};
        while (b.count < size && next < jobs.files && !(jobs.local && jobs.local(next))) {
            b.count++;
            next++;
        }
        return b;
    }

    void feed()
    {
        for (Worker &w : workers) {
            while (w.pid > 0 && w.held.size() < BATCHES_HELD) {
                std::optional<Batch> b = nextbatch();
                if (!b)
                    return;
                if (!writeall(w.fd, reinterpret_cast<const char *>(&*b), sizeof *b, MSG_NOSIGNAL)) {
                    // it has ended: its socket says so, and the batch goes back
                    for (uint64_t i = b->first; i < b->first + b->count; i++)
                        retry.push_back(i);
                    break;
                }
                w.held.push_back(*b);
            }
        }
    }

    // Reads what the workers have sent, at least one thing.
    void wait()
    {
        std::vector<pollfd> fds;
        std::vector<Worker *> who;
        for (Worker &w : workers)
            if (w.pid > 0) {
                fds.push_back({w.fd, POLLIN, 0});
                who.push_back(&w);
            }
        if (fds.empty()) {
            // no worker left to wait for (none could be started): make the
            // next file here
            std::optional<Piece> p = made(jobs, taken);
            if (p)
                pieces[taken] = std::move(*p);
            else
                nomemone();
            return;
        }
        if (poll(fds.data(), fds.size(), -1) < 0)
            return; // EINTR: look again
        for (size_t k = 0; k < fds.size(); k++)
            if (fds[k].revents != 0)
                readfrom(*who[k]);
    }

    void readfrom(Worker &w)
    {
        char chunk[1 << 16];
        ssize_t got = read(w.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            return;
        if (got <= 0) {
            died(w);
            return;
        }
        w.buffer.append(chunk, static_cast<size_t>(got));
        size_t at = 0;
        while (w.buffer.size() - at >= sizeof(FrameHead)) {
            FrameHead h;
            memcpy(&h, w.buffer.data() + at, sizeof h);
            size_t whole = sizeof h + h.head + h.out + h.err + h.sarif + h.listing;
            if (w.buffer.size() - at < whole)
                break;
            const char *p = w.buffer.data() + at + sizeof h;
            Piece piece;
            piece.head.assign(p, h.head);
            p += h.head;
            piece.status = static_cast<int>(h.status);
            piece.errors = h.errors;
            piece.warnings = h.warnings;
            piece.out.assign(p, h.out);
            piece.err.assign(p + h.out, h.err);
            if (h.sarif > 0)
                piece.sarif = nlohmann::json::from_cbor(p + h.out + h.err, p + h.out + h.err + h.sarif);
            piece.listing.assign(p + h.out + h.err + h.sarif, h.listing);
            at += whole;
            pieces[h.file] = std::move(piece);
            Batch &b = w.held.front();
            b.first++;
            if (--b.count == 0)
                w.held.pop_front();
        }
        w.buffer.erase(0, at);
    }

    // A worker's socket has closed: how it ended is the lost piece of the
    // file it was checking; the rest of its batches go back.
    void died(Worker &w)
    {
        int st = 0;
        while (waitpid(w.pid, &st, 0) < 0 && errno == EINTR) {
        }
        close(w.fd);
        std::string why;
        if (WIFSIGNALED(st))
            why = "the worker checking it was killed by signal " + std::to_string(WTERMSIG(st)) + " (" +
                  strsignal(WTERMSIG(st)) + ")";
        else if (WEXITSTATUS(st) == WORKER_NOMEM)
            why = "memory exhausted";
        else
            why = "the worker checking it ended with status " + std::to_string(WEXITSTATUS(st));
        bool first = true;
        for (const Batch &b : w.held)
            for (uint64_t i = b.first; i < b.first + b.count; i++) {
                if (first)
                    pieces[i] = jobs.lost(i, why);
                else
                    retry.push_back(i);
                first = false;
            }
        std::sort(retry.begin(), retry.end());
        w = Worker{};
        if (!stopped && (next < jobs.files || !retry.empty()))
            spawn(w);
    }

    void end(Worker &w, bool now)
    {
        if (w.pid <= 0)
            return;
        if (now)
            kill(w.pid, SIGKILL);
        close(w.fd);
        while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        w.pid = -1;
    }

    const Jobs &jobs;
    std::vector<std::optional<Piece>> pieces; // made and not yet taken
    std::vector<Worker> workers;
    std::deque<size_t> retry; // files to give out again
    size_t next = 0;          // the first file no worker has had
    size_t taken = 0;         // the next file to take
    bool stopped = false;
    Progress progress;
};

} // namespace

void runjobs(const Jobs &jobs)
{
    if (jobs.workers <= 1 || jobs.files <= 1) {
        Progress progress(jobs.files);
        for (size_t i = 0; i < jobs.files; i++) {
            std::optional<Piece> p = made(jobs, i);
            bool more;
            if (p) {
                progress.before(*p);
                more = jobs.take(i, *p);
                progress.after(*p);
            } else {
                progress.lost();
                more = jobs.nomem(i);
            }
            if (!more)
                break;
        }
        return;
    }
    Pool(jobs).run();
}

int processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

} // namespace cli
