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

#include <climits>
#include <cstring>

namespace quor {

const char *intext = nullptr;
long inlen = 0;
Token yylval;
long tokstart = 0;
long tokend = 0;
long lineno = 1;
long columnno = 0;

static long lexpos = 0; // next byte of intext to scan

// The last search for a line end (nextlineend below).
static const char *endtext = nullptr; // the input it was made in
static long endfrom = 0;              // where it started
static long endat = -1;               // the line end it found

void lexrestart()
{
    textoffsetreset();
    endtext = nullptr;
    endfrom = 0;
    endat = -1;
    lexpos = 0;
    lineno = 1;
    columnno = 0;
}

void resetscanner()
{
    lexrestart();
    identreset();
    memset(idents, 0, sizeof idents);
    yylval = Token{};
    tokstart = 0;
    tokend = 0;
}

struct Keyword {
    const char *text;
    int len;
    int code;
    int kind;
};

#define KW(text, code, kind)                                                                       \
    {                                                                                              \
        text, static_cast<int>(sizeof(text)) - 1, code, kind                                       \
    }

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

// The keywords by the side hash of their characters (sidehash, the hash
// the scanner makes of every word as it reads it), open addressed: a word
// is looked for from the entry of its hash on up to the first empty one,
// and its text compared only where the whole hash agrees.
constexpr int KWINDEXSIZE = 256; // a power of two, many times the keywords
static_assert(NKEYWORDS < KWINDEXSIZE && NKEYWORDS < 127);
struct KeywordIndex {
    unsigned hash[KWINDEXSIZE];
    signed char keyword[KWINDEXSIZE]; // entry of keywords plus 1, 0 for none
};
static constexpr KeywordIndex makekwindex()
{
    KeywordIndex x{};
    for (int i = 0; i < NKEYWORDS; i++) {
        unsigned h = SIDEHASHSTART;
        for (int j = 0; j < keywords[i].len; j++)
            h = sidehash(h, static_cast<unsigned char>(keywords[i].text[j]));
        unsigned e = h & (KWINDEXSIZE - 1);
        while (x.keyword[e] != 0)
            e = (e + 1) & (KWINDEXSIZE - 1);
        x.hash[e] = h;
        x.keyword[e] = static_cast<signed char>(i + 1);
    }
    return x;
}
static constexpr KeywordIndex kwindex = makekwindex();

// The keyword a whole word of len characters spells, nullptr for none;
// side is the hash of its characters.
static const Keyword *findkeyword(const char *text, long len, unsigned side)
{
    for (unsigned e = side & (KWINDEXSIZE - 1); kwindex.keyword[e] != 0;
         e = (e + 1) & (KWINDEXSIZE - 1)) {
        if (kwindex.hash[e] != side)
            continue;
        const Keyword &k = keywords[kwindex.keyword[e] - 1];
        if (k.len == len && sametext(k.text, text, len))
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
static constexpr Punct puncts[] = {
    {':', TK_COLON, -1},    {';', TK_SEMICOLON, 28}, {'&', TK_AMP, CONJSY},
    {'(', TK_LPAREN, 19},   {')', TK_RPAREN, 20},    {'[', TK_LBRACKET, 21},
    {']', TK_RBRACKET, 22}, {',', TK_COMMA, 27},     {'=', TK_EQUAL, EQUALSY},
};

// What a byte can begin: the scanner looks at the class of the byte at the
// scan point to know which rules can match there.
enum CharClass : unsigned char {
    CC_OTHER, // only rule 45
    CC_ID,    // letters, digits, underscore: rules 7 to 34
    CC_BLANK,
    CC_TAB,
    CC_LF,
    CC_CR,    // a line end before a line feed, else rule 45
    CC_MARK,  // '!', '*', '=': a comment line when doubled, else rule 44 or 45
    CC_LT,    // "<>", else rule 45
    CC_PUNCT, // rules 36 to 43
};
// With the class, what the byte is as a token of its own (rules 36 to 45):
// its code and kind.
struct CharInfo {
    unsigned char cls;
    signed char kind; // -1 leaves the previous kind
    short code;
};
struct CharTable {
    CharInfo of[256];
};
static constexpr CharTable makechars()
{
    CharTable t{};
    for (int c = 0; c < 256; c++) {
        bool id =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        // rule 45: the character's own code; a NUL byte must not read as
        // end of input
        t.of[c] = {id ? CC_ID : CC_OTHER, -1, static_cast<short>(c == 0 ? TK_NULBYTE : c)};
    }
    for (const Punct &x : puncts)
        t.of[static_cast<unsigned char>(x.c)] = {CC_PUNCT, static_cast<signed char>(x.kind),
                                                 static_cast<short>(x.code)};
    t.of[static_cast<unsigned char>(' ')].cls = CC_BLANK;
    t.of[static_cast<unsigned char>('\t')].cls = CC_TAB;
    t.of[static_cast<unsigned char>('\n')].cls = CC_LF;
    t.of[static_cast<unsigned char>('\r')].cls = CC_CR;
    t.of[static_cast<unsigned char>('!')].cls = CC_MARK;
    t.of[static_cast<unsigned char>('*')].cls = CC_MARK;
    t.of[static_cast<unsigned char>('=')].cls = CC_MARK;
    t.of[static_cast<unsigned char>('<')].cls = CC_LT;
    return t;
}
static constexpr CharTable chars = makechars();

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

// Keyword and punctuation position: the token begins in the next column and
// uses width columns.
static void place(const char *text, int len, int width)
{
    columnno++;
    yylval.column = columnno;
    columnno = columnno - 1 + width;
    yylval.line = lineno;
    // The name is the first NAMELEN - 1 characters.  When the NAMELEN
    // bytes from the token on lie within the input and the NUL after it,
    // they go into the name in one piece, which then ends after the
    // token's own characters.
    if (intext + inlen - text >= NAMELEN - 1) {
        memcpy(yylval.name, text, NAMELEN);
        yylval.name[len < NAMELEN - 1 ? len : NAMELEN - 1] = '\0';
    } else {
        setname(&yylval, text, len);
    }
}

// A single character of rules 36 to 45 at p.
static int single(long p, unsigned char c)
{
    lexpos = p + 1;
    columnno++;
    yylval.column = columnno;
    yylval.line = lineno;
    yylval.name[0] = static_cast<char>(c);
    yylval.name[1] = '\0';
    const CharInfo &info = chars.of[c];
    if (info.kind != -1)
        yylval.kind = info.kind;
    return info.code;
}

// Rules 7 to 34 at p: a keyword is a whole word without apostrophes;
// anything longer is an identifier.  The word's hash is made as its
// characters are read.  The runs end at the NUL byte after the input at
// the latest, which is no identifier character.
static int word(long p)
{
    long q = p;
    unsigned side = SIDEHASHSTART;
    unsigned char d = at(q);
    do {
        side = sidehash(side, d);
        d = at(++q);
    } while (chars.of[d].cls == CC_ID);
    long wordlen = q - p;
    while (d == '\'') {
        side = sidehash(side, d);
        d = at(++q);
    }
    const char *text = intext + p;
    lexpos = q;
    long len = q - p;
    if (len > INT_MAX)
        len = INT_MAX;
    place(text, static_cast<int>(len), static_cast<int>(len));
    yylval.idnbr = -1;
    if (len == wordlen) {
        if (const Keyword *k = findkeyword(text, wordlen, side)) {
            yylval.kind = k->kind;
            return k->code;
        }
    }
    yylval.kind = IDENT;
    yylval.idnbr = identnumber(text, static_cast<int>(len), side);
    return TK_IDENT;
}

// The input ends with a NUL byte after its last one (intext[inlen]), which
// belongs to no run the loops below follow; the tests against inlen keep
// a NUL inside the text from being taken for the end and the end for
// anything else.
static int scan();

int yylex()
{
    int code = scan();
    tokend = lexpos;
    return code;
}

static int scan()
{
    long p = lexpos; // the scan point, kept here over blanks and line ends
    for (;;) {
        tokstart = p;
        if (p >= inlen) {
            lexpos = p;
            return TK_EOF;
        }
        unsigned char c = at(p);
        switch (chars.of[c].cls) {
        case CC_ID: return word(p);
        case CC_BLANK: { // rule 4, for a whole run of blanks
            long q = p + 1;
            while (at(q) == ' ')
                q++;
            columnno += q - p;
            p = q;
            continue;
        }
        case CC_TAB: // rule 5
            p++;
            columnno = aftertab(columnno);
            continue;
        case CC_LF: // rule 6
            p++;
            lineno++;
            columnno = 0;
            continue;
        case CC_CR:
            if (lineend(p) == 0)
                return single(p, c);
            p += 2;
            lineno++;
            columnno = 0;
            continue;
        case CC_MARK: // rules 1 to 3: comment lines
            if (p + 1 < inlen && at(p + 1) == c) {
                long len = commentlength(p);
                if (len > 0) {
                    if (c != '=' && columnno != 0) {
                        if (explaining)
                            notenext(c == '!' ? "\"!!\" begins a comment only at the start of a "
                                                "line (the lines a listing adds); a comment "
                                                "elsewhere begins with \"==\""
                                              : "\"**\" begins a comment only at the start of a "
                                                "line (the lines a listing adds); a comment "
                                                "elsewhere begins with \"==\"");
                        recorderr(ERR_SYNTAX, lineno, columnno);
                    }
                    p += len;
                    lineno++;
                    columnno = 0;
                    continue;
                }
            }
            return single(p, c);
        case CC_LT: // rule 35: "<>"
            if (p + 1 < inlen && at(p + 1) == '>') {
                lexpos = p + 2;
                place(intext + p, 2, 2);
                yylval.kind = 30;
                return TK_NE;
            }
            return single(p, c);
        default: return single(p, c);
        }
    }
}

long tokenlength(long p)
{
    if (p < 0 || p >= inlen)
        return 0;
    unsigned char c = at(p);
    long q = p + 1;
    if (chars.of[c].cls == CC_ID) {
        while (q < inlen && chars.of[at(q)].cls == CC_ID)
            q++;
        while (q < inlen && at(q) == '\'')
            q++;
    } else if (c == '<' && q < inlen && at(q) == '>') {
        q++;
    }
    return q - p;
}

} // namespace quor
