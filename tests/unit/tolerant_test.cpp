// The tolerant check: past a syntax error the text is checked as if the
// statement at fault were absent, and the listing and the status stay those
// of the check that stops.
#include <quorliand/check.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace quor;

namespace
{

CheckResult tolerant(const std::string &text)
{
    CheckOptions o;
    o.tolerant = true;
    return checktext(text, o);
}

// What a diagnostic says and where, for comparing two checks.
std::vector<std::string> said(const std::vector<CheckDiagnostic> &ds, bool syntax)
{
    std::vector<std::string> out;
    for (const CheckDiagnostic &d : ds)
        if ((d.number == 0) == syntax)
            out.push_back(std::to_string(d.line) + ":" + std::to_string(d.column) + ": " +
                          std::to_string(d.number) + " " + d.message);
    return out;
}

struct Broken {
    const char *name;
    const char *text;      // with the statements at fault between [[ and ]]
    int syntaxerrors;      // the syntax errors the tolerant check shows
    bool othersafter;      // whether any other error is expected at all
};

void PrintTo(const Broken &b, std::ostream *os)
{
    *os << b.name;
}

// The text as written (the brackets taken out), and the same text with
// every bracketed stretch blanked, line ends kept, so that every position
// after it is the same.
std::string written(const std::string &t)
{
    std::string out;
    for (size_t i = 0; i < t.size(); i++)
        if (t.compare(i, 2, "[[") == 0 || t.compare(i, 2, "]]") == 0)
            i++;
        else
            out += t[i];
    return out;
}

std::string blanked(const std::string &t)
{
    std::string out;
    bool in = false;
    for (size_t i = 0; i < t.size(); i++) {
        if (t.compare(i, 2, "[[") == 0 || t.compare(i, 2, "]]") == 0) {
            in = t[i] == '[';
            i++;
            continue;
        }
        out += in && t[i] != '\n' ? ' ' : t[i];
    }
    return out;
}

class Tolerant : public ::testing::TestWithParam<Broken>
{
};

// Every error after the statement at fault is the one the text without it
// gives, at the same place; and so are the theses and the names declared.
TEST_P(Tolerant, RestCheckedAsIfAbsent)
{
    const Broken &b = GetParam();
    std::string text = written(b.text);
    std::string without = blanked(b.text);
    CheckResult r = tolerant(text);
    CheckResult clean = checktext(without);
    ASSERT_EQ(said(clean.diagnostics, true).size(), 0u) << without << clean.listing;
    EXPECT_EQ(static_cast<int>(said(r.diagnostics, true).size()), b.syntaxerrors) << r.listing;
    EXPECT_EQ(said(r.diagnostics, false), said(clean.diagnostics, false));
    EXPECT_EQ(said(r.diagnostics, false).empty(), !b.othersafter);
    std::vector<std::string> theses, cleantheses;
    for (const CheckThesis &t : r.theses)
        theses.push_back(std::to_string(t.range.end) + " " + t.thesis);
    for (const CheckThesis &t : clean.theses)
        cleantheses.push_back(std::to_string(t.range.end) + " " + t.thesis);
    EXPECT_EQ(theses, cleantheses);
    std::vector<std::string> names, cleannames;
    for (const CheckSymbol &s : r.symbols)
        names.push_back(s.name + "@" + std::to_string(s.range.start));
    for (const CheckSymbol &s : clean.symbols)
        cleannames.push_back(s.name + "@" + std::to_string(s.range.start));
    EXPECT_EQ(names, cleannames);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Tolerant,
    ::testing::Values(
        Broken{"AndForAmpersand",
               "environ\n  A1: for x being T holds P[x];\n  given a being T\nbegin\n"
               "  [[P[a] and P[a] by A1;]]\n  Q[a] by A1;\n  P[a] by A1\n",
               1, true},
        Broken{"TwoBrokenStatements",
               "environ\n  A1: for x being T holds P[x];\n  given a being T\nbegin\n"
               "  [[B: P[a] & by A1;]]\n  [[B by A1;]]\n  C: P[a] by A1;\n  Q[a] by C\n",
               2, true},
        Broken{"StepOfAProof",
               "environ\n  A1: for x being T holds P[x] & Q[x];\n  given a being T\nbegin\n"
               "  P[a] & Q[a]\n  proof\n    [[thus P[a] by A1 &;]]\n    thus P[a] by A1;\n"
               "    thus Q[a] by A1\n  end;\n  R[a] by A1\n",
               1, true},
        Broken{"StepOfANow",
               "environ\n  A1: for x being T holds P[x];\n  given a being T\nbegin\n"
               "  N: now\n    let y be T;\n    [[thus P[y] by A1 A1;]]\n    thus P[y] by A1\n"
               "  end;\n  P[a] by N\n",
               1, false},
        Broken{"LastStepOfAReasoning",
               "environ\n  A1: for x being T holds P[x];\n  given a being T\nbegin\n"
               "  N: now\n    let y be T;\n    thus P[y] by A1;\n    [[P[y] (]]\n"
               "  end;\n  P[a] by N;\n  Q[a] by N\n",
               1, true},
        Broken{"AxiomOfTheEnviron",
               "environ\n  A1: for x being T holds P[x];\n  [[A2: Q[] & ;]]\n  given a being T\n"
               "begin\n  P[a] by A1;\n  P[a] by A2\n",
               1, true},
        Broken{"ProofInsideTheStatementAtFault",
               "environ\n  A1: for x being T holds P[x];\n  given a being T\nbegin\n"
               "  [[P[a] ( proof thus P[a] by A1; end;]]\n  Q[a] by A1\n",
               1, true},
        Broken{"AStrayEnd",
               "environ\n  A1: for x being T holds P[x];\n  given a being T\nbegin\n"
               "  P[a] by A1;\n  [[end;]]\n  Q[a] by A1\n",
               1, true}),
    [](const ::testing::TestParamInfo<Broken> &p) { return std::string(p.param.name); });

// A text cut in the middle of a statement: the error at its end, and the
// statements before it checked.
TEST(TolerantText, EndsInTheMiddleOfAStatement)
{
    CheckResult r = tolerant("environ\n  A1: P[]\nbegin\n  Q[] by A1;\n  P[] &");
    ASSERT_EQ(r.diagnostics.size(), 2u) << r.listing;
    EXPECT_EQ(r.diagnostics[0].number, 99);
    EXPECT_EQ(r.diagnostics[1].number, 0);
    EXPECT_EQ(r.status, CHECK_FATAL);
}

// The listing and the status of every case file are those of the check
// that stops, errors or none.
TEST(TolerantText, ListingAndStatusUnchanged)
{
    namespace fs = std::filesystem;
    int n = 0;
    for (const auto &e : fs::recursive_directory_iterator(QUOR_SOURCE_DIR "/tests/cases")) {
        if (e.path().extension() != ".in")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        CheckResult plain = checktext(text.str());
        CheckResult r = tolerant(text.str());
        EXPECT_EQ(r.status, plain.status) << e.path();
        EXPECT_EQ(r.listing, plain.listing) << e.path();
        n++;
    }
    EXPECT_GT(n, 100);
}

} // namespace
