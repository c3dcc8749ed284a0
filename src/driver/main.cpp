// The checker: reads one mathematical text, checks it and writes the
// annotated listing on standard output.  Without arguments it is a plain
// filter of standard input; a FILE argument is read instead, and --errors
// writes the error lines instead of the listing.
#include "check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// Reads f to its end into text; false on a read error.
static bool readall(FILE *f, std::string &text)
{
    char buf[1 << 16];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, got);
    return !ferror(f);
}

// Reads the named file, or standard input for "-".
static std::string readfile(const char *name)
{
    FILE *f = stdin;
    if (strcmp(name, "-") != 0) {
        f = fopen(name, "rb");
        if (f == nullptr) {
            fprintf(stderr, "quorliand: cannot open %s: %s\n", name, strerror(errno));
            exit(EXIT_USAGE);
        }
    }
    std::string text;
    if (!readall(f, text)) {
        fprintf(stderr, "quorliand: cannot read %s: %s\n", name, strerror(errno));
        exit(EXIT_USAGE);
    }
    if (f != stdin)
        fclose(f);
    return text;
}

// One line per error the listing shows, and one for each follow-up line
// under it but the abandon lines.
static void writeerrors(const char *name, const CheckResult &r)
{
    for (const CheckDiagnostic &d : r.diagnostics) {
        printf("%s:%ld:%ld: %s\n", name, d.line, d.column, d.message.c_str());
        for (const std::string &m : d.related)
            if (m != "Further checking abandoned")
                printf("%s:%ld:%ld: %s\n", name, d.line, d.column, m.c_str());
    }
}

int main(int argc, char **argv)
{
    bool help = false;
    bool version = false;
    bool errors = false;
    const char *file = nullptr;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (options && a[0] == '-' && a[1] != '\0') {
            if (strcmp(a, "--") == 0)
                options = false;
            else if (strcmp(a, "-e") == 0 || strcmp(a, "--errors") == 0)
                errors = true;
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
        return 0;
    }
    if (version) {
        fputs("quorliand version 2.2\n", stdout);
        return 0;
    }

    std::string text;
    const char *name = "<stdin>";
    if (file == nullptr) {
        readall(stdin, text);
    } else {
        text = readfile(file);
        if (strcmp(file, "-") != 0)
            name = file;
    }
    // the listing and the error lines need no explanations
    CheckOptions quick;
    quick.explain = false;
    CheckResult r = checktext(text, quick);
    if (r.status == CHECK_NOMEM) {
        fprintf(stderr, "quorliand: %s: %s\n", name, r.fault.c_str());
        return CHECK_NOMEM;
    }
    if (errors)
        writeerrors(name, r);
    else
        fwrite(r.listing.data(), 1, r.listing.size(), stdout);
    fflush(stdout);
    return r.status;
}
