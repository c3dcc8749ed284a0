// Scanner: characters to tokens with line and column, comment lines,
// keywords, and the identifier table that numbers every identifier.
#pragma once

#include "../containers/containers.h"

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

extern Token yylval;   // the token just scanned
extern int lineno;     // current input line, from 1
extern int columnno;   // columns used on the current line

// Returns the next token code, 0 at end of input; fills yylval.  The
// scanner reads the input text (intext, inlen of driver.h).
int yylex();
// Starts the scan again at the first byte of the input text, on line 1.
void lexrestart();

// ---- Identifier table ----------------------------------------------------
constexpr int NIDENTS = 257;     // slots of the table
constexpr int POOLSIZE = 3000;   // characters of the pool
constexpr int MAXIDLEN = 100;    // characters of one identifier

struct IdentSlot {
    int offset;  // 1-based position of the first character in the pool
    int length;  // number of characters, 0 for a free slot
};
extern IdentSlot xids[NIDENTS];
extern char idents[POOLSIZE];
extern int identslength;
extern int idcnt;

// The side index's hash of an identifier's characters (ident.cpp): the
// scanner adds each character as it reads it.
constexpr unsigned SIDEHASHSTART = 2166136261u;
constexpr unsigned sidehash(unsigned h, unsigned char c) { return (h ^ c) * 16777619u; }

// Looks up or enters the identifier text[0..len) scanned at the current
// position, fills yylval and returns TK_IDENT.
int screen(const char *text, int len);
// The number of the identifier text[0..len) whose hash is side
// (sidehash over its characters), entered when it is new: 256 plus its
// slot.  yylval already holds its position, name and kind, which an error
// it causes is recorded at.
int identnumber(const char *text, int len, unsigned side);
// Empties the identifier table and its pool (for tests: a run never does).
void identreset();
