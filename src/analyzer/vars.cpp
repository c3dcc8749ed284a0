// The variable table: declarations of bound variables, constants and let
// variables, reservations of default types, resolution of terms, and the
// scopes of quantifiers.
#include <cstdio>
#include <cstring>

#include "analyzer.h"
#include "index.h"
#include "newest.h"

#include "../scanner/scanner.h"

namespace quor {

VarTable *table = nullptr;
int varcnt = 0;
int predeclcnt = 0;
int type = 0;
int constnbr = 0;
int forcnt = 0;
ScopeSave tempfor[MAXFORS + 1];
int type1 = 0, type2 = 0;

namespace
{

int &kindcount(int kind)
{
    // Only the three variable kinds are ever counted.
    if (kind < BOUND || kind > DECLARED)
        stoprun();
    return table->kindcount[kind - BOUND];
}

Token *element(TokenList *l, int i)
{
    if (i < 0 || i >= l->index->size)
        stoprun();
    return &l->elements[i];
}

NewestIndex newestvar; // the newest variable of each identifier

// The newest visible entry of identifier idnbr, 0 when there is none.
int findvar(int idnbr)
{
    int *h = newestvar.of(idnbr);
    if (h != nullptr && *h >= 1 && *h <= varcnt && table->vars[*h].idnbr == idnbr)
        return *h;
    table->vars[0].idnbr = idnbr; // the sentinel ends the walk
    int j = varcnt;
    while (table->vars[j].idnbr != idnbr)
        --j;
    if (h != nullptr && j > 0)
        *h = j;
    return j;
}

} // namespace

// The variable table itself is freed by releaseanalyzer, which runs first.
void resetvars()
{
    varcnt = 0;
    predeclcnt = 0;
    type = 0;
    constnbr = 0;
    forcnt = 0;
    memset(tempfor, 0, sizeof tempfor);
    type1 = type2 = 0;
    newestvar = NewestIndex{};
}

void restorevarcnt(int n)
{
    idxvarsend(n, varcnt);
    newestvar.restore(varcnt, n);
    varcnt = n;
}

void add1var(TokenList *l, int index, int type, int kind)
{
    Token *t = element(l, index);
    int &count = kindcount(kind);
    ++count;
    if (kind == BOUND && count > MAXBOUND) {
        recorderr(ERR_BOUND, t->line, t->column);
        stoprun();
    }
    if (varcnt >= MAXVARS)
        limitstop(LIM_VARS);
    nindex(&varcnt, LIM_VARS);
    VarEntry &v = table->vars[varcnt];
    v.kind = static_cast<signed char>(kind);
    v.idnbr = t->idnbr;
    v.type = type;
    v.nbr = count;
    v.line = t->line;
    newestvar.set(v.idnbr, varcnt);
    idxvar(*t, kind, type, varcnt);
    // From here on the declared variable's token carries its type.
    t->idnbr = type;
}

void addvars(TokenList *l, int first, Token typetok, int kind)
{
    for (int i = first; i >= 0; i = next(i, l))
        add1var(l, i, typetok.idnbr, kind);
}

// Untyped variables take the type of their latest reservation.
void addpre(int first, int kind)
{
    for (int i = first; i >= 0; i = next(i, fsnt)) {
        Token t = cont(i, fsnt);
        int j = predeclcnt;
        while (j > 0 && table->predecl[j].idnbr != t.idnbr)
            --j;
        if (j == 0) {
            recorderr(ERR_NOTYPE, t.line, t.column);
            add1var(fsnt, i, -1, kind);
        } else {
            markreserve(j);
            add1var(fsnt, i, table->predecl[j].type, kind);
        }
    }
}

void resvars(int first, Token typetok)
{
    for (int i = first; i >= 0; i = next(i, fsnt)) {
        if (predeclcnt >= MAXPREDECL)
            limitstop(LIM_PREDECL);
        nindex(&predeclcnt, LIM_PREDECL);
        notereserve(predeclcnt, cont(i, fsnt));
        table->predecl[predeclcnt].idnbr = cont(i, fsnt).idnbr;
        table->predecl[predeclcnt].type = typetok.idnbr;
        idxreserve(cont(i, fsnt), typetok.idnbr);
    }
}

// Resolves each term to the newest visible variable of its name; returns
// the type of the last term, -1 when it is undeclared.
int args(int first)
{
    int result = -1;
    for (int i = first; i >= 0; i = next(i, fsnt)) {
        Token *t = element(fsnt, i);
        int j = findvar(t->idnbr);
        table->vars[0].idnbr = 0;
        if (j == 0) {
            int entry = recorded() + 1;
            recorderr(ERR_UNDECLARED, t->line, t->column);
            noteundeclaredobject(entry, *t);
            result = -1;
        } else {
            idxvarref(*t, j);
            t->kind = table->vars[j].kind;
            t->idnbr = table->vars[j].nbr;
            result = table->vars[j].type;
        }
    }
    return result;
}

void makefor(int first)
{
    for (int i = first; i >= 0; i = next(i, fsnt))
        element(fsnt, i)->kind = FORSY;
}

// The constants a consider introduced (numbered above base) become the
// bound variables 1..n of its existential sentence; bound variables of
// quantifiers inside move up behind them.
void addscope(int vars, int body, int base)
{
    int n = vars >= 0 ? size(vars, fsnt) : 0;
    for (int i = body; i >= 0; i = next(i, fsnt)) {
        Token *t = element(fsnt, i);
        if (t->kind == CONSTANT && t->idnbr > base) {
            t->kind = BOUND;
            t->idnbr -= base;
        } else if (t->kind == BOUND) {
            t->idnbr += n;
        }
    }
}

void cleanup_for()
{
    forcnt = 0;
    table->kindcount[BOUND - BOUND] = 0;
}

void openscope()
{
    if (forcnt >= MAXFORS)
        limitstop(LIM_FORS);
    nindex(&forcnt, LIM_FORS);
    tempfor[forcnt].boundcnt = table->kindcount[BOUND - BOUND];
    tempfor[forcnt].varcnt = varcnt;
}

void closescope()
{
    if (forcnt >= 1 && forcnt <= MAXFORS) {
        restorevarcnt(tempfor[forcnt].varcnt);
        table->kindcount[BOUND - BOUND] = tempfor[forcnt].boundcnt;
    }
    dindex(&forcnt);
}

void ptable()
{
    static const char *const kinds[] = {"Bound", "Constant", "Declared"};
    std::fprintf(stderr, "VARIABLE COUNT: %d\n", varcnt);
    for (int i = 1; i <= varcnt && i <= MAXVARS; ++i) {
        const VarEntry &v = table->vars[i];
        int k = v.kind - BOUND;
        std::fprintf(stderr, "VARIABLE #%d\n", i);
        std::fprintf(stderr, "Kind#: %d\n", v.nbr);
        std::fprintf(stderr, "Kind:  %s\n", k >= 0 && k < 3 ? kinds[k] : "");
        std::fprintf(stderr, "Id:    %d\n", v.idnbr);
        std::fprintf(stderr, "Type:  %d\n", v.type);
    }
}

} // namespace quor
