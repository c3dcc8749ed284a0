// Inference checker: acceptance of a simple justification by refutation.
//
// The cited sentences and the negated statement are copied into the check
// form; every signed sentence of it is expanded into the list of partial
// truth assignments (evaluations) of its basic sentences under which it
// holds; the lists are multiplied, and each surviving evaluation must be
// closed by equality reasoning, a complementary pair, or a false instance of
// a true universal basic sentence.
#pragma once

#include <cstdint>

#include "../containers/containers.h"
#include "../driver/errors.h"
#include "../analyzer/analyzer.h"

namespace quor {

// Judges the justification held in `labels` (entry 0 the statement,
// then the cited sentences, then -1); records "Not accepted" on the line of
// loc when the refutation fails.
void checkinfer(Token loc);
// Puts every table of the checker back as a fresh process has them.
void resetchecker();

// ---- Check form and basic sentences --------------------------------------
constexpr int CHECKSIZE = 2000; // entries of the check form (1999 usable)
constexpr int POSITIVE = 42;    // sign entry: '*'
constexpr int NEGATIVE = 43;    // sign entry: '+'
constexpr int MARKTRUE = 42;    // basic sentence true in the evaluation: '*'
constexpr int MARKFALSE = 43;   // false: '+'
constexpr int MARKNONE = 48;    // not assigned: '0'
constexpr int DECLSHIFT = 200;  // a DECLARED number n is the constant n + 200

struct CheckEntry {
    int kind; // symbol code, POSITIVE or NEGATIVE
    int val;  // count, type, identifier or variable number; signed length
};
extern CheckEntry check[CHECKSIZE];
extern int checkindex; // next free entry while copying, next entry read while walking
extern int bigindex;   // read cursor into the sentence store while copying

constexpr int MAXBASICS = 32; // one per bit of an evaluation set
struct BasicEntry {
    int mark;  // MARKTRUE, MARKFALSE or MARKNONE in the evaluation being refuted
    int len;   // signed length of the first occurrence
    int start; // index in `check` of the head of the first occurrence
};
extern BasicEntry basics[MAXBASICS];
extern int basnbr; // last entry in use, -1 when empty

int increment(int *counter, int limit);
int appendlast(const Token &loc);
int appendsnt(const Token &loc);

// ---- Evaluations and equality classes ------------------------------------
constexpr int MAXEVALS = 1000;
using evalset = std::uint32_t;
struct Evaluation {
    evalset trueset;  // bit k: basic sentence k must be true
    evalset falseset; // bit k: basic sentence k must be false
};
extern Evaluation evals[MAXEVALS];
extern int nexteval[MAXEVALS]; // list links, -1 ends a list
extern int freeevals;          // head of the free list, -1 when exhausted

// Constant numbers: CONSTANT 1..200, DECLARED 1..200 as 201..400.
constexpr int EQSLOTS = 401;
extern int eqclass[EQSLOTS];

void initnexteval();
int neweval(const Token &loc);
void disevals(int list);
int subset(evalset a, evalset b);
void addtoset(evalset *s, int k);
int whicheval(evalset t1, evalset f1, evalset t2, evalset f2);
int evmatch(evalset t1, evalset f1, evalset t2, evalset f2, Evaluation *res);
void inserteval(evalset t, evalset f, int *list, const Token &loc);
int matchevals(int a, int b, const Token &loc);
int joinevals(int a, int b);
int whentrue(int want, const Token &loc);
int insertdep(int *out);
int eqsnt(int a, int b, int n);
// eqsnt with every class test taken to succeed: could some classes make
// the two bodies equal?
int maysnt(int a, int b, int n);
// A test the bodies of n entries whose heads are at a and b must pass to be
// equal (maysnt) or, with binds, for the pattern at a to match the body at b
// (eqsntinst): the entries after the heads, an atom's predicate, where most
// bodies of one length already differ, are of one kind and one predicate,
// or a bound variable of the pattern meets a constant.
inline bool secondmay(int a, int b, int n, bool binds)
{
    if (n < 3 || a < 0 || b < 0 || a + 1 >= CHECKSIZE || b + 1 >= CHECKSIZE)
        return true;
    const CheckEntry &p = check[a + 1];
    const CheckEntry &q = check[b + 1];
    if (p.kind != q.kind)
        return binds && p.kind == BOUND && q.kind == CONSTANT;
    return p.kind != IDENT || p.val == q.val;
}
void initeqclass();
void putequal(int a, int b);
// 1 when constants a and b are in one class; a number outside the table
// equals nothing.
int sameclass(int a, int b);

// ---- Universal instances ---------------------------------------------------
constexpr int MAXINSTS = 300;
// Bound levels 1..MAXLEVEL can be instantiated.  Bound numbers of stored
// sentences grow past the 20 nested quantifiers of one written sentence
// through `consider` (its constants become the outer variables) and through
// the `let` variables of a `now`; both stay below the 200 visible variables.
// A quantifier that would open a level beyond MAXLEVEL is not expanded.
constexpr int MAXLEVEL = 200;
constexpr int LEVELSLOTS = MAXLEVEL + 1; // slot 0 unused
constexpr int NOTYPE = -2;               // gettype of a constant without entry

struct InstanceRecord {
    int bind[LEVELSLOTS]; // class label bound to each level, -1 free
};
extern int bdnbr;
extern int bdtype[LEVELSLOTS];
extern InstanceRecord insts[MAXINSTS];
extern int nextinst[MAXINSTS];
extern int freeinsts;
extern int instarray[LEVELSLOTS];

int gencontra(int start, const Token &loc);
int gwhenfalse(int f, int pos, const Token &loc);
int eqinsts(int lkind, int lval, int rkind, int rval, const Token &loc);
int eqsntinst(int a, int b, int n);
int eqvar(int kind, int v, int c);
int gettype(int c);
int newinst(const Token &loc);
void disinsts(int list);
void emptyinst(int *bind);
void initinst(int *links);
int whichinst(const int *a, const int *b);
int instmatch(const int *a, const int *b, int *out);
int insertinst(const int *inst, int *list, const Token &loc);
int matchinsts(int a, int b, const Token &loc);
int joininsts(int a, int b);

// ---- The references that make a statement accepted -------------------------
// The reference search (suggest.cpp), run only when a face asks for it: for
// a statement the check did not accept, the sets of labels in scope there
// with which the same check accepts it, smallest first, each minimal; for
// an accepted statement (SUGGEST_ALL), the cited labels it does not need.
// It judges its sets through checkinfer with the recording muted
// (trialerrors) and puts `labels` back, so the listing, the errors and
// every table a later check reads come out as without it.
constexpr int SUGGEST_NONE = 0;
constexpr int SUGGEST_FAILED = 1; // statements not accepted
constexpr int SUGGEST_ALL = 2;    // and the unneeded references of accepted ones
extern int suggesting;            // one of the above
extern long suggestbudget;        // checks the search of one statement may make
// Asked every SUGGESTPOLL sets looked at: true ends every search of the check.
extern bool (*suggeststop)(void *);
extern void *suggeststopdata;
extern bool suggeststopped; // it did
constexpr long SUGGESTPOLL = 16;
constexpr long SUGGESTBUDGET = 4000;
constexpr int SUGGESTSETS = 3; // suggestions kept per statement
constexpr int PREVIOUSREF = -1; // a cited "identifier" that stands for _PREVIOUS
constexpr int MAXSUGGESTED = 512; // statements whose search is kept
struct SuggestEntry {
    long from, to;         // the statement, as its "Not accepted" records it
    long editfrom, editto; // its `by` and references, or where one goes
    bool written;          // the statement has a `by`
    bool accepted;         // as cited; then unneeded says what it can drop
    bool exhausted;        // the budget ran out before the search ended
    long line, column;     // where the justification is reported
    int nsets;
    int setlen[SUGGESTSETS];
    int sets[SUGGESTSETS][MAXREFS]; // identifier numbers, PREVIOUSREF
    int nunneeded;
    int unneeded[MAXREFS];
    long checks; // the checks the search made
};
extern SuggestEntry suggested[MAXSUGGESTED]; // entries 0..suggestcnt-1
extern int suggestcnt;
// The justification just read: its `by` from `from` to the end of its last
// reference, or, written == false, none, to be put at `from` (== to).
void notejustification(long from, long to, bool written);
// After the check of the statement (from, to) reported at loc; failed: that
// check recorded an error.  Reads `labels` as the check did.
void suggestrefs(const Token &loc, long from, long to, bool failed);
void resetsuggest();

} // namespace quor
