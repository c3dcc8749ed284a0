// The command line: checks each FILE (standard input when there is none, or
// for -) with checktext and writes, by --format, the listings, one line per
// error, or one JSON or SARIF document for the whole run.
#include <quorliand/check.h>
#include "errorindex.h"
#include "resultjson.h"
#include "sarif.h"
#include "suggest.h"
#include "textpos.h"
#include "input.h"
#include "names.h"
#include "nomem.h"
#include "reserve.h"
#include "jobs.h"
#include "lsp.h"
#include "render.h"
#include "version.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace quor;

namespace
{

using nlohmann::json;

// Exit statuses beyond the checker's own 0, 1, 255 and CHECK_NOMEM.
constexpr int EXIT_USAGE = 2; // a command-line error or a FILE not read
constexpr int EXIT_WRITE = 4; // the output could not be written

const char usage[] = "Usage: quorliand [OPTION]... [FILE]...\n"
                     "Check the mathematical text in each FILE (standard input when there is\n"
                     "no FILE, or for -) and write the annotated listing on standard output.\n"
                     "\n"
                     "  -e, --errors           instead of the listing, write one line\n"
                     "                         FILE:LINE:COLUMN: error: MESSAGE for every error\n"
                     "                         it shows, and its follow-up lines as note: lines\n"
                     "  -f, --format=FORMAT    listing (the default), errors (as --errors),\n"
                     "                         json, or sarif (SARIF 2.1.0)\n"
                     "      --no-explain       with --errors, leave out each error's\n"
                     "                         explanations (the note: lines of what was\n"
                     "                         expected, the case not refuted, the thesis)\n"
                     "                         and the warning: lines; --explain shows them,\n"
                     "                         as by default\n"
                     "      --context          with --errors, the source line and a caret\n"
                     "                         line under each error (the default on a\n"
                     "                         terminal); --no-context leaves them out\n"
                     "      --color=WHEN       colour the error lines: auto (the default: on\n"
                     "                         a terminal, unless NO_COLOR is set), always,\n"
                     "                         never\n"
                     "      --warnings=WHAT    show (the default), error (a warning makes\n"
                     "                         the exit status 1), or none (hidden)\n"
                     "      --explain-error=N  write what error or warning N means, its\n"
                     "                         causes, a fix and an example, and exit\n"
                     "      --keep-going       with --errors, json and sarif, go on past a\n"
                     "                         syntax error at the next statement and show\n"
                     "                         the errors of the rest (never in the listing)\n"
                     "      --suggest[=all]    search the references that make each \"Not\n"
                     "                         accepted\" accepted: note: lines with --errors,\n"
                     "                         suggestions in json, fixes in sarif; with all,\n"
                     "                         also the cited labels an accepted statement\n"
                     "                         does not need\n"
                     "      --column-unit=UNIT the columns of --errors: display (the default:\n"
                     "                         one per character, tabs to the next multiple\n"
                     "                         of 8) or byte (the byte in the line, from 1)\n"
                     "  -h, --help             write this help and exit\n"
                     "  -V, --version          write the version and exit\n"
                     "      --lsp              serve the Language Server Protocol on standard\n"
                     "                         input and output (for editors); no FILE\n"
                     "      --max-size=SIZE    check no FILE larger than SIZE bytes (K, M, G:\n"
                     "                         times 1024, 1024^2, 1024^3; default 256M), nor\n"
                     "                         take a larger message with --lsp\n"
                     "  -j, --jobs=N           check the FILEs in N worker processes (0: one\n"
                     "                         per processor; default 1), the output the same\n"
                     "  --                     end of the options; the FILEs follow\n"
                     "\n"
                     "With several FILEs each listing is preceded by a line ==> FILE <==.\n"
                     "\n"
                     "Exit status: 0 every text is accepted (\"Thanks, OK\"), 1 a text has\n"
                     "errors (\"S O R R Y\"), 255 a fatal error stopped a check early (the\n"
                     "listing is still written), 2 a command-line error or a FILE that cannot\n"
                     "be read, 3 memory ran out, 4 the output could not be written; of\n"
                     "several, the last in this order.\n";

enum class Format { listing, errors, json, sarif };
enum class Unit { display, byte };
enum class Warnings { show, error, none };

struct Options {
    Format format = Format::listing;
    Unit unit = Unit::display;
    std::vector<std::string> files; // "-" for standard input
    bool lsp = false;               // serve the language server instead
    bool explain = true;            // the error lines' notes and warnings
    std::optional<bool> context;    // the source lines; unset: on a terminal
    render::Color color = render::Color::automatic;
    Warnings warnings = Warnings::show;
    long maxsize = cli::DEFAULT_MAXSIZE; // the largest FILE, or frame of --lsp
    int jobs = 1;                        // worker processes for the FILEs (-j)
    bool keepgoing = false;         // past syntax errors, but not in the listing
    int suggest = CHECK_SUGGEST_NONE; // --suggest
};

// How bad a status is, for the run's status: the worst of its files'.
int rank(int status)
{
    switch (status) {
    case CHECK_OK: return 0;
    case CHECK_SORRY: return 1;
    case CHECK_FATAL: return 2;
    case EXIT_USAGE: return 3;
    case CHECK_NOMEM: return 4;
    default: return 5;
    }
}

int worst(int a, int b)
{
    return rank(b) > rank(a) ? b : a;
}

// Standard output, every write checked: the first failure is kept and
// reported once, and nothing more is written after it.
class Output
{
  public:
    bool put(std::string_view s)
    {
        if (err == 0 && !s.empty() && fwrite(s.data(), 1, s.size(), stdout) != s.size())
            err = errno != 0 ? errno : EIO;
        return err == 0;
    }
    bool failed() const { return err != 0; }
    // Flushes and closes standard output; false, with a message, when any
    // write failed.
    bool finish()
    {
        if (err == 0 && fflush(stdout) != 0)
            err = errno;
        if (fclose(stdout) != 0 && err == 0)
            err = errno;
        if (err != 0)
            fprintf(stderr, "quorliand: write error: %s\n", strerror(err));
        return err == 0;
    }

  private:
    int err = 0;
};

cli::Sink sink(Output &out)
{
    return {[](void *to, std::string_view s) { static_cast<Output *>(to)->put(s); }, &out};
}

// A file's JSON object made with an empty "listing" (and "listingBase64"
// when the listing is not UTF-8), written with the listing streamed into
// their places.  (An empty string value follows its key only there: a quote
// inside a string is escaped.)
void putjson(Output &out, std::string_view object, std::string_view listing)
{
    for (std::string_view empty : {"\"listing\":\"\"", "\"listingBase64\":\"\""}) {
        size_t at = object.find(empty);
        if (at == std::string_view::npos)
            continue;
        out.put(object.substr(0, at + empty.size() - 1)); // up to the value's opening quote
        if (empty.size() == 12)
            cli::jsonchars(listing, sink(out));
        else
            cli::base64(listing, sink(out));
        object.remove_prefix(at + empty.size() - 1);
    }
    out.put(object);
}

[[noreturn]] void usageerror(const std::string &what)
{
    fprintf(stderr, "quorliand: %s (try 'quorliand --help')\n", what.c_str());
    exit(EXIT_USAGE);
}

// A closed standard stream would be taken by the next file opened, and the
// output or input would go to or come from that file: each is opened on
// /dev/null the wrong way round instead, so that using it fails as it
// should.
void guardstreams()
{
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF)
            if (open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY) != fd)
                _exit(EXIT_USAGE);
}

Options parse(int argc, char **argv)
{
    enum {
        COLUMN_UNIT = 256,
        LSP,
        EXPLAIN,
        NO_EXPLAIN,
        CONTEXT,
        NO_CONTEXT,
        COLOR,
        WARNINGS,
        EXPLAIN_ERROR,
        MAX_SIZE,
        KEEP_GOING,
        SUGGEST
    };
    constexpr long MAX_JOBS = 4096;
    static const option longs[] = {{"errors", no_argument, nullptr, 'e'},
                                   {"format", required_argument, nullptr, 'f'},
                                   {"column-unit", required_argument, nullptr, COLUMN_UNIT},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {"lsp", no_argument, nullptr, LSP},
                                   {"explain", no_argument, nullptr, EXPLAIN},
                                   {"no-explain", no_argument, nullptr, NO_EXPLAIN},
                                   {"context", no_argument, nullptr, CONTEXT},
                                   {"no-context", no_argument, nullptr, NO_CONTEXT},
                                   {"color", required_argument, nullptr, COLOR},
                                   {"warnings", required_argument, nullptr, WARNINGS},
                                   {"explain-error", required_argument, nullptr, EXPLAIN_ERROR},
                                   {"max-size", required_argument, nullptr, MAX_SIZE},
                                   {"jobs", required_argument, nullptr, 'j'},
                                   {"keep-going", no_argument, nullptr, KEEP_GOING},
                                   {"suggest", optional_argument, nullptr, SUGGEST},
                                   {nullptr, 0, nullptr, 0}};
    static const std::map<std::string, Format> formats = {{"listing", Format::listing},
                                                          {"errors", Format::errors},
                                                          {"json", Format::json},
                                                          {"sarif", Format::sarif}};
    static const std::map<std::string, Unit> units = {{"display", Unit::display},
                                                      {"byte", Unit::byte}};

    Options o;
    bool help = false;
    bool version = false;
    const char *explainerror = nullptr;
    opterr = 0;
    int c;
    while ((c = getopt_long(argc, argv, ":ef:hVj:", longs, nullptr)) != -1) {
        switch (c) {
        case 'e': o.format = Format::errors; break;
        case 'f': {
            auto f = formats.find(optarg);
            if (f == formats.end())
                usageerror("unknown format '" + std::string(optarg) + "'");
            o.format = f->second;
            break;
        }
        case COLUMN_UNIT: {
            auto u = units.find(optarg);
            if (u == units.end())
                usageerror("unknown column unit '" + std::string(optarg) + "'");
            o.unit = u->second;
            break;
        }
        case 'h': help = true; break;
        case 'V': version = true; break;
        case LSP: o.lsp = true; break;
        case EXPLAIN: o.explain = true; break;
        case NO_EXPLAIN: o.explain = false; break;
        case CONTEXT: o.context = true; break;
        case NO_CONTEXT: o.context = false; break;
        case COLOR: {
            static const std::map<std::string, render::Color> colors = {
                {"auto", render::Color::automatic},
                {"always", render::Color::always},
                {"never", render::Color::never}};
            auto w = colors.find(optarg);
            if (w == colors.end())
                usageerror("unknown colour mode '" + std::string(optarg) + "'");
            o.color = w->second;
            break;
        }
        case WARNINGS: {
            static const std::map<std::string, Warnings> modes = {
                {"show", Warnings::show}, {"error", Warnings::error}, {"none", Warnings::none}};
            auto w = modes.find(optarg);
            if (w == modes.end())
                usageerror("unknown warnings mode '" + std::string(optarg) + "'");
            o.warnings = w->second;
            break;
        }
        case EXPLAIN_ERROR: explainerror = optarg; break;
        case 'j': {
            char *end = nullptr;
            errno = 0;
            long n = std::isdigit(static_cast<unsigned char>(*optarg)) ? strtol(optarg, &end, 10) : -1;
            if (n < 0 || *end != '\0' || errno != 0 || n > MAX_JOBS)
                usageerror("invalid number of jobs '" + std::string(optarg) + "'");
            o.jobs = n == 0 ? cli::processors() : static_cast<int>(n);
            break;
        }
        case MAX_SIZE: {
            std::optional<long> n = cli::parsesize(optarg);
            if (!n)
                usageerror("invalid size '" + std::string(optarg) + "'");
            o.maxsize = *n;
            break;
        }
        case KEEP_GOING: o.keepgoing = true; break;
        case SUGGEST:
            if (optarg != nullptr && std::string_view(optarg) != "all")
                usageerror("unknown --suggest argument '" + std::string(optarg) + "'");
            o.suggest = optarg != nullptr ? CHECK_SUGGEST_ALL : CHECK_SUGGEST_FAILED;
            break;
        case ':': usageerror("option '" + std::string(argv[optind - 1]) + "' needs an argument");
        default: usageerror("unknown option '" + std::string(argv[optind - 1]) + "'");
        }
    }
    if (help || version) {
        Output out;
        out.put(help ? std::string_view(usage) : "quorliand version " QUOR_VERSION "\n");
        exit(out.finish() ? 0 : EXIT_WRITE);
    }
    if (explainerror != nullptr)
        exit(render::errorpage(explainerror));
    for (int i = optind; i < argc; i++)
        o.files.emplace_back(argv[i]);
    if (o.lsp && !o.files.empty())
        usageerror("--lsp takes no FILE: the editor sends the texts");
    if (o.files.empty())
        o.files.emplace_back("-");
    return o;
}

// The name a file goes by in messages and output.
std::string shown(const std::string &file)
{
    return file == "-" ? "<stdin>" : file;
}

// The column --errors gives an error: the character the listing marks,
// counted in the unit asked for, from 1.  Past the end of its line the
// listing's columns go on one per column.
long errorcolumn(const face::TextIndex &index, const CheckDiagnostic &d, Unit unit)
{
    face::LinePos p = unit == Unit::byte ? index.bytes(d.marked) : index.display(d.marked);
    return p.character + 1 + d.beyond;
}

// The lines of --errors for one file; with explain, each error's notes
// follow its follow-up lines, and the warnings come after the errors; with
// context, the source line and a caret line follow each error and warning.
std::string errorlines(const std::string &name, std::string_view text, const CheckResult &r,
                       Unit unit, bool explain, const render::Look &look,
                       bool suggest)
{
    face::TextIndex index(text);
    std::string s;
    auto place = [&](const CheckDiagnostic &d) {
        return name + ':' + std::to_string(d.line) + ':' +
               std::to_string(errorcolumn(index, d, unit));
    };
    for (const CheckDiagnostic &d : r.diagnostics) {
        std::string at = place(d);
        s += render::line(look, at, "error", d.message);
        s += render::context(look, index, text, d, errorcolumn(index, d, Unit::display));
        for (const std::string &m : d.related)
            if (m != "Further checking abandoned")
                s += render::line(look, at, "note", m);
        if (explain)
            for (const std::string &m : d.notes)
                s += render::line(look, at, "note", m);
        if (suggest && d.number == 99) // Not accepted
            for (const std::string &m : face::suggestionnotes(d))
                s += render::line(look, at, "note", m);
    }
    for (const CheckUnneeded &u : r.unneeded) {
        face::LinePos p = unit == Unit::byte ? index.bytes(u.keep.edit.start)
                                             : index.display(u.keep.edit.start);
        s += render::line(look, name + ':' + std::to_string(p.line + 1) + ':' +
                                    std::to_string(p.character + 1),
                          "note", face::unneededmessage(u));
    }
    if (!explain)
        return s;
    std::vector<const CheckDiagnostic *> ws;
    for (const CheckDiagnostic &w : r.warnings)
        ws.push_back(&w);
    std::stable_sort(ws.begin(), ws.end(), [](const CheckDiagnostic *a, const CheckDiagnostic *b) {
        return a->line != b->line ? a->line < b->line : a->column < b->column;
    });
    for (const CheckDiagnostic *w : ws) {
        s += render::line(look, place(*w), "warning", w->message);
        s += render::context(look, index, text, *w, errorcolumn(index, *w, Unit::display));
    }
    return s;
}

int run(int argc, char **argv)
{
    Options o = parse(argc, argv);
    if (o.lsp)
        return lsp::serve(STDIN_FILENO, STDOUT_FILENO, o.maxsize);
    Output out;
    face::SarifLog sarif;
    int status = CHECK_OK;
    bool headers = o.files.size() > 1 && o.format == Format::listing;
    bool first = true;
    // the listing needs no explanations, nor the error lines without them;
    // the warnings count for the summary and --warnings=error
    bool summary = isatty(STDERR_FILENO) == 1;
    CheckOptions options;
    options.explain = o.format == Format::json || o.format == Format::sarif ||
                      (o.explain && o.format == Format::errors) || summary ||
                      o.warnings == Warnings::error;
    options.index = false; // no output of the command line shows it
    // for the tests: the checker's caches off (the same results, slower)
    if (const char *c = getenv("QUOR_CHECKER_CACHES"); c != nullptr && strcmp(c, "off") == 0)
        options.caches = false;
    options.tolerant = o.keepgoing && o.format != Format::listing;
    render::Look look;
    look.color = render::usecolor(o.color, STDOUT_FILENO);
    look.context = o.context.value_or(isatty(STDOUT_FILENO) == 1);
    long errors = 0, warnings = 0;
    face::RunJsonWriter document;
    bool sarifnomem = false; // a fault the SARIF log could not record
    options.suggest = o.format == Format::listing ? CHECK_SUGGEST_NONE : o.suggest;
    // One FILE's share of the output, made whole before any of it is
    // written (jobs.h): by this process, or under -j by a worker, which
    // gives the SARIF results as a part of a log of their own.
    bool here = o.jobs <= 1 || o.files.size() <= 1;
    auto piece = [&](const std::string &file, std::string_view text, CheckResult &r) {
        cli::Piece p;
        std::string name = shown(file);
        // among the output's own lines and in messages, quoted when it
        // holds a control character; JSON and SARIF carry it as it is
        std::string label = cli::quotename(name);
        if (o.warnings == Warnings::none)
            r.warnings.clear();
        switch (o.format) {
        case Format::listing:
            if (r.status == EXIT_USAGE || r.status == CHECK_NOMEM)
                break;
            if (headers)
                p.head = "==> " + cli::quotename(file) + " <==\n";
            p.out = std::move(r.listing);
            break;
        case Format::errors: p.out = errorlines(label, text, r, o.unit, o.explain, look,
                                               o.suggest != CHECK_SUGGEST_NONE); break;
        case Format::json: {
            // the listing, the bulk of the object, is streamed into its
            // place when the object is written, not held encoded twice
            json f = face::filejson(name, text, r, false);
            if (r.status == EXIT_USAGE)
                f["verdict"] = "unread";
            f["listing"] = "";
            if (!face::validutf8(r.listing))
                f["listingBase64"] = "";
            p.out = f.dump(-1, ' ', false, json::error_handler_t::replace);
            p.listing = std::move(r.listing);
            break;
        }
        case Format::sarif: {
            face::SarifLog one;
            face::SarifLog &log = here ? sarif : one;
            if (r.status == EXIT_USAGE || r.status == CHECK_NOMEM)
                log.fault(r.status == EXIT_USAGE ? r.fault : label + ": " + r.fault);
            else
                log.add(file, text, r);
            if (!here)
                p.sarif = one.part();
            break;
        }
        }
        if (r.status == CHECK_NOMEM)
            p.err = "quorliand: " + label + ": " + r.fault + "\n";
        else if (r.status == EXIT_USAGE)
            p.err = "quorliand: " + r.fault + "\n";
        p.errors = static_cast<long>(r.diagnostics.size());
        p.warnings = static_cast<long>(r.warnings.size());
        // a warning as an error: the run's status, not the file's verdict
        bool failed = o.warnings == Warnings::error && !r.warnings.empty();
        p.status = failed && r.status == CHECK_OK ? CHECK_SORRY : r.status;
        return p;
    };
    cli::Jobs jobs;
    jobs.files = o.files.size();
    jobs.workers = o.jobs;
    jobs.local = [&](size_t i) { return o.files[i] == "-"; };
    jobs.make = [&](size_t i) {
        const std::string &file = o.files[i];
        cli::Input in = cli::readtext(file, cli::quotename(shown(file)), o.maxsize);
        CheckResult r;
        if (in.fault == cli::Input::none) {
            r = checktext(in.text, options);
        } else {
            r.status = EXIT_USAGE;
            r.fault = in.why;
        }
        return piece(file, in.text, r);
    };
    // a worker that ended without the file's piece
    jobs.lost = [&](size_t i, const std::string &why) {
        CheckResult r;
        r.status = CHECK_NOMEM;
        r.fault = why;
        return piece(o.files[i], "", r);
    };
    // nothing here allocates: the FILE is done
    jobs.take = [&](size_t, cli::Piece &p) {
        if (!p.err.empty())
            fwrite(p.err.data(), 1, p.err.size(), stderr);
        errors += p.errors;
        warnings += p.warnings;
        status = worst(status, p.status);
        switch (o.format) {
        case Format::listing:
            if (p.status == EXIT_USAGE || p.status == CHECK_NOMEM)
                break;
            if (headers && !first)
                out.put("\n");
            out.put(p.head);
            out.put(p.out);
            first = false;
            break;
        case Format::errors: out.put(p.out); break;
        case Format::json:
            out.put(document.separator());
            putjson(out, p.out, p.listing);
            break;
        case Format::sarif:
            if (!p.sarif.is_null()) {
                try {
                    sarif.merge(std::move(p.sarif));
                } catch (const std::bad_alloc &) {
                    sarifnomem = true;
                }
            }
            break;
        }
        face::refillreserve();
        return !out.failed();
    };
    // Memory that runs out outside the check costs only its FILE: it is
    // named, and left out of the listing and the error lines, or recorded as
    // unfinished in JSON and SARIF; the others are checked.
    jobs.nomem = [&](size_t i) {
        const std::string &file = o.files[i];
        fputs("quorliand: ", stderr);
        try {
            fputs(cli::quotename(shown(file)).c_str(), stderr);
        } catch (const std::bad_alloc &) {
            cli::rawname(stderr, shown(file));
        }
        fputs(": memory exhausted\n", stderr);
        status = worst(status, CHECK_NOMEM);
        if (o.format == Format::json) {
            out.put(document.separator());
            cli::unfinishedjson(
                file == "-" ? std::string_view("<stdin>") : std::string_view(file), CHECK_NOMEM,
                sink(out));
        } else if (o.format == Format::sarif) {
            try {
                sarif.fault(shown(file) + ": memory exhausted");
            } catch (const std::bad_alloc &) {
                sarifnomem = true;
            }
        }
        face::refillreserve();
        return !out.failed();
    };
    if (o.format == Format::json)
        out.put(document.open());
    cli::runjobs(jobs);
    // The end of the document; when even that finds no memory, the least
    // complete document that says so.
    if (o.format == Format::json) {
        char tail[64];
        int k = snprintf(tail, sizeof tail, "],\"status\":%d,\"version\":%d}\n", status,
                         face::JSON_VERSION);
        out.put(std::string_view(tail, k > 0 ? static_cast<size_t>(k) : 0));
    } else if (o.format == Format::sarif) {
        try {
            if (sarifnomem)
                throw std::bad_alloc();
            out.put(sarif.log(status, rank(status) <= rank(CHECK_FATAL)));
        } catch (const std::bad_alloc &) {
            status = worst(status, CHECK_NOMEM);
            fputs("quorliand: memory exhausted writing the SARIF log\n", stderr);
            char log[512];
            int k = snprintf(log, sizeof log,
                             "{\"$schema\":\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/"
                             "os/schemas/sarif-schema-2.1.0.json\",\"version\":\"2.1.0\",\"runs\":"
                             "[{\"tool\":{\"driver\":{\"name\":\"quorliand\",\"version\":\"%s\"}},"
                             "\"invocations\":[{\"executionSuccessful\":false,\"exitCode\":%d,"
                             "\"toolExecutionNotifications\":[{\"level\":\"error\",\"message\":"
                             "{\"text\":\"memory exhausted\"}}]}],\"results\":[]}]}\n",
                             QUOR_VERSION, status);
            out.put(std::string_view(log, k > 0 ? static_cast<size_t>(k) : 0));
        }
    }
    if (!out.finish())
        return EXIT_WRITE;
    if (summary) {
        std::string line = render::summary(errors, warnings, static_cast<long>(o.files.size()));
        fputs(line.c_str(), stderr);
    }
    return status;
}

// Memory can run out where no exception may pass (nlohmann::json's
// destructor allocates): there too the run ends as out of memory, not with a
// crash.
[[noreturn]] void terminated()
{
    try {
        if (std::current_exception())
            std::rethrow_exception(std::current_exception());
    } catch (const std::bad_alloc &) {
        fputs("quorliand: memory exhausted\n", stderr);
        _exit(CHECK_NOMEM);
    } catch (...) {
    }
    abort();
}

} // namespace

int main(int argc, char **argv)
{
    guardstreams();
    std::set_terminate(terminated);
    face::holdreserve();
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        // out of memory outside a check: whatever was written is not the
        // whole result
        fputs("quorliand: memory exhausted\n", stderr);
        return CHECK_NOMEM;
    }
}
