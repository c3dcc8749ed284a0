// Index lists and token lists: slot order, detached chains, joins and
// deletions.
#include "containers/containers.h"
#include "driver/driver.h"
#include "stoplisting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

using namespace quor;

namespace
{

struct IndexListTest : ::testing::Test {
    IndexList *l = nullptr;
    void SetUp() override { l = lcreate(5); }
    void TearDown() override { ldestroy(l); }

    // The chain from start, as a string of slots ("0 1 2").
    std::string walk(int start)
    {
        std::string s;
        for (int i = start, n = 0; i != -1 && n <= l->size; i = lnext(i, l), n++)
            s += (s.empty() ? "" : " ") + std::to_string(i);
        return s;
    }
};

TEST_F(IndexListTest, ClearHandsOutSlotsInAscendingOrder)
{
    // Use up slots out of order, then clear: the free chain starts again at 0.
    lappend(-1, l);
    lappend(-1, l);
    ldelete(0, l);
    linsert(-1, l);
    ASSERT_EQ(lclear(l), 1);
    EXPECT_EQ(lfirst(l), -1);
    EXPECT_EQ(llast(l), -1);
    EXPECT_EQ(lappend(-1, l), 0);
    EXPECT_EQ(lappend(0, l), 1);
    EXPECT_EQ(lappend(1, l), 2);
    EXPECT_EQ(walk(0), "0 1 2");
}

TEST_F(IndexListTest, FullListRefusesWithoutChange)
{
    for (int i = 0; i < 5; i++)
        ASSERT_EQ(lappend(-1, l), i);
    EXPECT_EQ(lappend(-1, l), -1);
    EXPECT_EQ(linsert(-1, l), -1);
    EXPECT_EQ(lfirst(l), -1);
    // An out-of-range prev takes no slot even when slots are free.
    lclear(l);
    EXPECT_EQ(lappend(5, l), -1);
    EXPECT_EQ(lappend(-2, l), -1);
    EXPECT_EQ(lappend(-1, l), 0);
}

TEST_F(IndexListTest, InsertMaintainsFirstAndLast)
{
    int a = linsert(-1, l); // empty list: a is first and last
    EXPECT_EQ(lfirst(l), a);
    EXPECT_EQ(llast(l), a);
    int b = linsert(a, l); // after the last: b becomes last
    EXPECT_EQ(llast(l), b);
    int c = linsert(-1, l); // at the front of a non-empty list
    EXPECT_EQ(lfirst(l), c);
    EXPECT_EQ(llast(l), b);
    int d = linsert(c, l); // in the middle
    EXPECT_EQ(walk(lfirst(l)), std::to_string(c) + " " + std::to_string(d) + " " +
                                   std::to_string(a) + " " + std::to_string(b));
    EXPECT_EQ(llast(l), b);
}

TEST_F(IndexListTest, AppendAfterANodeCutsOffItsSuccessor)
{
    int a = lappend(-1, l);
    int b = lappend(a, l);
    int c = lappend(b, l);
    int d = lappend(a, l); // replaces b as a's successor
    EXPECT_EQ(walk(a), std::to_string(a) + " " + std::to_string(d));
    // b and c stay allocated: the next slot handed out is a fresh one.
    EXPECT_EQ(walk(b), std::to_string(b) + " " + std::to_string(c));
    EXPECT_EQ(lappend(-1, l), 4);
    EXPECT_EQ(lappend(-1, l), -1);
    EXPECT_EQ(lfirst(l), -1); // appends never touch the list itself
}

TEST_F(IndexListTest, JoinRefusals)
{
    int a = lappend(-1, l);
    int a2 = lappend(a, l);
    int b = lappend(-1, l);
    int freehead = l->free;
    struct {
        int a, b;
    } refused[] = {
        {a, -1}, {-1, b}, {a, freehead}, {freehead, a}, {7, b}, {-3, b},
    };
    for (auto r : refused) {
        EXPECT_EQ(ljoin(r.a, r.b, l), -1) << r.a << "," << r.b;
        EXPECT_EQ(walk(a), std::to_string(a) + " " + std::to_string(a2));
    }
    EXPECT_EQ(ljoin(a, b, l), a);
    EXPECT_EQ(walk(a), std::to_string(a) + " " + std::to_string(a2) + " " + std::to_string(b));
    EXPECT_EQ(lfirst(l), -1);
    EXPECT_EQ(lfindend(a, l), b);
    EXPECT_EQ(lfindend(5, l), -1);
}

TEST_F(IndexListTest, DeleteOnlyElementAndNonElements)
{
    int a = linsert(-1, l);
    int detached = lappend(-1, l);
    EXPECT_EQ(ldelete(detached, l), 0); // on a chain, not in the list
    EXPECT_EQ(ldelete(-1, l), 0);
    EXPECT_EQ(ldelete(5, l), 0);
    EXPECT_EQ(ldelete(a, l), 1);
    EXPECT_EQ(lfirst(l), -1);
    EXPECT_EQ(llast(l), -1);
    EXPECT_EQ(l->free, a);       // pushed on the free chain
    EXPECT_EQ(ldelete(a, l), 0); // now free: not an element
    EXPECT_EQ(linsert(-1, l), a);
}

TEST_F(IndexListTest, DeleteFirstMiddleAndLast)
{
    int a = linsert(-1, l);
    int b = linsert(a, l);
    int c = linsert(b, l);
    int d = linsert(c, l);
    EXPECT_EQ(ldelete(d, l), 1);
    EXPECT_EQ(llast(l), c);
    EXPECT_EQ(ldelete(a, l), 1);
    EXPECT_EQ(lfirst(l), b);
    EXPECT_EQ(ldelete(c, l), 1);
    EXPECT_EQ(walk(lfirst(l)), std::to_string(b));
    EXPECT_EQ(lfirst(l), b);
    EXPECT_EQ(llast(l), b);
    // Freed slots come back most recent first.
    EXPECT_EQ(lappend(-1, l), c);
    EXPECT_EQ(lappend(-1, l), a);
    EXPECT_EQ(lappend(-1, l), d);
}

TEST_F(IndexListTest, IsInFindsPredecessors)
{
    int a = lappend(-1, l);
    int b = lappend(a, l);
    int c = lappend(b, l);
    EXPECT_EQ(is_in(a, a, l), -1);
    EXPECT_EQ(is_in(c, a, l), b);
    EXPECT_EQ(is_in(-1, a, l), c); // every chain ends with -1
    EXPECT_EQ(is_in(4, a, l), -2);
    EXPECT_EQ(is_in(a, -1, l), -2);
    EXPECT_EQ(is_in(-1, -1, l), -1);
}

TEST_F(IndexListTest, CompleteThenWalkVisitsExactlyTheChain)
{
    int stray = lappend(-1, l);
    int a = lappend(-1, l);
    int b = lappend(a, l);
    lappend(stray, l);
    int c = lappend(b, l);
    EXPECT_EQ(lcomplete(a, l), a);
    EXPECT_EQ(lfirst(l), a);
    EXPECT_EQ(llast(l), c);
    EXPECT_EQ(walk(lfirst(l)),
              std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    EXPECT_EQ(lnext(c, l), -1);
    EXPECT_EQ(lcomplete(-1, l), -1);
    EXPECT_EQ(lcomplete(5, l), -1);
    EXPECT_EQ(lfirst(l), a); // refused completes change nothing
    EXPECT_EQ(lnext(-1, l), -1);
    EXPECT_EQ(lnext(5, l), -1);
}

// Joins start their walk to a chain's end nearer the end; after a link
// was cut, a slot deleted or a chain closed into a ring the end found must
// still be that of the walk from the head itself.
TEST_F(IndexListTest, CompleteFindsTheEndAfterCutsAndRings)
{
    struct Case {
        const char *what;
        int (*build)(IndexList *l); // returns the head to complete
        int last;
    } cases[] = {
        {"append cuts a joined chain",
         [](IndexList *l) {
             int a = lappend(-1, l);    // 0
             lappend(lappend(a, l), l); // 1 2
             int x = lappend(-1, l);    // 3
             ljoin(x, a, l);
             lcomplete(x, l); // x a 1 2
             lappend(a, l);   // 4 replaces 1 after a
             return x;
         },
         4},
        {"delete from a joined chain",
         [](IndexList *l) {
             int a = linsert(-1, l); // 0
             int b = linsert(a, l);  // 1
             int x = lappend(-1, l); // 2
             ljoin(x, a, l);
             lcomplete(x, l); // x a b
             ldelete(b, l);
             return x;
         },
         0},
        {"a chain joined to itself",
         [](IndexList *l) {
             int a = lappend(-1, l); // 0
             lappend(a, l);          // 1
             ljoin(a, a, l);         // 0 1 0 1 ...
             return a;
         },
         0}, // where the walk of size - 1 steps from 0 stops
    };
    for (const Case &c : cases) {
        lclear(l);
        int head = c.build(l);
        EXPECT_EQ(lcomplete(head, l), head) << c.what;
        EXPECT_EQ(llast(l), c.last) << c.what;
        EXPECT_EQ(lfindend(head, l), c.last) << c.what;
    }
}

TEST_F(IndexListTest, Size)
{
    int a = lappend(-1, l);
    EXPECT_EQ(lsize(a, l), 1);
    int b = lappend(a, l);
    lappend(b, l);
    EXPECT_EQ(lsize(a, l), 3);
    EXPECT_EQ(lsize(b, l), 2);
}

Token tok(const char *name, int kind, int idnbr, int line, int column)
{
    Token t = notoken();
    setname(&t, name, static_cast<int>(strlen(name)));
    t.kind = kind;
    t.idnbr = idnbr;
    t.line = line;
    t.column = column;
    t.pos = 77;
    return t;
}

TEST(TokenList, CopiesSetPosToTheirSlot)
{
    TokenList *t = create(4);
    clear(t);
    int s0 = append(tok("P", IDENT, 300, 3, 7), -1, t);
    int s1 = append(tok("x", BOUND, 1, 3, 9), s0, t);
    int s2 = insert(tok("y", CONSTANT, 2, 4, 1), -1, t);
    EXPECT_EQ(s0, 0);
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(s2, 2);
    for (int s : {s0, s1, s2})
        EXPECT_EQ(pos(cont(s, t)), s);
    Token got = cont(s1, t);
    EXPECT_STREQ(got.name, "x");
    EXPECT_EQ(got.kind, BOUND);
    EXPECT_EQ(got.idnbr, 1);
    EXPECT_EQ(got.line, 3);
    EXPECT_EQ(got.column, 9);
    EXPECT_EQ(complete(s0, t), s0);
    EXPECT_EQ(first(t), s0);
    EXPECT_EQ(last(t), s1);
    EXPECT_EQ(next(s0, t), s1);
    EXPECT_EQ(size(s0, t), 2);
    EXPECT_EQ(join(s0, s2, t), s0);
    EXPECT_EQ(size(s0, t), 3);
    destroy(t);
}

TEST(TokenList, FreedSlotIsOverwrittenWhenReused)
{
    TokenList *t = create(2);
    int a = insert(tok("a", IDENT, 300, 1, 1), -1, t);
    int b = insert(tok("b", IDENT, 301, 1, 3), a, t);
    EXPECT_EQ(insert(tok("c", IDENT, 302, 1, 5), b, t), -1); // full
    EXPECT_EQ(tdelete(a, t), 1);
    EXPECT_STREQ(cont(a, t).name, "a"); // the Token stays until reuse
    EXPECT_EQ(insert(tok("c", IDENT, 302, 1, 5), b, t), a);
    EXPECT_STREQ(cont(a, t).name, "c");
    EXPECT_EQ(last(t), a);
    destroy(t);
}

TEST(Token, SetNameKeepsThirtyOneCharacters)
{
    Token t = notoken();
    const char *longname = "abcdefghijklmnopqrstuvwxyz0123456789";
    setname(&t, longname, 36);
    EXPECT_EQ(strlen(t.name), 31u);
    EXPECT_EQ(strncmp(t.name, longname, 31), 0);
    setname(&t, "_PREVIOUS;", 9);
    EXPECT_STREQ(t.name, "_PREVIOUS");
}

// A full token list turns an append into error 116 at the token's
// position, and the run ends with the listing.
TEST(TokenListDeathTest, AppendToFullListEndsTheRun)
{
    static char text[] = "one\ntwo\nthree four\n";
    TokenList *t = create(1);
    EXPECT_THAT(stoplisting([&] {
                    intext = text;
                    inlen = static_cast<long>(strlen(text));
                    append(tok("a", IDENT, 300, 1, 1), -1, t);
                    append(tok("four", IDENT, 301, 3, 7), -1, t);
                }),
                ::testing::ContainsRegex(
                    "three four\n\\*\\*\\*\\*\\*\\*\\^\n\\*\\*    Implementation restriction:  "
                    "sentence too "
                    "long\n"
                    "\\*\\*\n\\*\\*  Further checking abandoned\n\\*\\*\n!!\n!! S O R R Y\n"));
    destroy(t);
}

} // namespace
