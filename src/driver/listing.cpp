// The annotated listing: the banner, every input line that does not begin
// with "!!" or "**", a marker line and a message line under each line
// that has an error, and the verdict.  Every line the checker adds begins
// with "!!" or "**", so a listing can be checked again.
#include "driver.h"
#include "../scanner/scanner.h"

#include <cstring>
#include <string_view>

namespace quor {

std::string listing;

// The banner's first words: the listing's text as it must stay, tied to
// the project's version (one literal, in CMakeLists.txt).
constexpr std::string_view BANNER = "!! QUORLIAND UNIX  version 2.2";
static_assert(BANNER.ends_with(" version " QUOR_PROJECT_VERSION),
              "the listing's banner names the project's version");

void phead()
{
    listing += BANNER;
    listing += "  Dep of Comp Sci, Univ of Tervane\n";
    listing += "!!\n";
}

void ptail()
{
    listing += "!!\n";
    if (errcnt > 0) {
        listing += "!! S O R R Y\n";
        listing += "!! - - - - -\n";
    } else {
        listing += "!! Thanks, OK\n";
        listing += "!! ----------\n";
    }
}

// Orders entries 1..errcnt by line, then column; entries at the same
// position keep the order in which they were recorded.
void sorterrs()
{
    int n = errcnt < MAXERRS + 1 ? errcnt : MAXERRS + 1;
    for (int i = 2; i <= n; i++) {
        ErrorEntry e = errs[i];
        int j = i - 1;
        while (j >= 1 &&
               (errs[j].line > e.line || (errs[j].line == e.line && errs[j].column > e.column))) {
            errs[j + 1] = errs[j];
            j--;
        }
        errs[j + 1] = e;
    }
}

// "**" and then one character for every column from 4 up to column.
static void pad(long column, char c)
{
    listing += "**";
    if (column >= 4)
        listing.append(static_cast<size_t>(column - 3), c);
}

static void messageline(const ErrorEntry &e)
{
    pad(e.column, ' ');
    perr(e.errnum);
}

// Walks the input line by line and, under each line, the errors the
// listing shows for it: the line's first error in sorted order (error 99
// with its column moved to the last ';' of the line, or to its last
// character), then the follow-up entries 1000 and above of the same line.
// Entries on line 0 or past the last line are never shown.
void walklisting(void (*online)(const char *text, long len, bool ended), ErrorSink onerror)
{
    int count = errcnt < MAXERRS + 1 ? errcnt : MAXERRS + 1;
    if (count >= 2)
        sorterrs();
    int entry = 1;
    long line = 0;
    long at = 0;
    while (at < inlen) {
        // One line: its bytes from start up to the line feed (or the end of
        // the input); a carriage return before the line feed belongs to the
        // line end, not to the line's characters.
        long start = at;
        const void *lf = memchr(intext + at, '\n', static_cast<size_t>(inlen - at));
        at = lf != nullptr ? static_cast<const char *>(lf) - intext : inlen;
        long end = at;
        bool ended = at < inlen;
        if (ended)
            at++;
        long chars = end - start;
        if (ended && chars > 0 && intext[end - 1] == '\r')
            chars--;
        if (online != nullptr)
            online(intext + start, at - start, ended);
        long lastsemi = -1;
        for (long k = 0; k < chars; k++)
            if (intext[start + k] == ';')
                lastsemi = k;
        line++;

        while (entry <= count && errs[entry].line < line)
            entry++;
        if (entry <= count && errs[entry].line == line) {
            ErrorEntry &e = errs[entry];
            if (e.errnum == ERR_NOTACCEPTED)
                e.column = lastsemi >= 0 ? lastsemi + 1 : chars;
            onerror(line, e, true, start, start + chars);
            entry++;
            for (; entry <= count && errs[entry].line == line; entry++)
                if (errs[entry].errnum >= ERR_ABANDONED)
                    onerror(line, errs[entry], false, start, start + chars);
        }
    }
}

// The input lines copied but not yet written: they follow one another in
// the input, so a run of them goes out in one write.
static const char *runstart = nullptr;
static long runlen = 0;

static void flushrun()
{
    if (runlen > 0)
        listing.append(runstart, static_cast<size_t>(runlen));
    runlen = 0;
}

// A line of the input is copied as read unless it begins with "!!" or
// "**"; a last line without a line end gets one.
static void copyline(const char *text, long len, bool ended)
{
    bool skip =
        len >= 2 && ((text[0] == '!' && text[1] == '!') || (text[0] == '*' && text[1] == '*'));
    if (skip) {
        flushrun();
        return;
    }
    if (runlen > 0 && runstart + runlen != text)
        flushrun();
    if (runlen == 0)
        runstart = text;
    runlen += len;
    if (!ended) {
        flushrun();
        listing += '\n';
    }
}

static ErrorSink alsoshow = nullptr; // werrs's other reader of the errors

static void showerror(long line, const ErrorEntry &e, bool first, long start, long end)
{
    if (alsoshow != nullptr)
        alsoshow(line, e, first, start, end);
    flushrun();
    if (first) {
        pad(e.column, '*');
        listing += "^\n";
    }
    messageline(e);
}

void werrs(ErrorSink also)
{
    runstart = nullptr;
    runlen = 0;
    alsoshow = also;
    phead();
    walklisting(copyline, showerror);
    alsoshow = nullptr;
    flushrun();
    ptail();
}

} // namespace quor
