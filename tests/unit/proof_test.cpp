// Proof structure: the statement a now reasoning proves (only the checker
// sees it, so a listing cannot show it), and the thesis a proof is left with
// after its skeleton steps.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analyzer/analyzer.h"
#include "driver/driver.h"
#include "stoplisting.h"
#include "freshtext.h"

using namespace quor;

namespace
{

class Proof : public ::testing::Test
{
  protected:
    void SetUp() override { freshtext(); }
};
using ProofDeath = Proof;

// Sentences are written one word per item: "&n" CONJSY(n), "~" NOTSY,
// "Ft" FORSY of type t, "An" ATOMSY(n), "Pk" the predicate with identifier
// number k, "=" EQUALSY, "bn", "cn", "dn" BOUND, CONSTANT, DECLARED n.
struct WordKind {
    char c;
    int kind;
    int fixed; // the idnbr of a word without a number, -1 for one with
};
constexpr WordKind wordkinds[] = {
    {'&', CONJSY, -1}, {'~', NOTSY, 1},  {'F', FORSY, -1},    {'A', ATOMSY, -1},   {'P', IDENT, -1},
    {'=', EQUALSY, 2}, {'b', BOUND, -1}, {'c', CONSTANT, -1}, {'d', DECLARED, -1},
};

Token word(const std::string &w)
{
    Token t = notoken();
    t.line = 1;
    t.column = 1;
    int n = w.size() > 1 ? std::stoi(w.substr(1)) : 0;
    for (const WordKind &k : wordkinds)
        if (k.c == w[0]) {
            t.kind = k.kind;
            t.idnbr = k.fixed >= 0 ? k.fixed : n;
        }
    return t;
}

std::string name(int kind, int idnbr)
{
    for (const WordKind &k : wordkinds)
        if (k.kind == kind)
            return std::string(1, k.c) + (k.fixed >= 0 ? "" : std::to_string(idnbr));
    return "?";
}

// Builds the words as the working list's content and stores them as the
// last sentence, as the statement actions leave a proposition.
void store(const std::string &words)
{
    std::istringstream in(words);
    std::string w;
    int head = -1, prev = -1;
    while (in >> w) {
        prev = append(word(w), prev, fsnt);
        if (head < 0)
            head = prev;
    }
    complete(head, fsnt);
    putsent();
    cpintobig();
}

// The variables of a let, one type per variable, declared as the let mark
// leaves them: counted as DECLARED, each token carrying its type.
void letvars(const std::string &types)
{
    std::istringstream in(types);
    int t, head = -1, prev = -1;
    while (in >> t) {
        Token v = word("P0");
        v.idnbr = t;
        prev = append(v, prev, fsnt);
        if (head < 0)
            head = prev;
        table->kindcount[DECLARED - BOUND]++;
    }
    complete(head, fsnt);
}

// Runs steps "a S" (assume), "t S" (thus) and "l T.." (let), separated by
// ';', against the top reasoning.
void steps(const std::string &script)
{
    std::istringstream in(script);
    std::string step;
    while (std::getline(in, step, ';')) {
        size_t k = step.find_first_not_of(' ');
        char op = step[k];
        std::string arg = step.substr(k + 1);
        Token kw = notoken();
        if (op == 'a') {
            store(arg);
            redassumptions(kw);
        } else if (op == 't') {
            store(arg);
            thus(kw);
        } else {
            letvars(arg);
            reduniversal();
        }
    }
}

std::string showlist()
{
    std::string s;
    for (int i = first(fsnt); i >= 0; i = next(i, fsnt)) {
        Token t = cont(i, fsnt);
        s += (s.empty() ? "" : " ") + name(t.kind, t.idnbr);
    }
    return s;
}

std::string showthesis()
{
    const SentenceBuffer &th = pstack[proofcnt].thesis;
    std::string s;
    for (int i = th.first; i <= th.last; i++)
        s += (s.empty() ? "" : " ") + name(th.items[i].kind, th.items[i].idnbr);
    return s;
}

std::string nowproves(const std::string &script)
{
    addproof(notoken(), 0, 0);
    clear(fsnt);
    steps(script);
    delproof(notoken());
    return showlist();
}

struct Case {
    const char *steps;
    const char *result;
};

TEST_F(Proof, StatementProvedByNow)
{
    const Case cases[] = {
        {"t A0 P1; t A0 P2", "&2 A0 P1 A0 P2"},
        {"a A0 P1; t A0 P2", "~ &2 A0 P1 ~ A0 P2"},
        {"a A0 P1; a A0 P2; t A0 P3", "~ &3 A0 P1 A0 P2 ~ A0 P3"},
        {"a A0 P1; t A0 P2; t A0 P3", "~ &2 A0 P1 ~ &2 A0 P2 A0 P3"},
        {"l 7; t A1 P4 d1", "F7 A1 P4 b1"},
        {"a A0 P1; l 7; t A1 P4 d1", "~ &2 A0 P1 ~ F7 A1 P4 b1"},
        {"t A0 P1; l 7; t A1 P4 d1", "&2 A0 P1 F7 A1 P4 b1"},
        {"a A0 P1; t ~ &0", "~ A0 P1"},
        {"a ~ A0 P1; t ~ &0", "A0 P1"},
        {"a A0 P1; t A0 P2; a A0 P3; t A0 P4", "~ &2 A0 P1 ~ &2 A0 P2 ~ &2 A0 P3 ~ A0 P4"},
        {"t &2 A0 P1 A0 P2; t A0 P3", "&3 A0 P1 A0 P2 A0 P3"},
        {"a &2 A0 P1 A0 P2; t A0 P3", "~ &3 A0 P1 A0 P2 ~ A0 P3"},
        {"l 7; t F8 A2 P4 d1 b1", "F7 F8 A2 P4 b1 b2"},
        {"a A0 P1; t ~ A0 P2", "~ &2 A0 P1 A0 P2"},
        {"t ~ &0", "~ &0"},
        // An assumed contradiction is an antecedent like any other.
        {"a ~ &0; t A0 P1", "~ &2 ~ &0 ~ A0 P1"},
        {"a ~ &0; t ~ &0", "&0"},
        {"a ~ &0; l 7; t A1 P4 d1", "~ &2 ~ &0 ~ F7 A1 P4 b1"},
    };
    for (const Case &c : cases) {
        SetUp();
        EXPECT_EQ(nowproves(c.steps), c.result) << c.steps;
        EXPECT_EQ(errcnt, 0) << c.steps;
        EXPECT_EQ(proofcnt, 0);
    }
}

// A let variable of an enclosing reasoning stays DECLARED; a constant
// introduced inside the now is reported in the conclusion.
TEST_F(Proof, NowKeepsOuterVariablesAndReportsLocalConstants)
{
    table->kindcount[DECLARED - BOUND] = 2;
    table->kindcount[CONSTANT - BOUND] = 1;
    addproof(notoken(), 0, 0);
    table->kindcount[CONSTANT - BOUND] = 2; // a consider inside the now
    steps("l 7; t A3 P4 d2 d3 c1");
    EXPECT_EQ(errcnt, 0);
    steps("t A1 P5 c2");
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].errnum, 83);
    delproof(notoken());
    EXPECT_EQ(showlist(), "F7 &2 A3 P4 d2 b1 c1 A1 P5 c2");
    EXPECT_EQ(table->kindcount[DECLARED - BOUND], 2);
    EXPECT_EQ(table->kindcount[CONSTANT - BOUND], 1);
}

struct Reduction {
    const char *thesis;
    const char *steps;
    const char *left; // thesis left, or the error recorded
};

TEST_F(Proof, StepsReduceTheThesis)
{
    const Reduction cases[] = {
        {"~ &2 A0 P1 ~ A0 P2", "a A0 P1", "A0 P2"},
        {"~ &3 A0 P1 A0 P3 ~ A0 P2", "a A0 P1", "~ &2 A0 P3 ~ A0 P2"},
        {"~ &3 A0 P1 A0 P3 ~ A0 P2", "a &2 A0 P1 A0 P3", "A0 P2"},
        {"~ &3 A0 P1 A0 P3 ~ A0 P2", "a A0 P3", "84"},
        {"~ &2 A0 P1 A0 P2", "a A0 P1", "~ A0 P2"},
        {"~ &2 ~ A0 P1 ~ A0 P2", "a ~ A0 P1", "A0 P2"},
        {"~ A0 P1", "a A0 P1", "~ &0"},
        {"~ F7 ~ A1 P4 b1", "a F7 ~ A1 P4 b1", "~ &0"},
        {"A0 P1", "a ~ A0 P1", "~ &0"},
        {"A0 P1", "a A0 P2", "89"},
        {"~ A0 P1", "a A0 P2", "89"},
        {"= c1 c2", "a A0 P1", "84"},
        {"= c1 c2", "a ~ = c1 c2", "~ &0"},
        {"F7 A1 P4 b1", "l 7", "A1 P4 d1"},
        {"F7 A1 P4 b1", "l 8", "86"},
        {"A0 P1", "l 7", "87"},
        {"F7 F7 A2 P4 b1 b2", "l 7 7", "A2 P4 d1 d2"},
        {"F7 F7 A2 P4 b1 b2", "l 7", "F7 A2 P4 d1 b1"},
        {"F7 ~ &2 A1 P4 b1 ~ A0 P5", "l 7; a A1 P4 d1; t A0 P5", "&0"},
        {"&3 A0 P1 A0 P2 A0 P3", "t A0 P1", "&2 A0 P2 A0 P3"},
        {"&3 A0 P1 A0 P2 A0 P3", "t &2 A0 P1 A0 P2", "A0 P3"},
        {"&3 A0 P1 A0 P2 A0 P3", "t A0 P1; t A0 P2", "A0 P3"},
        {"&3 A0 P1 A0 P2 A0 P3", "t A0 P2", "85"},
        {"&3 A0 P1 A0 P2 A0 P3", "t &3 A0 P1 A0 P2 A0 P3", "&0"},
        {"~ A0 P1", "a A0 P1; t ~ &0", "&0"},
        {"A0 P1", "t &0; a &0", "A0 P1"},
        // After the thesis is finished an assumption meets contradiction.
        {"A0 P1", "t A0 P1; a ~ &0", "~ &0"},
        {"A0 P1", "t A0 P1; a A0 P2", "84"},
        {"A0 P1", "a ~ A0 P1; a ~ &0", "84"},
    };
    for (const Reduction &c : cases) {
        SetUp();
        store(c.thesis);
        addproof(notoken(), 1, 0);
        steps(c.steps);
        std::string got = errcnt > 0 ? std::to_string(errs[1].errnum) : showthesis();
        EXPECT_EQ(got, c.left) << c.thesis << " | " << c.steps;
        EXPECT_GE(pstack[proofcnt].thesis.first, 1) << c.thesis << " | " << c.steps;
    }
}

// A failed assumption leaves the thesis as it was; later failures of the
// same proof record nothing, and its end records no unfinished proof.
TEST_F(Proof, OnlyTheFirstFailureIsReported)
{
    store("~ &2 A0 P1 ~ A0 P2");
    addproof(notoken(), 1, 0);
    steps("a A0 P2");
    EXPECT_EQ(showthesis(), "~ &2 A0 P1 ~ A0 P2");
    int after = errcnt;
    ASSERT_GT(after, 0);
    EXPECT_EQ(errs[1].errnum, 84);
    steps("t A0 P3");
    delproof(notoken());
    EXPECT_EQ(errcnt, after);
    EXPECT_EQ(thesiserrors, 0);
    EXPECT_EQ(proofcnt, 0);
}

// "thesis" with no proof open (none at all, or only a now) is reported
// and ends the run; while a thesis error silences recording it becomes the
// empty conjunction, so the sentence around it stays well formed.
TEST_F(Proof, ThesisOutsideAProofWhileSilenced)
{
    for (int nows = 0; nows <= 1; nows++) {
        SetUp();
        if (nows)
            addproof(notoken(), 0, 0);
        thesiserrors = 1;
        clear(fsnt);
        Token t = findthesis(word("P0"));
        EXPECT_EQ(errcnt, 0);
        EXPECT_EQ(t.kind, CONJSY);
        EXPECT_EQ(t.idnbr, 0);
        EXPECT_EQ(next(t.pos, fsnt), -1);
    }
}

TEST_F(ProofDeath, ThesisOutsideAProofEndsTheRun)
{
    addproof(notoken(), 0, 0);
    EXPECT_THROW(findthesis(word("P0")), FatalStop);
}

TEST_F(ProofDeath, NowThesisOutgrowingItsBuffer)
{
    addproof(notoken(), 0, 0);
    std::string big = "A9 P1 b1 b1 b1 b1 b1 b1 b1 b1 b1"; // 11 items
    auto grow = [&] {
        for (int k = 0; k < 50; k++) {
            clear(fsnt);
            steps("t " + big);
        }
    };
    EXPECT_THROW(grow(), FatalStop);
}

} // namespace
