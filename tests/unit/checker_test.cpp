// The inference checker: list orders and pool behaviour of the evaluation
// and instance machinery, the check form, and whole checks built from
// sentences placed in the store by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "analyzer/analyzer.h"
#include "checker/checker.h"
#include "driver/driver.h"
#include "stoplisting.h"

using namespace quor;

namespace
{

// Identifier numbers of types and predicates.
constexpr int T = 300, U = 301, P = 310, Q = 311, R = 312;

// Head of an atom with n arguments. The tests follow it with id() and then n terms, so P[a] is
// at(1), id(P), cn(a), and an atom without arguments is at(0), id(Q).
StoredToken at(int n)
{
    return {ATOMSY, n, 0, 0};
}
StoredToken id(int p)
{
    return {IDENT, p, 0, 0};
}
StoredToken cn(int k)
{
    return {CONSTANT, k, 0, 0};
}
// A term of kind DECLARED. It has its own numbering in the store but shares the constants' range
// in the check form, moved up by 200: number 3 becomes CONSTANT 203.
StoredToken dc(int k)
{
    return {DECLARED, k, 0, 0};
}
// A bound variable is named by the depth of its quantifier, the outermost being 1, so the body of
// fa(T), fa(T) uses bd(1) and bd(2).
StoredToken bd(int k)
{
    return {BOUND, k, 0, 0};
}
// Unlike at(), the head of an equality is followed directly by its two terms, with no identifier
// in between.
StoredToken eq()
{
    return {EQUALSY, 2, 0, 0};
}
StoredToken no()
{
    return {NOTSY, 1, 0, 0};
}
// Conjunction of the n sentences that follow. cj(0) is true, so no(), cj(0) is the contradiction.
// "A or B" is spelled as no(), cj(2), no(), A, no(), B.
StoredToken cj(int n)
{
    return {CONJSY, n, 0, 0};
}
// Only the type is stored here; the next sentence is the body. An existential statement is written
// as no(), fa(t), no(), body.
StoredToken fa(int t)
{
    return {FORSY, t, 0, 0};
}

// The expected content of one evaluation: bit k of t or f says that basic sentence k is true or
// false in it. {5, 0} makes sentences 0 and 2 true and leaves the others open; {0, 0} demands
// nothing.
struct Set2 {
    evalset t, f;
};

// Fixture over the checker's global tables. Sentences go in through store() and are tried with
// judge(), while the unit tests fill the check form with form() and build evaluation lists with
// mk(). Since the tables are global, a test can read check, basics and errs after a call, and
// SetUp() has to clear what an earlier test left.
class CheckerTest : public ::testing::Test
{
  protected:
    Token loc{};
    int stored = 0;   // sentences placed in the store
    int storeend = 0; // next free store record
    // Last number given out for each variable kind, indexed by kind - BOUND. Kinds are numbered
    // separately, whereas varcnt runs over the whole variable table.
    int counts[3] = {0, 0, 0};

    void SetUp() override
    {
        // The table is allocated once and shared by the tests that follow; the memset below, not
        // the allocation, is what gives a test an empty one.
        if (table == nullptr)
            table = static_cast<VarTable *>(std::calloc(1, sizeof(VarTable)));
        std::memset(table, 0, sizeof *table);
        varcnt = 0;
        errcnt = 0;
        errnum = 0;
        // An arbitrary position that the tests look for in recorded errors, to see that loc was
        // passed through.
        loc.line = 7;
        loc.column = 5;
        freshpool();
    }

    // Declares a variable of the given kind and type; returns its number.
    int declare(int kind, int type)
    {
        // The returned number counts within the kind, so it can differ from the table index: a
        // constant declared after three let variables is number 1 but sits in vars[4].
        int nbr = ++counts[kind - BOUND];
        ++varcnt;
        table->vars[varcnt].kind = static_cast<signed char>(kind);
        table->vars[varcnt].idnbr = 256 + varcnt;
        table->vars[varcnt].type = type;
        table->vars[varcnt].nbr = nbr;
        return nbr;
    }
    int constant(int type) { return declare(CONSTANT, type); }

    int store(std::initializer_list<StoredToken> s)
    {
        // Sentence numbers start at 1, which leaves 0 free to stand for an unusable reference.
        sntarray[++stored] = storeend;
        for (StoredToken t : s)
            bsnt[storeend++] = t;
        return stored;
    }

    // Runs the check of concl from the premises; returns the first error
    // number it recorded, 0 for none.
    int judge(std::initializer_list<int> premises, int concl)
    {
        // The checker reads its input from labels: the statement to prove first, then the
        // premises, closed by -1. Without the terminator it would run on into labels of an
        // earlier, longer check.
        int k = 0;
        labels[k++] = concl;
        for (int p : premises)
            labels[k++] = p;
        labels[k] = -1;
        int before = errcnt;
        checkinfer(loc);
        // errs is filled from index 1 and errcnt keeps growing over a test, hence before + 1. A
        // result of 0 means only that nothing was recorded, which is also the outcome for an
        // unusable reference.
        return errcnt > before ? errs[before + 1].errnum : 0;
    }

    void freshpool()
    {
        // The links must be rebuilt together with the head: resetting freeevals alone would leave
        // the chain as the last lists left it. basnbr is the index of the last basic sentence, so
        // -1, not 0, means none.
        initnexteval();
        freeevals = 0;
        initeqclass();
        basnbr = -1;
        checkindex = 0;
    }

    // Places entries at the start of the check form.
    void form(std::initializer_list<CheckEntry> entries)
    {
        int i = 0;
        for (CheckEntry e : entries)
            check[i++] = e;
        // whentrue() reads from checkindex and moves it past the sentence, so it has to be back at
        // the start before the first call.
        checkindex = 0;
    }

    // An evaluation list holding the given sets, head first.
    int mk(std::initializer_list<Set2> sets)
    {
        int head = -1, last = -1;
        for (Set2 s : sets) {
            // The link of the last record is not written here, so the list ends properly only
            // because a new record comes with its link at -1. An empty argument takes no record
            // and gives -1, the empty list.
            int e = neweval(loc);
            evals[e].trueset = s.t;
            evals[e].falseset = s.f;
            if (last == -1)
                head = e;
            else
                nexteval[last] = e;
            last = e;
        }
        return head;
    }

    // Length of the free chain. Comparing it with MAXEVALS minus the expected members shows
    // whether an operation gave back its operands and intermediate records.
    int freecount() const
    {
        int n = 0;
        for (int e = freeevals; e != -1; e = nexteval[e])
            ++n;
        return n;
    }

    // Compares members in order, not as a set, and requires the list to end where want does. A
    // list that is too short leaves only this helper; the calling test goes on.
    void expectlist(int list, std::initializer_list<Set2> want)
    {
        int e = list;
        int i = 0;
        for (Set2 s : want) {
            ASSERT_NE(e, -1) << "list too short at member " << i;
            EXPECT_EQ(evals[e].trueset, s.t) << "member " << i;
            EXPECT_EQ(evals[e].falseset, s.f) << "member " << i;
            e = nexteval[e];
            ++i;
        }
        EXPECT_EQ(e, -1) << "list longer than " << i;
    }
};

// ---- Check form -------------------------------------------------------------

TEST_F(CheckerTest, CopiesSignsConjunctionsAndDeclaredTerms)
{
    int let3 = 0;
    // Three declarations are needed to reach let variable number 3; only the last number is kept.
    for (int i = 0; i < 3; i++)
        let3 = declare(DECLARED, T);
    int s = store({no(), cj(2), at(1), id(P), dc(let3), no(), at(1), id(Q), cn(1)});
    checkindex = 0;
    bigindex = sntarray[s];
    ASSERT_EQ(appendsnt(loc), 1);
    // A sign entry holds the length of its sentence, itself included: 4 for sign, atom, identifier
    // and one term, and 2 + 4 + 4 = 10 for the whole conjunction. An unnegated sentence gets an
    // explicit POSITIVE.
    CheckEntry want[] = {{NEGATIVE, 10},  {CONJSY, 2},   {POSITIVE, 4}, {ATOMSY, 1}, {IDENT, P},
                         {CONSTANT, 203}, {NEGATIVE, 4}, {ATOMSY, 1},   {IDENT, Q},  {CONSTANT, 1}};
    ASSERT_EQ(checkindex, 10);
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(check[i].kind, want[i].kind) << "entry " << i;
        EXPECT_EQ(check[i].val, want[i].val) << "entry " << i;
    }
    // The read position must end exactly behind the sentence, or the next one would be copied from
    // its middle.
    EXPECT_EQ(bigindex, storeend);

    // a doubled negation, which the builders never store, keeps the copy in step
    s = store({no(), no(), at(0), id(P)});
    checkindex = 0;
    bigindex = sntarray[s];
    ASSERT_EQ(appendsnt(loc), 1);
    EXPECT_EQ(check[0].kind, POSITIVE);
    EXPECT_EQ(check[0].val, 3);
    EXPECT_EQ(check[1].kind, ATOMSY);
}

TEST_F(CheckerTest, CheckFormHolds1999EntriesAndRejectsThe2000th)
{
    // An atom with n arguments takes n + 3 entries, for sign, head, identifier and terms: 1996
    // gives 1999, the largest that fits, and 1997 gives 2000.
    for (int n : {1996, 1997}) {
        sntarray[++stored] = storeend;
        bsnt[storeend++] = at(n);
        bsnt[storeend++] = id(P);
        for (int i = 0; i < n; i++)
            bsnt[storeend++] = cn(1);
    }
    checkindex = 0;
    bigindex = sntarray[1];
    EXPECT_EQ(appendsnt(loc), 1);
    EXPECT_EQ(checkindex, 1999);
    EXPECT_EQ(check[0].val, 1999);
    EXPECT_EQ(errcnt, 0);

    checkindex = 0;
    bigindex = sntarray[2];
    EXPECT_EQ(appendsnt(loc), 0);
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].errnum, 120);
    EXPECT_EQ(errs[1].line, 7);
    EXPECT_EQ(errs[1].column, 5);
}

TEST_F(CheckerTest, CheckFormOfTheUniversalExample)
{
    int a = constant(T);
    int s1 = store({fa(T), at(1), id(P), bd(1)});
    int s2 = store({at(1), id(P), cn(a)});
    EXPECT_EQ(judge({s1}, s2), 0);
    // The premise is copied first and the statement last, with its sign turned to NEGATIVE: the
    // check looks for a contradiction between the premises and the denied statement.
    CheckEntry want[] = {{POSITIVE, 6}, {FORSY, T},    {POSITIVE, 4}, {ATOMSY, 1}, {IDENT, P},
                         {BOUND, 1},    {NEGATIVE, 4}, {ATOMSY, 1},   {IDENT, P},  {CONSTANT, a}};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(check[i].kind, want[i].kind) << "entry " << i;
        EXPECT_EQ(check[i].val, want[i].val) << "entry " << i;
    }
    ASSERT_EQ(basnbr, 1);
    // A basic sentence's len counts the sign but its start points behind it. The premise occupies
    // entries 0 to 5 and so starts at 1; the statement's sign is at 6, so it starts at 7.
    EXPECT_EQ(basics[0].len, 6);
    EXPECT_EQ(basics[0].start, 1);
    EXPECT_EQ(basics[1].len, 4);
    EXPECT_EQ(basics[1].start, 7);
}

// ---- whentrue and basic sentences ---------------------------------------

TEST_F(CheckerTest, EmptyConjunctionIsTrueAndContradictionFalse)
{
    struct {
        // The two outcomes must not be confused: an empty list (-1) means the wanted value is
        // impossible, while a list holding {0, 0} means it is reached without assigning anything.
        int sign, want, empty;
    } cases[] = {{POSITIVE, 1, 0}, {POSITIVE, 0, 1}, {NEGATIVE, 1, 1}, {NEGATIVE, 0, 0}};
    for (auto c : cases) {
        freshpool();
        form({{c.sign, 2}, {CONJSY, 0}});
        int l = whentrue(c.want, loc);
        EXPECT_EQ(checkindex, 2);
        if (c.empty)
            EXPECT_EQ(l, -1) << c.sign << " " << c.want;
        else
            expectlist(l, {{0, 0}});
    }
}

TEST_F(CheckerTest, NegativeAtomWantedTrueIsFalseInItsEvaluation)
{
    form({{NEGATIVE, 4}, {ATOMSY, 1}, {IDENT, P}, {CONSTANT, 1}});
    // The sign is not part of the basic sentence: the atom itself gets number 0 and is put in the
    // false set.
    expectlist(whentrue(1, loc), {{0, 1}});
    ASSERT_EQ(basnbr, 0);
    EXPECT_EQ(basics[0].len, 4);
    EXPECT_EQ(basics[0].start, 1);
    EXPECT_EQ(checkindex, 4);
}

TEST_F(CheckerTest, DisjunctionGivesItsBranchesInOrder)
{
    // P[a] or Q[a]: NEGATIVE conjunction of NEGATIVE P[a] and NEGATIVE Q[a]
    form({{NEGATIVE, 10},
          {CONJSY, 2},
          {NEGATIVE, 4},
          {ATOMSY, 1},
          {IDENT, P},
          {CONSTANT, 1},
          {NEGATIVE, 4},
          {ATOMSY, 1},
          {IDENT, Q},
          {CONSTANT, 1}});
    expectlist(whentrue(1, loc), {{1, 0}, {2, 0}});
    EXPECT_EQ(checkindex, 10);
    // Only the two result records are still taken, so evaluating the branches left no intermediate
    // list behind.
    EXPECT_EQ(freecount(), MAXEVALS - 2);
}

TEST_F(CheckerTest, BasicSentencesAreNumberedByPlainEntries)
{
    // P[a], P[b], a = b, b = a, not P[a]: the classes are not used yet
    form({{POSITIVE, 4}, {ATOMSY, 1},   {IDENT, P},    {CONSTANT, 1}, {POSITIVE, 4},
          {ATOMSY, 1},   {IDENT, P},    {CONSTANT, 2}, {POSITIVE, 4}, {EQUALSY, 2},
          {CONSTANT, 1}, {CONSTANT, 2}, {POSITIVE, 4}, {EQUALSY, 2},  {CONSTANT, 2},
          {CONSTANT, 1}, {NEGATIVE, 4}, {ATOMSY, 1},   {IDENT, P},    {CONSTANT, 1}});
    // a = b and b = a get separate numbers, bits 4 and 8, because entries are compared as written.
    // The last sentence repeats the first with the other sign, so it reuses number 0 and basnbr
    // stops at 3.
    Set2 want[] = {{1, 0}, {2, 0}, {4, 0}, {8, 0}, {0, 1}};
    for (Set2 w : want)
        expectlist(whentrue(1, loc), {w});
    EXPECT_EQ(basnbr, 3);
}

TEST_F(CheckerTest, ThirtyThirdBasicSentenceOverflows)
{
    for (int i = 0; i < 33; i++) {
        // Atoms without arguments, three entries apiece and with different identifiers, so that no
        // two share a number.
        check[3 * i] = {POSITIVE, 3};
        check[3 * i + 1] = {ATOMSY, 0};
        check[3 * i + 2] = {IDENT, 400 + i};
    }
    for (int i = 0; i < 32; i++)
        ASSERT_GE(whentrue(1, loc), 0) << "basic sentence " << i;
    EXPECT_EQ(basnbr, 31);
    EXPECT_EQ(errcnt, 0);
    // -2 reports an abandoned evaluation and is distinct from -1, the empty list, which is a valid
    // result.
    EXPECT_EQ(whentrue(1, loc), -2);
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].errnum, 102);
    EXPECT_EQ(errs[1].column, 5);
}

TEST_F(CheckerTest, EqsntComparesNothingForLengthOne)
{
    // The length passed to eqsnt() counts the sign that the start index has already skipped, so
    // length 1 leaves nothing to compare. With length 2 the first entries, ATOMSY and FORSY, are
    // compared and differ.
    form({{ATOMSY, 1}, {FORSY, 3}});
    EXPECT_EQ(eqsnt(0, 1, 1), 1);
    EXPECT_EQ(eqsnt(0, 1, 0), 1);
    EXPECT_EQ(eqsnt(0, 1, 2), 0);
}

// ---- inserteval, matchevals, joinevals ------------------------------------

TEST_F(CheckerTest, InsertingAnEqualEvaluationMovesItToTheHead)
{
    int l = -1;
    inserteval(1, 0, &l, loc);
    inserteval(2, 0, &l, loc);
    expectlist(l, {{2, 0}, {1, 0}});
    // After the second insertion {1, 0} is the tail; its record is remembered to see whether it
    // gets reused.
    int tail = nexteval[l];
    inserteval(1, 0, &l, loc);
    expectlist(l, {{1, 0}, {2, 0}});
    EXPECT_EQ(l, tail); // the member's record was freed first and reused
    EXPECT_EQ(freecount(), MAXEVALS - 2);

    // {3, 0} requires sentences 0 and 1 true, which {1, 0} already covers by requiring only
    // sentence 0. {0, 0} requires nothing and so covers both members.
    inserteval(3, 0, &l, loc); // more specific than a member: not added
    expectlist(l, {{1, 0}, {2, 0}});
    inserteval(0, 0, &l, loc); // more general than both: they go
    expectlist(l, {{0, 0}});
    EXPECT_EQ(freecount(), MAXEVALS - 1);
}

TEST_F(CheckerTest, ProductListsConsistentUnionsInReverseOrder)
{
    int a = mk({{1, 0}, {0, 1}});
    int b = mk({{2, 0}, {4, 0}});
    int r = matchevals(a, b, loc);
    // The unions arise as {3, 0}, {5, 0}, {2, 1}, {4, 1}, and since insertion is at the head the
    // list shows them backwards.
    expectlist(r, {{4, 1}, {2, 1}, {5, 0}, {3, 0}});
    EXPECT_EQ(freecount(), MAXEVALS - 4); // both operands were consumed

    freshpool();
    // {1, 0} with {0, 1} would make sentence 0 both true and false, so that pair is dropped and
    // only {3, 0} remains.
    r = matchevals(mk({{1, 0}}), mk({{0, 1}, {2, 0}}), loc);
    expectlist(r, {{3, 0}});

    freshpool();
    r = matchevals(mk({{1, 0}, {0, 0}}), mk({{2, 0}}), loc);
    expectlist(r, {{2, 0}}); // {2} removes the earlier, more specific {1,2}
    EXPECT_EQ(freecount(), MAXEVALS - 1);
}

TEST_F(CheckerTest, ProductWithAnEmptyOperandIsEmpty)
{
    // An empty operand has no evaluation to combine with, so the product is empty too, and the
    // records of the other operand still have to return to the pool.
    EXPECT_EQ(matchevals(mk({{1, 0}, {2, 0}}), -1, loc), -1);
    EXPECT_EQ(freecount(), MAXEVALS);
    EXPECT_EQ(matchevals(-1, mk({{1, 0}}), loc), -1);
    EXPECT_EQ(freecount(), MAXEVALS);
}

TEST_F(CheckerTest, ExhaustedPoolAbandonsTheProduct)
{
    int a = mk({{1, 0}});
    int b = mk({{2, 0}});
    // Emptying the free chain by hand reaches the limit without building a full pool. The operands
    // are made before it, as they need records themselves.
    freeevals = -1;
    EXPECT_EQ(matchevals(a, b, loc), -2);
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].errnum, 104);
    EXPECT_EQ(errs[1].line, 7);
    EXPECT_EQ(errs[1].column, 5);

    int l = mk({});
    EXPECT_EQ(neweval(loc), -1);
    inserteval(1, 0, &l, loc);
    // inserteval() has no result to test, so it signals the failure by setting the list head to
    // -2. The direct neweval() call recorded an error of its own, which brings the count to 3.
    EXPECT_EQ(l, -2);
    EXPECT_EQ(errcnt, 3);
}

TEST_F(CheckerTest, UnionKeepsSurvivorsOfAReversedThenB)
{
    int r = joinevals(mk({{1, 0}, {2, 0}}), mk({{4, 0}, {8, 0}}));
    expectlist(r, {{2, 0}, {1, 0}, {4, 0}, {8, 0}});

    freshpool();
    int a = mk({{1, 0}});
    r = joinevals(a, mk({{1, 0}}));
    EXPECT_EQ(r, a); // a tie goes to the member of a
    expectlist(r, {{1, 0}});
    EXPECT_EQ(freecount(), MAXEVALS - 1);

    freshpool();
    expectlist(joinevals(mk({{3, 0}}), mk({{1, 0}})), {{1, 0}});
    freshpool();
    // {3, 0} falls to {1, 0} and {0, 6} to {0, 2}, one more specific member of b for each member
    // of a. The survivors of a come out reversed, followed by {4, 0}.
    expectlist(joinevals(mk({{1, 0}, {0, 2}}), mk({{3, 0}, {4, 0}, {0, 6}})),
               {{0, 2}, {1, 0}, {4, 0}});
    EXPECT_EQ(freecount(), MAXEVALS - 3);

    freshpool();
    int b = mk({{1, 0}});
    EXPECT_EQ(joinevals(-1, b), b);
    EXPECT_EQ(joinevals(b, -1), b);
}

// ---- Equality classes --------------------------------------------------------

TEST_F(CheckerTest, PutequalMergesWholeClasses)
{
    putequal(1, 2);
    // The class value of the second argument survives: 3 takes over 2 from 1. Later putequal(4, 3)
    // has to carry 400 along with 4, or sameclass(400, 1) would fail.
    putequal(3, 1);
    EXPECT_EQ(eqclass[1], 2);
    EXPECT_EQ(eqclass[2], 2);
    EXPECT_EQ(eqclass[3], 2);
    EXPECT_EQ(eqclass[4], 4);
    putequal(400, 4); // the last let variable's slot
    putequal(4, 3);
    EXPECT_TRUE(sameclass(400, 1));
    // Slots outside the table belong to no class, not even their own, and putequal() with such a
    // slot changes nothing.
    EXPECT_FALSE(sameclass(401, 401));
    EXPECT_FALSE(sameclass(-1, -1));
    putequal(401, 1);
    EXPECT_EQ(eqclass[1], 2);
}

// ---- Instances ---------------------------------------------------------------

TEST_F(CheckerTest, InstanceSubsumptionAndMerge)
{
    bdnbr = 2;
    struct {
        // -1 leaves a variable unbound. which is 1 if the first instance is at least as general as
        // the second, 2 if only the second is, 0 if neither. (5, -) and (-, 6) are unrelated yet
        // merge to (5, 6), whereas 5 against 7 cannot merge.
        int a1, a2, b1, b2, which, match;
    } cases[] = {
        {-1, -1, 5, 6, 1, 1}, {5, 6, 5, 6, 1, 1}, {5, 6, -1, 6, 2, 1},
        {5, -1, -1, 6, 0, 1}, {5, 6, 7, 6, 0, 0}, {-1, 6, 5, -1, 0, 1},
    };
    for (auto c : cases) {
        int a[LEVELSLOTS], b[LEVELSLOTS], u[LEVELSLOTS];
        emptyinst(a);
        emptyinst(b);
        a[1] = c.a1, a[2] = c.a2, b[1] = c.b1, b[2] = c.b2;
        a[3] = 9; // beyond bdnbr: never compared
        EXPECT_EQ(whichinst(a, b), c.which) << c.a1 << c.a2 << c.b1 << c.b2;
        EXPECT_EQ(instmatch(a, b, u), c.match) << c.a1 << c.a2 << c.b1 << c.b2;
        if (c.match) {
            EXPECT_EQ(u[1], 5);
            EXPECT_EQ(u[2], 6);
        }
    }
}

// Adds the instance pool to the fixture. An instance binds the variables of levels 1 to bdnbr,
// here 2, and its lists are linked through nextinst as evaluation lists are through nexteval.
class InstTest : public CheckerTest
{
  protected:
    void SetUp() override
    {
        CheckerTest::SetUp();
        freeinsts = 0;
        initinst(nextinst);
        bdnbr = 2;
    }
    int one(int l1, int l2)
    {
        int i = newinst(loc);
        insts[i].bind[1] = l1;
        insts[i].bind[2] = l2;
        return i;
    }
    int ilist(std::initializer_list<int> ids)
    {
        int head = -1, last = -1;
        for (int i : ids) {
            if (last == -1)
                head = i;
            else
                nextinst[last] = i;
            last = i;
        }
        return head;
    }
    struct Pair {
        int l1, l2;
    };
    void expectinsts(int list, std::initializer_list<Pair> want)
    {
        int i = list, k = 0;
        for (Pair w : want) {
            ASSERT_NE(i, -1) << "list too short at member " << k;
            EXPECT_EQ(insts[i].bind[1], w.l1) << "member " << k;
            EXPECT_EQ(insts[i].bind[2], w.l2) << "member " << k;
            i = nextinst[i];
            ++k;
        }
        EXPECT_EQ(i, -1);
    }
    int ifree() const
    {
        int n = 0;
        for (int i = freeinsts; i != -1; i = nextinst[i])
            ++n;
        return n;
    }
};

TEST_F(InstTest, UnionAndProductOrders)
{
    // (1, 4) is dropped from the union because (1, -) is more general. In the product below, (1,
    // -) and (3, -) cannot be merged with (2, 6), so four of the six pairs are left.
    int r = joininsts(ilist({one(1, -1), one(2, -1)}), ilist({one(3, -1), one(1, 4)}));
    expectinsts(r, {{2, -1}, {1, -1}, {3, -1}});
    EXPECT_EQ(ifree(), MAXINSTS - 3);

    r = matchinsts(r, ilist({one(-1, 5), one(2, 6)}), loc);
    // products of (2,-) (1,-) (3,-) with (-,5) (2,6), inserted in that order
    expectinsts(r, {{3, 5}, {1, 5}, {2, 6}, {2, 5}});
    EXPECT_EQ(ifree(), MAXINSTS - 4);
}

TEST_F(InstTest, ExhaustedInstancePool)
{
    int l = -1;
    int inst[LEVELSLOTS];
    emptyinst(inst);
    inst[1] = 3;
    freeinsts = -1;
    // Unlike inserteval(), a failed insertion is reported by the result 0 and leaves the list head
    // as it was.
    EXPECT_EQ(insertinst(inst, &l, loc), 0);
    EXPECT_EQ(l, -1);
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].errnum, 119);
    EXPECT_EQ(errs[1].column, 5);
}

TEST_F(InstTest, OnlyAssignedBasicSentencesGiveInstances)
{
    int a = constant(T);
    // for x being T holds P[x], then P[a]
    form({{POSITIVE, 6},
          {FORSY, T},
          {POSITIVE, 4},
          {ATOMSY, 1},
          {IDENT, P},
          {BOUND, 1},
          {POSITIVE, 4},
          {ATOMSY, 1},
          {IDENT, P},
          {CONSTANT, a}});
    basnbr = 1;
    basics[0] = {MARKTRUE, 6, 1};
    // The marks are set by hand in place of an evaluation. An unassigned P[a] says nothing against
    // the universal sentence and a true one agrees with it; only a false P[a] refutes it at x = a.
    basics[1] = {MARKNONE, 4, 7};
    EXPECT_EQ(gencontra(1, loc), 0);
    basics[1].mark = MARKTRUE;
    EXPECT_EQ(gencontra(1, loc), 0);
    basics[1].mark = MARKFALSE;
    EXPECT_EQ(gencontra(1, loc), 1);
    EXPECT_EQ(bdnbr, 1);
    // Retypes the constant a itself, so x, which ranges over the other type, can no longer be
    // bound to it.
    table->vars[1].type = U;
    EXPECT_EQ(gencontra(1, loc), 0);
}

TEST_F(InstTest, ConjunctionMultipliesSmallestListFirst)
{
    int a = constant(T), b = constant(T);
    // P[x] & Q[y] wanted true, with P[a], P[b] and Q[a] true
    form({{POSITIVE, 10}, {CONJSY, 2},   {POSITIVE, 4}, {ATOMSY, 1},  {IDENT, P},    {BOUND, 1},
          {POSITIVE, 4},  {ATOMSY, 1},   {IDENT, Q},    {BOUND, 2},   {POSITIVE, 4}, {ATOMSY, 1},
          {IDENT, P},     {CONSTANT, a}, {POSITIVE, 4}, {ATOMSY, 1},  {IDENT, P},    {CONSTANT, b},
          {POSITIVE, 4},  {ATOMSY, 1},   {IDENT, Q},    {CONSTANT, a}});
    basnbr = 2;
    // The conjunction takes entries 0 to 9, so the three atoms have their signs at 10, 14 and 18
    // and start one entry later.
    basics[0] = {MARKTRUE, 4, 11};
    basics[1] = {MARKTRUE, 4, 15};
    basics[2] = {MARKTRUE, 4, 19};
    // No quantifier is entered here, so the types of both bound variables have to be supplied by
    // hand.
    bdtype[1] = bdtype[2] = T;
    // {y = a} is multiplied in before {x = b, x = a}
    expectinsts(gwhenfalse(0, 0, loc), {{a, a}, {b, a}});
    EXPECT_EQ(ifree(), MAXINSTS - 2);
}

// ---- Whole checks ------------------------------------------------------------

TEST_F(CheckerTest, EqualityClasses)
{
    int a = constant(T), b = constant(T), c = constant(T);
    int aa = store({eq(), cn(a), cn(a)});
    int ab = store({eq(), cn(a), cn(b)});
    int ba = store({eq(), cn(b), cn(a)});
    int bc = store({eq(), cn(b), cn(c)});
    int ac = store({eq(), cn(a), cn(c)});
    int pa = store({at(1), id(P), cn(a)});
    int pb = store({at(1), id(P), cn(b)});
    EXPECT_EQ(judge({}, aa), 0);
    EXPECT_EQ(judge({ba}, ab), 0);
    EXPECT_EQ(judge({ab, bc}, ac), 0);
    EXPECT_EQ(judge({ab, pa}, pb), 0);
    EXPECT_EQ(judge({ab}, ac), 99);
    EXPECT_EQ(judge({}, ab), 99);
    ASSERT_EQ(errcnt, 2);
    EXPECT_EQ(errs[1].line, 7);
    // A statement that is not accepted is recorded at column 999 of the given line, while the
    // limit errors keep the column of loc.
    EXPECT_EQ(errs[1].column, 999);
}

TEST_F(CheckerTest, ContradictionsAndNegatedStatements)
{
    int a = constant(T);
    int contra = store({no(), cj(0)});
    int pa = store({at(1), id(P), cn(a)});
    int npa = store({no(), at(1), id(P), cn(a)});
    int q = store({at(0), id(Q)});
    EXPECT_EQ(judge({contra}, q), 0);
    EXPECT_EQ(judge({pa, npa}, contra), 0);
    EXPECT_EQ(judge({pa, npa}, q), 0);
    EXPECT_EQ(basnbr, 1); // P[a] met with both signs is one basic sentence
    EXPECT_EQ(judge({npa}, npa), 0);
    // The premise fills entries 0 to 3, so entry 4 is the sign of the statement.
    EXPECT_EQ(check[4].kind, POSITIVE); // the statement's NEGATIVE, flipped
    EXPECT_EQ(judge({pa}, contra), 99);
    EXPECT_EQ(judge({}, contra), 99);
}

TEST_F(CheckerTest, UniversalPremisesAndExistentialStatements)
{
    int a = constant(T), b = constant(U);
    int all = store({fa(T), at(1), id(P), bd(1)});
    int pa = store({at(1), id(P), cn(a)});
    int pb = store({at(1), id(P), cn(b)});
    int ex = store({no(), fa(T), no(), at(1), id(P), bd(1)});
    EXPECT_EQ(judge({all}, pa), 0);
    EXPECT_EQ(judge({all}, pb), 99);
    EXPECT_EQ(judge({pa}, ex), 0);
    EXPECT_EQ(judge({pb}, ex), 99);

    // ex x st not P[x], for x holds (not P[x] implies Q[x]) do not give
    // ex x st Q[x]: no witness is introduced
    int exnot = store({no(), fa(T), at(1), id(P), bd(1)});
    // Here "not P[x] implies Q[x]" is stored as the denial of "not P[x] and not Q[x]", which is
    // the same as "P[x] or Q[x]".
    int imp = store({fa(T), no(), cj(2), no(), at(1), id(P), bd(1), no(), at(1), id(Q), bd(1)});
    int exq = store({no(), fa(T), no(), at(1), id(Q), bd(1)});
    EXPECT_EQ(judge({exnot, imp}, exq), 99);
}

// The constants a check may instantiate with are those of the variable
// table as it stands at the check, after entries left it or were replaced.
TEST_F(CheckerTest, ConstantTypesFollowTheVariableTable)
{
    constant(T);
    int nox = store({fa(U), no(), eq(), bd(1), bd(1)}); // for x being U holds not x = x
    int contra = store({no(), cj(0)});
    EXPECT_EQ(judge({nox}, contra), 99); // no constant of type U
    int b = constant(U);
    int nop = store({fa(U), no(), at(1), id(P), bd(1)}); // for x being U holds not P[x]
    int pb = store({at(1), id(P), cn(b)});
    EXPECT_EQ(judge({nox}, contra), 0);
    EXPECT_EQ(judge({nop, pb}, contra), 0);
    --varcnt; // b leaves the table: it is no constant of type U any more
    EXPECT_EQ(judge({nox}, contra), 99);
    EXPECT_EQ(judge({nop, pb}, contra), 99);
    // Giving the number back makes the next constant take b's old number, so a type remembered
    // under that number from an earlier check would show up as a wrong result.
    --counts[CONSTANT - BOUND];
    constant(T); // its number, now of type T
    EXPECT_EQ(judge({nox}, contra), 99);
    constant(U);
    EXPECT_EQ(judge({nox}, contra), 0);
    varcnt = 0;
    counts[CONSTANT - BOUND] = 0;
    constant(U);
    EXPECT_EQ(judge({nox}, contra), 0);
    table->vars[1].type = T; // the same entry retyped in place
    EXPECT_EQ(judge({nox}, contra), 99);
}

TEST_F(CheckerTest, UnusableReferenceEndsTheCheckSilently)
{
    int q = store({at(0), id(Q)});
    int r = store({at(0), id(R)});
    EXPECT_EQ(judge({0}, q), 0);
    EXPECT_EQ(judge({r, 0}, q), 0);
    EXPECT_EQ(errcnt, 0);
}

TEST_F(CheckerTest, TooManyBasicSentencesAbandonTheCheck)
{
    // The sentences use different identifiers, so 20 + 11 + 1 = 32 basic sentences fit and the
    // check ends as not accepted, while 20 + 12 + 1 = 33 exceeds the limit.
    for (int extra : {11, 12}) {
        sntarray[++stored] = storeend;
        bsnt[storeend++] = cj(20);
        for (int i = 0; i < 20; i++) {
            bsnt[storeend++] = at(0);
            bsnt[storeend++] = id(400 + i);
        }
        int twenty = stored;
        sntarray[++stored] = storeend;
        bsnt[storeend++] = cj(extra);
        for (int i = 0; i < extra; i++) {
            bsnt[storeend++] = at(0);
            bsnt[storeend++] = id(420 + i);
        }
        int rest = stored;
        int last = store({at(0), id(440)});
        int before = errcnt;
        judge({twenty, rest}, last);
        ASSERT_EQ(errcnt, before + 1);
        EXPECT_EQ(errs[errcnt].errnum, extra == 11 ? 99 : 102) << extra;
    }
}

TEST_F(CheckerTest, TooManyEvaluationsAbandonTheCheck)
{
    int ors[10];
    for (int i = 0; i < 10; i++)
        ors[i] = store({no(), cj(2), no(), at(0), id(400 + 2 * i), no(), at(0), id(401 + 2 * i)});
    int contra = store({no(), cj(0)});
    EXPECT_EQ(
        judge({ors[0], ors[1], ors[2], ors[3], ors[4], ors[5], ors[6], ors[7], ors[8]}, contra),
        99);
    EXPECT_EQ(
        judge({ors[0], ors[1], ors[2], ors[3], ors[4], ors[5], ors[6], ors[7], ors[8], ors[9]},
              contra),
        104);
    // One error per check: running out of evaluations is not followed by a "not accepted".
    EXPECT_EQ(errcnt, 2);
}

TEST_F(CheckerTest, InstancesOfNestedQuantifiersAndEqualities)
{
    int a = constant(T), b = constant(T), u = constant(U);
    int contra = store({no(), cj(0)});
    int rxy = store({fa(T), fa(T), at(2), id(R), bd(1), bd(2)});
    int rab = store({at(2), id(R), cn(a), cn(b)});
    int rau = store({at(2), id(R), cn(a), cn(u)});
    EXPECT_EQ(judge({rxy}, rab), 0);
    EXPECT_EQ(judge({rxy}, rau), 99);

    int xa = store({fa(T), eq(), bd(1), cn(a)});
    int ba = store({eq(), cn(b), cn(a)});
    int ab = store({eq(), cn(a), cn(b)});
    int ua = store({eq(), cn(u), cn(a)});
    int au = store({eq(), cn(a), cn(u)});
    EXPECT_EQ(judge({xa}, ba), 0); // matched directly
    EXPECT_EQ(judge({xa}, ab), 0); // matched crosswise
    EXPECT_EQ(judge({xa}, ua), 99);
    EXPECT_EQ(judge({xa}, au), 99);

    // for x being T holds x <> a: false at x = a, found from the table alone
    int nxa = store({fa(T), no(), eq(), bd(1), cn(a)});
    int nxu = store({fa(T), no(), eq(), bd(1), cn(u)});
    EXPECT_EQ(judge({nxa}, contra), 0);
    EXPECT_EQ(judge({nxu}, contra), 99);

    // for x being T holds (P[x] or Q[x]), not P[a], not Q[a]
    int porq = store({fa(T), no(), cj(2), no(), at(1), id(P), bd(1), no(), at(1), id(Q), bd(1)});
    int npa = store({no(), at(1), id(P), cn(a)});
    int nqa = store({no(), at(1), id(Q), cn(a)});
    int nqb = store({no(), at(1), id(Q), cn(b)});
    EXPECT_EQ(judge({porq, npa, nqa}, contra), 0);
    // not P[a] and not Q[b] refute the two branches at different constants; no single x makes both
    // false, so there is no contradiction.
    EXPECT_EQ(judge({porq, npa, nqb}, contra), 99);
}

TEST_F(CheckerTest, DeepExistentialsOpenLevelsUpToTheTableBound)
{
    // ex u1, ..., un being T st P[u1, ..., un] from P[a, ..., a]: a consider
    // with many constants gives such sentences; level n must be opened
    int a = constant(T);
    for (int n : {25, MAXLEVEL, MAXLEVEL + 1}) {
        // The sentences have a length known only at run time, so they are written into the store
        // directly; stored is raised by 2 once both are complete.
        int prem = stored + 1;
        sntarray[prem] = storeend;
        bsnt[storeend++] = at(n);
        bsnt[storeend++] = id(P);
        for (int i = 0; i < n; i++)
            bsnt[storeend++] = cn(a);
        int ex = stored + 2;
        sntarray[ex] = storeend;
        bsnt[storeend++] = no();
        for (int i = 0; i < n; i++)
            bsnt[storeend++] = fa(T);
        bsnt[storeend++] = no();
        bsnt[storeend++] = at(n);
        bsnt[storeend++] = id(P);
        for (int i = 1; i <= n; i++)
            bsnt[storeend++] = bd(i);
        stored += 2;
        // a level beyond the table is not expanded: no instance, not accepted
        EXPECT_EQ(judge({prem}, ex), n <= MAXLEVEL ? 0 : 99) << n;
    }
}

TEST_F(CheckerTest, InstancePoolLimitsOneUniversalSentence)
{
    // for x, y being T holds not (x = x & y = y): N constants give N * N
    // simultaneous instances; 16 fit into the pool, 17 do not
    int all = store({fa(T), fa(T), no(), cj(2), eq(), bd(1), bd(1), eq(), bd(2), bd(2)});
    int contra = store({no(), cj(0)});
    for (int i = 0; i < 16; i++)
        constant(T);
    EXPECT_EQ(judge({all}, contra), 0);
    constant(T);
    EXPECT_EQ(judge({all}, contra), 119);
    ASSERT_EQ(errcnt, 2);
    EXPECT_EQ(errs[1].column, 5);
    // Here the check is not abandoned: the universal sentence yields no contradiction after the
    // overflow, so 99 is recorded behind 119.
    EXPECT_EQ(errs[2].errnum, 99);
}

} // namespace
