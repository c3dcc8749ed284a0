// Explanations: the notes an error carries for a reader (never in the
// listing), through the entry point as the front ends see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/check.h"

namespace
{

// The notes of the first diagnostic with error number n.
std::vector<std::string> notesof(const std::string &text, int n)
{
    CheckResult r = checktext(text);
    for (const CheckDiagnostic &d : r.diagnostics)
        if (d.number == n)
            return d.notes;
    ADD_FAILURE() << "no error " << n << " in\n" << text;
    return {};
}

struct Case {
    const char *text;
    const char *note;
};

// What the parse would have gone on with, at chosen points.
const Case syntaxcases[] = {
    // a missing ';' between two statements
    {"environ\nbegin\nP[] by A\nQ[]\n",
     "expected \";\", \",\", \"environ\" or the end of the text"},
    {"environ\ngiven a being T\nA1: P[a]\nbegin\n",
     "expected \";\", \",\", \"begin\" or the end of the text"},
    // "and" for "&"
    {"environ\nA1: P[] and Q[]\nbegin\n", "expected \";\", \"&\", \"or\", \"implies\", \"iff\", "
                                          "\"begin\", ...; a conjunction is written "
                                          "with \"&\""},
    // a quantified sentence after "implies" needs parentheses
    {"environ\ngiven a being T;\nA1: P[a] implies ex x being T st Q[x]\nbegin\n",
     "expected a sentence without a quantifier (put one in parentheses)"},
    {"environ\nbegin\nfor x being T hold P[x]\n",
     "expected \",\", \"holds\", \"st\", \"for\" or \"ex\""},
    {"environ\nreserve x T;\n", "expected \",\" or \"for\""},
    {"environ\nbegin\nP[x y]\n", "expected \"]\" or \",\""},
    {"environ\nbegin\nP[] &\n",
     "expected a sentence without a quantifier (put one in parentheses)"},
    {"environ\nbegin\nP[] by A,;\n", "expected an identifier"},
    {"P[]\n", "expected \"environ\""},
    {"environ\nbegin\nnow let x be T; thus P[x] end; ;;\n",
     "expected a sentence, \"consider\", \"now\", \"environ\" or the end of the text"},
};

TEST(Explain, SyntaxErrorsSayWhatWasExpected)
{
    for (const Case &c : syntaxcases)
        EXPECT_EQ(notesof(c.text, 0), std::vector<std::string>{c.note}) << c.text;
}

// The case a "Not accepted" leaves unrefuted.
const Case casecases[] = {
    {"environ\nreserve x for Point;\nA1: for x holds On[x, x];\ngiven p, q being Point\nbegin\n"
     "On[p, q] by A1;\n",
     "in the case where (for x being Point holds On[x, x]) is true and On[p, q] is false, the "
     "cited sentences do not lead to a contradiction"},
    // the equalities that hold, their classes named once
    {"environ\ngiven a, b, c, d being T;\nA1: a = b;\nA2: b = c;\nA3: Red[a]\nbegin\n"
     "Red[d] by A1, A2, A3;\n",
     "in the case where Red[a] is true and Red[d] is false (and a = b = c), the cited sentences "
     "do not lead to a contradiction"},
    {"environ\ngiven a, b being T\nbegin\na = b;\n",
     "in the case where a = b is false, the statement is false and no sentence is cited against "
     "it"},
    {"environ\nA1: P[] or Q[]\nbegin\nP[] by A1;\n",
     "in the case where P[] is false and Q[] is true, the cited sentences do not lead to a "
     "contradiction"},
    {"environ\nbegin\ncontradiction;\n", "with no basic sentence true or false, the statement is "
                                         "false and no sentence is cited against it"},
    // a let variable and a constant of a consider, named as written
    {"environ\nreserve x for T;\nA1: ex x st P[x]\nbegin\nfor x holds Q[x]\nproof\n"
     "let y be T;\nconsider d being T such that B: P[d] by A1;\nthus Q[y] by B\nend;\n",
     "in the case where P[d] is true and Q[y] is false, the cited sentences do not lead to a "
     "contradiction"},
};

TEST(Explain, NotAcceptedGivesTheCaseNotRefuted)
{
    for (const Case &c : casecases)
        EXPECT_EQ(notesof(c.text, 99), std::vector<std::string>{c.note}) << c.text;
}

TEST(Explain, RestrictionsSayWhatEndedTheCheck)
{
    // 13 basic sentences cited, 20 in the statement
    std::string text = "environ\nA1: ";
    for (int i = 0; i < 13; i++)
        text += (i ? " & Q" : "Q") + std::to_string(i) + "[]";
    text += "\nbegin\n";
    for (int i = 0; i < 20; i++)
        text += (i ? " & P" : "P") + std::to_string(i) + "[]";
    text += " by A1;\n";
    EXPECT_EQ(notesof(text, 102),
              std::vector<std::string>{"the check was abandoned: the cited sentences and the "
                                       "statement have more than 32 basic sentences"});
}

// A note never changes the listing: it is the same as a check without one.
TEST(Explain, NotesLeaveTheListingAsItIs)
{
    CheckResult r = checktext("environ\ngiven a, b being T\nbegin\na = b;\nP[] and\n");
    ASSERT_EQ(r.diagnostics.size(), 2u);
    EXPECT_EQ(r.listing.find("expected"), std::string::npos);
    EXPECT_EQ(r.listing.find("case"), std::string::npos);
}

} // namespace
