// The identifier table: every identifier of the run gets a number, 256
// plus its slot in an open-addressing hash table of 257 slots, so that the
// rest of the system compares identifiers by number.  The texts are kept
// back to back in one character pool.  Neither the table nor the pool is
// ever reset: an identifier keeps its number through all texts of a run.
#include "scanner.h"

#include "../driver/driver.h"

#include <cstring>

IdentSlot xids[NIDENTS];
char idents[POOLSIZE];
int identslength = 0;
int idcnt = 255;  // stored identifiers plus 255

static bool sameident(const IdentSlot &s, const char *text, int len)
{
    return s.length == len && memcmp(idents + s.offset - 1, text, len) == 0;
}

int screen(const char *text, int len)
{
    columnno++;
    yylval.column = columnno;
    columnno = columnno - 1 + len;
    yylval.line = lineno;
    yylval.idnbr = -1;
    setname(&yylval, text, len);
    yylval.kind = IDENT;

    if (len > MAXIDLEN) {
        recorderr(112, yylval.line, yylval.column);
        stoprun();
    }

    int sum = 0;
    for (int i = 0; i < len; i++)
        sum += static_cast<unsigned char>(text[i]);
    int start = sum * len % NIDENTS;
    int slot = start;
    yylval.idnbr = 256 + slot;
    bool full = false;
    while (xids[slot].length != 0) {
        if (sameident(xids[slot], text, len))
            return TK_IDENT;
        slot = (slot + 1) % NIDENTS;
        yylval.idnbr = 256 + slot;
        if (slot == start) {
            full = true;
            break;
        }
    }

    if (full) {
        recorderr(111, yylval.line, yylval.column);
        stoprun();
    }
    if (identslength + len > POOLSIZE) {
        recorderr(112, yylval.line, yylval.column);
        stoprun();
    }
    memcpy(idents + identslength, text, len);
    idcnt++;
    xids[slot].offset = identslength + 1;
    xids[slot].length = len;
    identslength += len;
    return TK_IDENT;
}
