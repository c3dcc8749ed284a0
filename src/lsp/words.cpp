// The words of a text as the scanner reads them, for the requests that look
// at the text itself: comments, keywords, identifiers and punctuation.
#include "requests.h"

#include <algorithm>
#include <array>

namespace lsp
{

namespace
{

// Not in sorted order ("contradiction" is last), hence the linear search in keyword. The array
// size must grow with each word added.
constexpr std::array<std::string_view, 27> keywords = {
    "and",    "assume",   "be",   "begin", "being",   "by",   "consider",      "end",  "environ",
    "ex",     "for",      "given", "holds", "iff",    "implies", "let", "not",          "now",
    "or",     "proof",    "reserve", "st", "such",    "that", "thesis", "thus", "contradiction"};

// Plain ASCII ranges, so the locale has no say and bytes from 0x80 up are punctuation.
bool wordchar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

bool keyword(std::string_view w)
{
    return std::find(keywords.begin(), keywords.end(), w) != keywords.end();
}

// Yields disjoint half-open ranges in text order; each turn of the loop advances i by at least one
// byte.
std::vector<Lexeme> lexemes(std::string_view t)
{
    std::vector<Lexeme> out;
    long n = static_cast<long>(t.size());
    long linestart = 0;
    for (long i = 0; i < n;) {
        char c = t[i];
        if (c == '\n') {
            i++;
            linestart = i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            i++;
            continue;
        }
        // "==" opens a comment anywhere, "!!" and "**" only at the first byte of a line: "a ** b"
        // gives two "*" marks.
        bool mark = (c == '=' || c == '!' || c == '*') && i + 1 < n && t[i + 1] == c &&
                    (c == '=' || i == linestart);
        if (mark) {
            long e = i;
            while (e < n && t[e] != '\n' && t[e] != '\r')
                e++;
            out.push_back({i, e, Lex::comment});
            i = e;
            continue;
        }
        if (wordchar(c)) {
            long e = i;
            while (e < n && wordchar(t[e]))
                e++;
            // Primes only end a word: x'' is one word, x'y is x' and then y, and for' is no
            // keyword.
            while (e < n && t[e] == '\'')
                e++;
            out.push_back({i, e, keyword(t.substr(i, e - i)) ? Lex::keyword : Lex::word});
            i = e;
            continue;
        }
        long e = i + 1;
        if (c == '<' && e < n && t[e] == '>')
            e++;
        // a character of several bytes is one piece of punctuation
        while (e < n && (static_cast<unsigned char>(t[e]) & 0xC0) == 0x80)
            e++;
        out.push_back({i, e, Lex::punct});
        i = e;
    }
    return out;
}

// Scans from the line's start up to off, so the line-start marks are recognised and the rest of
// the text costs nothing. Both characters of a mark must lie before off: between the two signs of
// "==" the answer is still false.
bool incomment(std::string_view t, long off)
{
    long start = off;
    while (start > 0 && t[start - 1] != '\n')
        start--;
    for (const Lexeme &l : lexemes(t.substr(start, static_cast<size_t>(off - start))))
        if (l.kind == Lex::comment)
            return true;
    return false;
}

} // namespace lsp
