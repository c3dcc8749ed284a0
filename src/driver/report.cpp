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

static void reporterror(int line, const ErrorEntry &e, bool)
{
    errline(line, e);
}

void werrlines()
{
    walklisting(nullptr, reporterror);
}
