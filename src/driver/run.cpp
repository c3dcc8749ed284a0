// The run driver: the per-text initialisation that every `environ`
// repeats, the capacity limits of the variable table, and the two hooks of
// the scanner and the parse driver.
#include "driver.h"
#include "../analyzer/analyzer.h"
#include "../scanner/scanner.h"

#include <cstdio>
#include <cstdlib>

int temperr = 0;
short synterr = 0;

// Indexed by limit number.  Limit 4 bounds nothing and has no error.
const int limitvalue[NLIMITS] = {200, 20, 200, 500, 20, 50, 100, 20, 15};
const int limiterror[NLIMITS] = {113, 114, 115, 103, -1, 130, 140, 118, 105};

static_assert(MAXLABELS == 200 && MAXREFS == 20 && MAXVARS == 200 && MAXSNTS == 500 &&
                  MAXPREDECL == 50 && MAXERRS == 100 && MAXFORS == 20 && MAXPROOFS == 15,
              "the limits must match the tables they bound");

void init_analyzer()
{
    for (int i = 0; i < NLIMITS; i++)
        table->limits[i] = limitvalue[i];
    for (int k = 0; k < 3; k++)
        table->kindcount[k] = 0;
}

void init_environ()
{
    destroy(fsnt);
    fsnt = nullptr;

    nextfree = 0;
    synterr = 0;
    sntcnt = 0;
    restorelabcnt(0);
    restorevarcnt(0);
    predeclcnt = 0;
    // A new text starts from nothing: "_PREVIOUS" must not reach back into
    // the store of the text before it.
    prevsnt = 0;
    temperr = noninfererrs;

    free(table);
    table = static_cast<VarTable *>(calloc(1, sizeof(VarTable)));
    if (table == nullptr) {
        fputs("***MALLOC ERROR - EXITING\n", stdout);
        fflush(stdout);
        exit(EXIT_FATAL);
    }

    fsnt = create(FSNTSIZE);
    clear(fsnt);
    init_analyzer();
}

// Every syntax error is error 0 at the token last scanned; the parser's
// own text is not shown.
void yyerror(const char *)
{
    recorderr(0, yylval.line, yylval.column);
    synterr = 1;
    prevsnt = 0;
}

int yywrap()
{
    return 1;
}
