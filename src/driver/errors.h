// Recording errors.  Every layer records an error as its number and the
// position it is about; the driver keeps the list, applies the recording
// rules and prints the messages in the listing at the end of the check.
// The layers below the driver see only this header.
#pragma once

namespace quor {

// The error numbers that code names; the values are the numbers the
// listing's catalogue is keyed by.
enum ErrorNumber : int {
    ERR_SYNTAX = 0,
    ERR_NOEND = 41,   // "end" is missing from a reasoning
    ERR_NEWTEXT = 57, // a second "environ"
    ERR_UNDECLARED = 70,
    ERR_NOLABEL = 71,
    ERR_EQARGS = 72,   // incompatible arguments of (in)equality
    ERR_NOTHESIS = 74, // "thesis" outside a proof
    ERR_NOTYPE = 75,
    ERR_PREVIOUS = 77, // "_PREVIOUS" not allowed here
    ERR_NOFINAL = 81,  // the final conclusion is missing
    ERR_LOCALASSUME = 82,
    ERR_LOCALCONCL = 83,
    ERR_ASSUMEDIFF = 84, // an assumption disagrees with the thesis
    ERR_CONCLDIFF = 85,  // a conclusion disagrees with the thesis
    ERR_LETTYPE = 86,
    ERR_NOTFOR = 87, // the thesis is not universally quantified
    ERR_UNFINISHED = 88,
    ERR_ATOMASSUME = 89, // a thesis no assumption can prove
    ERR_NOTACCEPTED = 99,
    ERR_LONGSNTS = 101,
    ERR_BASICS = 102,
    ERR_SNTS = 103,
    ERR_EVALS = 104,
    ERR_PROOFS = 105,
    ERR_BOUND = 106,
    ERR_CONJ = 108,
    ERR_IDENTS = 111,
    ERR_IDLEN = 112,
    ERR_LABELS = 113,
    ERR_REFS = 114,
    ERR_VARS = 115,
    ERR_SNTLONG = 116,
    ERR_FORS = 118,
    ERR_INSTS = 119,
    ERR_JUSTLARGE = 120,
    ERR_PREDECL = 130,
    ERR_NOMEM = 131,
    ERR_TOOMANY = 140,
    // Follow-up entries: printed under the error before them.
    ERR_ABANDONED = 1000,     // after the first evil error
    ERR_THESISABANDON = 1001, // after a thesis error
    ERR_FORM_IMPLIES = 1080,  // the thesis forms, after a thesis error
    ERR_FORM_EX = 1082,
    ERR_FORM_NE = 1083,
    ERR_FORM_FOR = 1084,
    ERR_FORM_ATOM = 1085,
    ERR_FORM_CONJ = 1086,
    ERR_FORM_EQ = 1087,
    ERR_FORM_CONTRA = 1088,
    ERR_FORM_TRUE = 1089,
};

// The pending error and the error counters the statement actions consult.
extern int errnum;       // pending error number, 0 when none
extern int thesiserrors; // thesis errors recorded
extern int noninfererrs; // errors other than "Not accepted"

// Whether the check gathers explanations for tools: notes on its errors,
// the theses of its steps, warnings.  They never change the listing, the
// status or any table the check reads; without them a check is faster.
extern bool explaining;

// While the checker looks past the first case it could not refute for one
// to explain (probing), an error it would record is dropped instead and
// noted in probefailed: looking further never changes what is recorded.
extern bool probing;
extern bool probefailed;

// Whether the check goes on past the errors that end it otherwise (a
// syntax error, a missing "end", a second text, "thesis" outside a proof):
// the parse recovers at the next statement boundary and the rest of the
// text is checked.  The listing and the status stay those of a check that
// stopped there; the diagnostics show every error.
extern bool tolerating;

// Records error n at (line, column) under the recording rules.  While a
// trial check runs (trialerrors >= 0: the reference search judges a set of
// references of its own), nothing is recorded and trialerrors counts the
// errors instead.
void recorderr(int n, long line, long column);
extern int trialerrors;
// Records the pending errnum at (line, column).
void adderrs(long line, long column);
// The number of error entries recorded so far; an entry recorded later
// has a higher number.
int recorded();
// Explanations for a reader, never in the listing: text becomes the note
// of entry k (a number recorded() gave), whole.  A line end in it separates
// two notes.
void addnote(int k, const char *text);
// The same, after the note entry k has already, as a further note.
void appendnote(int k, const char *text);
// A place in the text entry k (a number recorded() gave) concerns, the
// token at line and column, with what there is to say of it; every one is
// kept, its text whole.
void addlocation(int k, long line, long column, const char *text);
// text becomes the note of the next entry recorded, for an error that ends
// the check as it is recorded; an error not recorded drops it.
void notenext(const char *text);
bool thesiserr(int n);

// A fatal stop: the check ends here, and its listing shows the errors
// recorded so far.  It unwinds to the entry point; nothing is lost.
struct FatalStop {
};
[[noreturn]] void stoprun();

// Memory ran out: the check ends without a verdict.
struct NoMemory {
    const char *what;
};
[[noreturn]] void nomemory(const char *what);

} // namespace quor
