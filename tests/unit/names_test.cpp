// Notes that name what an error is about: each kind with the text that
// gives it and the note it must carry; the listing never shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <quorliand/check.h>

using namespace quor;

namespace
{

// A row is a complete text and one note that checking it must give. The number picks the
// diagnostic and the note is looked for among that diagnostic's notes, so a row fails both when
// the error is absent and when it comes without its explanation.
struct Named {
    // Appears only in failure messages, to tell which row failed.
    const char *what;
    // Lines count from 1 and end at each \n; the line numbers inside the expected notes are
    // counted this way.
    const char *text;
    int number; // the error the note belongs to
    // Matched as a whole string, so wording, backquotes and line numbers must all agree with what
    // the checker writes.
    const char *note;
};

const Named namedcases[] = {
    {"a label with a near one", "environ\nA1: P[];\nBase: Q[]\nbegin\nQ[] by Bsae\n", 71,
     "no label `Bsae` is declared before this statement; did you mean `Base`?"},
    {"a label with none near", "environ\nA1: P[]\nbegin\nP[] by Zeta\n", 71,
     "no label `Zeta` is declared before this statement"},
    {"a label declared later",
     "environ\nA1: P[]\nbegin\nQ[] by A9;\n== A9: in a comment is no declaration\nA9: P[] by A1\n",
     71, "`A9` is declared on line 6, after this statement: a label can be cited only after it "
         "is declared"},
    {"a label of a closed proof",
     "environ\nA1: P[]\nbegin\nP[] implies P[]\nproof\nassume H: P[];\nthus P[] by H\nend;\n"
     "P[] by H\n",
     71, "`H` is declared on line 6, inside a reasoning or proof that ends before this "
         "statement, and is not seen outside it"},
    {"a label cited in its own proof",
     "environ\nA1: P[]\nbegin\nB: P[]\nproof\nthus P[] by B\nend\n", 71,
     "`B` names the statement this proof proves: it can be cited after the proof's `end`, not "
     "inside it"},
    {"a statement citing itself", "environ\nbegin\nS: P[] by S\n", 71,
     "`S` names this very statement, and a statement cannot cite itself"},
    {"an object with a near one", "environ\ngiven alpha, beta being T\nbegin\nP[alpha] implies P[betta]\n",
     70, "`betta` is not declared: no `given`, `consider`, `let` or quantifier introduces it; did "
         "you mean `beta`?"},
    {"an object declared later", "environ\nA1: Red[p];\ngiven q,\n  p being T\nbegin\nRed[q]\n",
     70, "`p` is declared on line 4, after its use here"},
    {"an object only reserved", "environ\nreserve x for T\nbegin\nP[x]\n", 70,
     "`x` is not declared: no `given`, `consider`, `let` or quantifier introduces it; "
     "`reserve` gives it the type `T` but declares nothing"},
    {"a missing end of an inner block",
     "environ\ngiven a being T\nbegin\nP[a] implies P[a]\nproof\nassume H: P[a];\nnow\n"
     "thus P[a] by H\nend\n",
     41, "the `now` on line 7 is closed by the `end` on line 9, which leaves the `proof` on line "
         "5 open"},
    {"the blocks open", "environ\nbegin\nP[] implies P[]\nproof\nassume H: P[];\nnow\nthus P[] by H\n",
     41,
     "the blocks left open here: the `now` on line 6 and the `proof` on line 4; each `proof` "
     "and `now` needs an `end` of its own"},
    {"an equality of two types", "environ\ngiven p being Point;\ngiven n being Number\nbegin\n"
     "p <> n\n",
     72, "the left side is of type `Point` and the right side of type `Number`: constants of two "
         "types are never equal"},
    {"a let against the thesis",
     "environ\nreserve x for T\nbegin\nfor x holds P[x]\nproof\nlet y be U;\nthus P[y]\nend\n", 86,
     "the `let` takes a `U`, and the thesis quantifies over `T`"},
    {"a local constant concluded",
     "environ\nreserve x for T;\nA1: ex x st P[x]\nbegin\nnow\nconsider c being T such that "
     "B: P[c] by A1;\nthus P[c] by B\nend\n",
     83, "`c`, introduced on line 6, is a constant of this reasoning: the statement the "
         "reasoning proves is read outside it, where it does not exist"},
    {"a local constant assumed",
     "environ\nbegin\nnow\nconsider c being T;\nassume P[c];\nthus P[c]\nend\n", 82,
     "`c`, introduced on line 4, is a constant of this reasoning: the statement the reasoning "
     "proves is read outside it, where it does not exist"},
    {"a listing's mark inside a line", "environ\nA1: P[]  !! a remark\nbegin\nP[] by A1\n", 0,
     "\"!!\" begins a comment only at the start of a line (the lines a listing adds); a comment "
     "elsewhere begins with \"==\""},
    {"the other mark", "environ\nA1: P[]\nbegin\nP[] by A1 ** a remark\n", 0,
     "\"**\" begins a comment only at the start of a line (the lines a listing adds); a comment "
     "elsewhere begins with \"==\""},
};

TEST(Names, EachKindOfNote)
{
    for (const Named &c : namedcases) {
        // Runs with the default options, under which the notes are expected to be present.
        CheckResult r = checktext(c.text);
        // Ends up at the first diagnostic with the row's number, since other errors may stand
        // beside it. It points into r.diagnostics, so r has to outlive it.
        const CheckDiagnostic *d = nullptr;
        for (const CheckDiagnostic &x : r.diagnostics)
            if (x.number == c.number && d == nullptr)
                d = &x;
        // Must be an ASSERT, because d is dereferenced next; a failure here also ends the loop,
        // leaving the later rows unchecked.
        ASSERT_NE(d, nullptr) << c.what << "\n" << r.listing;
        // The note may stand anywhere among the diagnostic's notes, and further notes do no harm.
        EXPECT_NE(std::find(d->notes.begin(), d->notes.end(), c.note), d->notes.end())
            << c.what << ": " << testing::PrintToString(d->notes);
        // the listing is the one a check without explanations writes
        CheckOptions quiet;
        // Everything else keeps its default, so a difference between the two results can come only
        // from this switch.
        quiet.explain = false;
        CheckResult q = checktext(c.text, quiet);
        EXPECT_EQ(q.listing, r.listing) << c.what;
        // Rows whose check yields no diagnostic pass; otherwise the first one must carry no notes.
        EXPECT_TRUE(q.diagnostics.empty() || q.diagnostics[0].notes.empty()) << c.what;
    }
}


// A character the language does not use is one range, the whole character
// (two bytes of UTF-8 here), as an editor marks it.
TEST(Ranges, ACharacterOutsideTheLanguageIsCoveredWhole)
{
    // The two bytes follow 8 bytes of "environ\n" and 8 of "  A1: P[", so the range expected is 16
    // to 18.
    const std::string text = "environ\n  A1: P[\xc3\xa9]\nbegin\n  P[] by A1\n";
    CheckResult r = checktext(text);
    // Exactly one, so the second byte must not be reported as an error of its own.
    ASSERT_EQ(r.diagnostics.size(), 1u) << r.listing;
    EXPECT_EQ(r.diagnostics[0].number, 0);
    // The range is in bytes with its end exclusive, hence the subtraction to get the length for
    // substr.
    EXPECT_EQ(text.substr(r.diagnostics[0].range.start,
                          r.diagnostics[0].range.end - r.diagnostics[0].range.start),
              "\xc3\xa9");
}

// Two constants of one name in sight of a note: the one a later declaration
// took the name from is told apart by its line.
TEST(Names, ConstantsOfOneNameToldApart)
{
    CheckResult r = checktext("environ\n  reserve x for T;\n  given e being T;\n  A1: P[e];\n"
                              "  A2: ex x st Q[x]\nbegin\n  now\n    consider e being T such that "
                              "B: Q[e] by A2;\n    C: P[e] by A1;\n    thus ex x st Q[x] by B\n"
                              "  end\n");
    ASSERT_EQ(r.diagnostics.size(), 1u) << r.listing;
    // Guards the index 0 below, which would be out of bounds on an empty list.
    ASSERT_FALSE(r.diagnostics[0].notes.empty());
    EXPECT_EQ(r.diagnostics[0].notes[0], "in the case where P[e of line 3] is true and P[e] is "
                                         "false, the cited sentences do not lead to a "
                                         "contradiction");
}

} // namespace
