// In-process checks against whole-process runs, side by side in one run:
//
//   inprocess-bench BINARY TEXT [CHECKS]
//
// times CHECKS checks of TEXT through checktext in this process (default
// 100,000) and, interleaved with the first of them, whole runs of
// `BINARY < TEXT`; reports checks per second, the median and 99th
// percentile of one in-process check (without the explanations, as the
// command line's listing, and with them), the median whole run and the
// ratio, and the resident memory after the first check and at every power
// of ten.  The second check resets every table, and so touches the pages of
// the fixed tables that the first left untouched.
#include <quorliand/check.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quor;

namespace
{

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
}

long rsskb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// One whole run of bin with the text file on standard input, in us.  The
// child is spawned, not forked: after a fork every page of this process
// would be copied at its next write, and the next check would pay for it.
double wholerun(const char *bin, const char *text)
{
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, text, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    char *args[] = {const_cast<char *>(bin), nullptr};
    Clock::time_point t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, bin, &fa, nullptr, args, environ) != 0)
        return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    double us = since(t0);
    posix_spawn_file_actions_destroy(&fa);
    return us;
}

double percentile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(q * static_cast<double>(v.size() - 1));
    return v[i];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: inprocess-bench BINARY TEXT [CHECKS]\n");
        return 2;
    }
    const char *bin = argv[1];
    const char *path = argv[2];
    long checks = argc > 3 ? std::atol(argv[3]) : 100000;
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    std::string text = s.str();

    CheckOptions quick;
    quick.explain = false; // as the command line checks for its listing
    quick.index = false;
    CheckResult first = checktext(text, quick);
    long rss1 = rsskb();
    const int pairs = 201;
    std::vector<double> inproc;
    std::vector<double> explained;
    std::vector<double> whole;
    // interleaved: a whole run, then a block of in-process checks without
    // and one with the explanations, so that all three see the same machine;
    // a block's mean is one sample, since the first check after a whole run
    // finds the caches filled by that run
    const int block = 10;
    for (int i = 0; i < pairs; i++) {
        whole.push_back(wholerun(bin, path));
        Clock::time_point t0 = Clock::now();
        for (int k = 0; k < block; k++) {
            CheckResult r = checktext(text, quick);
            if (r.listing != first.listing) {
                std::fprintf(stderr, "inprocess-bench: a later check gave another listing\n");
                return 1;
            }
        }
        inproc.push_back(since(t0) / block);
        t0 = Clock::now();
        for (int k = 0; k < block; k++) {
            CheckResult x = checktext(text);
            if (x.listing != first.listing) {
                std::fprintf(stderr, "inprocess-bench: a later check gave another listing\n");
                return 1;
            }
        }
        explained.push_back(since(t0) / block);
    }
    long done = 1 + 2 * block * pairs;
    std::printf("text: %s (%zu bytes, status %d)\n", path, text.size(), first.status);
    std::printf("resident memory: %ld kB after 1 check, %ld kB after %ld\n", rss1, rsskb(), done);
    Clock::time_point t0 = Clock::now();
    long timed = 0;
    for (long next = 1000; done < checks; next *= 10) {
        if (next > checks)
            next = checks;
        for (; done < next; done++, timed++)
            checktext(text, quick);
        std::printf("resident memory: %ld kB after %ld\n", rsskb(), done);
    }
    double rest = since(t0);
    double med = percentile(inproc, 0.5);
    double wmed = percentile(whole, 0.5);
    if (timed > 0)
        std::printf("in-process checks per second: %.0f (%ld checks)\n",
                    static_cast<double>(timed) / (rest / 1e6), timed);
    else // CHECKS no more than the paired ones: the rate from their median
        std::printf("in-process checks per second: %.0f (from the median)\n", 1e6 / med);
    std::printf("one in-process check: median %.1f us, 99th percentile %.1f us (means of %d)\n",
                med, percentile(inproc, 0.99), block);
    std::printf("with the explanations: median %.1f us, 99th percentile %.1f us\n",
                percentile(explained, 0.5), percentile(explained, 0.99));
    std::printf("one whole-process run: median %.1f us (%d runs, interleaved)\n", wmed, pairs);
    std::printf("in-process / whole-process: %.3f\n", med / wmed);
    return 0;
}
