// What a syntax error was expected to be: the tokens the parse tables take
// in the state where the error was met, written as the user types them,
// the many ways a sentence begins said in two words, and a handful at most.
#include "parser.h"

#include "../scanner/scanner.h"

#include <string>

namespace quor {

namespace
{

struct Spelling {
    int code;
    const char *text;
};

// In the order a reader is told them: what ends or continues the sentence
// or statement first, the keywords of the steps after them.
constexpr Spelling spellings[] = {
    {TK_SEMICOLON, "\";\""},
    {TK_AMP, "\"&\""},
    {TK_OR, "\"or\""},
    {TK_IMPLIES, "\"implies\""},
    {TK_IFF, "\"iff\""},
    {TK_BY, "\"by\""},
    {TK_PROOF, "\"proof\""},
    {TK_END, "\"end\""},
    {TK_RPAREN, "\")\""},
    {TK_RBRACKET, "\"]\""},
    {TK_LBRACKET, "\"[\""},
    {TK_COMMA, "\",\""},
    {TK_COLON, "\":\""},
    {TK_EQUAL, "\"=\""},
    {TK_NE, "\"<>\""},
    {TK_HOLDS, "\"holds\""},
    {TK_ST, "\"st\""},
    {TK_BE, "\"be\""},
    {TK_BEING, "\"being\""},
    {TK_SUCH, "\"such\""},
    {TK_THAT, "\"that\""},
    {TK_IDENT, "an identifier"},
    {TK_NOT, "\"not\""},
    {TK_LPAREN, "\"(\""},
    {TK_CONTRADICTION, "\"contradiction\""},
    {TK_THESIS, "\"thesis\""},
    {TK_FOR, "\"for\""},
    {TK_EX, "\"ex\""},
    {TK_LET, "\"let\""},
    {TK_ASSUME, "\"assume\""},
    {TK_THUS, "\"thus\""},
    {TK_CONSIDER, "\"consider\""},
    {TK_NOW, "\"now\""},
    {TK_RESERVE, "\"reserve\""},
    {TK_GIVEN, "\"given\""},
    {TK_BEGIN, "\"begin\""},
    {TK_ENVIRON, "\"environ\""},
    {TK_EOF, "the end of the text"},
};
constexpr int NSPELLINGS = sizeof spellings / sizeof spellings[0];

// The tokens a sentence may begin with; without "for" and "ex" they are
// the beginnings of a literal.
constexpr int SENTENCESTARTS[] = {TK_IDENT,  TK_NOT, TK_LPAREN, TK_CONTRADICTION,
                                  TK_THESIS, TK_FOR, TK_EX};
constexpr int NSTARTS = sizeof SENTENCESTARTS / sizeof SENTENCESTARTS[0];
constexpr int NLITERALSTARTS = NSTARTS - 2;

constexpr int HANDFUL = 6; // alternatives named; more are "..."

constexpr const char *SENTENCEGROUP = "a sentence";
constexpr const char *LITERALGROUP = "a sentence without a quantifier (put one in parentheses)";
constexpr const char *ANDHINT = "; a conjunction is written with \"&\"";

constexpr int length(const char *s)
{
    return static_cast<int>(std::char_traits<char>::length(s));
}

// The longest text describeexpected can write: "expected ", a handful of
// the longest alternative, each after the longer separator, ", ...", the
// hint on "and", and the NUL.
constexpr int longestexpected()
{
    int longest =
        length(LITERALGROUP) > length(SENTENCEGROUP) ? length(LITERALGROUP) : length(SENTENCEGROUP);
    for (const Spelling &s : spellings)
        longest = length(s.text) > longest ? length(s.text) : longest;
    return length("expected ") + HANDFUL * (longest + length(" or ")) + length(", ...") +
           length(ANDHINT) + 1;
}
static_assert(longestexpected() <= EXPECTEDSIZE, "an expected-token list could be cut");

bool has(const int *codes, int n, int code)
{
    for (int i = 0; i < n; i++)
        if (codes[i] == code)
            return true;
    return false;
}

struct Out {
    char *p;
    int size;
    int len;
};

void add(Out &o, const char *s)
{
    for (; *s != '\0' && o.len < o.size - 1; s++)
        o.p[o.len++] = *s;
    o.p[o.len] = '\0';
}

} // namespace

int describeexpected(const int *codes, int n, int got, char *out, int size)
{
    if (out == nullptr || size <= 0)
        return 0;
    Out o{out, size, 0};
    out[0] = '\0';
    int starts = 0;
    for (int k = 0; k < NSTARTS; k++)
        starts += has(codes, n, SENTENCESTARTS[k]) ? 1 : 0;
    const char *group = nullptr;
    int grouped = 0; // the starts the group stands for
    if (starts == NSTARTS) {
        group = SENTENCEGROUP;
        grouped = NSTARTS;
    } else if (starts == NLITERALSTARTS && !has(codes, n, TK_FOR) && !has(codes, n, TK_EX)) {
        group = LITERALGROUP;
        grouped = NLITERALSTARTS;
    }
    const char *said[HANDFUL + 1];
    int cnt = 0;
    bool more = false;
    for (int i = 0; i < NSPELLINGS; i++) {
        const Spelling &s = spellings[i];
        bool ingroup = false;
        for (int k = 0; k < grouped && !ingroup; k++)
            ingroup = SENTENCESTARTS[k] == s.code;
        if (ingroup) {
            if (s.code != TK_IDENT)
                continue;
            // the group stands where the identifier would
        }
        if (!has(codes, n, s.code))
            continue;
        if (cnt == HANDFUL) {
            more = true;
            break;
        }
        said[cnt++] = ingroup ? group : s.text;
    }
    if (cnt == 0)
        return 0;
    add(o, "expected ");
    for (int i = 0; i < cnt; i++) {
        if (i > 0)
            add(o, i + 1 == cnt && !more ? " or " : ", ");
        add(o, said[i]);
    }
    if (more)
        add(o, ", ...");
    if (got == TK_AND)
        add(o, ANDHINT);
    return o.len;
}

} // namespace quor
