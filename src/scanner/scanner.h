// Scanner: characters to tokens with line and column, comment lines,
// keywords, and the identifier table that numbers every identifier.
#pragma once

#include "../containers/containers.h"
#include "../driver/errors.h"
#include <quorliand/columns.h>

namespace quor {

// Token codes returned by yylex.  Any other single character is returned
// as its own code.
enum {
    TK_EOF = 0,
    TK_ERROR = 256,
    TK_IDENT = 257,
    TK_AND = 258,
    TK_ASSUME = 259,
    TK_BE = 260,
    TK_BEGIN = 261,
    TK_BEING = 262,
    TK_BY = 263,
    TK_COLON = 264,
    TK_COMMA = 265,
    TK_AMP = 266,
    TK_CONSIDER = 267,
    TK_CONTRADICTION = 268,
    TK_END = 270,
    TK_ENVIRON = 271,
    TK_EQUAL = 272,
    TK_EX = 273,
    TK_FOR = 274,
    TK_GIVEN = 275,
    TK_HOLDS = 277,
    TK_IFF = 278,
    TK_IMPLIES = 279,
    TK_LET = 280,
    TK_LBRACKET = 281,
    TK_LPAREN = 282,
    TK_NE = 283,
    TK_NOW = 284,
    TK_NOT = 285,
    TK_OR = 286,
    TK_PROOF = 287,
    TK_RESERVE = 288,
    TK_RBRACKET = 289,
    TK_RPAREN = 290,
    TK_SEMICOLON = 291,
    TK_ST = 292,
    TK_SUCH = 293,
    TK_THAT = 294,
    TK_THESIS = 296,
    TK_THUS = 297,
};

// A NUL byte in the text is a character like any other (no rule but the
// last accepts it); it is returned as this code, which no grammar rule
// accepts, so that it is a syntax error and never reads as end of input.
constexpr int TK_NULBYTE = 1;

// The text being scanned: inlen bytes from intext, which a NUL byte
// follows (intext[inlen]); the listing reads the same copy.
extern const char *intext;
extern long inlen;

extern Token yylval;  // the token just scanned
extern long tokstart; // byte offset of its first character in the text
extern long tokend;   // and of the byte after its last
extern long lineno;   // current input line, from 1
extern long columnno; // columns used on the current line

// Returns the next token code, 0 at end of input; fills yylval.  The
// scanner reads the input text (intext, inlen of driver.h), which a NUL
// byte follows (intext[inlen]).
int yylex();
// Starts the scan again at the first byte of the input text, on line 1.
void lexrestart();
// The number of bytes of the token that begins at byte p of the text, by
// the rules above (0 at or past the end).
long tokenlength(long p);
// The byte offset of the character the scanner places at line and column
// (both from 1, tab stops every 8 columns), -1 when the text has none there.
// The start of the line last asked for is kept, so that nearby positions
// are found without walking the text from its start.
long textoffset(long line, long column);
// Forgets that line start: the text has changed (lexrestart does so).
void textoffsetreset();

// ---- Identifier table ----------------------------------------------------
constexpr int NIDENTS = 257;   // slots of the table
constexpr int POOLSIZE = 3000; // characters of the pool
constexpr int MAXIDLEN = 100;  // characters of one identifier

struct IdentSlot {
    int offset; // 1-based position of the first character in the pool
    int length; // number of characters, 0 for a free slot
};
extern IdentSlot xids[NIDENTS];
extern char idents[POOLSIZE];
extern int identslength;
extern int idcnt;

// The hash of a word's characters, by which the scanner looks a word up
// both among the keywords (lex.cpp) and in the identifier side index
// below; it adds each character as it reads it.
constexpr unsigned SIDEHASHSTART = 2166136261u;
constexpr unsigned sidehash(unsigned h, unsigned char c)
{
    return (h ^ c) * 16777619u;
}

// A side index over the table finds a known identifier without walking
// the probe runs of the table itself, which grow long as it fills: the
// table's hash gives identifiers of the same letters the same start slot.
// Each entry keeps the identifier's whole side hash, so that the text is
// compared only where the hashes agree.  The table decides every
// identifier number; the index only finds the slot faster.
constexpr int SIDESIZE = 1024; // a power of two, four times the slots
struct SideEntry {
    unsigned hash; // sidehash of the identifier's characters
    int slot;      // slot + 1; 0 is an empty entry
};
extern SideEntry sideindex[SIDESIZE];

// Whether a[0..len) and b[0..len) hold the same characters; words are
// short, so they are compared one by one rather than by a library call.
inline bool sametext(const char *a, const char *b, long len)
{
    for (long i = 0; i < len; i++)
        if (a[i] != b[i])
            return false;
    return true;
}

// The slot of the stored identifier text[0..len) whose side hash is hash,
// -1 when it is new.  In line, as the scanner looks up every identifier it
// reads.
inline int knownident(const char *text, int len, unsigned hash)
{
    for (unsigned h = hash & (SIDESIZE - 1); sideindex[h].slot != 0; h = (h + 1) & (SIDESIZE - 1)) {
        if (sideindex[h].hash != hash)
            continue;
        const IdentSlot &s = xids[sideindex[h].slot - 1];
        if (s.length == len && sametext(idents + s.offset - 1, text, len))
            return sideindex[h].slot - 1;
    }
    return -1;
}

// Enters the new identifier text[0..len) whose side hash is side and
// returns its number, 256 plus its slot; one too long to keep, or for
// which the table or the pool has no room, ends the run.  yylval already
// holds its position, name and kind, which such an error is recorded at.
int newident(const char *text, int len, unsigned side);

// The number of the identifier text[0..len) whose side hash is side,
// entered when it is new.
inline int identnumber(const char *text, int len, unsigned side)
{
    if (len <= MAXIDLEN) {
        int known = knownident(text, len, side);
        if (known >= 0)
            return 256 + known;
    }
    return newident(text, len, side);
}

// Looks up or enters the identifier text[0..len) scanned at the current
// position, fills yylval and returns TK_IDENT.
int screen(const char *text, int len);
// Empties the identifier table and its pool.
void identreset();
// Puts the scanner and the identifier table back as a fresh process has them.
void resetscanner();

} // namespace quor
