// The checker as a library: one text in memory in, its listing and what
// the listing says out.  Every front end (the command line, the language
// server, the WebAssembly build) calls checktext and reads the result;
// nothing else of the core is their business.
//
// checktext is re-entrant in the sense that matters here: every check
// starts from the same initial state, so checking texts one after another
// in one process gives each the result a fresh process would.  It is not
// thread-safe: the core's tables are its own, one check at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "columns.h"

namespace quor {

// The statuses of a check, as a one-shot run exits with them.
constexpr int CHECK_OK = 0;      // "Thanks, OK"
constexpr int CHECK_SORRY = 1;   // "S O R R Y": the listing shows errors
constexpr int CHECK_FATAL = 255; // a fatal error stopped the check early
constexpr int CHECK_NOMEM = 3;   // memory ran out: the check was not finished

// What CheckOptions::suggest asks for.
constexpr int CHECK_SUGGEST_NONE = 0;
constexpr int CHECK_SUGGEST_FAILED = 1; // for every "Not accepted"
constexpr int CHECK_SUGGEST_ALL = 2;    // and the unneeded references of accepted statements

// A stretch of the text: byte offsets into the input, end exclusive.
struct SourceRange {
    long start = 0;
    long end = 0;
};

// A place in the text a diagnostic refers to besides its own.
struct CheckLocation {
    SourceRange range;
    std::string message; // what is there
};

// The kinds of warning, numbered after the error numbers: a warning's
// CheckDiagnostic::number.
enum WarningKind : int {
    WARNING_LABEL_AGAIN = 2001,        // a label declared again while visible
    WARNING_ARITY = 2002,              // a predicate used with two numbers of arguments
    WARNING_UNUSED_AXIOM = 2003,       // an axiom never cited
    WARNING_UNUSED_RESERVATION = 2004, // a reservation never used
};
constexpr int WARNING_FIRST = WARNING_LABEL_AGAIN;
constexpr int WARNING_LAST = WARNING_UNUSED_RESERVATION;
// What a kind of warning is, as a list of rules names it ("A label is
// declared again"); nullptr for a number that is no warning's.
const char *warningkindtext(int number);

// References that make a statement accepted: cite them, in this order,
// by replacing `edit` (its `by` and references, or the empty stretch after
// a statement without them) with `text`.
struct CheckSuggestion {
    std::vector<std::string> cite;
    SourceRange edit;
    std::string text; // "by A3, C7", with a leading blank where none was written
};

// One error the listing shows, or one warning (never in the listing).
struct CheckDiagnostic {
    long line = 0;       // 1-based, as the listing marks it
    // As the listing marks it: for "Not accepted" in bytes, for every other
    // error in the listing's columns (columns.h).
    long column = 0;
    // The character the listing's mark stands under, as a byte offset: the
    // one unit every face converts from.  A mark past the end of its line
    // stands at the line's end (its '\n' or the text's end), `beyond`
    // columns further on.
    long marked = 0;
    long beyond = 0;
    int number = 0;      // the error number
    std::string message; // the catalogue text, without line ends
    // The lines printed under it: the thesis form and "Further checking
    // abandoned ..." lines, each without its "**" and line end.
    std::vector<std::string> related;
    // What it is about: the token at fault; for "Not accepted" the
    // statement from its first token to the last ';' of the marked line.
    SourceRange range;
    // Explanations for a reader (never in the listing).
    std::vector<std::string> notes;
    // Other places it concerns: for a warning, the earlier declaration or
    // use it refers to; for "Not accepted", each reference with the
    // sentence it cites.
    std::vector<CheckLocation> locations;
    // For "Not accepted", when suggestions were asked for: the sets of
    // references that make it accepted, the smallest first, each minimal;
    // suggestexhausted when the search's budget ran out before it ended.
    std::vector<CheckSuggestion> suggestions;
    bool suggestexhausted = false;
};

// An accepted statement that cites labels it does not need.
struct CheckUnneeded {
    SourceRange range;   // the statement
    long line = 0;       // its `by`, as a listing counts
    long column = 0;
    std::vector<std::string> labels; // the labels it can do without
    CheckSuggestion keep;            // the references it needs
};

// A thesis that remains to be proved after a step of a reasoning.
struct CheckThesis {
    SourceRange range;  // the step
    std::string thesis; // in the text's notation
    int reasoning = -1; // the proof it is a step of, in CheckResult::reasonings
};

// Names the text declares, and where it uses them: what an editor needs to
// go to a definition, find references and outline the text.
enum SymbolKind {
    SYM_LABEL,       // a label of an axiom, statement or reasoning
    SYM_CONSTANT,    // a `given` or `consider` constant
    SYM_VARIABLE,    // a `let` variable or a bound variable
    SYM_RESERVATION, // a name given a type by `reserve`
};

struct CheckSymbol {
    SymbolKind kind = SYM_LABEL;
    std::string name;   // as written
    std::string type;   // the type's name; empty for a label
    std::string detail; // a label's sentence as written in the text
    SourceRange range;  // the declaring occurrence
    SourceRange scope;  // where the name is visible
};

struct CheckReference {
    SourceRange range; // the use
    int symbol = -1;   // index into CheckResult::symbols, -1 for none
    // For _PREVIOUS, which names a sentence and no symbol: the statement
    // or step it denotes (empty when it denotes none).
    SourceRange target;
};

// The parts of a text an outline shows, nested as the reasonings nest.
enum OutlineKind {
    OUTLINE_ENVIRON,   // the environ, from `environ` to before `begin`
    OUTLINE_BEGIN,     // the body, from `begin` on
    OUTLINE_AXIOM,     // one premise
    OUTLINE_STATEMENT, // a statement or a step of a reasoning
    OUTLINE_PROOF,     // a proof ... end
    OUTLINE_NOW,       // a now ... end
};
// Its name: "environ", "begin", "axiom", "statement", "proof", "now".
const char *outlinekindname(OutlineKind kind);

struct CheckOutline {
    OutlineKind kind = OUTLINE_STATEMENT;
    std::string label; // empty when unlabelled
    std::string detail;
    SourceRange range;
    std::vector<CheckOutline> children;
};

// A word or sign of the text as the parser read it; comments and blanks
// are none.
enum TokenKind {
    TOKEN_NAME,        // an identifier: a label, predicate, type or variable
    TOKEN_KEYWORD,     // `by`, `proof`, ...
    TOKEN_PUNCTUATION, // `,`, `;`, `[`, ...
};

struct CheckToken {
    SourceRange range;
    TokenKind kind = TOKEN_NAME;
};

struct CheckResult {
    int status = CHECK_OK;
    std::string listing; // exactly what the one-shot run writes
    std::vector<CheckDiagnostic> diagnostics;
    std::string fault; // with CHECK_NOMEM: what ran out
    // Filled for tools; empty where not known.
    std::vector<CheckDiagnostic> warnings;
    std::vector<CheckThesis> theses;
    // Every proof and now, in the order they open: from its first word to
    // the end of its `end`, or to the text's end when it is never closed.
    std::vector<SourceRange> reasonings;
    // What each now reasoning proves, with the reasoning's range (from its
    // label or "now" to its "end").
    std::vector<CheckThesis> proved;
    std::vector<CheckSymbol> symbols;
    std::vector<CheckReference> references;
    std::vector<CheckOutline> outline;
    // Every token the parser read, in order, up to where a fatal error
    // stopped it (with the index).
    std::vector<CheckToken> tokens;
    int suggested = CHECK_SUGGEST_NONE; // what CheckOptions::suggest asked for
    bool suggeststopped = false;        // CheckOptions::suggeststop ended the search
    // With CHECK_SUGGEST_ALL.
    std::vector<CheckUnneeded> unneeded;
};

struct CheckOptions {
    // Gather the explanations: notes on the errors, the theses of the
    // steps, warnings.  Without them a check is faster; the listing, the
    // status and the diagnostics' other fields are the same either way.
    bool explain = true;
    // Keep the index of the text: the symbols, references and outline.
    bool index = true;
    // The checker's caches within a check (kept searches, refutations,
    // cases decided by what closes them).  Off, every check gives the same
    // result, more slowly: for the tests, which run both ways.
    bool caches = true;
    // Go on past a syntax error (and the other errors that end a check):
    // the parse resumes after the statement at fault, at the ';' that ends
    // it or the "end" of its block, and checks the rest as if it were
    // absent.  The diagnostics show every error; the listing and the status
    // are those of the check without it, which stops at the first.
    bool tolerant = false;
    // Search the references that make each "Not accepted" accepted
    // (SUGGEST_FAILED), and also the cited labels each accepted statement
    // does not need (SUGGEST_ALL).  The search runs after each statement's
    // own check, on its own, and changes neither the listing nor the
    // status nor any other field; without it, it costs nothing.
    int suggest = CHECK_SUGGEST_NONE;
    // The checks the search of one statement may make.
    long suggestbudget = 4000;
    // Asked now and then while the search runs: true ends it at once (the
    // result's suggeststopped then says so, and its suggestions are not to
    // be used).  None: the search runs to its end.
    bool (*suggeststop)(void *data) = nullptr;
    void *suggeststopdata = nullptr;
};

// Checks one text.  The bytes are taken as they are: any content, NUL bytes
// and invalid UTF-8 included.
CheckResult checktext(std::string_view text, const CheckOptions &options = {});

} // namespace quor
