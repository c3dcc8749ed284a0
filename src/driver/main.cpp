// The checker: reads one mathematical text, checks it and writes the
// annotated listing on standard output.  Without arguments it is a plain
// filter of standard input; a FILE argument is read instead, and --errors
// writes the error lines instead of the listing.
#include "driver.h"
#include "../parser/parser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A command-line error: one line on standard error, exit status 2.
constexpr int EXIT_USAGE = 2;

static const char usage[] =
    "Usage: quorliand [OPTION]... [FILE]\n"
    "Check the mathematical text in FILE (standard input when FILE is absent\n"
    "or -) and write the annotated listing on standard output.\n"
    "\n"
    "  -e, --errors   instead of the listing, write one line\n"
    "                 FILE:LINE:COLUMN: message for every error it shows\n"
    "  -h, --help     write this help and exit\n"
    "  -V, --version  write the version and exit\n"
    "  --             end of the options; the next argument is the FILE\n"
    "\n"
    "Exit status: 0 the text is accepted (\"Thanks, OK\"), 1 it has errors\n"
    "(\"S O R R Y\"), 255 a fatal error stopped the check early (the listing\n"
    "is still written), 2 a command-line error.\n";

// fmt names the fault with one %s for the argument at fault.
[[noreturn]] static void usageerror(const char *fmt, const char *arg)
{
    fputs("quorliand: ", stderr);
    fprintf(stderr, fmt, arg);
    fputs(" (try 'quorliand --help')\n", stderr);
    exit(EXIT_USAGE);
}

// Reads the named file, or standard input for "-", into the input text.
static void readfile(const char *name)
{
    FILE *f = stdin;
    if (strcmp(name, "-") != 0) {
        f = fopen(name, "rb");
        if (f == nullptr) {
            fprintf(stderr, "quorliand: cannot open %s: %s\n", name, strerror(errno));
            exit(EXIT_USAGE);
        }
        inputname = name;
    }
    readinput(f);
    if (ferror(f)) {
        fprintf(stderr, "quorliand: cannot read %s: %s\n", name, strerror(errno));
        exit(EXIT_USAGE);
    }
    if (f != stdin)
        fclose(f);
}

int main(int argc, char **argv)
{
    bool help = false;
    bool version = false;
    const char *file = nullptr;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (options && a[0] == '-' && a[1] != '\0') {
            if (strcmp(a, "--") == 0)
                options = false;
            else if (strcmp(a, "-e") == 0 || strcmp(a, "--errors") == 0)
                listingwriter = werrlines;
            else if (strcmp(a, "-h") == 0 || strcmp(a, "--help") == 0)
                help = true;
            else if (strcmp(a, "-V") == 0 || strcmp(a, "--version") == 0)
                version = true;
            else
                usageerror("unknown option '%s'", a);
        } else if (file == nullptr) {
            file = a;
        } else {
            usageerror("too many arguments: '%s' after the FILE", a);
        }
    }
    if (help) {
        fputs(usage, stdout);
        return EXIT_OK;
    }
    if (version) {
        fputs("quorliand version 2.2\n", stdout);
        return EXIT_OK;
    }

    if (file == nullptr)
        readinput(stdin);
    else
        readfile(file);
    init_environ();
    yyparse();
    listingwriter();
    fflush(stdout);
    return errcnt == 0 ? EXIT_OK : EXIT_SORRY;
}
