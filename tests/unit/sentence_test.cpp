// Sentence building: the connective builders on chains made directly in
// the working list, the variable table and its scopes, and the store with
// its labels and references.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/analyzer.h"
#include "driver/driver.h"
#include "stoplisting.h"
#include "freshtext.h"
#include "parser/parser.h"
#include "scanner/scanner.h"

using namespace quor;

namespace
{

class Sentence : public ::testing::Test
{
  protected:
    void SetUp() override { freshtext(); }
};
using SentenceDeath = Sentence;

// A one-element chain holding an identifier token.
int ident(const char *name, int idnbr = 0, int line = 1, int column = 1)
{
    Token t = notoken();
    setname(&t, name, static_cast<int>(std::char_traits<char>::length(name)));
    t.kind = IDENT;
    t.idnbr = idnbr;
    t.line = line;
    t.column = column;
    return append(t, -1, fsnt);
}

// A predicate with empty brackets: ATOMSY(0), P.
int atom(const char *name, int line = 1, int column = 1)
{
    int p = ident(name, 0, line, column);
    return addpred(p, p).pos;
}

// The empty conjunction, as "not contradiction" is built.
int truth()
{
    return addnot(addcont(1, 1).pos).pos;
}

// The chain from i, one word per token.
std::string show(int i)
{
    std::string s;
    for (; i >= 0; i = next(i, fsnt)) {
        Token t = cont(i, fsnt);
        if (!s.empty())
            s += ' ';
        switch (t.kind) {
        case CONJSY: s += "&" + std::to_string(t.idnbr); break;
        case NOTSY: s += "~"; break;
        case FORSY: s += std::string("F") + t.name + ":" + std::to_string(t.idnbr); break;
        case ATOMSY: s += "A" + std::to_string(t.idnbr); break;
        case EQUALSY: s += "="; break;
        case BOUND: s += "b" + std::to_string(t.idnbr); break;
        case CONSTANT: s += "c" + std::to_string(t.idnbr); break;
        case DECLARED: s += "d" + std::to_string(t.idnbr); break;
        default: s += t.name; break;
        }
    }
    return s;
}

struct Case {
    const char *what;
    std::function<int()> build;
    const char *want;
};

TEST_F(Sentence, ConnectiveShapes)
{
    const Case cases[] = {
        {"P & Q", [] { return addconj(atom("P"), atom("Q")).pos; }, "&2 A0 P A0 Q"},
        {"(P & Q) & R", [] { return addconj(addconj(atom("P"), atom("Q")).pos, atom("R")).pos; },
         "&3 A0 P A0 Q A0 R"},
        {"P & (Q & R)", [] { return addconj(atom("P"), addconj(atom("Q"), atom("R")).pos).pos; },
         "&3 A0 P A0 Q A0 R"},
        {"(P & Q) & (R & S)",
         [] {
             int a = addconj(atom("P"), atom("Q")).pos;
             return addconj(a, addconj(atom("R"), atom("S")).pos).pos;
         },
         "&4 A0 P A0 Q A0 R A0 S"},
        {"P & true", [] { return addconj(atom("P"), truth()).pos; }, "A0 P"},
        {"true & P", [] { return addconj(truth(), atom("P")).pos; }, "A0 P"},
        {"(P & Q) & true", [] { return addconj(addconj(atom("P"), atom("Q")).pos, truth()).pos; },
         "&2 A0 P A0 Q"},
        {"true & true", [] { return addconj(truth(), truth()).pos; }, "&0"},
        {"contradiction", [] { return addcont(1, 1).pos; }, "~ &0"},
        {"P or Q", [] { return addor(atom("P"), atom("Q")).pos; }, "~ &2 ~ A0 P ~ A0 Q"},
        {"not P or Q", [] { return addor(addnot(atom("P")).pos, atom("Q")).pos; },
         "~ &2 A0 P ~ A0 Q"},
        {"P implies Q & R",
         [] { return addimply(atom("P"), addconj(atom("Q"), atom("R")).pos).pos; },
         "~ &2 A0 P ~ &2 A0 Q A0 R"},
        {"P & Q implies R",
         [] { return addimply(addconj(atom("P"), atom("Q")).pos, atom("R")).pos; },
         "~ &3 A0 P A0 Q ~ A0 R"},
        {"P implies not Q", [] { return addimply(atom("P"), addnot(atom("Q")).pos).pos; },
         "~ &2 A0 P A0 Q"},
        {"P iff Q", [] { return addiff(atom("P"), atom("Q")).pos; },
         "&2 ~ &2 A0 P ~ A0 Q ~ &2 A0 Q ~ A0 P"},
        {"not P iff Q", [] { return addiff(addnot(atom("P")).pos, atom("Q")).pos; },
         "&2 ~ &2 ~ A0 P ~ A0 Q ~ &2 A0 Q A0 P"},
        {"ex x, y st P",
         [] {
             int x = ident("x", 300), y = ident("y", -1);
             join(x, y, fsnt);
             makefor(x);
             return addexis(x, atom("P")).pos;
         },
         "~ Fx:300 Fy:-1 ~ A0 P"},
        {"ex x st not P",
         [] {
             int x = ident("x", 300);
             makefor(x);
             return addexis(x, addnot(atom("P")).pos).pos;
         },
         "~ Fx:300 A0 P"},
        {"P[x, y, z]",
         [] {
             int p = ident("P"), x = ident("x"), y = ident("y"), z = ident("z");
             join(join(x, y, fsnt), z, fsnt);
             return addpred(p, x).pos;
         },
         "A3 P x y z"},
    };
    for (const Case &c : cases) {
        clear(fsnt);
        EXPECT_EQ(show(c.build()), c.want) << c.what;
    }
    EXPECT_EQ(errcnt, 0);
}

// A run of k negations, joined in front of its operand and reduced, keeps
// k mod 2 of them, also when the operand itself begins with a negation.
TEST_F(Sentence, NegationRuns)
{
    const struct {
        int run;      // not keywords in the run
        bool negated; // the operand is itself a negation: not (not P)
        const char *want;
    } cases[] = {
        {1, false, "~ A0 P"}, {2, false, "A0 P"}, {3, false, "~ A0 P"},
        {4, false, "A0 P"},   {1, true, "A0 P"},  {2, true, "~ A0 P"},
    };
    for (const auto &c : cases) {
        clear(fsnt);
        int s = atom("P");
        if (c.negated)
            s = addnot(s).pos;
        int run = addword(NOTSY, 1, 1, 1).pos;
        for (int k = 1; k < c.run; ++k)
            run = join(addword(NOTSY, 1, 1, 1).pos, run, fsnt);
        EXPECT_EQ(show(reducenots(join(run, s, fsnt)).pos), c.want)
            << c.run << " nots, operand negated " << c.negated;
    }
    clear(fsnt);
    EXPECT_EQ(show(addnot(addcont(1, 1).pos).pos), "&0");
}

// An empty conjunction operand gives back the other operand, head and all.
TEST_F(Sentence, ConjunctionWithTruthReturnsOperand)
{
    int p = atom("P");
    EXPECT_EQ(addconj(p, truth()).pos, p);
    int q = addconj(atom("Q"), atom("R")).pos;
    EXPECT_EQ(addconj(truth(), q).pos, q);
}

TEST_F(Sentence, PositionsOfBuiltTokens)
{
    int p = atom("P", 2, 5);
    int q = atom("Q", 3, 9);
    Token c = addconj(p, q);
    EXPECT_EQ(c.line, 2);
    EXPECT_EQ(c.column, 5);
    EXPECT_STREQ(c.name, "");
    Token n = addnot(c.pos);
    EXPECT_EQ(n.line, 2);
    EXPECT_EQ(n.column, 5);
    Token k = addcont(4, 3);
    EXPECT_EQ(cont(next(k.pos, fsnt), fsnt).line, 4);
    EXPECT_EQ(cont(next(k.pos, fsnt), fsnt).column, 3);

    // a <> b: the negation at a, the equality at the sign.
    Token sign = notoken();
    sign.line = 6;
    sign.column = 4;
    int a = ident("a", 300, 6, 2), b = ident("b", 301, 6, 7);
    Token ne = addnequal(sign, a, b, -1, 5);
    EXPECT_EQ(show(ne.pos), "~ = a b");
    EXPECT_EQ(ne.line, 6);
    EXPECT_EQ(ne.column, 2);
    Token eq = cont(next(ne.pos, fsnt), fsnt);
    EXPECT_EQ(eq.idnbr, 2);
    EXPECT_EQ(eq.column, 4);
    EXPECT_EQ(errcnt, 0); // an untyped side disables the type test
}

TEST_F(Sentence, IncompatibleEqualityIsBuiltWithError72)
{
    Token sign = notoken();
    sign.line = 3;
    sign.column = 8;
    Token e = addequal(sign, ident("x"), ident("y"), 300, 301);
    EXPECT_EQ(show(e.pos), "= x y");
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].errnum, 72);
    EXPECT_EQ(errs[1].line, 3);
    EXPECT_EQ(errs[1].column, 8);
}

// Twenty components fit; the twenty-first ends the run.
TEST_F(SentenceDeath, ConjunctionOfTwentyOneComponents)
{
    int c = atom("P");
    for (int k = 2; k <= MAXCONJ; ++k)
        c = addconj(c, atom("P")).pos;
    EXPECT_EQ(cont(c, fsnt).idnbr, MAXCONJ);
    EXPECT_THROW(addconj(c, atom("Q")), FatalStop);
}

// ---- Variable table --------------------------------------------------------

// for x, y holds ex z st R[x, y, z] & (for u holds S[u]) with x reserved.
TEST_F(Sentence, ScopesNumberBoundVariables)
{
    resvars(ident("x", 300), [] {
        Token t = notoken();
        t.idnbr = 400;
        return t;
    }());
    int before = varcnt;
    type = BOUND;
    openscope();
    int x = ident("x", 300), y = ident("y", 301);
    join(x, y, fsnt);
    addpre(x, type);
    ASSERT_EQ(errcnt, 1); // y has no reservation
    EXPECT_EQ(errs[1].errnum, 75);
    openscope();
    int z = ident("z", 302);
    Token tz = notoken();
    tz.idnbr = 401;
    addvars(fsnt, z, tz, type);
    int r = ident("R"), a = ident("x", 300), b = ident("y", 301), cz = ident("z", 302);
    join(join(a, b, fsnt), cz, fsnt);
    EXPECT_EQ(args(a), 401);
    addpred(r, a);
    closescope();
    openscope();
    int u = ident("u", 303);
    addvars(fsnt, u, tz, type);
    int su = ident("u", 303);
    args(su);
    closescope();
    closescope();
    makefor(x);
    EXPECT_EQ(show(x), "Fx:400 Fy:-1");
    EXPECT_EQ(show(z), "z");
    EXPECT_EQ(cont(z, fsnt).idnbr, 401);
    EXPECT_EQ(show(a), "b1 b2 b3");
    EXPECT_EQ(show(su), "b3"); // side by side with z: the number is reused
    EXPECT_EQ(varcnt, before);
    EXPECT_EQ(table->kindcount[0], 0);
    EXPECT_EQ(forcnt, 0);

    int w = ident("x", 300);
    EXPECT_EQ(args(w), -1); // out of scope again
    EXPECT_EQ(show(w), "x");
    EXPECT_EQ(errs[errcnt].errnum, 70);
}

TEST_F(Sentence, NewestDeclarationAndReservationWin)
{
    Token t = notoken();
    t.idnbr = 400;
    resvars(ident("x", 300), t);
    t.idnbr = 401;
    resvars(ident("x", 300), t);
    type = CONSTANT;
    addpre(ident("x", 300), type); // CONSTANT 1 of type 401
    type = DECLARED;
    t.idnbr = 402;
    addvars(fsnt, ident("x", 300), t, type); // DECLARED 1 hides it
    int term = ident("x", 300);
    EXPECT_EQ(args(term), 402);
    EXPECT_EQ(show(term), "d1");
    EXPECT_EQ(table->vars[1].type, 401);
    EXPECT_EQ(errcnt, 0);
}

TEST_F(Sentence, AddscopeRebindsNewConstants)
{
    // Constants 1 and 2 existed; 3 and 4 are the consider's; b1 is inner.
    int vars = ident("u");
    join(vars, ident("v"), fsnt);
    int s = addword(ATOMSY, 4, 1, 1).pos;
    int tail = s;
    for (Token t : {Token{"", CONSTANT, 2, 0, 1, 1}, Token{"", CONSTANT, 3, 0, 1, 1},
                    Token{"", CONSTANT, 4, 0, 1, 1}, Token{"", BOUND, 1, 0, 1, 1}})
        tail = append(t, tail, fsnt);
    addscope(vars, s, 2);
    EXPECT_EQ(show(s), "A4 c2 b1 b2 b3");
}

TEST_F(SentenceDeath, CapacityOfTheVariableTable)
{
    type = BOUND;
    // Twenty nested quantifiers and twenty bound variables fit.
    for (int k = 0; k < MAXFORS; ++k) {
        openscope();
        Token t = notoken();
        addvars(fsnt, ident("x", 300 + k), t, BOUND);
    }
    EXPECT_EQ(forcnt, MAXFORS);
    EXPECT_EQ(table->kindcount[0], MAXBOUND);
    EXPECT_THROW(openscope(), FatalStop);
    EXPECT_THROW(addvars(fsnt, ident("y", 400), notoken(), BOUND), FatalStop);
    for (int k = 0; k < MAXFORS; ++k)
        closescope();
    EXPECT_EQ(varcnt, 0);
    EXPECT_THROW(closescope(), FatalStop);

    // Two hundred variables fit; the 201st ends the run.
    for (int k = 0; k < MAXVARS; ++k) {
        clear(fsnt);
        add1var(fsnt, ident("c", 300), -1, CONSTANT);
    }
    EXPECT_EQ(varcnt, MAXVARS);
    EXPECT_THROW(add1var(fsnt, ident("c", 300), -1, CONSTANT), FatalStop);
}

// ---- Store, labels and references -------------------------------------------

// Stores the one-token sentence A0 under a fresh number.
void store(Token *label = nullptr)
{
    putsent();
    if (label)
        decllab(*label);
    clear(fsnt);
    complete(addword(CONJSY, 0, 1, 1).pos, fsnt);
    cpintobig();
}

Token lab(int idnbr)
{
    Token t = notoken();
    t.idnbr = idnbr;
    return t;
}

// Terms and references resolve to the newest visible entry of their name
// however the counts move: down past entries (a scope or reasoning ends),
// up again over entries written in between.
TEST_F(Sentence, NewestEntryAfterCountsMove)
{
    auto declare = [](int idnbr, int typ) {
        clear(fsnt);
        add1var(fsnt, ident("x", idnbr), typ, CONSTANT);
    };
    auto resolve = [](int idnbr) { return args(ident("x", idnbr)); };
    declare(300, 400); // 1
    declare(300, 401); // 2
    EXPECT_EQ(resolve(300), 401);
    restorevarcnt(1);
    EXPECT_EQ(resolve(300), 400); // 2 is gone
    restorevarcnt(0);
    declare(300, 402); // 1 again
    restorevarcnt(2);  // entry 2 (type 401) is visible again, and newer
    EXPECT_EQ(resolve(300), 401);
    declare(301, 403); // 3
    restorevarcnt(1);
    declare(302, 404); // 2: another name in the slot
    EXPECT_EQ(resolve(300), 402);
    EXPECT_EQ(errcnt, 0);

    Token a = lab(300), b = lab(301);
    store(&a); // 1: label 1
    store(&a); // 2: label 2
    store(&b); // 3: label 3
    auto cite = [] { return findlabel(fsnt, ident("A", 300)); };
    EXPECT_EQ(cite(), 2);
    restorelabcnt(1);
    EXPECT_EQ(cite(), 1);
    restorelabcnt(2); // label 2 (A, sentence 2) is visible again
    EXPECT_EQ(cite(), 2);
    restorelabcnt(0);
    store(&b);            // 4: label 1 is B now
    EXPECT_EQ(cite(), 0); // only B is visible
    EXPECT_EQ(errs[errcnt].errnum, 71);
}

TEST_F(Sentence, StoreRecordsEverySentence)
{
    clear(fsnt);
    int s = addor(atom("P", 2, 3), atom("Q")).pos; // ~ &2 ~ A0 P ~ A0 Q: 8 records
    putsent();
    complete(s, fsnt);
    cpintobig();
    store();
    EXPECT_EQ(sntcnt, 2);
    EXPECT_EQ(sntarray[1], 0);
    EXPECT_EQ(sntarray[2], 8);
    EXPECT_EQ(nextfree, 9);
    EXPECT_EQ(bsnt[0].kind, NOTSY);
    EXPECT_EQ(bsnt[1].kind, CONJSY);
    EXPECT_EQ(bsnt[1].idnbr, 2);
    EXPECT_EQ(bsnt[3].kind, ATOMSY);
    EXPECT_EQ(bsnt[3].line, 2);
    EXPECT_EQ(bsnt[3].column, 3);
}

TEST_F(Sentence, ReferencesResolve)
{
    Token a = lab(300), b = lab(301);
    store(&a); // 1: A
    store(&b); // 2: B
    store(&a); // 3: A again
    store();   // 4
    prevsnt = 4;
    clear(fsnt);
    int r1 = ident("A", 300, 5, 1), r2 = ident("B", 301, 5, 4), r3 = ident("_PREVIOUS", 302, 5, 7);
    int r4 = ident("C", 303, 5, 9);
    join(join(join(r1, r2, fsnt), r3, fsnt), r4, fsnt);
    addlablist(r1, fsnt);
    const int want[] = {4, 3, 2, 4, 0, -1};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(labels[k], want[k]) << k;
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].errnum, 71);
    EXPECT_EQ(errs[1].column, 9);

    // The sentence of the newest A cites A: the older one is found.
    sntcnt = 3;
    EXPECT_EQ(findlabel(fsnt, r1), 1);
    addlablist(-1, fsnt);
    EXPECT_EQ(labels[0], 3);
    EXPECT_EQ(labels[1], -1);
}

TEST_F(Sentence, ReferenceErrors)
{
    Token a = lab(300);
    store(&a); // 1: A, the only A
    clear(fsnt);
    int r = ident("A", 300, 2, 6);
    EXPECT_EQ(findlabel(fsnt, r), 0); // A cites itself
    EXPECT_EQ(errs[errcnt].errnum, 71);

    store(); // 2
    emptylab(lab(301));
    r = ident("A", 300, 2, 6);
    int e = ident("E", 301);
    int before = errcnt;
    EXPECT_EQ(findlabel(fsnt, e), 0); // a label of no sentence: no error
    EXPECT_EQ(errcnt, before);

    // Inside the proof of A, A cannot be cited; after it, it can.
    proofcnt = 1;
    pstack[1].ownlabel = 1;
    pstack[1].thesisbroken = 0;
    EXPECT_EQ(findlabel(fsnt, r), 0);
    EXPECT_EQ(errs[errcnt].errnum, 71);
    EXPECT_EQ(errs[errcnt].line, 2);
    EXPECT_EQ(errs[errcnt].column, 6);
    proofcnt = 0;
    EXPECT_EQ(findlabel(fsnt, r), 1);

    prevsnt = 0;
    int p = ident("_PREVIOUS", 302, 3, 2);
    EXPECT_EQ(findlabel(fsnt, p), 0);
    EXPECT_EQ(errs[errcnt].errnum, 77);
    EXPECT_EQ(errs[errcnt].line, 3);
}

TEST_F(SentenceDeath, NineteenReferencesFitTwentyEndTheRun)
{
    Token a = lab(300);
    store(&a);
    store();
    clear(fsnt);
    int refs = ident("A", 300);
    for (int k = 2; k <= 19; ++k)
        join(refs, ident("A", 300), fsnt);
    addlablist(refs, fsnt);
    EXPECT_EQ(labels[19], 1);
    EXPECT_EQ(labels[20], -1);
    join(refs, ident("A", 300), fsnt);
    EXPECT_THROW(addlablist(refs, fsnt), FatalStop);
}

// The store takes 4999 records; writing record 5000 ends the run.
TEST_F(SentenceDeath, StoreFull)
{
    nextfree = STORESIZE - 2;
    store();
    EXPECT_EQ(nextfree, STORESIZE - 1);
    EXPECT_THROW(store(), FatalStop);
}

TEST_F(Sentence, CountersAndLocation)
{
    int c = 5;
    dindex(&c);
    EXPECT_EQ(c, 4);
    nindex(&c, LIM_REFS);
    EXPECT_EQ(c, 5);
    location = notoken();
    location.line = 7;
    location.column = 3;
    location.idnbr = 1;
    Token t = findloc(&location);
    EXPECT_EQ(t.line, 7);
    EXPECT_EQ(t.idnbr, 0);
    EXPECT_EQ(location.idnbr, 0);
}

TEST_F(SentenceDeath, CounterLimits)
{
    int c = 20;
    EXPECT_THROW(nindex(&c, LIM_FORS), FatalStop);
    c = 0;
    EXPECT_THROW(dindex(&c), FatalStop);
    sntcnt = MAXSNTS;
    EXPECT_THROW(putsent(), FatalStop);
}

// ---- Sentences built from source text -------------------------------------
//
// The real scanner and parser run over a text held in memory; the sentences
// they store are then read back from the store, record by record, and
// compared with the expected prefix form.  Expected items are words:
//   &n  CONJSY n      ~  NOTSY       F:T  FORSY of type T (F:-1 untyped)
//   An  ATOMSY n      =  EQUALSY     bN cN dN  BOUND, CONSTANT, DECLARED N
// and any other word is an identifier token of that name.  A word may end in
// @line:column to pin the item's position as well.

class FromSource : public ::testing::Test
{
  protected:
    std::string text;
    const char *savedtext = nullptr;
    long savedlen = 0;

    void SetUp() override
    {
        savedtext = intext;
        savedlen = inlen;
        identreset();
        reseterrors();
        proofcnt = 0;
        forcnt = 0;
        prevsnt = 0;
    }
    // Leave no input text pointing into a finished fixture.
    void TearDown() override
    {
        intext = savedtext;
        inlen = savedlen;
    }

    void parse(const std::string &t)
    {
        text = t;
        intext = text.data();
        inlen = static_cast<long>(text.size());
        lexrestart();
        yylval = notoken();
        begintext();
        yyparse();
    }
};

// The identifier number of a name already scanned, -1 when there is none.
int idnumber(const std::string &name)
{
    for (int s = 0; s < NIDENTS; ++s)
        if (xids[s].length == static_cast<int>(name.size()) &&
            std::memcmp(idents + xids[s].offset - 1, name.data(), name.size()) == 0)
            return 256 + s;
    return -1;
}

std::string idname(int idnbr)
{
    int s = idnbr - 256;
    if (s < 0 || s >= NIDENTS || xids[s].length == 0)
        return "?" + std::to_string(idnbr);
    return std::string(idents + xids[s].offset - 1, xids[s].length);
}

// Records of the stored sentence that starts at record i: its extent
// follows from the counts of its heads.
int extent(int i)
{
    if (i < 0 || i >= STORESIZE)
        return 0;
    const StoredToken &t = bsnt[i];
    switch (t.kind) {
    case CONJSY: {
        int n = 1;
        for (int k = 0; k < t.idnbr; ++k)
            n += extent(i + n);
        return n;
    }
    case NOTSY:
    case FORSY: return 1 + extent(i + 1);
    case ATOMSY: return 2 + t.idnbr;
    case EQUALSY: return 3;
    default: return 1;
    }
}

std::string word(const StoredToken &t)
{
    switch (t.kind) {
    case CONJSY: return "&" + std::to_string(t.idnbr);
    case NOTSY: return "~";
    case FORSY: return "F:" + (t.idnbr == -1 ? std::string("-1") : idname(t.idnbr));
    case ATOMSY: return "A" + std::to_string(t.idnbr);
    case EQUALSY: return "=";
    case BOUND: return "b" + std::to_string(t.idnbr);
    case CONSTANT: return "c" + std::to_string(t.idnbr);
    case DECLARED: return "d" + std::to_string(t.idnbr);
    case IDENT: return idname(t.idnbr);
    default: return "?kind" + std::to_string(t.kind);
    }
}

// The expected item a word stands for; line 0 when no position is given.
StoredToken item(std::string w)
{
    StoredToken t{0, 0, 0, 0};
    size_t at = w.find('@');
    if (at != std::string::npos) {
        std::sscanf(w.c_str() + at + 1, "%ld:%ld", &t.line, &t.column);
        w.resize(at);
    }
    std::string rest = w.substr(1);
    if (w == "~") {
        t.kind = NOTSY;
        t.idnbr = 1;
    } else if (w == "=") {
        t.kind = EQUALSY;
        t.idnbr = 2;
    } else if (w[0] == '&') {
        t.kind = CONJSY;
        t.idnbr = std::stoi(rest);
    } else if (w.rfind("F:", 0) == 0) {
        t.kind = FORSY;
        t.idnbr = w == "F:-1" ? -1 : idnumber(w.substr(2));
    } else if (w.size() > 1 && std::isdigit(static_cast<unsigned char>(w[1])) &&
               std::strchr("Abcd", w[0])) {
        t.kind = w[0] == 'A' ? ATOMSY : w[0] == 'b' ? BOUND : w[0] == 'c' ? CONSTANT : DECLARED;
        t.idnbr = std::stoi(rest);
    } else {
        t.kind = IDENT;
        t.idnbr = idnumber(w);
    }
    return t;
}

// Stored sentence k (which may lie just past sntcnt: records taken back
// stay in the store until overwritten).
std::string dump(int k)
{
    std::string s;
    int i = sntarray[k];
    for (int n = extent(i), j = i; j < i + n; ++j)
        s += (s.empty() ? "" : " ") + word(bsnt[j]);
    return s;
}

// Compares stored sentence k item by item with the expected words.
::testing::AssertionResult stored(int k, const char *want)
{
    std::istringstream in(want);
    std::vector<StoredToken> items;
    for (std::string w; in >> w;)
        items.push_back(item(w));
    int i = sntarray[k];
    int n = extent(i);
    auto fail = [&](const std::string &why) {
        return ::testing::AssertionFailure() << "sentence " << k << ": " << why
                                             << "\n  stored: " << dump(k) << "\n  wanted: " << want;
    };
    if (n != static_cast<int>(items.size()))
        return fail("length " + std::to_string(n));
    for (int j = 0; j < n; ++j) {
        const StoredToken &got = bsnt[i + j], &w = items[j];
        if (got.kind != w.kind || got.idnbr != w.idnbr)
            return fail("item " + std::to_string(j + 1));
        if (w.line != 0 && (got.line != w.line || got.column != w.column))
            return fail("position of item " + std::to_string(j + 1) + " is " +
                        std::to_string(got.line) + ":" + std::to_string(got.column));
    }
    return ::testing::AssertionSuccess();
}

// The recorded errors in recording order, as "number@line:column".
std::string recorded()
{
    std::string s;
    for (int e = 1; e <= errcnt; ++e)
        s += (s.empty() ? "" : " ") + std::to_string(errs[e].errnum) + "@" +
             std::to_string(errs[e].line) + ":" + std::to_string(errs[e].column);
    return s;
}

// One axiom on line 5 after a fixed environ: x, y, z reserved for T, w not
// reserved, a and b constants of type T, c of type U.  The axiom is written
// "S: " + sentence, so the sentence starts in column 4.
const char *const environ_prefix = "environ\n"
                                   "reserve x, y, z for T;\n"
                                   "given a, b being T;\n"
                                   "given c being U;\n"
                                   "S: ";

TEST_F(FromSource, SentenceForms)
{
    const struct {
        const char *sentence;
        const char *want;
        const char *errors; // recorded errors in recording order
    } cases[] = {
        // Negation runs, also across parentheses.
        {"not not P[a]", "A1 P c1", ""},
        {"not not not P[a]", "~@5:4 A1 P c1", ""},
        {"not (not P[])", "A0 P", ""},
        {"not not (not P[])", "~@5:13 A0 P", ""},
        {"not (not (not P[]))", "~@5:4 A0 P", ""},
        {"not (P[] & Q[])", "~@5:4 &2 A0 P A0 Q", ""},
        // Flattening and the empty conjunction.
        {"(P[] & Q[]) & (R[] & S[])", "&4@5:5 A0 P A0 Q A0 R A0 S", ""},
        {"P[] & (Q[] & R[])", "&3 A0@5:4 P A0@5:11 Q A0 R", ""},
        {"contradiction", "~@5:4 &0@5:4", ""},
        {"not contradiction", "&0@5:8", ""},
        {"P[] & not contradiction", "A0 P", ""},
        {"not contradiction & P[]", "A0 P", ""},
        {"(P[] & Q[]) & not contradiction", "&2 A0 P A0 Q", ""},
        {"(not contradiction) & (not contradiction)", "&0", ""},
        {"not (P[] & not contradiction)", "~ A0 P", ""},
        // or, implies (& binds tighter), iff with its copies.
        {"P[] or Q[]", "~ &2 ~ A0 P ~ A0 Q", ""},
        {"not P[] or Q[]", "~ &2 A0 P ~ A0 Q", ""},
        {"P[] or Q[] or R[]", "~ &3 ~ A0 P ~ A0 Q ~ A0 R", ""},
        {"P[] & Q[] or R[]", "~ &2 ~ &2 A0 P A0 Q ~ A0 R", ""},
        {"P[] implies Q[] & R[]", "~ &2 A0 P ~ &2 A0 Q A0 R", ""},
        {"P[] & Q[] implies R[]", "~ &3 A0 P A0 Q ~ A0 R", ""},
        {"P[] implies not Q[]", "~ &2 A0 P A0 Q", ""},
        {"P[] or Q[] implies R[]", "~ &2 ~ &2 ~ A0 P ~ A0 Q ~ A0 R", ""},
        {"P[] iff Q[]", "&2 ~ &2 A0 P ~ A0 Q ~ &2 A0 Q ~ A0 P", ""},
        {"P[] & Q[] iff R[]", "&2 ~ &3 A0 P A0 Q ~ A0 R ~ &2 A0 R ~ &2 A0 P A0 Q", ""},
        {"not P[a] iff a = b", "&2 ~ &2 ~ A1 P c1 ~ = c1 c2 ~ &2 = c1 c2 A1 P c1", ""},
        // Atoms, equality and inequality.
        {"P[]", "A0@5:4 P@5:4", ""},
        {"P[a, b, c]", "A3 P c1@5:6 c2@5:9 c3@5:12", ""},
        {"a = b", "=@5:6 c1@5:4 c2@5:8", ""},
        {"a <> b", "~@5:4 =@5:6 c1@5:4 c2@5:9", ""},
        {"not a <> b", "= c1 c2", ""},
        {"a = c", "= c1 c3", "72@5:6"},
        {"a <> c", "~ = c1 c3", "72@5:6"},
        // Undeclared terms: left before right, and no type error then.
        {"x = c", "= x c3", "70@5:4"},
        {"x <> y", "~@5:4 = x y", "70@5:4 70@5:9"},
        {"P[x, a, y]", "A3 P x c1 y", "70@5:6 70@5:12"},
        // Quantifiers: the types of FORSY, numbering and hiding.
        {"for x being U, y holds P[x, y]", "F:U F:T A2 P b1 b2", ""},
        {"for w holds P[w]", "F:-1 A1 P b1", "75@5:8"},
        {"for w holds w = a", "F:-1 = b1 c1", "75@5:8"},
        {"for x st P[x] holds Q[x]", "F:T ~ &2 A1 P b1 ~ A1 Q b1", ""},
        {"for x st P[x] for y st Q[y] holds R[x, y]",
         "F:T ~ &2 A1 P b1 ~ F:T ~ &2 A1 Q b2 ~ A2 R b1 b2", ""},
        {"for x for y holds R[x, y]", "F:T F:T A2 R b1 b2", ""},
        {"for x holds for x holds P[x]", "F:T F:T A1 P b2", ""},
        {"for x holds for x being U holds x = a", "F:T F:U = b2 c1", "72@5:38"},
        {"(for x holds P[x]) & (for y holds Q[y])", "&2 F:T A1 P b1 F:T A1 Q b1", ""},
        {"for x, y holds ex z st R[x, y, z]", "F:T F:T ~ F:T ~ A3 R b1 b2 b3", ""},
        {"for x holds (ex y st R[x, y]) & (ex z st R[z, x])",
         "F:T &2 ~ F:T ~ A2 R b1 b2 ~ F:T ~ A2 R b2 b1", ""},
        {"ex x st P[x]", "~@5:7 F:T ~@5:12 A1 P b1", ""},
        {"ex x st not P[x]", "~ F:T A1 P b1", ""},
        {"ex x being U, y st R[x, y, a]", "~ F:U F:T ~ A3 R b1 b2 c1", ""},
        {"ex a st P[a]", "~ F:-1 ~ A1 P b1", "75@5:7"},
        {"(for x holds P[x]) & P[x]", "&2 F:T A1 P b1 A1 P x", "70@5:27"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sentence);
        SetUp();
        parse(std::string(environ_prefix) + c.sentence + "\n");
        ASSERT_EQ(sntcnt, 1);
        EXPECT_TRUE(stored(1, c.want));
        EXPECT_EQ(recorded(), c.errors);
        EXPECT_EQ(varcnt, 3); // the given constants: every bound variable is gone
        EXPECT_EQ(forcnt, 0);
    }
}

// Whole texts: the sentences stored along a text body, numbered in the
// order of storing.
TEST_F(FromSource, StatementsAndConsider)
{
    const struct {
        const char *text;
        struct {
            int snt;
            const char *want;
        } stored[6];
        const char *errors;
    } cases[] = {
        // Statements store their propositions; a closed now stores what it
        // proves in place of its inner sentences; consider stores its
        // proposition with the new constant and, just past sntcnt, the
        // existential put to the checker.
        {"environ reserve x for T; A1: for x holds P[x]; given a being T\n"
         "begin B: P[a] by A1; now assume Q[a]; thus P[a] by A1 end;\n"
         "consider y being T such that L2: P[y] by B\n",
         {{1, "F:T A1 P b1"},
          {2, "A1 P c1"},
          {3, "~ &2 A1 Q c1 ~ A1 P c1"},
          {4, "A1 P c2"},
          {5, "~ F:T ~ A1 P b1"}},
         ""},
        // The new constant becomes BOUND 1 and an older one stays CONSTANT;
        // bound variables inside move up behind it.
        {"environ given a being T; A1: ex u being T st for x being T holds R[u, x, a]\n"
         "begin consider u being T such that for x being T holds R[u, x, a] by A1\n",
         {{2, "F:T A3 R c2 b1 c1"}, {3, "~ F:T ~ F:T A3 R b1 b2 c1"}},
         ""},
        {"environ given a being T; A1: ex u, v being T st R[v, a, u]\n"
         "begin consider u, v being T such that R[v, a, u] by A1\n",
         {{2, "A3 R c3 c1 c2"}, {3, "~ F:T F:T ~ A3 R b2 c1 b1"}},
         ""},
        // A bare consider declares a constant and stores nothing: the next
        // consider numbers its constant after it.
        {"environ given a being T; A1: ex u being T st R[u, a]\n"
         "begin consider b being T; consider u being T such that R[u, a] by A1\n",
         {{1, "~ F:T ~ A2 R b1 c1"}, {2, "A2 R c3 c1"}, {3, "~ F:T ~ A2 R b1 c1"}},
         ""},
        // let variables are DECLARED; the proof's inner sentences stay in
        // the store past sntcnt.
        {"environ begin for x being T holds x = x proof let y being T; thus y = y end\n",
         {{1, "F:T = b1 b1"}, {2, "= d1 d1"}},
         ""},
        // The latest reservation of a name wins.
        {"environ reserve x for T; reserve y, x for U; A: for x holds P[x]\n",
         {{1, "F:U A1 P b1"}},
         ""},
        // A given constant without written type takes its reservation, or
        // none (75 at the variable).
        {"environ reserve c for T; given c, d; A: c = d\n", {{1, "= c1 c2"}}, "75@1:35"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        parse(c.text);
        for (const auto &s : c.stored) {
            if (s.snt) {
                EXPECT_TRUE(stored(s.snt, s.want));
            }
        }
        EXPECT_EQ(recorded(), c.errors);
    }
}

// addscope on a proposition as the parser built it: only constants above
// the base turn bound.
TEST_F(FromSource, AddscopeOnParsedSentence)
{
    parse("environ given a, b being T; A: for x being T holds R[b, x, a]\n");
    clear(fsnt);
    int first = -1, prev = -1;
    for (int j = sntarray[1]; j < nextfree; ++j) {
        Token t = notoken();
        t.kind = bsnt[j].kind;
        t.idnbr = bsnt[j].idnbr;
        prev = append(t, prev, fsnt);
        if (first < 0)
            first = prev;
    }
    int vars = addword(IDENT, 0, 1, 1).pos;
    addscope(vars, first, 1);
    std::string got;
    for (int i = first; i >= 0; i = next(i, fsnt)) {
        StoredToken s{cont(i, fsnt).kind, cont(i, fsnt).idnbr, 0, 0};
        got += (got.empty() ? "" : " ") + word(s);
    }
    EXPECT_EQ(got, "F:T A3 R b1 b2 c1");
}

} // namespace
