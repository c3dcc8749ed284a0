// The error lines: instead of the listing, one line
// "FILE:LINE:COLUMN: message" for every error the listing shows, in the
// form editors and build tools read to jump to a position.  The errors
// shown are those of the listing: on each line the first error in the
// sorted list, with error 99 moved to the last ';' of its line (or its
// last character), and after it the follow-up entries 1000 and above of
// the same line, at their own columns.  Abandon lines are not repeated.
#include "driver.h"

#include <cstdio>

const char *inputname = "<stdin>";
void (*listingwriter)() = werrs;

// One error line; the message without its line ends (error 1083 has a
// line end inside its text, the full stop after it joins the line).
static void errline(int line, const ErrorEntry &e)
{
    printf("%s:%d:%d: ", inputname, line, e.column);
    const char *text = errmessage(e.errnum);
    if (text == nullptr) {
        printf("error %d\n", e.errnum);
        return;
    }
    for (const char *c = text; *c != '\0'; c++)
        if (*c != '\n')
            putchar(*c);
    putchar('\n');
}

void werrlines()
{
    int count = errcnt < MAXERRS + 1 ? errcnt : MAXERRS + 1;
    if (count >= 2)
        sorterrs();
    int entry = 1;
    int line = 0;
    long at = 0;
    // The lines are walked as the listing walks them, so that an entry is
    // reported exactly when the listing would show it: entries on line 0
    // or past the last line are not.
    while (at < inlen) {
        long start = at;
        while (at < inlen && intext[at] != '\n')
            at++;
        long end = at;
        bool ended = at < inlen;
        if (ended)
            at++;
        long chars = end - start;
        if (ended && chars > 0 && intext[end - 1] == '\r')
            chars--;
        long lastsemi = -1;
        for (long k = 0; k < chars; k++)
            if (intext[start + k] == ';')
                lastsemi = k;
        line++;

        while (entry <= count && errs[entry].line < line)
            entry++;
        if (entry <= count && errs[entry].line == line) {
            ErrorEntry e = errs[entry];
            if (e.errnum == 99)
                e.column = static_cast<int>(lastsemi >= 0 ? lastsemi + 1 : chars);
            errline(line, e);
            entry++;
            for (; entry <= count && errs[entry].line == line; entry++)
                if (errs[entry].errnum >= 1000)
                    errline(line, errs[entry]);
        }
    }
}
