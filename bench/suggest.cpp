// The reference search measured on texts of bench/suggesttexts.py:
//
//   suggest [--budget N] DIR
//
// For each pair NAME.quor (every statement with its `by`) and
// NAME.noby.quor (every `by` removed) in DIR:
//   - the whole stripped text is checked with the search and without it,
//     side by side, each the median of three runs: the time per statement
//     of the whole run and its ratio to the plain check;
//   - each statement alone: the text up to it, the statements before it
//     with their `by`, it without; its search's time is the check with the
//     search less the check without it (medians of three);
//   - each statement's first suggestion is written into the stripped text:
//     recovered when that statement is then accepted and, with any one of
//     its labels dropped, not accepted (minimal).
// The recovery rate is also given by the number of labels in scope at the
// statement.
#include <quorliand/check.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quor;
using Clock = std::chrono::steady_clock;

namespace
{

std::string slurp(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<std::string> lines(const std::string &t)
{
    std::vector<std::string> v;
    std::istringstream s(t);
    for (std::string l; std::getline(s, l);)
        v.push_back(l);
    return v;
}

bool labelled(const std::string &l)
{
    // "  NAME: ..." with NAME a capital letter and digits
    if (l.size() < 5 || l[0] != ' ' || l[1] != ' ' || !std::isupper(static_cast<unsigned char>(l[2])))
        return false;
    size_t k = 3;
    while (k < l.size() && std::isdigit(static_cast<unsigned char>(l[k])))
        k++;
    return k > 3 && k < l.size() && l[k] == ':';
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

CheckOptions opts(bool suggest, long budget)
{
    CheckOptions o;
    o.explain = false;
    o.index = false;
    o.suggest = suggest ? CHECK_SUGGEST_FAILED : CHECK_SUGGEST_NONE;
    o.suggestbudget = budget;
    return o;
}

// The median of three timed checks.
double timed(const std::string &text, const CheckOptions &o, CheckResult *keep = nullptr)
{
    double t[3];
    for (double &x : t) {
        auto a = Clock::now();
        CheckResult r = checktext(text, o);
        x = seconds(Clock::now() - a);
        if (keep != nullptr)
            *keep = std::move(r);
    }
    std::sort(t, t + 3);
    return t[1];
}

std::string edited(const std::string &text, const SourceRange &r, const std::string &with)
{
    return text.substr(0, r.start) + with + text.substr(r.end);
}

bool rejected(const CheckResult &r, long start)
{
    for (const CheckDiagnostic &d : r.diagnostics)
        if (d.range.start == start)
            return true;
    return false;
}

struct Bucket {
    long statements = 0, recovered = 0;
};

} // namespace

int main(int argc, char **argv)
{
    long budget = 4000;
    std::string dir;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc)
            budget = std::atol(argv[++i]);
        else
            dir = argv[i];
    }
    std::vector<fs::path> texts;
    for (const auto &e : fs::directory_iterator(dir)) {
        std::string n = e.path().string();
        if (n.size() > 10 && n.compare(n.size() - 10, 10, ".noby.quor") == 0)
            texts.push_back(e.path());
    }
    std::sort(texts.begin(), texts.end());
    long statements = 0, recovered = 0, found = 0, exhausted = 0, trivial = 0;
    double whole = 0, plain = 0, worst = 0, alone = 0;
    std::string worstat;
    std::map<int, Bucket> bylabels; // labels in scope, by twenties
    std::map<std::string, Bucket> byshape;
    for (const fs::path &p : texts) {
        std::string noby = slurp(p);
        std::string fullname = p.string().substr(0, p.string().size() - 10) + ".quor";
        std::string full = slurp(fullname);
        std::string shape = p.filename().string().substr(0, p.filename().string().find('-'));
        CheckResult r;
        whole += timed(noby, opts(true, budget), &r);
        plain += timed(noby, opts(false, budget));
        std::vector<std::string> fl = lines(full), nl = lines(noby);
        // the statements: labelled lines after "begin"
        size_t begin = 0;
        while (begin < nl.size() && nl[begin] != "begin")
            begin++;
        int inscope = 0;
        for (size_t k = 0; k < begin; k++)
            inscope += labelled(nl[k]);
        long offset = 0;
        for (size_t k = 0; k < nl.size(); k++) {
            long linestart = offset;
            offset += static_cast<long>(nl[k].size()) + 1;
            if (k <= begin || !labelled(nl[k]))
                continue;
            statements++;
            Bucket &b = bylabels[inscope / 20 * 20];
            Bucket &s = byshape[shape];
            inscope++;
            // this statement alone: the ones before with their `by`
            std::string prefix;
            for (size_t j = 0; j < k; j++)
                prefix += (j > begin ? fl[j] : nl[j]) + '\n';
            std::string last = nl[k];
            if (!last.empty() && last.back() == ';')
                last.pop_back();
            prefix += last + '\n';
            double t = timed(prefix, opts(true, budget)) - timed(prefix, opts(false, budget));
            t = std::max(t, 0.0);
            alone += t;
            if (t > worst) {
                worst = t;
                worstat = p.filename().string() + ":" + std::to_string(k + 1);
            }
            const CheckDiagnostic *d = nullptr;
            for (const CheckDiagnostic &x : r.diagnostics)
                if (x.number == 99 && x.range.start >= linestart && x.range.start < offset)
                    d = &x;
            if (d == nullptr) {
                trivial++; // accepted with no `by`: nothing to recover
                continue;
            }
            b.statements++;
            s.statements++;
            exhausted += d->suggestexhausted;
            if (d->suggestions.empty())
                continue;
            found++;
            const CheckSuggestion &g = d->suggestions.front();
            CheckResult q = checktext(edited(noby, g.edit, g.text), opts(false, budget));
            bool ok = !rejected(q, d->range.start);
            for (size_t j = 0; ok && j < g.cite.size(); j++) {
                std::string clause;
                for (size_t i = 0; i < g.cite.size(); i++)
                    if (i != j)
                        clause += (clause.empty() ? " by " : ", ") + g.cite[i];
                CheckResult m = checktext(edited(noby, g.edit, clause), opts(false, budget));
                ok = rejected(m, d->range.start);
            }
            if (ok) {
                recovered++;
                b.recovered++;
                s.recovered++;
            }
        }
    }
    if (statements == 0) {
        std::fprintf(stderr, "no texts in %s\n", dir.c_str());
        return 2;
    }
    std::printf("%zu texts, %ld statements without `by` (%ld accepted so), budget %ld checks\n",
                texts.size(), statements, trivial, budget);
    std::printf("recovered: %ld of those not accepted (%.1f%%): the first suggestion accepted and minimal; %ld with a "
                "suggestion, %ld searches out of budget\n",
                recovered, 100.0 * recovered / std::max(1L, statements - trivial), found, exhausted);
    std::printf("whole run with the search: %.3f ms per statement, %.1f times the check without "
                "it (%.3f ms per statement)\n",
                1000 * whole / statements, plain > 0 ? whole / plain : 0.0,
                1000 * plain / statements);
    std::printf("each statement's search alone: %.3f ms on average, at most %.3f ms (%s)\n",
                1000 * alone / statements, 1000 * worst, worstat.c_str());
    for (const auto &[shape, b] : byshape)
        std::printf("  shape %-8s %5ld statements, %.1f%% recovered\n", shape.c_str(),
                    b.statements, 100.0 * b.recovered / b.statements);
    for (const auto &[at, b] : bylabels)
        std::printf("  labels in scope %3d-%3d: %5ld statements, %.1f%% recovered\n", at, at + 19,
                    b.statements, 100.0 * b.recovered / b.statements);
    return 0;
}
