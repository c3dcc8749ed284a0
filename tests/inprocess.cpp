// Every case file and example checked in one process: in a shuffled order,
// several rounds over, each result compared with the expected listing and
// status.  A check that inherits anything from the one before it shows here
// as a listing that differs.  The explanations and the index are turned on
// and off from check to check, and the checker's caches in the second round.
//
//   inprocess [--rounds N] [--seed S] DIR...
//
// Each DIR is searched for NAME.in with NAME.out (and NAME.rc, status 0
// without one) and for examples NAME.quor, with NAME.lst beside it or else
// to be accepted.  Cases with NAME.args run through the command line and are
// left to the case runner.
#include <quorliand/check.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace quor;

namespace fs = std::filesystem;

namespace
{

struct Case {
    std::string name;
    std::string input;
    std::string listing; // empty: the text must be accepted
    int status;
};

std::string slurp(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void collect(const fs::path &dir, std::vector<Case> &cases)
{
    for (const auto &e : fs::recursive_directory_iterator(dir)) {
        const fs::path &p = e.path();
        fs::path base = p;
        base.replace_extension();
        if (p.extension() == ".in" && fs::exists(base.string() + ".out") &&
            !fs::exists(base.string() + ".args")) {
            int status = 0;
            if (fs::exists(base.string() + ".rc"))
                status = std::atoi(slurp(base.string() + ".rc").c_str());
            cases.push_back({p.string(), slurp(p), slurp(base.string() + ".out"), status});
        } else if (p.extension() == ".quor" && p.parent_path().filename() == "examples") {
            fs::path lst = base.string() + ".lst";
            if (fs::exists(lst)) {
                std::string l = slurp(lst);
                bool sorry = l.find("\n!! S O R R Y\n") != std::string::npos;
                cases.push_back({p.string(), slurp(p), l, sorry ? 1 : 0});
            } else {
                cases.push_back({p.string(), slurp(p), "", 0});
            }
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    int rounds = 2;
    unsigned seed = 1;
    std::vector<Case> cases;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
            seed = static_cast<unsigned>(std::atoi(argv[++i]));
        else
            collect(argv[i], cases);
    }
    if (cases.empty()) {
        std::fprintf(stderr, "inprocess: no cases found\n");
        return 2;
    }
    std::sort(cases.begin(), cases.end(),
              [](const Case &a, const Case &b) { return a.name < b.name; });
    std::mt19937 rng(seed);
    int passed = 0;
    int failed = 0;
    for (int r = 0; r < rounds; r++) {
        std::shuffle(cases.begin(), cases.end(), rng);
        for (const Case &c : cases) {
            // the explanations and the index on and off in turn: neither may
            // change a listing, nor leave anything to the next check
            CheckOptions opts;
            opts.explain = (passed + failed) % 2 == 0;
            opts.index = (passed + failed) % 3 != 0;
            // the checker's caches off in the second round alone: each case
            // both ways, and the rounds after it at the speed they have on
            opts.caches = r != 1;
            CheckResult res = checktext(c.input, opts);
            bool ok = res.status == c.status;
            if (c.listing.empty())
                ok = ok && res.listing.find("\n!! Thanks, OK\n") != std::string::npos;
            else
                ok = ok && res.listing == c.listing;
            if (ok) {
                passed++;
            } else {
                failed++;
                std::printf("FAIL round %d: %s (status %d, expected %d)\n", r + 1, c.name.c_str(),
                            res.status, c.status);
            }
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
