// The entry point's diagnostics: what each error the listing shows is about,
// as a byte range of the text, and the lines printed under it.
#include <quorliand/check.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace quor;

namespace
{

struct Expect {
    const char *name;
    const char *text;
    long line;
    long column;
    int number;
    const char *about; // the text of the diagnostic's range
    std::vector<std::string> related;
};

// gtest names a case by its name rather than by its bytes
void PrintTo(const Expect &x, std::ostream *os)
{
    *os << x.name;
}

class CheckDiagnostics : public ::testing::TestWithParam<Expect>
{
};

TEST_P(CheckDiagnostics, RangeAndFollowUps)
{
    const Expect &x = GetParam();
    std::string text = x.text;
    CheckResult r = checktext(text);
    ASSERT_EQ(r.diagnostics.size(), 1u) << r.listing;
    const CheckDiagnostic &d = r.diagnostics[0];
    EXPECT_EQ(d.line, x.line);
    EXPECT_EQ(d.column, x.column);
    EXPECT_EQ(d.number, x.number);
    ASSERT_LE(d.range.start, d.range.end);
    ASSERT_LE(d.range.end, static_cast<long>(text.size()));
    EXPECT_EQ(text.substr(d.range.start, d.range.end - d.range.start), x.about);
    EXPECT_EQ(d.related, x.related);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CheckDiagnostics,
    ::testing::Values(
        // "Not accepted" is about its own statement, not the others on the
        // line, although the listing marks the line's last ';'
        Expect{"NotAcceptedIsItsOwnStatement",
               "environ\n  A1: P[]\nbegin\n  Q[] by A1; P[] by A1;\n",
               4,
               23,
               99,
               "Q[] by A1;",
               {}},
        // a statement without ';' at the end of the text
        Expect{"NotAcceptedWithoutSemicolon",
               "environ\n  A1: P[]\nbegin\n  Q[] by A1\n",
               4,
               11,
               99,
               "Q[] by A1",
               {}},
        // a token after a tab: the listing's column, the token's bytes
        Expect{"TokenAfterATab", "environ\nbegin\n\tP[zz'];\n", 3, 11, 70, "zz'", {}},
        // a thesis error: its form and the abandon line under it
        Expect{"ThesisErrorWithItsForm",
               "environ\n  given a being T\nbegin\n  P[a] implies P[a]\n  proof\n    thus P[a]\n"
               "  end\n",
               6,
               5,
               85,
               "thus",
               {"The thesis is of the form of an implication.",
                "Further checking abandoned for this thesis."}},
        // a fatal limit: the abandon lines of the listing
        Expect{"FatalLimitWithAbandonLines",
               "environ\n  A: for x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, "
               "x15, x16, x17, x18, x19, x20, x21 being T holds P[x1]\nbegin\n",
               2,
               101,
               106,
               "x21",
               {"Further checking abandoned"}}),
    [](const ::testing::TestParamInfo<Expect> &p) { return std::string(p.param.name); });

TEST(CheckText, AcceptedTextHasNoDiagnostics)
{
    CheckResult r = checktext("environ\n  A1: P[]\nbegin\n  P[] by A1\n");
    EXPECT_EQ(r.status, CHECK_OK);
    EXPECT_TRUE(r.diagnostics.empty());
    EXPECT_NE(r.listing.find("\n!! Thanks, OK\n"), std::string::npos);
}

TEST(CheckText, FatalStopStillWritesTheListing)
{
    CheckResult r = checktext("environ\n  A1: P[]\nbegin\n  P[] by A1;;\n  Q[]\n");
    EXPECT_EQ(r.status, CHECK_FATAL);
    EXPECT_NE(r.listing.find("Syntax error near this point"), std::string::npos);
    EXPECT_NE(r.listing.find("\n!! S O R R Y\n"), std::string::npos);
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].related,
              std::vector<std::string>{"We have had 1 syntax errors. Further checking abandoned."});
}

} // namespace

namespace
{

// The marked character as a byte offset: under a tab stop, past a '\r',
// past the end of a line, and for "Not accepted" counted in bytes.
TEST(CheckDiagnostics, MarkedCharacter)
{
    struct Case {
        const char *name;
        std::string text;
        const char *marked; // the text from the marked byte on
        long beyond;
    };
    const Case cases[] = {
        {"after a tab", "environ\n\tA1: P[]\nbegin\n\tQ[x] by A1;\n", "x] by A1;\n", 0},
        {"after a tab in the middle", "environ\nbegin\n  P[]\t by A9;\n", "A9;\n", 0},
        {"a carriage return", "environ\r\nbegin\r\n  P[] by A9;\r\n", "A9;\r\n", 0},
        {"not accepted, in bytes", "environ\n\tA1: P[]\nbegin\n\tQ[] by A1; \t\n", "; \t\n", 0},
        {"not accepted without ';'", "environ\n A1: P[]\nbegin\n Q[] by A1\n", "1\n", 0},
    };
    for (const Case &c : cases) {
        CheckResult r = checktext(c.text);
        ASSERT_FALSE(r.diagnostics.empty()) << c.name;
        const CheckDiagnostic &d = r.diagnostics[0];
        ASSERT_GE(d.marked, 0) << c.name;
        ASSERT_LE(d.marked, static_cast<long>(c.text.size())) << c.name;
        EXPECT_EQ(c.text.substr(d.marked), c.marked) << c.name << ": " << r.listing;
        EXPECT_EQ(d.beyond, c.beyond) << c.name;
    }
    // a warning's mark is its name's first byte
    std::string t = "environ\n\tA1: P[];\n\tA1: Q[]\nbegin\n\tP[] by A1;\n";
    CheckResult r = checktext(t);
    ASSERT_FALSE(r.warnings.empty());
    EXPECT_EQ(t.substr(r.warnings[0].marked, 3), "A1:");
}

} // namespace
