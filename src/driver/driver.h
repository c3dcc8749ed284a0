// The driver: the error list with its recording rules, the error
// catalogue, and the annotated listing.  The entry point (check.h) runs a
// check over them; the layers below record errors through errors.h.
#pragma once

#include <string>
#include <vector>

#include "errors.h"

namespace quor {

struct SentenceBuffer;

// ---- Errors --------------------------------------------------------------
struct ErrorEntry {
    long line;
    long column;
    int errnum;
    long from; // the statement being read when it was recorded: its first byte
    long to;   // and the byte after its last
    int note;  // the entry's note in notes, 0 for none
};
constexpr int MAXERRS = 100;         // limit number 6
extern ErrorEntry errs[MAXERRS + 2]; // entries 1..errcnt; one spare for 140
extern int errcnt;
extern int evilerrors;
// A tolerant check went on past an error that ends a check otherwise.
extern bool wentpast;
// The notes, by the number of the entry they were added to.  Records for
// the tools, as the places below are: they grow as long as they need,
// bounded by memory alone (a failed allocation ends the check as out of
// memory), and the listing never reads them.
extern std::string notes[MAXERRS + 2];
// The places entries concern, by the number of the entry as with notes.
struct LocationEntry {
    int entry; // the entry's number when it was recorded
    long line, column;
    std::string text;
};
extern std::vector<LocationEntry> locations;
// What an error of a check that a restriction abandoned tells a reader,
// nullptr for other errors.
const char *restrictionnote(int n);

void perr(int n);
int evilerr();
void disectthesis(long line, long column, const SentenceBuffer &thesis);
const char *errmessage(int n); // the catalogue text, nullptr for none
// Whether error n is followed in the listing by the abandon lines.
bool abandons(int n);
// Puts the error list and its counters back as a fresh process has them.
void reseterrors();
// Frees what the notes and places hold.
void releaseerrors();

// ---- Listing -------------------------------------------------------------
// The listing is written into `listing`.
extern std::string listing;
// Called for each error the listing shows on a line, the first one and then
// its follow-up entries, with the byte range of the line's characters.
using ErrorSink = void (*)(long line, const ErrorEntry &e, bool first, long linestart,
                           long lineend);
// Writes the listing; also, when given, sees every error it shows.
void werrs(ErrorSink also = nullptr);
// Walks the input lines and, under each, the errors the listing shows.
void walklisting(void (*online)(const char *text, long len, bool ended), ErrorSink onerror);
void sorterrs();
void phead();
void ptail();

} // namespace quor
