// Sentence building (the prefix form and its builders, the variable table,
// labels and the sentence store) and proof structure (the proof stack, the
// thesis of a proof and its reduction, the statement a now proves).
#pragma once

#include "../containers/containers.h"
#include "../driver/errors.h"

#include <string>
#include <vector>

namespace quor {

// ---- A text's start ------------------------------------------------------
// init_environ starts a text (every `environ` repeats it): a new working
// list, a new variable table, zeroed store and label counters.
void init_environ();
void init_analyzer();
// Puts every table of the analyzer back as a fresh process has it.
void resetanalyzer();
// Frees what the analyzer holds between checks.
void releaseanalyzer();
// The part of resetanalyzer each file does for its own tables.
void resetproofs();
void resetsteps();
void resetstore();
void resetvars();

// ---- Capacity limits -----------------------------------------------------
// Limit numbers: the index into the `limits` field of the variable table.
enum {
    LIM_LABELS = 0,  // labels in one text               (113)
    LIM_REFS = 1,    // references in one justification  (114)
    LIM_VARS = 2,    // visible variables                (115)
    LIM_SNTS = 3,    // stored sentences                 (103)
    LIM_NONE = 4,    // consulted by nothing
    LIM_PREDECL = 5, // reservations                     (130)
    LIM_ERRS = 6,    // entries of the error list        (140)
    LIM_FORS = 7,    // nested for/ex quantifiers        (118)
    LIM_PROOFS = 8,  // open reasonings                  (105)
    NLIMITS = 9,
};
// Indexed by limit number.  Limit 4 bounds nothing and has no error.
constexpr int limitvalue[NLIMITS] = {200, 20, 200, 500, 20, 50, 100, 20, 15};
constexpr int limiterror[NLIMITS] = {ERR_LABELS,  ERR_REFS,    ERR_VARS, ERR_SNTS,  -1,
                                     ERR_PREDECL, ERR_TOOMANY, ERR_FORS, ERR_PROOFS};

// ---- Sentence encoding and connective builders ---------------------------
constexpr int FSNTSIZE = 500; // tokens of the working list
constexpr int MAXCONJ = 20;   // components of one conjunction
extern TokenList *fsnt;       // the working sentence list

Token addword(int kind, int idnbr, long line, long column);
Token addcont(long line, long column);
Token addequal(Token sign, int left, int right, int ltype, int rtype);
Token addnequal(Token sign, int left, int right, int ltype, int rtype);
Token addpred(int pred, int arglist);
Token addconj(int a, int b);
Token addnot(int a);
Token reducenots(int a);
Token addor(int a, int b);
Token addexis(int forchain, int body);
Token addimply(int a, int b);
Token addiff(int a, int b);

// ---- Variable table, reservations and scopes -----------------------------
constexpr int MAXVARS = 200;
constexpr int MAXLABELS = 200;
constexpr int MAXPREDECL = 50;
constexpr int MAXFORS = 20;  // nested quantifiers
constexpr int MAXBOUND = 20; // bound variables along one nesting

struct VarEntry {
    signed char kind; // BOUND, CONSTANT or DECLARED
    int idnbr;        // identifier number of the name
    int type;         // identifier number of the type, -1 for none
    int nbr;          // number within its kind, from 1
    long line;        // the line of its declaration
};
struct LabelEntry {
    int idnbr; // identifier number of the label
    int snt;   // sentence it names, 0 for none
};
struct PredeclEntry {
    int idnbr; // reserved variable name
    int type;  // reserved type
};
struct VarTable {
    VarEntry vars[MAXVARS + 1];           // slot 0 is the search sentinel
    LabelEntry labs[MAXLABELS + 1];       // slots 1..labcnt
    PredeclEntry predecl[MAXPREDECL + 1]; // slots 1..predeclcnt
    int kindcount[3];                     // BOUND, CONSTANT, DECLARED: kind - BOUND
    int limits[NLIMITS];
};
struct ScopeSave {
    int boundcnt; // kindcount of BOUND when the quantifier began
    int varcnt;   // varcnt when the quantifier began
};

extern VarTable *table;
extern int varcnt;
extern int predeclcnt;
extern int type;     // kind the next declared variables receive
extern int constnbr; // constants when a consider began
extern int forcnt;   // depth of open quantifiers
extern ScopeSave tempfor[MAXFORS + 1];
extern int type1, type2;

void add1var(TokenList *l, int index, int type, int kind);
void addvars(TokenList *l, int first, Token typetok, int kind);
void addpre(int first, int kind);
void resvars(int first, Token typetok);
int args(int first);
// Puts the count of visible variables back to n (a scope or a reasoning ends).
void restorevarcnt(int n);
void makefor(int first);
void addscope(int vars, int body, int base);
void cleanup_for();
void openscope();  // a for or ex keyword: advance forcnt, save the counts
void closescope(); // a quantified sentence ended: put the counts back
void ptable();

// ---- Labels, references and the sentence store ---------------------------
constexpr int STORESIZE = 5000; // records of the sentence store
constexpr int MAXSNTS = 500;
constexpr int MAXREFS = 20;

struct StoredToken {
    int kind;
    int idnbr;
    long line;
    long column;
};

extern StoredToken bsnt[STORESIZE];
extern int nextfree;
extern int sntarray[MAXSNTS + 1];
extern int sntcnt;
extern int prevsnt;
extern int labcnt;
// Puts the count of visible labels back to n (a reasoning ends).
void restorelabcnt(int n);
extern int labels[MAXREFS + 1]; // the pending justification
struct RefPlace {
    long line, column;
};
extern RefPlace refplace[MAXREFS + 1]; // where entry k of labels is cited
extern Token location;                 // its report position

void nindex(int *counter, int limitnbr);
// Records the error of limit limitnbr at the current line, column 1, and
// ends the run: the overflow of nindex, also used where a fixed table is
// full before its limit is reached.
[[noreturn]] void limitstop(int limitnbr);
void dindex(int *counter);
void putsent();
void cpintobig();
void decllab(Token label);
void emptylab(Token label);
int findlabel(TokenList *l, int index);
void addlablist(int firstref, TokenList *l);
Token findloc(Token *loc);

// ---- Proof stack ---------------------------------------------------------
constexpr int MAXPROOFS = 15;
constexpr int SNTBUFSIZE = 501;

struct SentenceBuffer {
    StoredToken items[SNTBUFSIZE];
    int first;   // first item of the sentence held
    int last;    // last item; empty when last < first
    int written; // items from here on are untouched since the buffer was last zeroed
};

struct ProofEntry {
    long line, column; // the opening keyword
    int nextfree;
    int sntcnt;
    int varcnt;
    int labcnt;
    int thesiserrors;
    int ownlabel; // label slot of a labelled proposition's proof, else -1
    int declaredcnt;
    int constantcnt;
    int boundcnt;
    int prevsnt;
    int conjhead; // now: header the next step extends, -1 for none
    short thesisbroken;
    short lastassume; // now: the latest skeleton step was an assumption
    short concluded;  // now: the latest skeleton step was a conclusion
    short kind;       // 1 proof, 0 now
    SentenceBuffer thesis;
};

extern ProofEntry pstack[MAXPROOFS + 1]; // entries 1..proofcnt
extern int proofcnt;
extern SentenceBuffer dummy; // the step buffer

// ---- Notes that name things (names.cpp) -----------------------------------
// Each adds the note of error entry `entry` (the number recorded() will
// give it: recorded() + 1 before recording), if that entry was recorded;
// nothing when explaining is off.
enum { NOLABEL_NONE, NOLABEL_OWNPROOF, NOLABEL_SELF };
void noteundeclaredlabel(int entry, const Token &ref, int why);
void noteundeclaredobject(int entry, const Token &term);
void notetypes(int entry, int ltype, int rtype);
void notelettype(int entry, int lettype, int thesistype);
void notelocalconstant(int entry, int nbr, long line, long column);
// A block closed, for the note of a missing "end": its kind, its keyword's
// line and the line of the "end" (0 when none closed it).
void noteclosed(short kind, long line, long endline);
// The blocks open now, as the note of the next entry (a missing "end").
void noteopenblocks();
void resetnames();

void addproof(Token opener, short kind, short labelled);
void delproof(Token closer);
void prooferr();

// ---- Thesis ----------------------------------------------------------------
const SentenceBuffer &getthesis();
Token findthesis(Token keyword);
Token cpsnttolist(const SentenceBuffer &buf, TokenList *l);
void cplisttosnt(TokenList *l, SentenceBuffer *buf);
void printthesis(const SentenceBuffer &buf);

// ---- Skeleton steps ---------------------------------------------------------
void redassumptions(Token keyword);
void reduniversal();
void thus(Token keyword);
void getthus(SentenceBuffer *buf);
short reduce(int t, int d, int *len);

// ---- Thesis of a now ------------------------------------------------------
void nowassume(Token keyword);
void nowthus(Token keyword);
void nowlet();
// Adds an assumption (code 82) or a conclusion (code 83) to the thesis being
// built; keyword gives the position of an overflow of the thesis.
void addlsnt(const SentenceBuffer &snt, int code, short opengroup, Token keyword);
// Appends kind, idnbr and position of tok; a full buffer ends the run (116).
void appendtoken(const Token &tok, SentenceBuffer *buf);
// Notes that items below n have been written.  Every write to a buffer's
// items is marked so or lies at or below its last item, so that opening a
// proof entry zeroes only the items below `written`.
inline void markwritten(SentenceBuffer *buf, int n)
{
    if (n > buf->written)
        buf->written = n;
}
void incconj();
void delconj1(SentenceBuffer *buf, int i);
void sntshift(SentenceBuffer *buf, int i, int n);

// ---- Sentences in the text's notation ------------------------------------
constexpr int PRINTSIZE = 1000; // characters of a printed sentence, its NUL included

// Writes the sentence in prefix form that begins at items[0] (of n items)
// in the text's notation into out, NUL-terminated; returns its length.  A
// sentence that does not fit into size - 1 characters, or that runs past
// the n items, ends in "...".  Constants are named by the variable table
// as it stands, bound variables by the text at their quantifiers.
int printsnt(const StoredToken *items, int n, char *out, int size);
// The number of items of the sentence that begins at items[0], n at most.
int sntlength(const StoredToken *items, int n);
// Writes the name of the constant or let variable (kind CONSTANT or
// DECLARED) numbered nbr, as printsnt would.
int printterm(int kind, int nbr, char *out, int size);

// ---- Theses shown to a reader ----------------------------------------------
// Records for the tools, not tables of the check: they grow with the text,
// bounded by memory alone (a failed allocation ends the check as out of
// memory), and the listing never reads them.
struct ThesisEntry {
    long from, to;      // the step: its first byte and the byte after its last
    std::string thesis; // as printthesisof writes it
    int reasoning;      // the reasoning it is a step of, in reasonings
};
extern std::vector<ThesisEntry> theses;
// Every proof and now, in the order they open: from the first byte of its
// opening word to the byte after its `end`, -1 while it is open.
struct ReasoningEntry {
    long from, to;
};
extern std::vector<ReasoningEntry> reasonings;
// A reasoning opens at byte from, or the innermost one open closes at to
// (both only while explaining).
void openreasoning(long from);
void closereasoning(long to);
// Writes the thesis held in buf as printsnt does; a thesis with nothing
// left in it is "nothing is left to prove".
int printthesisof(const SentenceBuffer &buf, char *out, int size);
// The same, whole: grown until nothing is cut.
std::string thesistext(const SentenceBuffer &buf);
// Keeps the thesis of the innermost reasoning, when it is a proof whose
// thesis no error has broken, for the step [from, to).
void notethesis(long from, long to);
// What each closed now reasoning proves, in the text's notation, with the
// reasoning's bytes (from its label or "now" to its "end"); a record for
// the tools as the theses are.
extern std::vector<ThesisEntry> proved;
// Keeps the sentence just stored (the statement of the now reasoning that
// has closed) for the reasoning [from, to).
void noteproved(long from, long to);
void resettheses();
void releasetheses(); // frees what the records hold

// ---- Warnings ----------------------------------------------------------------
// Likely mistakes the listing accepts; never an error, never in the listing.
// The numbers are the entry point's kinds of warning (WarningKind).
enum {
    WARN_LABELAGAIN = 2001,    // a label declared again while visible
    WARN_ARITY = 2002,         // a predicate used with two numbers of arguments
    WARN_UNUSEDAXIOM = 2003,   // an axiom never cited
    WARN_UNUSEDRESERVE = 2004, // a reservation never used
};
struct WarningEntry {
    int number;
    long line, column;       // the name at fault
    long relline, relcolumn; // the earlier declaration or use, 0 for none
    std::string text;        // its message, whole: grown to what it says
};
// A record for the tools as the theses are: as many as the text gives.
extern std::vector<WarningEntry> warnings;
// A label about to take label slot `slot`: warns when a visible label has
// its name.
void warnlabel(const Token &label, int slot);
void markaxiom(int slot); // the label of slot names an axiom
void markcited(int slot); // a justification cites the label of slot
// The reservation of slot names its variable at var; an untyped variable
// took the type of reservation slot.
void notereserve(int slot, const Token &var);
void markreserve(int slot);
// A use of predicate pred with count arguments: warns at the first use
// with a number other than the first use's.
void warnarity(const Token &pred, int count);
// At the end of a text checked to its end: the axioms never cited and the
// reservations never used.
void finishwarnings();
void resetwarnings();
void releasewarnings(); // frees what the records hold

} // namespace quor
