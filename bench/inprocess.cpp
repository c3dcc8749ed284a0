// In-process checks against whole-process runs, side by side in one run:
//
//   inprocess-bench BINARY TEXT [CHECKS]
//
// times CHECKS checks of TEXT through checktext in this process (default
// 100,000) and, interleaved with the first of them, whole runs of
// `BINARY < TEXT`; reports checks per second, the median and 99th
// percentile of one in-process check, the median whole run and their
// ratio, and the resident memory after the first check, after the timed
// ones and after the last.
#include "driver/check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

// One whole run of bin with the text file on standard input, in us.
double wholerun(const char *bin, const char *text)
{
    Clock::time_point t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open(text, O_RDONLY);
        int out = open("/dev/null", O_WRONLY);
        if (in < 0 || out < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        execl(bin, bin, static_cast<char *>(nullptr));
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return since(t0);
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

    CheckResult first = checktext(text);
    long rss1 = rsskb();
    const int pairs = 201;
    std::vector<double> inproc;
    std::vector<double> whole;
    // interleaved: a whole run, then an in-process check, so that both see
    // the same state of the machine
    for (int i = 0; i < pairs; i++) {
        whole.push_back(wholerun(bin, path));
        Clock::time_point t0 = Clock::now();
        CheckResult r = checktext(text);
        inproc.push_back(since(t0));
        if (r.listing != first.listing) {
            std::fprintf(stderr, "inprocess-bench: a later check gave another listing\n");
            return 1;
        }
    }
    long rss100 = rsskb();
    Clock::time_point t0 = Clock::now();
    for (long i = pairs; i < checks; i++) {
        Clock::time_point c0 = Clock::now();
        checktext(text);
        if (i < 20000)
            inproc.push_back(since(c0));
    }
    double rest = since(t0);
    long rssn = rsskb();
    double med = percentile(inproc, 0.5);
    double wmed = percentile(whole, 0.5);
    std::printf("text: %s (%zu bytes, status %d)\n", path, text.size(), first.status);
    std::printf("in-process checks per second: %.0f (%ld checks)\n",
                static_cast<double>(checks - pairs) / (rest / 1e6), checks - pairs);
    std::printf("one in-process check: median %.1f us, 99th percentile %.1f us\n", med,
                percentile(inproc, 0.99));
    std::printf("one whole-process run: median %.1f us (%d runs, interleaved)\n", wmed, pairs);
    std::printf("in-process / whole-process: %.3f\n", med / wmed);
    // The second check resets every table, and so touches the pages of the
    // fixed tables that the first left untouched; from then on nothing grows.
    std::printf("resident memory: %ld kB after 1 check, %ld kB after %d, %ld kB after %ld\n", rss1,
                rss100, pairs + 1, rssn, checks);
    return 0;
}
