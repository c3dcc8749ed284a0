// A text's start and the analyzer's state between checks: the
// initialisation that every `environ` repeats, the capacity limits it
// stores in the variable table, and the reset that gives a new check the
// tables of a fresh process.
#include "analyzer.h"
#include "index.h"

#include <cstdlib>

namespace quor {

static_assert(MAXLABELS == limitvalue[LIM_LABELS] && MAXREFS == limitvalue[LIM_REFS] &&
                  MAXVARS == limitvalue[LIM_VARS] && MAXSNTS == limitvalue[LIM_SNTS] &&
                  MAXPREDECL == limitvalue[LIM_PREDECL] && MAXFORS == limitvalue[LIM_FORS] &&
                  MAXPROOFS == limitvalue[LIM_PROOFS],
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
    sntcnt = 0;
    restorelabcnt(0);
    restorevarcnt(0);
    predeclcnt = 0;
    // A new text starts from nothing: "_PREVIOUS" must not reach back into
    // the store of the text before it.
    prevsnt = 0;

    free(table);
    table = static_cast<VarTable *>(calloc(1, sizeof(VarTable)));
    if (table == nullptr)
        nomemory("the variable table");

    fsnt = create(FSNTSIZE);
    clear(fsnt);
    init_analyzer();
}

void releaseanalyzer()
{
    destroy(fsnt);
    fsnt = nullptr;
    free(table);
    table = nullptr;
    resetindex();
    releasetheses();
    releasewarnings();
}

void resetanalyzer()
{
    releaseanalyzer();
    resetproofs();
    resetnames();
    resetsteps();
    resettheses();
    resetwarnings();
    resetstore();
    resetvars();
}

} // namespace quor
