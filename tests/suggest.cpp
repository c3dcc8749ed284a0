// The reference search against the checker itself, over every text given:
//
//   suggest [--budget N] FILE-OR-DIR...
//
// For each text: the check with the search (CHECK_SUGGEST_ALL) gives the
// same listing, status and diagnostics as the check without it; every
// suggestion, written into the text, makes its statement accepted and
// leaves every other error as it was (one "Not accepted" fewer), and
// dropping any one of its labels again makes the statement not accepted;
// every statement said to cite labels it does not need is still accepted
// with the references kept, and not without any one of them.  Every text
// is checked in one process, so a search that left anything behind for a
// later check shows as well.  Prints the counts and exits with 1 on the
// first failure of each kind, naming the text.
#include <quorliand/check.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quor;

namespace
{

std::string slurp(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

int failures = 0;

void fail(const std::string &file, const std::string &what)
{
    if (++failures <= 20)
        std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
}

std::string edited(const std::string &text, const SourceRange &r, const std::string &with)
{
    return text.substr(0, r.start) + with + text.substr(r.end);
}

// The references written as the search writes them.
std::string byclause(const std::vector<std::string> &cite, bool written)
{
    if (cite.empty())
        return "";
    std::string s = written ? "by " : " by ";
    for (size_t k = 0; k < cite.size(); k++)
        s += (k > 0 ? ", " : "") + cite[k];
    return s;
}

int notaccepted(const CheckResult &r)
{
    int n = 0;
    for (const CheckDiagnostic &d : r.diagnostics)
        n += d.number == 99;
    return n;
}

// Whether the statement reported on `line` (or whose references begin on
// `byline`) is reported in r: by "Not accepted", or by a restriction that
// abandoned its check.
bool rejected(const CheckResult &r, long line, long byline)
{
    for (const CheckDiagnostic &d : r.diagnostics)
        if (d.line == line || d.line == byline)
            return true;
    return false;
}

long lineof(const std::string &text, long offset)
{
    long n = 1;
    for (long k = 0; k < offset && k < static_cast<long>(text.size()); k++)
        n += text[k] == '\n';
    return n;
}

struct Counts {
    long texts = 0, failed = 0, suggested = 0, suggestions = 0, unneeded = 0, exhausted = 0;
};

CheckOptions plain()
{
    CheckOptions o;
    o.explain = false;
    o.index = false;
    return o;
}

// The suggestion s for the statement reported on `line`, written into text, makes
// it accepted and changes nothing else; without any one of its labels it is
// not accepted.
void verify(const std::string &file, const std::string &text, const CheckResult &before,
            long line, const CheckSuggestion &s, bool wasrejected)
{
    bool written = !s.text.empty() && s.text[0] != ' ';
    if (s.text != byclause(s.cite, written) && !(s.cite.empty() && s.text.empty()))
        fail(file, "the edit's text is not its references: " + s.text);
    std::string fixed = edited(text, s.edit, s.text);
    CheckResult r = checktext(fixed, plain());
    if (rejected(r, line, lineof(fixed, s.edit.start)))
        fail(file, "a suggestion does not make its statement accepted: " + s.text);
    // (a text stopped by a fatal error may be checked further once fixed)
    if (before.status != CHECK_FATAL &&
        (notaccepted(r) != notaccepted(before) - (wasrejected ? 1 : 0) ||
         r.diagnostics.size() != before.diagnostics.size() - (wasrejected ? 1 : 0)))
        fail(file, "a suggestion changes other errors: " + s.text);
    for (size_t k = 0; k < s.cite.size(); k++) {
        std::vector<std::string> rest = s.cite;
        rest.erase(rest.begin() + static_cast<long>(k));
        std::string clause = byclause(rest, written);
        CheckResult q = checktext(edited(text, s.edit, clause), plain());
        // reported where the search reported it, or where its references
        // begin; or, without any (reported at the token after the
        // statement), one error more than with them all
        if (!rejected(q, line, lineof(text, s.edit.start)) &&
            q.diagnostics.size() <= r.diagnostics.size())
            fail(file, "a suggestion is not minimal: " + s.text + " without " + s.cite[k]);
    }
}

void checkfile(const std::string &file, long budget, Counts &c)
{
    std::string text = slurp(file);
    CheckResult base = checktext(text);
    CheckOptions o;
    o.suggest = CHECK_SUGGEST_ALL;
    o.suggestbudget = budget;
    CheckResult r = checktext(text, o);
    c.texts++;
    bool same = r.listing == base.listing && r.status == base.status &&
                r.diagnostics.size() == base.diagnostics.size();
    for (size_t k = 0; same && k < r.diagnostics.size(); k++) {
        const CheckDiagnostic &a = r.diagnostics[k], &b = base.diagnostics[k];
        same = a.line == b.line && a.column == b.column && a.number == b.number &&
               a.range.start == b.range.start && a.range.end == b.range.end &&
               a.notes == b.notes && a.related == b.related;
    }
    same = same && r.warnings.size() == base.warnings.size() &&
           r.theses.size() == base.theses.size();
    if (!same)
        fail(file, "the search changes the result of the check");
    CheckResult before = checktext(text, plain());
    for (const CheckDiagnostic &d : r.diagnostics) {
        if (d.number != 99)
            continue;
        c.failed++;
        c.exhausted += d.suggestexhausted;
        if (d.suggestions.size() > 3)
            fail(file, "more than three suggestions");
        if (!d.suggestions.empty())
            c.suggested++;
        for (size_t k = 0; k < d.suggestions.size(); k++) {
            c.suggestions++;
            if (k > 0 && d.suggestions[k].cite.size() < d.suggestions[0].cite.size())
                fail(file, "a smaller suggestion after a larger one");
            verify(file, text, before, d.line, d.suggestions[k], true);
        }
    }
    for (const CheckUnneeded &u : r.unneeded) {
        c.unneeded++;
        if (u.labels.empty())
            fail(file, "an unneeded report without labels");
        verify(file, text, before, u.line, u.keep, false);
    }
}

} // namespace

int main(int argc, char **argv)
{
    long budget = 4000;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--budget") == 0 && i + 1 < argc) {
            budget = std::atol(argv[++i]);
            continue;
        }
        fs::path p = argv[i];
        if (fs::is_directory(p)) {
            std::vector<std::string> here;
            for (const auto &e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    here.push_back(e.path().string());
            std::sort(here.begin(), here.end());
            files.insert(files.end(), here.begin(), here.end());
        } else {
            files.push_back(p.string());
        }
    }
    Counts c;
    for (const std::string &f : files)
        checkfile(f, budget, c);
    std::printf("%ld texts, %ld not accepted, %ld with suggestions (%ld suggestions, %ld searches "
                "out of budget), %ld accepted statements with unneeded references; %d failures\n",
                c.texts, c.failed, c.suggested, c.suggestions, c.exhausted, c.unneeded, failures);
    return failures == 0 ? 0 : 1;
}
