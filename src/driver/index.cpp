// The index of a check as the result gives it to tools: the names the text
// declares, the uses that resolve to them and the outline, in byte offsets
// and the text's own words.
#include "index.h"
#include <quorliand/check.h>

#include "../analyzer/index.h"
#include "../scanner/scanner.h"

#include <cctype>

namespace quor {

namespace
{

constexpr size_t MAXDETAIL = 1000; // characters of one sentence shown

std::string_view input;

std::string tokentext(int i)
{
    const IdxToken &k = idxtoks[i];
    return std::string(input.substr(k.start, k.end - k.start));
}

bool is(int i, int code)
{
    return i >= 0 && i < static_cast<int>(idxtoks.size()) && idxtoks[i].code == code;
}

bool labelat(int i)
{
    return is(i, TK_IDENT) && is(i + 1, TK_COLON);
}

// The name of identifier number n, empty for none.
std::string identname(int n)
{
    int slot = n - 256;
    if (slot < 0 || slot >= NIDENTS || xids[slot].length <= 0)
        return "";
    return std::string(idents + xids[slot].offset - 1, xids[slot].length);
}

// The sentence that starts at token i, as written: its tokens up to the
// justification, the proof or the end of the item, one blank where the
// text has blanks or comments between two of them.
std::string sentence(int i)
{
    std::string s;
    if (is(i, TK_NOW))
        return "now ... end";
    for (int n = static_cast<int>(idxtoks.size()); i < n; i++) {
        int c = idxtoks[i].code;
        if (c == TK_SEMICOLON || c == TK_BY || c == TK_PROOF || c == TK_END || c == TK_BEGIN ||
            c == TK_ENVIRON || c == TK_NOW || c == TK_GIVEN || c == TK_RESERVE || c == TK_EOF)
            break;
        if (!s.empty() && idxtoks[i].start > idxtoks[i - 1].end)
            s += ' ';
        const IdxToken &k = idxtoks[i];
        s.append(input.substr(k.start, k.end - k.start));
        if (s.size() > MAXDETAIL) {
            s.resize(MAXDETAIL);
            s += "...";
            break;
        }
    }
    return s;
}

SourceRange span(int first, int last)
{
    return {idxtoks[first].start, idxtoks[last].end};
}

OutlineKind itemkind(IdxItemKind k)
{
    switch (k) {
    case IDX_AXIOM: return OUTLINE_AXIOM;
    case IDX_STATEMENT: return OUTLINE_STATEMENT;
    case IDX_PROOF: return OUTLINE_PROOF;
    case IDX_NOW: return OUTLINE_NOW;
    }
    return OUTLINE_STATEMENT;
}

// The outline entries of item i: none for a let step, whose variables are
// no part of an outline, or for an item that holds no token.
void outline(int i, std::vector<CheckOutline> &out)
{
    const IdxItem &it = idxitems[i];
    if (it.last < it.first || it.first < 0 || is(it.first, TK_LET))
        return;
    CheckOutline o;
    o.kind = itemkind(it.kind);
    o.range = span(it.first, it.last);
    int k = it.first;
    std::string step;
    if (is(k, TK_ASSUME) || is(k, TK_THUS))
        step = tokentext(k++) + " ";
    if (labelat(k)) {
        o.label = tokentext(k);
        k += 2;
    }
    if (it.kind == IDX_AXIOM || it.kind == IDX_STATEMENT)
        o.detail = step + sentence(k);
    for (int c : it.children)
        outline(c, o.children);
    out.push_back(std::move(o));
}

SymbolKind symbolkind(IdxKind k)
{
    switch (k) {
    case IDX_LABEL: return SYM_LABEL;
    case IDX_CONSTANT: return SYM_CONSTANT;
    case IDX_VARIABLE: return SYM_VARIABLE;
    case IDX_RESERVED: return SYM_RESERVATION;
    }
    return SYM_LABEL;
}

} // namespace

const char *outlinekindname(OutlineKind kind)
{
    switch (kind) {
    case OUTLINE_ENVIRON: return "environ";
    case OUTLINE_BEGIN: return "begin";
    case OUTLINE_AXIOM: return "axiom";
    case OUTLINE_STATEMENT: return "statement";
    case OUTLINE_PROOF: return "proof";
    case OUTLINE_NOW: return "now";
    }
    return "statement";
}

void indexresult(CheckResult &r, std::string_view text)
{
    if (!indexing)
        return;
    input = text;
    idxfinish();
    long end = static_cast<long>(text.size());
    int ntoks = static_cast<int>(idxtoks.size());
    r.tokens.reserve(idxtoks.size());
    for (const IdxToken &t : idxtoks) {
        unsigned char c = t.start >= 0 && t.start < end ? static_cast<unsigned char>(text[t.start]) : 0;
        TokenKind kind = t.code == TK_IDENT                ? TOKEN_NAME
                         : std::isalpha(c) || c == '_' ? TOKEN_KEYWORD
                                                       : TOKEN_PUNCTUATION;
        r.tokens.push_back({{t.start, t.end}, kind});
    }
    r.symbols.reserve(idxnames.size());
    r.references.reserve(idxrefs.size());
    for (const IdxName &n : idxnames) {
        CheckSymbol s;
        s.kind = symbolkind(n.kind);
        s.name = tokentext(n.tok);
        s.type = n.type >= 0 ? identname(n.type) : "";
        if (n.kind == IDX_LABEL)
            s.detail = sentence(n.tok + 2);
        s.range = span(n.tok, n.tok);
        s.scope = {idxtoks[n.tok].start,
                   n.scopeend >= 0 && n.scopeend < ntoks ? idxtoks[n.scopeend].end : end};
        r.symbols.push_back(std::move(s));
    }
    for (const IdxRef &u : idxrefs) {
        CheckReference c;
        c.range = span(u.tok, u.tok);
        c.symbol = u.name;
        if (u.snt > 0) {
            // The latest statement or step before the use that stored it.
            for (int i = static_cast<int>(idxitems.size()) - 1; i >= 0; i--) {
                const IdxItem &it = idxitems[i];
                if (it.snt == u.snt && it.last >= it.first && it.last < u.tok &&
                    it.kind == IDX_STATEMENT) {
                    c.target = span(it.first, it.last);
                    break;
                }
            }
        }
        r.references.push_back(c);
    }
    // The environ and the body, each with its items.
    int environ = -1, begin = -1;
    for (int i = 0; i < ntoks && begin < 0; i++) {
        if (environ < 0 && is(i, TK_ENVIRON))
            environ = i;
        else if (environ >= 0 && is(i, TK_BEGIN))
            begin = i;
    }
    if (environ < 0)
        return;
    CheckOutline env;
    env.kind = OUTLINE_ENVIRON;
    env.range = {idxtoks[environ].start,
                 begin >= 0 ? idxtoks[begin - 1].end : idxtoks[ntoks - 1].end};
    CheckOutline body;
    body.kind = OUTLINE_BEGIN;
    if (begin >= 0)
        body.range = {idxtoks[begin].start, idxtoks[ntoks - 1].end};
    for (int i : idxtop) {
        const IdxItem &it = idxitems[i];
        bool inbody = begin >= 0 && it.first > begin;
        outline(i, inbody ? body.children : env.children);
    }
    r.outline.push_back(std::move(env));
    if (begin >= 0)
        r.outline.push_back(std::move(body));
}

} // namespace quor
