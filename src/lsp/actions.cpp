// Quick fixes: for an error at the range asked about, the edits that make it
// go.  Each candidate is tried on a copy of the text, checked again, and
// offered only when the error is gone from its place.
#include "requests.h"

#include <algorithm>
#include <optional>

namespace lsp
{

using namespace quor;

namespace
{

// Replaces the bytes [start, end) of the unedited text; start == end inserts.
struct Edit {
    long start, end;
    std::string text;
};

struct Fix {
    std::string title;
    std::vector<Edit> edits;
    bool preferred = false;
};

// Works from the last edit to the first, so a change of length does not move the bytes an earlier
// edit names. The edits must not overlap.
std::string apply(std::string_view text, std::vector<Edit> edits)
{
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.start > b.start; });
    std::string out(text);
    for (const Edit &e : edits)
        out.replace(static_cast<size_t>(e.start), static_cast<size_t>(e.end - e.start), e.text);
    return out;
}

// Where offset off of the text stands once the edits are made.
long mapped(const std::vector<Edit> &edits, long off)
{
    // An edit wholly before off shifts it by its growth: with "L1: " inserted at 10, an error at
    // 30 is looked for at 34. A replacement that begins at off leaves it there.
    long delta = 0;
    for (const Edit &e : edits) {
        if (e.end <= off && !(e.start == e.end && e.start == off))
            delta += static_cast<long>(e.text.size()) - (e.end - e.start);
        else if (e.start < off && off < e.end)
            return e.start + delta;
    }
    return off + delta;
}

// Whether the edits take error d away from its place.
bool removes(std::string_view text, const CheckDiagnostic &d, const std::vector<Edit> &edits)
{
    CheckOptions o;
    o.explain = false;
    o.index = false;
    o.tolerant = true;
    CheckResult r = checktext(apply(text, edits), o);
    long at = mapped(edits, d.range.start);
    // The same number at the mapped place means the error is still there. For 41 another 41 at
    // whatever place counts, so an edit that merely moves it is refused.
    for (const CheckDiagnostic &e : r.diagnostics)
        if (e.number == d.number && (e.range.start == at || (d.number == 41 && e.number == 41)))
            return false;
    // After a check that ran out of memory, a missing error proves nothing.
    return r.status != CHECK_NOMEM;
}

// An out-of-range or reversed r gives an empty piece, which matches none of the words candidates
// compares it with.
std::string_view piece(std::string_view t, const SourceRange &r)
{
    if (r.start < 0 || r.end > static_cast<long>(t.size()) || r.end < r.start)
        return {};
    return t.substr(static_cast<size_t>(r.start), static_cast<size_t>(r.end - r.start));
}

// Edit distance by insertions, deletions and substitutions, kept in one row: before its update
// row[j] belongs to the previous prefix of a, and diag keeps the old row[j - 1]. "A13" to "A31" is
// 2, as a swap is not a single edit.
size_t distance(const std::string &a, const std::string &b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); j++)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); i++) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); j++) {
            size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

long linestart(std::string_view t, long off)
{
    while (off > 0 && t[off - 1] != '\n')
        off--;
    return off;
}

// The indentation of the line that holds off, in columns (a tab to the
// next multiple of 8), and its characters.
std::string indentation(std::string_view t, long off)
{
    std::string s;
    for (long i = linestart(t, off); i < static_cast<long>(t.size()) && (t[i] == ' ' || t[i] == '\t'); i++)
        s += t[i];
    return s;
}

// missingend compares widths and not lengths, so tabs and spaces may mix: two spaces and a tab
// make 8.
long columns(const std::string &indent)
{
    long c = 0;
    for (char ch : indent)
        c = ch == '\t' ? (c / 8 + 1) * 8 : c + 1;
    return c;
}

// The quantified sentence that begins at lexeme k: the index of its last
// lexeme.
size_t quantifiedend(std::string_view t, const std::vector<Lexeme> &ls, size_t k)
{
    int depth = 0;
    size_t last = k;
    for (size_t i = k; i < ls.size(); i++) {
        std::string_view w = t.substr(ls[i].start, ls[i].end - ls[i].start);
        // last stays on a lexeme of the sentence, so that the ")" goes there and not behind a
        // trailing comment.
        if (ls[i].kind == Lex::comment)
            continue;
        if (w == "(" || w == "[")
            depth++;
        else if (w == ")" || w == "]") {
            // A bracket closed here but not opened since k encloses the sentence, which ends
            // before it.
            if (--depth < 0)
                break;
        } else if (depth == 0 && (w == ";" || w == "by" || w == "proof" || w == "end" ||
                                  w == "begin" || w == "environ"))
            break;
        last = i;
    }
    return last;
}

// The reasoning whose "end" is missing, for error 41 at off: the last
// "proof" or "now" before off left open.  Its "end;" goes before the
// first line after it indented no deeper than the line it opens on.
std::optional<Edit> missingend(std::string_view t, const std::vector<Lexeme> &ls, long off)
{
    // Read backwards, an "end" pays for one opener before it. In "proof now end" open goes -1, 0,
    // 1, so the "proof" is the one left open.
    int open = 0;
    long opener = -1;
    for (size_t i = ls.size(); i-- > 0;) {
        if (ls[i].start >= off || ls[i].kind != Lex::keyword)
            continue;
        std::string_view w = t.substr(ls[i].start, ls[i].end - ls[i].start);
        if (w == "end")
            open--;
        else if (w == "proof" || w == "now") {
            if (++open > 0) {
                opener = ls[i].start;
                break;
            }
        }
    }
    if (opener < 0)
        return std::nullopt;
    // the line of the statement the reasoning belongs to
    std::string indent = indentation(t, opener);
    long level = columns(indent);
    long n = static_cast<long>(t.size());
    long at = t.find('\n', opener) == std::string_view::npos ? n : static_cast<long>(t.find('\n', opener)) + 1;
    while (at < n) {
        long e = t.find('\n', at) == std::string_view::npos ? n : static_cast<long>(t.find('\n', at)) + 1;
        std::string_view line = t.substr(at, e - at);
        size_t first = line.find_first_not_of(" \t\r\n");
        bool blank = first == std::string_view::npos || line.substr(first, 2) == "==";
        // With the opener on a line indented 2, lines at 4 are passed and the next at 2 or less
        // stops the walk. Blank and "==" lines have no say, whatever their indentation.
        if (!blank && columns(indentation(t, at)) <= level)
            break;
        at = e;
    }
    std::string text = indent + "end;\n";
    // The last line has no '\n' of its own, so one goes first to keep "end;" off it.
    if (at >= n && (n == 0 || t[n - 1] != '\n'))
        text = "\n" + text;
    // blank lines and comments at the block's end stay after it
    while (at > 0 && at < n) {
        // at - 1 is the '\n' of the line above, so this finds that line's start.
        long prev = linestart(t, at - 1);
        std::string_view line = t.substr(prev, at - prev);
        size_t first = line.find_first_not_of(" \t\r\n");
        if (first != std::string_view::npos && line.substr(first, 2) != "==")
            break;
        if (prev <= opener)
            break;
        at = prev;
    }
    return Edit{at, at, text};
}

// The statement or step just before off whose sentence _PREVIOUS would
// name, from the outline; null when there is none.
const CheckOutline *previousitem(const std::vector<CheckOutline> &items, long off, const CheckOutline *best)
{
    for (const CheckOutline &o : items) {
        // Of the items ended by off the latest end wins; >= lets a nested item replace its parent
        // when both end together.
        if (o.range.end <= off && (o.kind == OUTLINE_STATEMENT || o.kind == OUTLINE_AXIOM) &&
            (!best || o.range.end >= best->range.end))
            best = &o;
        // An item still open at off cannot be named itself, but its finished children can.
        if (o.range.start < off)
            best = previousitem(o.children, off, best);
    }
    return best;
}

json diagnosticjson(const DocView &d, const CheckDiagnostic &e)
{
    return {{"range", d.range(e.range)},
            {"severity", 1},
            {"code", e.number},
            {"source", "quorliand"},
            {"message", e.message}};
}

// Guesses from the error's number and the source under it, with no proof that they help:
// codeactions passes them through removes. Several may come back for one error.
std::vector<Fix> candidates(const DocView &d, const CheckDiagnostic &e, const std::vector<Lexeme> &ls)
{
    std::string_view t = d.text;
    std::string_view at = piece(t, e.range);
    std::vector<Fix> fixes;
    const CheckResult &r = d.result;
    if (e.number == 0 && at == "and")
        fixes.push_back({"Write \"&\" for \"and\"", {{e.range.start, e.range.end, "&"}}, true});
    if (e.number == 0 && (at == "for" || at == "ex")) {
        for (size_t k = 0; k < ls.size(); k++)
            if (ls[k].start == e.range.start) {
                size_t last = quantifiedend(t, ls, k);
                // Both parentheses go in one fix, since either alone would leave the brackets
                // unbalanced.
                fixes.push_back({"Put the quantified sentence in parentheses",
                                 {{ls[k].start, ls[k].start, "("}, {ls[last].end, ls[last].end, ")"}},
                                 true});
                break;
            }
    }
    if (e.number == 0 && !t.empty() && t.back() != '\n') {
        long last = linestart(t, static_cast<long>(t.size()));
        if (e.range.start >= last && t.substr(last).find("==") != std::string_view::npos)
            fixes.push_back({"End the last line (a comment needs its line end)",
                             {{static_cast<long>(t.size()), static_cast<long>(t.size()), "\n"}},
                             true});
    }
    // missingend skips lexemes that start at or after its offset, so the + 1 keeps an opener at
    // the error's own start even when the range is empty.
    if (e.number == 41)
        if (std::optional<Edit> end = missingend(t, ls, std::max(e.range.end, e.range.start + 1)))
            fixes.push_back({"Insert the missing \"end;\"", {*end}, true});
    if (e.number == 77 && at == "_PREVIOUS") {
        if (const CheckOutline *p = previousitem(r.outline, e.range.start, nullptr)) {
            if (!p->label.empty()) {
                fixes.push_back({"Cite " + p->label + " for _PREVIOUS",
                                 {{e.range.start, e.range.end, p->label}}, true});
            } else {
                // a new label, not yet declared anywhere
                std::string name;
                // A match anywhere counts as used, even inside a longer name or a comment: a text
                // with "L12" but no "L2" gets L2. Numbers may be skipped, but the name is new.
                for (int n = 1; name.empty(); n++) {
                    std::string c(1, 'L');
                    c += std::to_string(n);
                    bool used = t.find(c) != std::string_view::npos;
                    if (!used)
                        name = c;
                }
                long put = p->range.start;
                // The label follows "assume" or "thus" rather than preceding it. The + 1 passes
                // the character after the word, which may be a line end.
                for (const Lexeme &l : ls)
                    if (l.start == put && (piece(t, {l.start, l.end}) == "assume" ||
                                           piece(t, {l.start, l.end}) == "thus")) {
                        put = l.end + 1;
                        while (put < static_cast<long>(t.size()) && t[put] == ' ')
                            put++;
                        break;
                    }
                fixes.push_back({"Label the statement before " + name + " and cite it",
                                 {{put, put, name + ": "}, {e.range.start, e.range.end, name}},
                                 true});
            }
        }
    }
    if (e.number == 71 && !at.empty()) {
        std::string wrong(at);
        // The limit grows with the length: for six letters best starts at 3, so distances up to 2
        // qualify. A nearer name then clears the list, and an equally near one joins it.
        size_t best = wrong.size() / 3 + 1;
        std::vector<std::string> names;
        for (int s : labelsnear(r, e.range.start)) {
            const std::string &name = r.symbols[s].name;
            size_t dist = distance(wrong, name);
            if (dist < best) {
                best = dist;
                names.assign(1, name);
            } else if (dist == best && !names.empty()) {
                names.push_back(name);
            }
        }
        // Names that tie are all offered, but none of them is marked as preferred.
        for (const std::string &name : names)
            fixes.push_back({"Cite " + name, {{e.range.start, e.range.end, name}}, names.size() == 1});
    }
    return fixes;
}

} // namespace

bool wantsquickfix(const json &params)
{
    // Without a usable "only" list the client takes all kinds; an empty list takes none.
    if (!params.contains("context") || !params["context"].is_object() ||
        !params["context"].contains("only") || !params["context"]["only"].is_array())
        return true;
    // rfind from 0 tests the prefix, so sub-kinds such as "quickfix.x" match too.
    for (const json &k : params["context"]["only"])
        if (k.is_string() && k.get<std::string>().rfind("quickfix", 0) == 0)
            return true;
    return false;
}

json codeactions(const DocView &d, const json &params)
{
    json list = json::array();
    if (!wantsquickfix(params))
        return list;
    const json &range = params.at("range");
    long from = d.offset(range.at("start"));
    long to = d.offset(range.at("end"));
    std::vector<Lexeme> ls = lexemes(d.text);
    for (const CheckDiagnostic &e : d.result.diagnostics) {
        // Touching is enough: an empty range at either edge of an error still reaches it.
        if (e.range.end < from || e.range.start > to)
            continue;
        for (Fix &f : candidates(d, e, ls)) {
            if (!removes(d.text, e, f.edits))
                continue;
            json edits = json::array();
            // The positions are those of the unedited text, as LSP expects of the edits in one
            // change.
            for (const Edit &x : f.edits)
                edits.push_back({{"range", d.range({x.start, x.end})}, {"newText", x.text}});
            json action = {{"title", f.title},
                           {"kind", "quickfix"},
                           {"diagnostics", json::array({diagnosticjson(d, e)})},
                           {"edit", {{"changes", {{d.uri, edits}}}}}};
            if (f.preferred)
                action["isPreferred"] = true;
            list.push_back(std::move(action));
        }
    }
    return list;
}

} // namespace lsp
