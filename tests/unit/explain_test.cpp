// Explanations: the notes an error carries for a reader (never in the
// listing), through the entry point as the front ends see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <quorliand/check.h>

using namespace quor;

namespace
{

// The notes of the first diagnostic with error number n.
std::vector<std::string> notesof(const std::string &text, int n)
{
    // A fresh check for each call: callers that want both notes and listing, or several
    // diagnostics, call checktext themselves.
    CheckResult r = checktext(text);
    // The first match wins, so a text that should show one particular error has to be written so
    // that no earlier error carries the same number.
    for (const CheckDiagnostic &d : r.diagnostics)
        if (d.number == n)
            return d.notes;
    // ADD_FAILURE records the failure without leaving the function, which a helper returning a
    // value needs: the ASSERT macros expand to a bare return. The caller goes on with an empty
    // vector, so a comparison with an expected note fails too, and code that indexes the result
    // must check its size first.
    ADD_FAILURE() << "no error " << n << " in\n" << text;
    return {};
}

// A text to check and one note expected from it. Which error carries the note, and whether it is
// the first or the second there, is decided by the loop of the test using the table.
struct Case {
    // A whole input, with its own line breaks; it is also printed when a comparison fails, to tell
    // which row it was.
    const char *text;
    // Compared in full, punctuation included, so a change in a note's wording has to be made here
    // as well.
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

// Syntax errors are looked up under number 0. The whole vector is compared, not just its first
// element, so a second note on such an error would fail the test.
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
    // an equality with an undeclared name (error 70 where it is written)
    // is in no class and stays a sentence of the case
    {"environ\ngiven a being T;\nA2: P[a];\nbegin\nS2: P[zz] & zz = a by A2;\nQ[a] by S2;\n",
     "in the case where P[zz] is true, zz = a is true and Q[a] is false, the cited sentences do "
     "not lead to a contradiction"},
};

TEST(Explain, NotAcceptedGivesTheCaseNotRefuted)
{
    // Number 99 is the "Not accepted" error. Just the first note is compared, because a case with
    // universal sentences has a second one: the row with A1: for x holds On[x, x] is of that kind.
    // The size is asserted before the indexing, since notesof returns an empty vector when the
    // error is missing.
    for (const Case &c : casecases) {
        std::vector<std::string> notes = notesof(c.text, 99);
        ASSERT_FALSE(notes.empty()) << c.text;
        EXPECT_EQ(notes[0], c.note) << c.text;
    }
}

// With universal sentences in the case, how the checker treats them.
TEST(Explain, UniversalSentencesOfTheCaseAreSaidHowTheyStand)
{
    const char *const tried = "the universal sentences true in this case were instantiated only "
                              "where the justification mentions an instance of them, and those "
                              "instances do not refute this case";
    const char *const apart = "a universal sentence false in this case is never taken apart: a "
                              "universal statement is proved by a proof with \"let\", an "
                              "existential one cited is used by \"consider\"";
    const char *const nomodel = "no model was found in which this case holds with its universal "
                                "sentences read in full: instances of them that the "
                                "justification does not mention may rule it out";
    // the last two follow from what they cite, so that no case is a model
    const Case cases[] = {
        {"environ\nreserve x for T;\nA1: for x holds P[x];\ngiven a being T\nbegin\nQ[a] by A1;\n",
         tried},
        {"environ\nreserve x for T;\nA1: ex x st P[x];\ngiven a being T\nbegin\nP[a] by A1;\n",
         apart},
        {"environ\nreserve x for T\nbegin\nfor x holds x = x;\n", apart},
        {"environ\ngiven h being T, a being U;\nA1: (for x being U holds not S[h]) or Q[a];\n"
         "A2: for z being T holds S[h];\nbegin\nQ[a] by A1, A2;\n",
         tried},
    };
    for (const Case &c : cases) {
        std::vector<std::string> notes = notesof(c.text, 99);
        bool valid = &c >= cases + 2;
        ASSERT_EQ(notes.size(), valid ? 3u : 2u) << c.text;
        EXPECT_EQ(notes[1], c.note) << c.text;
        if (valid) {
            EXPECT_EQ(notes[2], nomodel) << c.text;
        }
    }
    // a case without universal sentences has the one note
    EXPECT_EQ(notesof("environ\nbegin\nP[];\n", 99).size(), 1u);
}

// A case left open whose universal sentence has, by the case, the other
// value whatever its variable stands for is no model: the first case open
// here, with Q[] and P[] true, makes the body of the statement true for
// every y, so the next one is shown.
TEST(Explain, ACaseAUniversalSentenceRulesOutGivesWay)
{
    EXPECT_EQ(notesof("environ\ngiven g, m being U;\nA1: g = m or Q[];\nA2: not Q[] or P[];\n"
                      "begin\nfor y being U holds (g = y or P[]) & (ex x being U st Q[]) by A1, "
                      "A2;\n",
                      99)[0],
              "in the case where Q[] is false and (for y being U holds (g = y or P[]) & (ex x "
              "being U st Q[])) is false (and g = m), the cited sentences do not lead to a "
              "contradiction");
    // the instances of a true one at the constants of the check: u = k at a
    // and at b make a = b, which the first case has false
    EXPECT_EQ(notesof("environ\ngiven a, b, k being T;\nA1: (for u being T holds u = k) or P[];\n"
                      "begin\na = b by A1;\n",
                      99)[0],
              "in the case where P[] is true and a = b is false, the cited sentences do not lead "
              "to a contradiction");
    // an equality an instance has true through a quantifier it does not
    // read: f = k, which S[k] true and S[f] false rule out
    EXPECT_EQ(notesof("environ\ngiven f, k being T;\nA1: P[] or (for u being T holds ex y being "
                      "T st f = k);\nA2: S[k];\nbegin\nS[f] by A1, A2;\n",
                      99)[0],
              "in the case where P[] is true, S[k] is true and S[f] is false, the cited sentences "
              "do not lead to a contradiction");
    // what no instance at the constants shows: f = w for every w makes Rel
    // false at f, f by A4 (against the statement negated), and two
    // universal sentences whose bodies contradict each other hold in no
    // model, since no type is empty; the next case is a model each time
    const Case models[] = {
        {"environ\ngiven f being T;\nA4: ex y being T st not (for w being T holds Rel[y, f]);\n"
         "A7: (for w being T holds f = w) or (for z being T holds S[z]);\nbegin\n"
         "not (for w being T holds Rel[f, f]) by A4, A7;\n",
         "in the case where (for y, w being T holds Rel[y, f]) is false, (for z being T holds "
         "S[z]) is true and (for w being T holds Rel[f, f]) is true, the cited sentences do not "
         "lead to a contradiction"},
        {"environ\ngiven h being T, a being U;\nA1: (for x being U holds not S[h]) or Q[a];\n"
         "A2: (for z being T holds S[h]) or P[a];\nbegin\nQ[a] by A1, A2;\n",
         "in the case where (for x being U holds not S[h]) is true, Q[a] is false and P[a] is "
         "true, the cited sentences do not lead to a contradiction"},
    };
    for (const Case &c : models) {
        std::vector<std::string> notes = notesof(c.text, 99);
        ASSERT_EQ(notes.size(), 2u) << c.text;
        EXPECT_EQ(notes[0], c.note) << c.text;
    }
}

// A case over 300 characters names its universal sentences by where they
// stand, the one that saves most first, until it fits: a cited sentence by
// its label and line, the statement as such, one inside a sentence by its
// quantifiers and, among others written with the same ones, its place.  A
// short case keeps them written out.
TEST(Explain, ALongCaseNamesItsUniversalSentencesWhereTheyStand)
{
    auto conj = [](const char *name, const char *v, int n) {
        std::string s;
        for (int i = 0; i < n; i++)
            s += (i ? " & " : "") + std::string(name) + std::string(6, static_cast<char>('A' + i)) +
                 "[" + v + "]";
        return s;
    };
    const std::string lng = "for x being T holds " + conj("Long", "x", 12);
    const std::string side = "(for y being T holds " + conj("Side", "y", 10) + ")";
    const std::string head = "environ\ngiven a, b being T;\nA1: " + lng + ";\nA2: not P[a] & " + side;
    struct Long {
        std::string text;
        const char *note;
    };
    const Long cases[] = {
        {head + " & (for z being T holds Q[z]);\nbegin\nS[a] by A1, A2;\n",
         "in the case where A1 (line 3) is true, P[a] is false, (for y being T holds ...) of A2 "
         "(line 4) is true, (for z being T holds Q[z]) is true and S[a] is false, the cited "
         "sentences do not lead to a contradiction"},
        {head + " & (for y being T holds Q[y]);\nbegin\nS[a] by A1, A2;\n",
         "in the case where A1 (line 3) is true, P[a] is false, the first (for y being T holds "
         "...) of A2 (line 4) is true, (for y being T holds Q[y]) is true and S[a] is false, the "
         "cited sentences do not lead to a contradiction"},
        {head + " & (for z being T holds Q[z]);\nbegin\n" + lng + " by A2;\n",
         "in the case where P[a] is false, (for y being T holds ...) of A2 (line 4) is true, "
         "(for z being T holds Q[z]) is true and the statement is false, the cited sentences do "
         "not lead to a contradiction"},
        {"environ\nbegin\nfor x being T holds " + conj("Statement", "x", 14) + ";\n",
         "in the case where the statement is false, the statement is false and no sentence is "
         "cited against it"},
    };
    for (const Long &c : cases) {
        std::vector<std::string> notes = notesof(c.text, 99);
        ASSERT_FALSE(notes.empty()) << c.text;
        EXPECT_EQ(notes[0], c.note) << c.text;
        EXPECT_LE(notes[0].size(), 300u);
    }
    // short, the same statement keeps its universal sentence written out
    EXPECT_EQ(notesof("environ\nbegin\nfor x being T holds P[x];\n", 99)[0],
              "in the case where (for x being T holds P[x]) is false, the statement is false and "
              "no sentence is cited against it");
}

// The case keeps the literals the cited sentences and the negated
// statement need: R[c] goes, R[d] being the same sentence by c = d.
TEST(Explain, ACaseKeepsTheLiteralsItsSentencesRead)
{
    EXPECT_EQ(notesof("environ\ngiven c, d being T;\nA1: c = d & not R[c];\nA2: not R[d] or "
                      "Q[];\nbegin\nQ[] by A1, A2;\n",
                      99)[0],
              "in the case where R[d] is false and Q[] is false (and c = d), the cited sentences "
              "do not lead to a contradiction");
}

// Each reference of a "Not accepted", with the sentence it cites.
TEST(Explain, NotAcceptedPointsAtWhatItCites)
{
    // Both statements are meant to be refused. S can still be cited on the next line although it
    // was not accepted, and _PREVIOUS there stands for the same sentence, so both references give
    // Q[a].
    const std::string text = "environ\ngiven a, b being T;\nA1: a = b;\nA2: P[a] or Q[b]\nbegin\n"
                             "S: Q[a] by A1;\nP[b] by A2, S, _PREVIOUS;\n";
    CheckResult r = checktext(text);
    ASSERT_EQ(r.diagnostics.size(), 2u);
    std::vector<std::string> got;
    // The locations of both diagnostics go into one list, each as line, cited word and message.
    // The word is cut out of the text by its range, whose end is exclusive, so a range off by one
    // character shows up in the string.
    for (const CheckDiagnostic &d : r.diagnostics)
        for (const CheckLocation &l : d.locations)
            got.push_back(std::to_string(d.line) + " " +
                          text.substr(l.range.start, l.range.end - l.range.start) + ": " +
                          l.message);
    const std::vector<std::string> expected = {
        "6 A1: cited: a = b",
        "7 A2: cited: P[a] or Q[b]",
        "7 S: cited: Q[a]",
        "7 _PREVIOUS: cited: Q[a]",
    };
    EXPECT_EQ(got, expected);
}

// A case longer than any fixed buffer is kept whole: the notes are records
// for the tools, bounded by memory alone.
TEST(Explain, ALongCaseIsWhole)
{
    // 19 true conjuncts cited, a false statement
    std::string text = "environ\nA1: ";
    for (int i = 0; i < 19; i++)
        text += (i ? " & " : "") + std::string(80, static_cast<char>('A' + i)) + "[]";
    text += "\nbegin\nZ[] by A1;\n";
    std::vector<std::string> notes = notesof(text, 99);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_GT(notes[0].size(), 19u * 80u);
    EXPECT_EQ(notes[0].substr(0, 18), "in the case where ");
    for (int i = 0; i < 19; i++)
        EXPECT_NE(notes[0].find(std::string(80, static_cast<char>('A' + i)) + "[]"),
                  std::string::npos)
            << "conjunct " << i;
    EXPECT_EQ(notes[0].find("..."), std::string::npos);
}

TEST(Explain, RestrictionsSayWhatEndedTheCheck)
{
    // 13 basic sentences cited, 20 in the statement
    std::string text = "environ\nA1: ";
    // The names Q0 to Q12 here and P0 to P19 below are all different, so the check meets 13 + 20 =
    // 33 basic sentences, one more than the 32 allowed. Dropping one conjunct on either side would
    // no longer exceed the limit.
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

// Line breaks and indentation matter here: the test below cuts steps out of this text by their
// ranges, and one step spans several lines, so its expected string repeats the spacing exactly.
const char *const proofs = "environ\n"
                           "  reserve x for T;\n"
                           "  A1: for x holds P[x] implies Q[x];\n"
                           "  A2: for x holds Q[x] implies R[x];\n"
                           "  given a being T\n"
                           "begin\n"
                           "  T1: for x holds P[x] implies R[x]\n"
                           "  proof\n"
                           "    let y be T;\n"
                           "    assume H: P[y];\n"
                           "    H1: Q[y] by A1, H;\n"
                           "    thus R[y] by A2, H1\n"
                           "  end;\n"
                           "  P[a] & Q[a] implies Q[a] & P[a]\n"
                           "  proof\n"
                           "    assume H: P[a] & Q[a];\n"
                           "    thus Q[a] by H;\n"
                           "    thus P[a] by H\n"
                           "  end;\n"
                           "  now\n"
                           "    assume P[a];\n"
                           "    thus Q[a] by A1, _PREVIOUS\n"
                           "  end;\n"
                           "  P[a] implies R[a]\n"
                           "  proof\n"
                           "    assume H: P[a];\n"
                           "    R[a]\n"
                           "    proof\n"
                           "      H2: Q[a] by A1, H;\n"
                           "      thus R[a] by A2, H2\n"
                           "    end;\n"
                           "    thus thesis by _PREVIOUS\n"
                           "  end\n";

// The thesis after each step of a proof, with the step it follows; a now
// has no thesis to show.
TEST(Explain, TheThesisAfterEachStep)
{
    // Theses are compared for a text that passes. If it does not, the listing is printed with the
    // failure, which shows the step that was refused.
    CheckResult r = checktext(proofs);
    ASSERT_EQ(r.status, CHECK_OK) << r.listing;
    std::vector<std::string> got;
    std::string text = proofs;
    for (const CheckThesis &t : r.theses)
        got.push_back(text.substr(t.range.start, t.range.end - t.range.start) + " => " + t.thesis);
    // The word proof stands for the starting thesis. An assume takes off the left side of an
    // implication, and a thus takes off the conjunct it proves: Q[a] & P[a] becomes P[a]. The
    // steps of the inner proof come before the step R[a] they prove, whose range covers that whole
    // proof; lacking a thus, it leaves the outer thesis at R[a]. The two steps inside now give no
    // entry.
    const std::vector<std::string> expected = {
        "proof => for x being T holds P[x] implies R[x]",
        "let y be T => P[y] implies R[y]",
        "assume H: P[y] => R[y]",
        "H1: Q[y] by A1, H => R[y]",
        "thus R[y] by A2, H1 => nothing is left to prove",
        "proof => P[a] & Q[a] implies Q[a] & P[a]",
        "assume H: P[a] & Q[a] => Q[a] & P[a]",
        "thus Q[a] by H => P[a]",
        "thus P[a] by H => nothing is left to prove",
        "proof => P[a] implies R[a]",
        "assume H: P[a] => R[a]",
        "proof => R[a]",
        "H2: Q[a] by A1, H => R[a]",
        "thus R[a] by A2, H2 => nothing is left to prove",
        "R[a]\n    proof\n      H2: Q[a] by A1, H;\n      thus R[a] by A2, H2\n    end => R[a]",
        "thus thesis by _PREVIOUS => nothing is left to prove",
    };
    EXPECT_EQ(got, expected);
}

// The proofs example says in its comments what the thesis is after a step:
// the theses kept for those steps say the same.
TEST(Explain, TheThesesTheProofsExampleNames)
{
    std::ifstream f(QUOR_SOURCE_DIR "/examples/proofs.quor", std::ios::binary);
    ASSERT_TRUE(f) << "examples/proofs.quor";
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    CheckResult r = checktext(text);
    ASSERT_EQ(r.status, CHECK_OK);
    std::map<long, std::string> byline; // the thesis after the step that ends on a line
    for (const CheckThesis &t : r.theses)
        byline[1 + std::count(text.begin(), text.begin() + t.range.end, '\n')] = t.thesis;
    int named = 0;
    long line = 0;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);) {
        line++;
        const std::string now = "== the thesis is now ";
        size_t at = l.find(now);
        std::string want;
        if (at != std::string::npos)
            want = l.substr(at + now.size());
        else if (l.find("== nothing is left to prove") != std::string::npos)
            want = "nothing is left to prove";
        else
            continue;
        named++;
        EXPECT_EQ(byline[line], want) << "line " << line;
    }
    EXPECT_GE(named, 3);
}

// A let variable named like a variable still quantified in the thesis: the
// quantified one is printed apart from it, so that the thesis reads as it is.
TEST(Explain, ThesisKeepsALetVariableApartFromAQuantifiedOne)
{
    // The first let puts y in place of x. Printed plainly, the rest would read for y holds R[y,
    // y], a different sentence, so the bound variable appears as y'. The second let then replaces
    // that one by z, giving R[y, z].
    CheckResult r = checktext("environ\nreserve x, y for T;\nA: for x, y holds R[x, y]\nbegin\n"
                              "for x, y holds R[x, y]\nproof\nlet y be T;\nlet z be T;\n"
                              "thus R[y, z] by A\nend\n");
    ASSERT_EQ(r.status, CHECK_OK) << r.listing;
    std::vector<std::string> got;
    for (const CheckThesis &t : r.theses)
        got.push_back(t.thesis);
    const std::vector<std::string> expected = {"for x, y being T holds R[x, y]",
                                               "for y' being T holds R[y, y']", "R[y, z]",
                                               "nothing is left to prove"};
    EXPECT_EQ(got, expected);
}

// A thesis error names the thesis it disagrees with.
TEST(Explain, ThesisErrorsSayTheThesis)
{
    const Case cases[] = {
        {"environ\nbegin\nP[] implies Q[]\nproof\nassume Q[];\nthus Q[]\nend;\n",
         "the thesis at this point is P[] implies Q[]"},
        {"environ\nreserve x for T;\nbegin\nfor x holds P[x]\nproof\nlet y be U;\nthus "
         "P[y]\nend;\n",
         "the thesis at this point is for x being T holds P[x]"},
        {"environ\nbegin\nP[] & Q[]\nproof\nthus P[]\nend;\n", "the thesis at this point is Q[]"},
        {"environ\nA: P[]\nbegin\nP[]\nproof\nthus P[] by A;\nthus Q[]\nend;\n",
         "nothing is left to prove at this point"},
    };
    for (const Case &c : cases) {
        CheckResult r = checktext(c.text);
        ASSERT_FALSE(r.diagnostics.empty()) << c.text;
        ASSERT_FALSE(r.diagnostics[0].notes.empty()) << c.text;
        EXPECT_EQ(r.diagnostics[0].notes[0], c.note) << c.text;
    }
}

// Each warning, where it stands and what it refers to; none of them
// changes the verdict.
TEST(Explain, WarningsForLikelyMistakes)
{
    // The expected strings hold byte offsets into this text, so editing a line shifts those after
    // it. The first two lines take 8 and 20 bytes, which puts the first A1 at 28 and the P in its
    // sentence 16 further, at 44.
    const std::string text = "environ\n"
                             "reserve x, z for T;\n"
                             "A1: for x holds P[x];\n"
                             "A2: P[] & Q[];\n"
                             "A1: for x holds P[x] & Q[];\n"
                             "given a being T\n"
                             "begin\n"
                             "S: P[a] by A1;\n"
                             "S: P[a] or P[a, a] by S;\n"
                             "P[a, a] or Q[] by A1\n";
    // Warnings have a vector of their own: diagnostics stays empty and the status is still
    // CHECK_OK.
    CheckResult r = checktext(text);
    EXPECT_EQ(r.status, CHECK_OK) << r.listing;
    EXPECT_TRUE(r.diagnostics.empty());
    std::vector<std::string> got;
    for (const CheckDiagnostic &w : r.warnings) {
        std::string s = std::to_string(w.number) + " " + std::to_string(w.line) + ":" +
                        std::to_string(w.column) + " " +
                        text.substr(w.range.start, w.range.end - w.range.start) + ": " + w.message;
        // Warnings about something unused refer to no other place, so their strings end without a
        // bracket.
        for (const CheckLocation &l : w.locations)
            s += " [" + l.message + ": " + text.substr(l.range.start, l.range.end - l.range.start) +
                 "@" + std::to_string(l.range.start) + "]";
        got.push_back(s);
    }
    const std::vector<std::string> expected = {
        "2002 4:5 P: The predicate P has 0 arguments here and 1 at line 3: these are two different "
        "predicates [the first use: P@44]",
        "2001 5:1 A1: The label A1 is declared again: from here on it names this sentence, not the "
        "one of line 3 [the earlier declaration: A1@28]",
        "2001 9:1 S: The label S is declared again: from here on it names this sentence, not the "
        "one of line 8 [the earlier declaration: S@115]",
        "2003 3:1 A1: The axiom A1 is never cited",
        "2003 4:1 A2: The axiom A2 is never cited",
        "2004 2:12 z: The reservation of z is never used",
    };
    EXPECT_EQ(got, expected);
    // a predicate warned about once, however often it is used otherwise
    EXPECT_EQ(std::count_if(r.warnings.begin(), r.warnings.end(),
                            [](const CheckDiagnostic &w) { return w.number == 2002; }),
              1);
}

// A text that stops early is not known to leave an axiom unused.
TEST(Explain, NoUnusedWarningsAfterAFatalStop)
{
    // A1 is never cited and the reservation of x never used, so a text read to its end would earn
    // both warnings. The missing ";" between the last two sentences stops the check first.
    CheckResult r = checktext("environ\nA1: P[];\nreserve x for T\nbegin\nP[] P[]\n");
    EXPECT_EQ(r.status, CHECK_FATAL);
    EXPECT_TRUE(r.warnings.empty());
}

// A note never changes the listing: it is the same as a check without one.
TEST(Explain, NotesLeaveTheListingAsItIs)
{
    // One error of each kind that carries a note: a = b is not accepted, and the text breaks off
    // after "and". The count of two makes sure both are present, since the searches below would
    // also succeed on a listing without errors.
    CheckResult r = checktext("environ\ngiven a, b being T\nbegin\na = b;\nP[] and\n");
    ASSERT_EQ(r.diagnostics.size(), 2u);
    // Neither "expected" nor "case" occurs in the text checked, so the echoed source lines cannot
    // cause a match.
    EXPECT_EQ(r.listing.find("expected"), std::string::npos);
    EXPECT_EQ(r.listing.find("case"), std::string::npos);
}

} // namespace

// A step whose proposition is `thesis` starts at the step, not at the
// thesis the text first wrote before `proof`: first in its proof, after a
// ';', after a comment.
TEST(Explain, ThesisStepRangesStartAtTheStep)
{
    const std::string text = "environ\n  A1: P[];\n  A2: Q[]\nbegin\n  P[] & Q[]\n  proof\n"
                             "    X: thesis by A1, A2;\n    == a comment\n    thesis by X;\n"
                             "    thus thesis by A1, A2\n  end\n";
    CheckResult r = checktext(text);
    ASSERT_EQ(r.status, CHECK_OK) << r.listing;
    std::vector<std::string> got;
    for (const CheckThesis &t : r.theses)
        got.push_back(text.substr(t.range.start, t.range.end - t.range.start));
    const std::vector<std::string> expected = {"proof", "X: thesis by A1, A2", "thesis by X",
                                               "thus thesis by A1, A2"};
    EXPECT_EQ(got, expected);
}

// The tools' records hold what they say whole, however long: a thesis, the
// thesis error's note and what a now proves far past a printed sentence's
// room, a warning naming a label of the longest length.
TEST(Explain, ToolRecordsAreNeverCut)
{
    std::string conj;
    for (int i = 0; i < 19; i++)
        conj += (i ? " & " : "") + std::string(80, static_cast<char>('A' + i)) + "[]";
    std::string text =
        "environ\nA1: " + conj + "\nbegin\n" + conj + "\nproof\n  thus Z[] by A1;\nend\n";
    CheckResult r = checktext(text);
    ASSERT_FALSE(r.theses.empty());
    EXPECT_EQ(r.theses[0].thesis, conj);
    std::string note;
    for (const CheckDiagnostic &d : r.diagnostics)
        for (const std::string &n : d.notes)
            if (n.rfind("the thesis at this point is ", 0) == 0)
                note = n;
    EXPECT_EQ(note, "the thesis at this point is " + conj);
    CheckResult now = checktext("environ\nA1: " + conj + "\nbegin\nnow\n  thus " + conj +
                                " by A1\nend\n");
    ASSERT_EQ(now.status, CHECK_OK) << now.listing;
    ASSERT_EQ(now.proved.size(), 1u);
    EXPECT_EQ(now.proved[0].thesis, conj);

    const std::string label(100, 'L');
    std::string again = "environ\n" + label + ": P[];\nbegin\nP[] proof\n" + label + ": P[] by " +
                        label + ";\nthus P[] by " + label + "\nend\n";
    CheckResult w = checktext(again);
    ASSERT_FALSE(w.warnings.empty()) << w.listing;
    const std::string &m = w.warnings[0].message;
    EXPECT_NE(m.find(label + " is declared again"), std::string::npos) << m;
    EXPECT_TRUE(m.size() > 20 && m.substr(m.size() - 20) == "again after that end") << m;
}
