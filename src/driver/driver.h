// Run driver and diagnostics: start-up and per-text initialisation, the
// capacity limits, the error catalogue with its recording rules, and the
// annotated listing.
#pragma once

#include <cstdio>

struct SentenceBuffer;

// ---- The input text ------------------------------------------------------
// Standard input is read whole before scanning; the scanner and the listing
// both read this copy, so a pipe and a file behave the same.
extern char *intext; // the bytes of the input
extern long inlen;   // their number
void readinput(FILE *f);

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
extern const int limitvalue[NLIMITS]; // the values init_analyzer stores
extern const int limiterror[NLIMITS]; // the error each limit records, -1 none

// ---- Errors --------------------------------------------------------------
struct ErrorEntry {
    int line;
    int column;
    int errnum;
};
constexpr int MAXERRS = 100;         // limit number 6
extern ErrorEntry errs[MAXERRS + 2]; // entries 1..errcnt; one spare for 140
extern int errcnt;
extern int errnum; // pending error number, 0 when none
extern int evilerrors;
extern int thesiserrors;
extern int noninfererrs;
extern short simpjust; // pending check counter of the statement actions
extern int temperr;    // error snapshot of the statement actions
extern short synterr;  // a syntax error was met in the current statement

void adderrs(int line, int column);
// Set errnum to n and record it at (line, column).
void recorderr(int n, int line, int column);
void perr(int n);
int evilerr();
int thesiserr(int n);
void disectthesis(int line, int column, const SentenceBuffer &thesis);
const char *errmessage(int n); // the catalogue text, nullptr for none

// ---- Listing -------------------------------------------------------------
void werrs();
// Walks the input lines and, under each, the errors the listing shows.
void walklisting(void (*online)(const char *text, long len, bool ended),
                 void (*onerror)(int line, const ErrorEntry &e, bool first));
void sorterrs();
void phead();
void ptail();

// The error lines written instead of the listing: "FILE:LINE:COLUMN:
// message" for every error the listing shows; FILE is inputname.
extern const char *inputname; // the file checked, "<stdin>" for standard input
void werrlines();
// What main and stoprun write at the end of a run: werrs, or werrlines.
extern void (*listingwriter)();

// Write the listing and end the run with the fatal exit status.
[[noreturn]] void stoprun();
// Exit statuses: a normal run and every fatal stop.
constexpr int EXIT_OK = 0;
constexpr int EXIT_SORRY = 1;
constexpr int EXIT_FATAL = 255;

// ---- Run driver ----------------------------------------------------------
void init_environ();
void init_analyzer();
void yyerror(const char *msg);
int yywrap();
