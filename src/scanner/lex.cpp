// The scanner: characters of the input text to tokens.  At each point the
// rule that matches the longest prefix of the remaining input wins, and
// among rules of the same length the earlier one:
//   1-3  "!!", "**" or "==" and the rest of the line, with its line end
//   4-6  a blank, a tab, a line end
//   7-33 the keywords
//   34   letters, digits, underscores, then any number of apostrophes
//   35   "<>"
//   36-44 : ; & ( ) [ ] , =
//   45   any other single character
// A line end is a line feed, or a carriage return directly followed by a
// line feed.
#include "scanner.h"

#include "../driver/driver.h"

#include <climits>

Token yylval;
int lineno = 1;
int columnno = 0;

static long lexpos = 0;  // next byte of intext to scan

// The last search for a line end (nextlineend below).
static const char *endtext = nullptr;  // the input it was made in
static long endfrom = 0;               // where it started
static long endat = -1;                // the line end it found

void lexrestart()
{
    endtext = nullptr;
    lexpos = 0;
    lineno = 1;
    columnno = 0;
}

struct Keyword {
    const char *text;
    int len;
    int code;
    int kind;
};

#define KW(text, code, kind) {text, static_cast<int>(sizeof(text)) - 1, code, kind}

// In rule order, which is also by length.
static constexpr Keyword keywords[] = {
    KW("be", TK_BE, 26),
    KW("by", TK_BY, 7),
    KW("or", TK_OR, 31),
    KW("st", TK_ST, 35),
    KW("ex", TK_EX, 36),
    KW("and", TK_AND, 40),
    KW("end", TK_END, 3),
    KW("for", TK_FOR, FORSY),
    KW("iff", TK_IFF, 32),
    KW("let", TK_LET, 4),
    KW("not", TK_NOT, NOTSY),
    KW("now", TK_NOW, 2),
    KW("such", TK_SUCH, 39),
    KW("that", TK_THAT, 47),
    KW("thus", TK_THUS, 41),
    KW("being", TK_BEING, 25),
    KW("begin", TK_BEGIN, 18),
    KW("given", TK_GIVEN, 24),
    KW("holds", TK_HOLDS, 34),
    KW("proof", TK_PROOF, 37),
    KW("assume", TK_ASSUME, 38),
    KW("thesis", TK_THESIS, 45),
    KW("environ", TK_ENVIRON, 17),
    KW("implies", TK_IMPLIES, 33),
    KW("reserve", TK_RESERVE, 23),
    KW("consider", TK_CONSIDER, 5),
    KW("contradiction", TK_CONTRADICTION, 44),
};

constexpr int NKEYWORDS = sizeof keywords / sizeof keywords[0];
constexpr int MAXKWLEN = 13;  // "contradiction"

static constexpr bool bylength()
{
    for (int i = 1; i < NKEYWORDS; i++)
        if (keywords[i].len < keywords[i - 1].len || keywords[i].len > MAXKWLEN)
            return false;
    return true;
}
static_assert(bylength(), "the keyword index needs the keywords ordered by length");

// The keywords of each length: entries from .. to - 1 of the table.
struct KeywordRange {
    int from, to;
};
struct KeywordIndex {
    KeywordRange bylen[MAXKWLEN + 1];
};
static constexpr KeywordIndex makekwindex()
{
    KeywordIndex x{};
    for (int i = NKEYWORDS - 1; i >= 0; i--) {
        KeywordRange &r = x.bylen[keywords[i].len];
        if (r.to == 0)
            r.to = i + 1;
        r.from = i;
    }
    return x;
}
static constexpr KeywordIndex kwindex = makekwindex();

// The keyword a whole word of len characters spells, nullptr for none.
static const Keyword *findkeyword(const char *text, long len)
{
    if (len < 2 || len > MAXKWLEN)
        return nullptr;
    const KeywordRange &r = kwindex.bylen[len];
    for (int i = r.from; i < r.to; i++) {
        const Keyword &k = keywords[i];
        if (k.text[0] != text[0] || k.text[1] != text[1])
            continue;
        int j = 2;
        while (j < len && k.text[j] == text[j])
            j++;
        if (j == len)
            return &k;
    }
    return nullptr;
}

// Punctuation of rules 36 to 44; kind -1 leaves the previous kind.
struct Punct {
    char c;
    int code;
    int kind;
};
static const Punct puncts[] = {
    {':', TK_COLON, -1},
    {';', TK_SEMICOLON, 28},
    {'&', TK_AMP, CONJSY},
    {'(', TK_LPAREN, 19},
    {')', TK_RPAREN, 20},
    {'[', TK_LBRACKET, 21},
    {']', TK_RBRACKET, 22},
    {',', TK_COMMA, 27},
    {'=', TK_EQUAL, EQUALSY},
};

static unsigned char at(long p)
{
    return static_cast<unsigned char>(intext[p]);
}

// Length of the line end at p: 1 for a line feed, 2 for a carriage return
// and line feed, 0 when no line end starts at p.
static int lineend(long p)
{
    if (p >= inlen)
        return 0;
    if (at(p) == '\n')
        return 1;
    if (at(p) == '\r' && p + 1 < inlen && at(p + 1) == '\n')
        return 2;
    return 0;
}

// The first line end at or after p, inlen when there is none.  The last
// search is remembered: every start between its starting point and the
// line end it found has the same answer.  Without this, a run of marker
// characters on a last line without a line end ("!!!!..." scanned one
// character at a time while errors are dropped) would search to the end of
// the input once per character.
static long nextlineend(long p)
{
    if (endtext != intext || p < endfrom || p > endat) {
        long q = p;
        while (q < inlen && lineend(q) == 0)
            q++;
        endtext = intext;
        endfrom = p;
        endat = q;
    }
    return endat;
}

// The comment rules: from p, two marker characters, then anything up to
// and including a line end.  Returns the length matched, 0 when the line
// has no line end (then the rule does not match at all).
static long commentlength(long p)
{
    long q = nextlineend(p + 2);
    if (q >= inlen)
        return 0;
    return q + lineend(q) - p;
}

static bool idchar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_';
}

// Keyword and punctuation position: the token begins in the next column and
// uses width columns.
static void place(const char *text, int len, int width)
{
    columnno++;
    yylval.column = columnno;
    columnno = columnno - 1 + width;
    yylval.line = lineno;
    setname(&yylval, text, len);
}

int yylex()
{
    for (;;) {
        if (lexpos >= inlen) {
            yywrap();
            return TK_EOF;
        }
        long p = lexpos;
        unsigned char c = at(p);

        // Rules 1 to 3: comment lines.
        if (p + 1 < inlen && ((c == '!' && at(p + 1) == '!') || (c == '*' && at(p + 1) == '*') ||
                              (c == '=' && at(p + 1) == '='))) {
            long len = commentlength(p);
            if (len > 0) {
                if (c != '=' && columnno != 0)
                    recorderr(0, lineno, columnno);
                lexpos += len;
                lineno++;
                columnno = 0;
                continue;
            }
        }
        // Rules 4 to 6: blank, tab, line end.
        if (c == ' ') {
            lexpos++;
            columnno++;
            continue;
        }
        if (c == '\t') {
            lexpos++;
            columnno = 8 * (columnno / 8 + 1);
            continue;
        }
        if (int n = lineend(p)) {
            lexpos += n;
            lineno++;
            columnno = 0;
            continue;
        }
        // Rules 7 to 34: a keyword is a whole word without apostrophes;
        // anything longer is an identifier.
        if (idchar(c)) {
            long q = p;
            while (q < inlen && idchar(at(q)))
                q++;
            long word = q - p;
            while (q < inlen && at(q) == '\'')
                q++;
            const char *text = intext + p;
            lexpos = q;
            if (q - p == word) {
                if (const Keyword *k = findkeyword(text, word)) {
                    place(text, static_cast<int>(word), static_cast<int>(word));
                    yylval.idnbr = -1;
                    yylval.kind = k->kind;
                    return k->code;
                }
            }
            long len = q - p;
            return screen(text, len > INT_MAX ? INT_MAX : static_cast<int>(len));
        }
        // Rule 35: "<>".
        if (c == '<' && p + 1 < inlen && at(p + 1) == '>') {
            lexpos += 2;
            place(intext + p, 2, 2);
            yylval.kind = 30;
            return TK_NE;
        }
        // Rules 36 to 44.
        lexpos++;
        for (const Punct &k : puncts) {
            if (c == static_cast<unsigned char>(k.c)) {
                place(intext + p, 1, 1);
                if (k.kind != -1)
                    yylval.kind = k.kind;
                return k.code;
            }
        }
        // Rule 45: the character's own code; a NUL byte must not read as end
        // of input, so it has a code of its own.
        place(intext + p, 1, 1);
        return c == 0 ? TK_NULBYTE : c;
    }
}
