// Semantic tokens: every word of the text by what it is (keyword, comment,
// label, predicate, type, constant or variable, bound variable), so that a
// client without a grammar highlights it too; and the edit from the tokens
// last sent to the new ones.
#include "requests.h"

#include <algorithm>
#include <unordered_map>

namespace lsp
{

using namespace quor;

namespace
{

// The value is sent as the token's type, an index into the tokenTypes list of
// semantictokenslegend, so the two orders must change together. T_NONE has no name there: encode
// leaves out a lexeme that carries it.
enum Type { T_KEYWORD, T_COMMENT, T_LABEL, T_FUNCTION, T_TYPE, T_VARIABLE, T_PARAMETER, T_NONE };
// Bits by place in tokenModifiers: bit 0 is declaration, bit 1 readonly, so the word that declares
// a constant sends 1 | 2 = 3.
constexpr uint32_t M_DECLARATION = 1, M_READONLY = 2;

std::string_view word(std::string_view t, const Lexeme &l)
{
    return t.substr(static_cast<size_t>(l.start), static_cast<size_t>(l.end - l.start));
}

// The tokens as the protocol encodes them: five numbers each, relative.
std::vector<uint32_t> encode(const DocView &d, const std::vector<Lexeme> &ls,
                             const std::vector<std::pair<int, uint32_t>> &types)
{
    std::vector<uint32_t> data;
    data.reserve(ls.size() * 5);
    std::string_view t = d.text;
    // at only moves forward, so ls must be in text order; the text is then walked once for the
    // whole list.
    long at = 0, line = 0, col = 0; // the position of byte at
    long prevline = 0, prevcol = 0;
    // Counts UTF-16 units unless d.utf8: a continuation byte adds nothing, a lead byte from 0xF0
    // up adds 2 for its surrogate pair, another byte adds 1. A four-byte character thus measures
    // 2, or 4 in UTF-8.
    auto units = [&](long from, long to) {
        long u = 0;
        for (long i = from; i < to; i++) {
            unsigned char c = static_cast<unsigned char>(t[i]);
            if (d.utf8)
                u++;
            else if ((c & 0xC0) != 0x80)
                u += c >= 0xF0 ? 2 : 1;
        }
        return u;
    };
    for (size_t k = 0; k < ls.size(); k++) {
        // Skipping before prevline and prevcol change keeps the next token relative to the last
        // one sent.
        if (types[k].first == T_NONE)
            continue;
        const Lexeme &l = ls[k];
        for (; at < l.start; at++) {
            if (t[at] == '\n') {
                line++;
                col = 0;
            } else {
                unsigned char c = static_cast<unsigned char>(t[at]);
                if (d.utf8)
                    col++;
                else if ((c & 0xC0) != 0x80)
                    col += c >= 0xF0 ? 2 : 1;
            }
        }
        long len = units(l.start, l.end);
        data.push_back(static_cast<uint32_t>(line - prevline));
        // The column is relative only within a line: tokens at 0:4, 0:10 and 2:3 send the pairs 0
        // 4, 0 6 and 2 3.
        data.push_back(static_cast<uint32_t>(line == prevline ? col - prevcol : col));
        data.push_back(static_cast<uint32_t>(len));
        data.push_back(static_cast<uint32_t>(types[k].first));
        data.push_back(types[k].second);
        prevline = line;
        prevcol = col;
    }
    return data;
}

std::vector<uint32_t> compute(const DocView &d)
{
    std::string_view t = d.text;
    const CheckResult &r = d.result;
    std::vector<Lexeme> ls = lexemes(t);
    // the symbol each word declares or uses, by its first byte
    std::unordered_map<long, std::pair<int, bool>> at;
    at.reserve(r.symbols.size() + r.references.size());
    // Symbols go in first, so a reference starting at the same byte replaces the declaration and
    // its flag. References with a negative symbol stay out, and their words are classed by their
    // neighbours alone.
    for (size_t i = 0; i < r.symbols.size(); i++)
        at[r.symbols[i].range.start] = {static_cast<int>(i), true};
    for (const CheckReference &ref : r.references)
        if (ref.symbol >= 0)
            at[ref.range.start] = {ref.symbol, false};
    // the keyword a variable's declaration follows: for and ex bind it
    std::vector<int> binder(r.symbols.size(), -1);
    std::vector<std::pair<int, uint32_t>> types(ls.size(), {T_NONE, 0});
    std::string_view last, before;
    // True from "reserve" to the next ";" or "begin": there the word after "for" is a type, while
    // after a quantifier's "for" it is a variable.
    bool reserving = false;
    for (size_t k = 0; k < ls.size(); k++) {
        const Lexeme &l = ls[k];
        std::string_view w = word(t, l);
        int type = T_NONE;
        uint32_t mods = 0;
        switch (l.kind) {
        case Lex::comment: type = T_COMMENT; break;
        case Lex::keyword: type = T_KEYWORD; break;
        case Lex::punct: break;
        case Lex::word: {
            std::string_view next = k + 1 < ls.size() ? word(t, ls[k + 1]) : std::string_view();
            auto s = at.find(l.start);
            if (next == "[") {
                type = T_FUNCTION;
            } else if (last == "be" || last == "being" || (reserving && last == "for")) {
                type = T_TYPE;
            } else if (s != at.end()) {
                const CheckSymbol &sym = r.symbols[s->second.first];
                mods = s->second.second ? M_DECLARATION : 0;
                switch (sym.kind) {
                case SYM_LABEL: type = T_LABEL; break;
                case SYM_CONSTANT:
                    type = T_VARIABLE;
                    mods |= M_READONLY;
                    break;
                case SYM_RESERVATION: type = T_VARIABLE; break;
                case SYM_VARIABLE: {
                    // Stays -1 until the declaration is met, then holds 1 under "for" or "ex" and
                    // 0 under another keyword. Later uses read what the declaration stored, so
                    // both get the same type.
                    int &b = binder[s->second.first];
                    if (s->second.second) {
                        // back over the list of names to its keyword
                        for (size_t j = k; j-- > 0;) {
                            // "be" and "being" are passed over because they may belong to an
                            // earlier group: in "for x being T, y being U" the walk back from y
                            // passes "being" and stops at "for".
                            std::string_view p = word(t, ls[j]);
                            if (ls[j].kind == Lex::keyword && p != "be" && p != "being") {
                                b = p == "for" || p == "ex" ? 1 : 0;
                                break;
                            }
                        }
                    }
                    type = b == 1 ? T_PARAMETER : T_VARIABLE;
                    break;
                }
                }
            } else if (next == ":" || last == "by" || (last == "," && k >= 2 && types[k - 2].first == T_LABEL)) {
                // Each label lets the next one in: in "by A, B, C", A follows "by", B finds A two
                // lexemes back and C finds B. This needs types[k] stored before the next turn.
                type = T_LABEL;
            } else {
                type = T_VARIABLE;
            }
            break;
        }
        }
        // Comments leave last alone, so a type name still finds its "be" across one.
        if (l.kind != Lex::comment) {
            if (w == "reserve")
                reserving = true;
            else if (w == ";" || w == "begin")
                reserving = false;
            before = last;
            last = w;
        }
        types[k] = {type, mods};
    }
    return encode(d, ls, types);
}

} // namespace

json semantictokenslegend()
{
    return {{"tokenTypes",
             {"keyword", "comment", "label", "function", "type", "variable", "parameter"}},
            {"tokenModifiers", {"declaration", "readonly"}}};
}

json semantictokens(const DocView &d, Extras &x)
{
    std::vector<uint32_t> data = compute(d);
    std::string id = std::to_string(x.nextresult++);
    // The answer takes its copy of data here, before the vector is moved into the store.
    json out = {{"resultId", id}, {"data", data}};
    x.tokens[d.uri] = {id, std::move(data)};
    return out;
}

json semantictokensdelta(const DocView &d, Extras &x, const std::string &previous)
{
    auto it = x.tokens.find(d.uri);
    // Without the tokens the client names there is nothing to compare with, so it gets the full
    // list, under "data" instead of "edits".
    if (it == x.tokens.end() || it->second.first != previous)
        return semantictokens(d, x);
    std::vector<uint32_t> data = compute(d);
    // A reference into the store: the edit must be built before x.tokens[d.uri] is assigned below.
    const std::vector<uint32_t> &old = it->second.second;
    size_t head = 0;
    while (head < old.size() && head < data.size() && old[head] == data[head])
        head++;
    // The tail may use only what the head left over. From 1 1 to 1 1 1 the head is 2 and the tail
    // 0, giving start 2, deleteCount 0 and one number to insert; an unbounded tail of 2 would make
    // deleteCount wrap below zero.
    size_t tail = 0;
    while (tail < old.size() - head && tail < data.size() - head &&
           old[old.size() - 1 - tail] == data[data.size() - 1 - tail])
        tail++;
    json edits = json::array();
    // Offsets count single numbers, not tokens: if only number 7 of 10 differs, head is 7, tail 2
    // and deleteCount 1. Equal lists give no edit, but still a new id.
    if (head != old.size() || head != data.size())
        edits.push_back({{"start", head},
                         {"deleteCount", old.size() - head - tail},
                         {"data", std::vector<uint32_t>(data.begin() + static_cast<long>(head),
                                                        data.end() - static_cast<long>(tail))}});
    std::string id = std::to_string(x.nextresult++);
    x.tokens[d.uri] = {id, std::move(data)};
    return {{"resultId", id}, {"edits", edits}};
}

} // namespace lsp
