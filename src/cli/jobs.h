// Checking many FILEs at once: the run's files shared among worker
// processes, each file's output handed back in the order of the files, and
// the progress line on a terminal.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>

namespace cli
{

// One file's share of a run: its status, what it writes on standard output
// and on standard error, and its SARIF results (null for other formats).
struct Piece {
    int status = 0;      // what it makes of the run's status
    long errors = 0;     // the errors and warnings it shows, for the summary
    long warnings = 0;
    std::string head; // written before out when it is not the first (==> FILE <==)
    std::string out;
    std::string err;
    nlohmann::json sarif;
    std::string listing; // JSON's: streamed into out's empty "listing" value
};

struct Jobs {
    size_t files = 0; // how many FILEs the run has
    int workers = 1;  // at most this many worker processes; 1 checks in this one
    // A file that this process makes itself, in its turn, whatever workers
    // there are (standard input, which only this process may read in order).
    std::function<bool(size_t)> local;
    // Makes file i's piece (in a worker, or here).
    std::function<Piece(size_t)> make;
    // The piece of a file whose worker ended before handing it back: why
    // says how it ended ("memory exhausted", "killed by signal 9 (Killed)").
    std::function<Piece(size_t, const std::string &why)> lost;
    // Takes file i's piece, in the order of the files; false stops the run.
    std::function<bool(size_t, Piece &)> take;
    // Instead of take, when making file i's piece in this process ran out
    // of memory; false stops the run.
    std::function<bool(size_t)> nomem;
};

// Runs the jobs: every file's piece made and taken in order, the progress
// line drawn on standard error when it is a terminal.
void runjobs(const Jobs &jobs);

// The number of processors this process may run on (for -j 0).
int processors();

} // namespace cli
