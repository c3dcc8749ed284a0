// Moving about a text and changing its names: rename, highlights, folding,
// selection ranges, the declarations in the outline, the references of a
// reserved name and the symbols of the workspace.
#include "requests.h"
#include "textpos.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace lsp
{

using namespace quor;

namespace
{

// The end is excluded: a range 4 to 7 holds 4, 5 and 6, so an offset where two ranges meet belongs
// to the second alone.
bool inside(const SourceRange &r, long off)
{
    return r.start <= off && off < r.end;
}

// The end is included, so a cursor just behind a name at 4 to 7, at offset 7, still counts as on
// it.
bool touches(const SourceRange &r, long off)
{
    return r.start <= off && off <= r.end;
}


std::string_view word(std::string_view t, const Lexeme &l)
{
    return t.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.end - l.start));
}

// The keyword that declares symbol s ("given", "let", "for", ...): the first
// keyword before it other than "be" and "being".
std::string declaredby(std::string_view t, const std::vector<Lexeme> &ls, const CheckSymbol &s)
{
    // The binary search needs the lexemes in order of their start. It lands on the name itself, so
    // the walk back begins with the lexeme before it: for y in "let x, y" it passes the comma and
    // x and stops at "let".
    auto k = std::lower_bound(ls.begin(), ls.end(), s.range.start,
                              [](const Lexeme &l, long off) { return l.start < off; });
    while (k != ls.begin()) {
        --k;
        if (k->kind == Lex::keyword && word(t, *k) != "be" && word(t, *k) != "being")
            return std::string(word(t, *k));
    }
    // No keyword stands before the name; adddeclarations drops such a symbol, since "" is none of
    // the words it accepts.
    return "";
}

// Whether the variable declared at s takes no type of its own: its list of
// names is followed by no "be" or "being".
bool untyped(std::string_view t, const std::vector<Lexeme> &ls, const CheckSymbol &s)
{
    // The walk begins at the name itself, which is passed over like the other names, commas and
    // comments. In "let x, y being T" it stops at "being" and gives false; in "let x;" it stops at
    // ";" and gives true.
    auto k = std::lower_bound(ls.begin(), ls.end(), s.range.start,
                              [](const Lexeme &l, long off) { return l.start < off; });
    for (; k != ls.end(); ++k) {
        std::string_view w = word(t, *k);
        if (k->kind == Lex::comment || k->kind == Lex::word || w == ",")
            continue;
        return w != "be" && w != "being";
    }
    return true;
}

// s is an index into r.symbols. The declaration is not among the ranges, so callers that want it
// add it themselves.
std::vector<SourceRange> uses(const CheckResult &r, int s)
{
    std::vector<SourceRange> out;
    for (const CheckReference &ref : r.references)
        if (ref.symbol == s)
            out.push_back(ref.range);
    return out;
}

// Apostrophes may only close the name: x_1'' passes, while x'y stops at the y short of the end and
// a bare apostrophe fails for want of a first part.
bool identifier(const std::string &n)
{
    size_t i = 0;
    while (i < n.size() && (std::isalnum(static_cast<unsigned char>(n[i])) || n[i] == '_'))
        i++;
    if (i == 0)
        return false;
    while (i < n.size() && n[i] == '\'')
        i++;
    return i == n.size() && !keyword(n);
}

// Ranges that merely meet do not overlap: for 0 to 5 and 5 to 9 the test 5 < 5 fails.
bool overlap(const SourceRange &a, const SourceRange &b)
{
    return a.start < b.end && b.start < a.end;
}

} // namespace

// The symbol named at off (a use first, then a declaration; just after a
// name counts as on it); -1 for none.
int symbolat(const CheckResult &r, long off)
{
    // The strict pass runs over uses and declarations before the lenient one, so where two names
    // meet, the one that starts at off wins over the one that ends there. References with a
    // negative symbol are passed over.
    for (bool strict : {true, false}) {
        for (const CheckReference &ref : r.references)
            if (ref.symbol >= 0 && (strict ? inside(ref.range, off) : touches(ref.range, off)))
                return ref.symbol;
        for (size_t i = 0; i < r.symbols.size(); i++)
            if (strict ? inside(r.symbols[i].range, off) : touches(r.symbols[i].range, off))
                return static_cast<int>(i);
    }
    return -1;
}

// Variables typed by a reservation are symbols of their own, so they are found by name: same name,
// declared within the reservation's scope, and without a type of their own. Each one's declaration
// is followed by its uses.
std::vector<SourceRange> reservedreferences(const DocView &d, int s)
{
    std::vector<SourceRange> out;
    const CheckResult &r = d.result;
    // The bounds are tested before the subscript, so a -1 from symbolat gives an empty list.
    if (s < 0 || static_cast<size_t>(s) >= r.symbols.size() || r.symbols[s].kind != SYM_RESERVATION)
        return out;
    const CheckSymbol &res = r.symbols[s];
    std::vector<Lexeme> ls = lexemes(d.text);
    for (size_t j = 0; j < r.symbols.size(); j++) {
        const CheckSymbol &v = r.symbols[j];
        if (v.kind == SYM_LABEL || v.kind == SYM_RESERVATION || v.name != res.name ||
            !inside(res.scope, v.range.start) || !untyped(d.text, ls, v))
            continue;
        out.push_back(v.range);
        for (const SourceRange &u : uses(r, static_cast<int>(j)))
            out.push_back(u);
    }
    return out;
}

// Gives the range of the occurrence at off, which may be a use far from the declaration, or null
// when no symbol is there.
json preparerename(const DocView &d, long off)
{
    int s = symbolat(d.result, off);
    if (s < 0)
        return nullptr;
    // symbolat returns only the symbol, so the use under the cursor is searched for again, with
    // the lenient test because it may have matched just behind the name.
    for (const CheckReference &ref : d.result.references)
        if (ref.symbol == s && touches(ref.range, off))
            return d.range(ref.range);
    return d.range(d.result.symbols[s].range);
}

// Both refusals, for a bad name and for a clash, are thrown before an edit is built, so a rename
// is given whole or not at all. The edits touch this one document.
json rename(const DocView &d, long off, const std::string &name)
{
    const CheckResult &r = d.result;
    int s = symbolat(r, off);
    if (s < 0)
        throw Refusal{"no label or name here"};
    if (!identifier(name))
        throw Refusal{"'" + name + "' is not a name (letters, digits, _ and then apostrophes; no keyword)"};
    const CheckSymbol &sym = r.symbols[s];
    std::vector<SourceRange> ranges{sym.range};
    for (const SourceRange &u : uses(r, s))
        ranges.push_back(u);
    // Variables that take their type from a reservation are tied to it by name, so they must
    // change with it. For other symbols this adds nothing.
    for (const SourceRange &u : reservedreferences(d, s))
        ranges.push_back(u);
    // Labels clash only with labels and other names only with other names. Overlapping scopes are
    // enough for a clash, whichever of the two is the wider, since a use in the shared part could
    // then mean either.
    bool label = sym.kind == SYM_LABEL;
    for (size_t j = 0; j < r.symbols.size(); j++) {
        const CheckSymbol &o = r.symbols[j];
        if (static_cast<int>(j) != s && o.name == name && (o.kind == SYM_LABEL) == label &&
            overlap(o.scope, sym.scope))
            throw Refusal{"'" + name + "' is already " + (label ? "a label" : "a name") + " there"};
    }
    // Sorting brings equal starts side by side, which std::unique needs; the protocol does not
    // allow overlapping edits, so a range collected twice must be sent once.
    std::sort(ranges.begin(), ranges.end(),
              [](const SourceRange &a, const SourceRange &b) { return a.start < b.start; });
    ranges.erase(std::unique(ranges.begin(), ranges.end(),
                             [](const SourceRange &a, const SourceRange &b) { return a.start == b.start; }),
                 ranges.end());
    json edits = json::array();
    for (const SourceRange &x : ranges)
        edits.push_back({{"range", d.range(x)}, {"newText", name}});
    return {{"changes", {{d.uri, edits}}}};
}

json highlights(const DocView &d, long off)
{
    json list = json::array();
    int s = symbolat(d.result, off);
    if (s < 0)
        return list;
    // In the protocol kind 3 marks a write and 2 a read: the declaration is shown as the write,
    // and its uses and the variables of a reservation as reads.
    list.push_back({{"range", d.range(d.result.symbols[s].range)}, {"kind", 3}});
    for (const SourceRange &u : uses(d.result, s))
        list.push_back({{"range", d.range(u)}, {"kind", 2}});
    for (const SourceRange &u : reservedreferences(d, s))
        list.push_back({{"range", d.range(u)}, {"kind", 2}});
    return list;
}

// Walks the whole outline, going into the children of items that do not fold themselves, so a
// proof nested in another kind of item is still found.
json foldingranges(const DocView &d)
{
    json list = json::array();
    std::function<void(const std::vector<CheckOutline> &)> walk = [&](const std::vector<CheckOutline> &items) {
        for (const CheckOutline &o : items) {
            if (o.kind == OUTLINE_PROOF || o.kind == OUTLINE_NOW || o.kind == OUTLINE_ENVIRON) {
                json r = d.range(o.range);
                long a = r["start"]["line"], b = r["end"]["line"];
                // A region that starts and ends on one line has nothing to hide and is left out.
                if (b > a)
                    list.push_back({{"startLine", a}, {"endLine", b}, {"kind", "region"}});
            }
            walk(o.children);
        }
    };
    walk(d.result.outline);
    return list;
}

// For each position a chain of ranges is gathered from the innermost outwards (lexeme, outline
// items, whole text) and then nested into linked JSON objects. The result has one entry per
// position, in the order asked.
json selectionranges(const DocView &d, const json &positions)
{
    json list = json::array();
    std::vector<Lexeme> ls = lexemes(d.text);
    for (const json &p : positions) {
        long off = d.offset(p);
        std::vector<SourceRange> chain; // innermost first
        // Punctuation is passed over, so with the cursor between a name and its ";" the name is
        // chosen.
        for (const Lexeme &l : ls)
            if (l.kind != Lex::punct && touches({l.start, l.end}, off)) {
                chain.push_back({l.start, l.end});
                break;
            }
        std::vector<SourceRange> outer;
        std::function<void(const std::vector<CheckOutline> &)> walk = [&](const std::vector<CheckOutline> &items) {
            for (const CheckOutline &o : items)
                if (touches(o.range, off)) {
                    // Items are gathered from the outermost in, following the first one that
                    // touches off at each level; the list is reversed below to fit the chain.
                    outer.push_back(o.range);
                    walk(o.children);
                    return;
                }
        };
        walk(d.result.outline);
        std::reverse(outer.begin(), outer.end());
        // An item with the same range as the one before it is dropped, as growing the selection to
        // it would change nothing.
        for (const SourceRange &o : outer)
            if (chain.empty() || o.start != chain.back().start || o.end != chain.back().end)
                chain.push_back(o);
        chain.push_back({0, static_cast<long>(d.text.size())});
        // A size of 1 means that only the whole text was found; an empty range at the cursor then
        // becomes the first step, so the selection does not jump straight to everything.
        if (chain.size() == 1 || chain.front().start > off || chain.front().end < off)
            chain.insert(chain.begin(), SourceRange{off, off});
        json sel = nullptr;
        // Runs from the outermost range to the innermost, each taking the one built before as its
        // parent, so sel ends as the innermost. For a name in one proof: text, then proof with
        // parent text, then name with parent proof.
        for (size_t i = chain.size(); i-- > 0;) {
            json item = {{"range", d.range(chain[i])}};
            if (!sel.is_null())
                item["parent"] = std::move(sel);
            sel = std::move(item);
        }
        list.push_back(std::move(sel));
    }
    return list;
}

// outline must be the JSON array made from r.outline, item for item in the same order, because the
// two are walked in step by index.
void adddeclarations(const DocView &d, json &outline)
{
    const CheckResult &r = d.result;
    std::vector<Lexeme> ls = lexemes(d.text);
    struct Decl {
        long start;
        json item;
    };
    std::vector<Decl> decls;
    for (const CheckSymbol &s : r.symbols) {
        if (s.kind == SYM_LABEL)
            continue;
        std::string by = declaredby(d.text, ls, s);
        if (by != "given" && by != "reserve" && by != "let" && by != "consider")
            continue;
        // A reserved x of type T reads "reserve x for T", one from let reads "let x being T", and
        // without a type just "let x".
        std::string detail = by + " " + s.name + (s.type.empty() ? "" : (by == "reserve" ? " for " : " being ") + s.type);
        decls.push_back({s.range.start,
                         {{"name", s.name},
                          {"kind", s.kind == SYM_CONSTANT ? 14 : 13},
                          {"detail", detail},
                          {"range", d.range(s.range)},
                          {"selectionRange", d.range(s.range)},
                          {"children", json::array()}}});
    }
    // Each declaration sinks to the deepest outline item whose range holds its start; those that
    // no item at a level holds stay in the list of that level.
    std::function<void(const std::vector<CheckOutline> &, json &, std::vector<Decl> &)> place =
        [&](const std::vector<CheckOutline> &items, json &list, std::vector<Decl> &here) {
            std::vector<Decl> rest;
            std::vector<std::vector<Decl>> within(items.size());
            for (Decl &x : here) {
                size_t i = 0;
                while (i < items.size() && !inside(items[i].range, x.start))
                    i++;
                if (i < items.size())
                    within[i].push_back(std::move(x));
                else
                    rest.push_back(std::move(x));
            }
            std::vector<Decl> merged;
            for (size_t i = 0; i < items.size() && i < list.size(); i++) {
                // The children must be filled before the item is moved into merged, since the move
                // empties list[i].
                if (!within[i].empty())
                    place(items[i].children, list[i]["children"], within[i]);
                merged.push_back({items[i].range.start, std::move(list[i])});
            }
            for (Decl &x : rest)
                merged.push_back(std::move(x));
            // Items were put in before the loose declarations, and the stable sort keeps that
            // order where both start at the same offset.
            std::stable_sort(merged.begin(), merged.end(),
                             [](const Decl &a, const Decl &b) { return a.start < b.start; });
            json out = json::array();
            for (Decl &x : merged)
                out.push_back(std::move(x.item));
            list = std::move(out);
        };
    place(r.outline, outline, decls);
}

// Open documents answer from their current check, files on disk from the cache in x.files, which
// is filled here and kept between requests.
json workspacesymbols(const std::vector<DocView> &open, Extras &x, const std::string &query)
{
    std::string q;
    for (char c : query)
        q += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Case is ignored on both sides and the query may stand anywhere in the name: "ab" finds
    // "Lab1". An empty query matches every name.
    auto matches = [&](const std::string &name) {
        std::string n;
        for (char c : name)
            n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return n.find(q) != std::string::npos;
    };
    json list = json::array();
    std::vector<std::string> seen;
    for (const DocView &d : open) {
        // Remembered so that the copy on disk of an open document is not listed a second time.
        seen.push_back(d.uri);
        for (const CheckSymbol &s : d.result.symbols)
            if (s.kind == SYM_LABEL && matches(s.name))
                list.push_back({{"name", s.name},
                                {"kind", 7},
                                {"containerName", s.detail.substr(0, 80)},
                                {"location", {{"uri", d.uri}, {"range", d.range(s.range)}}}});
    }
    // These bound the work of one request: files are counted over all folders together, and a file
    // above 4 MiB (4194304 bytes) is passed over.
    constexpr int MAXFILES = 2000;
    constexpr long long MAXBYTES = 4 << 20;
    int files = 0;
    namespace fs = std::filesystem;
    for (const std::string &folder : x.folders) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end && files < MAXFILES; it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->path().extension() != ".quor")
                continue;
            // Counted before the tests below, so open and oversized files use up the allowance
            // too.
            files++;
            std::string path = it->path().string();
            std::string uri = "file://" + path;
            if (std::find(seen.begin(), seen.end(), uri) != seen.end())
                continue;
            struct stat st;
            if (stat(path.c_str(), &st) != 0 || st.st_size > MAXBYTES)
                continue;
            Extras::FileSymbols &f = x.files[path];
            // A new entry has size -1, which no file has, so a file is checked the first time it
            // is met; after that only when its time or size differs.
            if (f.mtime != static_cast<long long>(st.st_mtime) || f.size != st.st_size) {
                std::ifstream in(path, std::ios::binary);
                std::stringstream s;
                s << in.rdbuf();
                // The text is kept with the names because their ranges are byte offsets into it,
                // and later requests turn them into lines without reading the file again.
                f.text = s.str();
                f.mtime = st.st_mtime;
                f.size = st.st_size;
                f.names.clear();
                CheckOptions o;
                o.explain = false;
                o.tolerant = true;
                CheckResult r = checktext(f.text, o);
                for (const CheckSymbol &sym : r.symbols)
                    if (sym.kind == SYM_LABEL)
                        f.names.push_back({sym.name, sym.range});
            }
            face::TextIndex lines(f.text);
            for (const auto &[name, range] : f.names) {
                if (!matches(name))
                    continue;
                // Columns must be in the unit the client asked for: an "é" before the name on its
                // line counts as two in bytes and one in UTF-16.
                face::LinePos a = x.utf8 ? lines.bytes(range.start) : lines.utf16(range.start);
                face::LinePos b = x.utf8 ? lines.bytes(range.end) : lines.utf16(range.end);
                json start = {{"line", a.line}, {"character", a.character}};
                json stop = {{"line", b.line}, {"character", b.character}};
                json where = {{"uri", uri}, {"range", {{"start", start}, {"end", stop}}}};
                list.push_back({{"name", name}, {"kind", 7}, {"location", where}});
            }
        }
    }
    return list;
}

} // namespace lsp
