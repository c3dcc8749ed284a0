// What the checker's files share among themselves and no other layer sees.
#pragma once

#include "checker.h"

namespace quor {

// Defined with the instance machinery: while on, the types of the constants
// and their list are read from the variable table once per check.
void checkconsts(bool on);
// While on, a search for a false instance is kept for the later evaluations
// of the check that meet the same marks and classes (caches.cpp).
void keepsearches(bool on);

// The kept instance searches and their putting back (caches.cpp), as the
// instance pool's gencontra and checkconsts use them.  A search is kept by
// its sentence's FORSY head and the marks of the basic sentences it reads.
struct SearchKey {
    int start;
    evalset truemarks; // of the basic sentences the patterns can match
    evalset falsemarks;
    evalset trueeqs; // the equalities marked true: the classes
};
// Whether the check keeps searches (keepsearches); startkept begins a check
// with none kept, none in place and none kept until keepsearches(true).
bool keepingsearches();
void startkept();
// For a search from the FORSY head key->start in a check that keeps them:
// its key, read from the marks; when a search with that key is kept, what a
// call does that meets it (owed, and in place) and what it found, else -1.
int meetkept(SearchKey *key);
// Puts back the owed searches: before a search reads the pool, and at the
// end of a check.
void settle();
// After a call of gencontra: when whole (a check that keeps them, and the
// search opened no level beyond its count and never ran out of records),
// the search is kept, room allowing, with what it left in the pool (levels
// 0..depth of each record) and is in place; the trace, if on, takes it or
// is spoilt.
void keptafter(const SearchKey &key, int found, int depth, bool whole);
// Of the pool (insts.cpp), cleared by it wherever it writes otherwise: the
// kept search whose levels each record holds (0 for none), and the one whose
// effect the tables hold (-1 for none).
extern int levelsof[MAXINSTS];
extern int inplace;
// What the kept searches read of the pool: the check running, counted from
// 1 (0 outside a check); the records taken since the pool was last linked;
// whether the running search cleared instarray, and set the type of level j.
// putlinks links the pool afresh with the links of records 0..high-1 and
// the free list given, as a kept search left them.
int runningcheck();
int poolhigh();
bool arraycleared();
bool leveltyped(int j);
void putlinks(const int *links, int high, int free);

// Defined with the evaluations: the product of two lists of a check, and the
// classes put back and merged through the slots a check has changed.
int matchlists(int a, int b, const Token &loc, evalset *abits = nullptr);
void relinkevals();
// The product of a check's lists while no two of them constrain one basic
// sentence, kept as its factors instead of its members (evals.cpp): the
// lists of two or more members in the order multiplied, the marks of the
// one-member lists, and the members the literal product would have.
struct Product {
    int nfactors;
    int factor[MAXBASICS]; // each constrains a basic sentence of its own
    int size[MAXBASICS];
    int step[MAXBASICS];   // the product that brought it in, from 0
    evalset bits[MAXBASICS];
    int steps;             // the products made
    evalset t0, f0;
    long count;
};
// Starts the product from the one-member list G of the empty evaluation,
// whose record goes back to the pool.
void startproduct(Product &p, int G);
// Multiplies list b in, as matchlists(G, b, loc, abits) would for the
// literal product G: 1 done, -2 when the literal product would run out of
// records there (error recorded), 0 when it is not one of factors apart
// (nothing done: make the literal product and multiply it so).
int multiply(Product &p, int b, const Token &loc, evalset *abits);
// Leaves out of the free list the records the literal product holds beyond
// the factors, so that a list built now meets the end of the pool where it
// would beside the literal product; -1 when they are not at the free list's
// end (make the literal product first).  backreserve undoes it.
int reserveevals(const Product &p);
void backreserve(int cut);
// The literal product: its members in the order matchlists gives them.
int makeproduct(Product &p, const Token &loc);
void resetclasses();
void mergeclasses(int a, int b);
// While on, the basic sentences are found by a key of their bodies.
void keybasics(bool on);
// Defined with the instance machinery: while marksgiven is on (from the
// first marks refute sets in a check to the end of the walk), givent and
// givenf are the basic sentences marked true and false, and no others are
// marked.
extern bool marksgiven;
extern evalset givent;
extern evalset givenf;
// While marksgiven is on, the marks basics[] holds are markedt and markedf,
// which may lag behind givent and givenf; writemarks brings them up to date
// (a search does before it reads them).
extern evalset markedt;
extern evalset markedf;
void writemarks();

// Within a check: the basic sentences of length len that secondmay, not
// binding, lets the basic sentence whose head is at start be equal to (a
// superset of those it may be equal to).
evalset secondmates(int start, int len);

// Decisions without the literal walk (bound.cpp and the instance machinery).
// The most instance records a search from the FORSY head at start can hold at
// once, whatever the marks of the basic sentences, read from the check form
// and the constants' types alone (large when the walk cannot tell).
double searchbound(int start);
// Reads the basic sentences for searchbound, once per check before it.
void boundshapes();
// The constants of the check of a type, and all of them.
int typedconsts(int type);
int allconsts();
// The constant numbers of a type, each once.
int distinctconsts(int type);
// The basic sentences of the check that are equalities.
evalset eqheadset();
// What an instance record rests on: basic sentences by their marks.
struct Support {
    evalset t, f; // marked true, marked false
};
constexpr int MAXALTS = 16; // the supports one record keeps
// After a gencontra call that searched and found an instance: the supports
// of the records of its list, the first record's first, at most cap of them
// into out; their number.  A search of the same sentence under the same
// classes, in an evaluation that gives the sentences of any one of them
// those marks, finds an instance too.  *whole when they are all there and
// the search dropped no record for a more general one of another binding:
// then a search under the same classes and no other marks on what it reads
// than those the call had, or fewer, finds instances only where it meets one
// of them.
int lastsupports(Support *out, int cap, bool *whole);
// While on, each instance record made carries its support.
void supportsearches(bool on);
// While supporting, until the next call: the searches take each of the
// basic sentences unmarked, none marked, with the mark a pattern asks for
// (recorded in the support), as if each pattern met the marks it wants.
void guesssearches(evalset unmarked);

// The checker's caches and the walk they share (caches.cpp, checkinfer.cpp).
// Set by the heads of the basic sentences before a check's walk: the
// equalities, the universal ones, the mates of each and those with a mate
// (matesfound: the mates were found for this check).
extern evalset eqheads;
extern evalset forheads;
extern evalset mates[MAXBASICS];
extern evalset withmates;
extern bool matesfound;
int topbasic();
int lowbit(evalset m);
evalset allbasics();
// The plain tests of an evaluation with the marks tm and fm, the classes
// made from wanteqt (makeclasses), and the marks given to the tests.
int closes(evalset tm, evalset fm, const Token &loc);
extern evalset wanteqt;
void makeclasses();
void givemarks(evalset tm, evalset fm, evalset all);
// The kept refutations (caches.cpp): refuting while the check keeps them,
// lastmet the times the last entry's searches were met running; refute
// closes evaluation e, by a kept entry or by closes; skipclosed walks past
// those the last entry closes once more.
extern bool refuting;
extern int lastmet;
void keeprefutes(int G);
int refute(int e, evalset all, const Token &loc);
int skipclosed(int e, evalset all);
// The cases decided by what closes them (caches.cpp).
constexpr int FASTMIN = 8; // the evaluations from which a check is decided so
bool fastsafe(int G);
bool fastbounds();
int fastwalk(int G, evalset all, const Token &loc);
bool productclosed(const Product &p, evalset all, const Token &loc);
void resetcaches();

// Each file's part of resetchecker.
void resetform();
void resetevals();
void resetinsts();
void resetbounds();

// Explains the "Not accepted" of entry `entry` (a number recorded() gave):
// e is the evaluation that survived, cited the number of cited sentences.
void explaincase(int e, int cited, int entry);
// How a note names the universal sentence at store item j by where it
// stands (places.cpp): a cited sentence by its label and line, the
// statement, or one inside them by its quantifiers; *negated when the
// sentence named is its negation.  False where it is to be printed whole.
bool universalplace(int j, std::string &out, bool *negated);
// The universal sentences false in the case of evaluation e, and
// IMPOSSIBLE more when what its universal sentences tell rules the case
// out (casefits in explain.cpp: an instance of a true one at the check's
// constants false in it, a false one whose body holds whatever its
// variables stand for): 0 for a case with neither, fewer for a case more
// likely to be a model.
constexpr int IMPOSSIBLE = 64;
int doubtfulcase(int e);
// A model found by a bounded search of finite ones (models.cpp), for the
// explanations only: casemodel, one in which the basic sentences of tm are
// true and those of fm false; formmodel, one of the first `sentences`
// signed sentences of the check form, with the basic sentences true (*t)
// and false (*f) in it.  False: none was found, which is no proof that
// none exists.
bool casemodel(evalset tm, evalset fm);
bool formmodel(int sentences, evalset *t, evalset *f);

} // namespace quor
