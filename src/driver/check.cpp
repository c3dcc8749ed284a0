// The entry point: one text in, its listing and diagnostics out.  A check
// starts from the tables of a fresh process, parses and checks the text,
// and writes the listing; a fatal stop unwinds to here and the listing is
// written all the same, and a failed allocation ends the check with its own
// status.  Between checks the core holds no memory.
#include <quorliand/check.h>
#include "driver.h"
#include "index.h"

#include "../analyzer/analyzer.h"
#include "../analyzer/index.h"
#include "../checker/caches.h"
#include "../checker/checker.h"
#include "../parser/parser.h"
#include "../scanner/scanner.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quor {

namespace
{

// Whether a check has run in this process.  The first one finds the tables
// as the loader left them, which is what every reset puts back; resetting
// them there would only touch pages that nothing else needs.
bool used = false;

// The input copy the scanner and the listing read, with a NUL after it.
std::string input;

void resetcore()
{
    reseterrors();
    resetscanner();
    resetparser();
    resetanalyzer();
    resetchecker();
    resetsuggest();
    listing.clear();
}

void releasecore()
{
    releaseerrors();
    releaseanalyzer();
    resetparser();
    input = std::string();
    intext = nullptr;
    inlen = 0;
    listing = std::string();
}

// The catalogue text of error n without its line ends (error 1083 has one
// inside its text: the full stop after it joins the line).
std::string message(int n)
{
    const char *text = errmessage(n);
    std::string m;
    if (text == nullptr)
        return "error " + std::to_string(n);
    for (const char *c = text; *c != '\0'; c++)
        if (*c != '\n')
            m += *c;
    return m;
}

// The end of a range that ends at end, taken past the continuation bytes
// of a UTF-8 character it ends inside: a character a token of its own (a
// byte the language does not use) is covered whole, as editors show it.
long wholechar(long end)
{
    while (end > 0 && end < inlen && (static_cast<unsigned char>(intext[end]) & 0xC0) == 0x80)
        end++;
    return end;
}

// The token at line and column: its byte range.
SourceRange tokenat(long line, long column)
{
    long at = textoffset(line, column);
    if (at < 0)
        return {};
    return {at, wholechar(at + tokenlength(at))};
}

CheckResult *current = nullptr; // the result werrs fills

// The byte the listing's mark stands under on the line from start, at
// `column` as the listing counts it: in bytes for "Not accepted", else in
// columns (the listing's tab stops, a tab itself never marked); past the
// line's end, the line's end and the columns beyond it.  The line ends at
// its '\n', a '\r' before it one of its characters.
void mark(CheckDiagnostic &d, long start, long column, bool bytes)
{
    const void *lf = memchr(intext + start, '\n', static_cast<size_t>(inlen - start));
    long end = lf != nullptr ? static_cast<const char *>(lf) - intext : inlen;
    long at = start;
    long beyond = 0;
    if (bytes) {
        at = start + (column > 0 ? column - 1 : 0);
    } else {
        long col = 0;
        for (; at < end; at++) {
            if (intext[at] == '\t') {
                col = aftertab(col);
                continue;
            }
            if (++col == column)
                break;
        }
        if (at == end && column - col - 1 > 0)
            beyond = column - col - 1;
    }
    d.marked = std::min(at, end);
    d.beyond = beyond;
}

// The start of the line that holds byte p.
long linestart(long p)
{
    while (p > 0 && intext[p - 1] != '\n')
        p--;
    return p;
}

std::string identname(int id)
{
    if (id == PREVIOUSREF)
        return "_PREVIOUS";
    int slot = id - 256;
    if (slot < 0 || slot >= NIDENTS || xids[slot].length <= 0 ||
        xids[slot].offset - 1 + xids[slot].length > POOLSIZE)
        return "?";
    return std::string(idents + xids[slot].offset - 1, xids[slot].length);
}

CheckSuggestion suggestionof(const SuggestEntry &e, int s)
{
    CheckSuggestion g;
    g.edit = {e.editfrom, e.editto};
    g.text = e.written ? "by " : " by ";
    for (int k = 0; k < e.setlen[s]; k++) {
        g.cite.push_back(identname(e.sets[s][k]));
        g.text += (k > 0 ? ", " : "") + g.cite.back();
    }
    if (g.cite.empty())
        g.text.clear(); // nothing to cite: the references go
    return g;
}

// The search of the statement a "Not accepted" at [from, to) reports.
const SuggestEntry *searchof(long from, long to)
{
    for (int i = 0; i < suggestcnt && i < MAXSUGGESTED; i++)
        if (!suggested[i].accepted && suggested[i].from == from && suggested[i].to == to)
            return &suggested[i];
    return nullptr;
}

void adddiagnostic(long line, const ErrorEntry &e, bool first, long start, long end)
{
    std::vector<CheckDiagnostic> &ds = current->diagnostics;
    if (!first) {
        if (!ds.empty())
            ds.back().related.push_back(message(e.errnum));
        return;
    }
    CheckDiagnostic d;
    d.line = line;
    d.column = e.column;
    mark(d, start, e.column, e.errnum == ERR_NOTACCEPTED);
    d.number = e.errnum;
    d.message = message(e.errnum);
    if (abandons(e.errnum))
        d.related.push_back("Further checking abandoned");
    if (e.note > 0 && e.note <= MAXERRS + 1) {
        std::string_view text = notes[e.note];
        for (size_t from = 0; from <= text.size();) {
            size_t end = text.find('\n', from);
            if (end == std::string_view::npos)
                end = text.size();
            if (end > from)
                d.notes.emplace_back(text.substr(from, end - from));
            from = end + 1;
        }
    }
    for (const LocationEntry &l : locations)
        if (e.note > 0 && l.entry == e.note)
            d.locations.push_back({tokenat(l.line, l.column), l.text});
    if (const char *why = restrictionnote(e.errnum))
        d.notes.emplace_back(why);
    if (e.errnum == ERR_NOTACCEPTED) {
        // the statement, up to its ';'
        long to = e.to >= e.from ? e.to : e.from;
        d.range = {e.from, to};
        if (const SuggestEntry *s = suggesting != SUGGEST_NONE ? searchof(e.from, e.to) : nullptr) {
            for (int k = 0; k < s->nsets; k++)
                d.suggestions.push_back(suggestionof(*s, k));
            d.suggestexhausted = s->exhausted;
        }
    } else {
        // the token at the marked column, within its line
        long at = textoffset(line, e.column);
        if (at < start || at > end)
            at = end;
        d.range = {at, std::min(end, wholechar(at + tokenlength(at)))};
    }
    ds.push_back(std::move(d));
}

CheckDiagnostic warningof(const WarningEntry &w)
{
    CheckDiagnostic d;
    d.line = w.line;
    d.column = w.column;
    d.number = w.number;
    d.message = w.text;
    d.range = tokenat(w.line, w.column);
    mark(d, linestart(std::min(d.range.start, inlen)), w.column, false);
    if (w.relline > 0)
        d.locations.push_back({tokenat(w.relline, w.relcolumn), w.number == WARN_LABELAGAIN
                                                                    ? "the earlier declaration"
                                                                    : "the first use"});
    return d;
}

} // namespace

static_assert(int(WARN_LABELAGAIN) == WARNING_LABEL_AGAIN && int(WARN_ARITY) == WARNING_ARITY &&
                  int(WARN_UNUSEDAXIOM) == WARNING_UNUSED_AXIOM &&
                  int(WARN_UNUSEDRESERVE) == WARNING_UNUSED_RESERVATION,
              "the analyzer's warnings are the entry point's kinds");

const char *warningkindtext(int number)
{
    switch (number) {
    case WARNING_LABEL_AGAIN: return "A label is declared again";
    case WARNING_ARITY: return "A predicate is used with two numbers of arguments";
    case WARNING_UNUSED_AXIOM: return "An axiom is never cited";
    case WARNING_UNUSED_RESERVATION: return "A reservation is never used";
    }
    return nullptr;
}

namespace
{

// One check under the options as given.
CheckResult checkonce(std::string_view text, const CheckOptions &options, bool &past)
{
    CheckResult r;
    try {
        if (used)
            resetcore();
        used = true;
        explaining = options.explain;
        indexing = options.index;
        checkercaches = options.caches;
        tolerating = options.tolerant;
        past = false;
        suggesting = options.suggest == CHECK_SUGGEST_ALL      ? SUGGEST_ALL
                     : options.suggest == CHECK_SUGGEST_FAILED ? SUGGEST_FAILED
                                                               : SUGGEST_NONE;
        suggestbudget = options.suggestbudget > 0 ? options.suggestbudget : SUGGESTBUDGET;
        suggeststop = options.suggeststop;
        suggeststopdata = options.suggeststopdata;
        suggeststopped = false;
        input.assign(text.data(), text.size());
        intext = input.c_str();
        inlen = static_cast<long>(input.size());
        lexrestart();
        try {
            begintext();
            yyparse();
            r.status = errcnt == 0 ? CHECK_OK : CHECK_SORRY;
            finishwarnings();
        } catch (const FatalStop &) {
            r.status = CHECK_FATAL;
        }
        past = wentpast;
        indexresult(r, text);
        current = &r;
        // a listing is about as long as its text: grown from there, it does
        // not copy itself over ever larger buffers
        listing.reserve(text.size() + text.size() / 8 + 4096);
        werrs(adddiagnostic);
        current = nullptr;
        r.listing = std::move(listing);
        r.suggested = suggesting == SUGGEST_NONE ? CHECK_SUGGEST_NONE : options.suggest;
        r.suggeststopped = suggeststopped;
        r.warnings.reserve(warnings.size());
        for (const WarningEntry &w : warnings)
            r.warnings.push_back(warningof(w));
        r.theses.reserve(theses.size());
        for (ThesisEntry &t : theses)
            r.theses.push_back({{t.from, t.to}, std::move(t.thesis), t.reasoning});
        r.reasonings.reserve(reasonings.size());
        for (const ReasoningEntry &e : reasonings)
            r.reasonings.push_back({e.from, e.to >= 0 ? e.to : inlen});
        r.proved.reserve(proved.size());
        for (ThesisEntry &t : proved)
            r.proved.push_back({{t.from, t.to}, std::move(t.thesis), -1});
        for (int i = 0; suggesting == SUGGEST_ALL && i < suggestcnt && i < MAXSUGGESTED; i++) {
            const SuggestEntry &e = suggested[i];
            if (!e.accepted || e.nunneeded == 0)
                continue;
            CheckUnneeded u;
            u.range = {e.from, e.to};
            u.line = e.line;
            u.column = e.column;
            for (int k = 0; k < e.nunneeded; k++)
                u.labels.push_back(identname(e.unneeded[k]));
            u.keep = suggestionof(e, 0);
            r.unneeded.push_back(std::move(u));
        }
    } catch (const NoMemory &m) {
        r = CheckResult{};
        r.status = CHECK_NOMEM;
        r.fault = std::string("memory exhausted: ") + m.what;
    } catch (const std::bad_alloc &) {
        r = CheckResult{};
        r.status = CHECK_NOMEM;
        r.fault = "memory exhausted";
    }
    current = nullptr;
    suggesting = SUGGEST_NONE;
    suggeststop = nullptr;
    suggeststopdata = nullptr;
    releasecore();
    return r;
}

} // namespace

CheckResult checktext(std::string_view text, const CheckOptions &options)
{
    bool past = false;
    CheckResult r = checkonce(text, options, past);
    // Past the first error that ends a check the tolerant one went its own
    // way, and it meets a syntax error before the reductions the other makes
    // on the token: the listing and the status are those of the check that
    // stops there, which is quick, since it does.
    if (past && r.status != CHECK_NOMEM) {
        CheckOptions stops;
        stops.explain = false;
        stops.index = false;
        stops.caches = options.caches;
        CheckResult plain = checkonce(text, stops, past);
        r.listing = std::move(plain.listing);
        r.status = plain.status;
        if (plain.status == CHECK_NOMEM)
            r.fault = std::move(plain.fault);
    }
    return r;
}

} // namespace quor
