// Universal instances: for a universal basic sentence that an evaluation
// makes true, look for values of its bound variables (class labels of
// constants of the right type) under which its body is false according to
// the evaluation's marks and equality classes.  Instance lists live in a
// fixed pool linked through `nextinst` and are united and multiplied with
// subsumption like evaluation lists.  Level j of a binding belongs to the
// bound variable numbered j; only levels 1..bdnbr are meaningful.
#include "checker.h"

#include "../analyzer/analyzer.h"
#include "../driver/driver.h"

int bdnbr = 1;
int bdtype[LEVELSLOTS];
InstanceRecord insts[MAXINSTS];
int nextinst[MAXINSTS];
int freeinsts = -1;
int instarray[LEVELSLOTS];

static int instok(int i)
{
    return i >= 0 && i < MAXINSTS;
}

// The levels a binding can be read at.  A `gencontra` call can open no more
// levels than its sentence has quantifiers, so during the call a fresh record
// or a cleared binding needs only those levels freed: nothing compares,
// merges or copies a level beyond `bdnbr`.  Outside a call every level counts.
static int instdepth = MAXLEVEL;

static void clearlevels(int *bind)
{
    for (int j = 0; j <= instdepth; j++)
        bind[j] = -1;
}

// Frees the levels beyond instdepth in every record and in instarray, as a
// full clear would have left them, and makes every level count.  Only a check
// form whose lengths do not nest could lead a call deeper than its count.
static void widen()
{
    for (int i = 0; i < MAXINSTS; i++)
        for (int j = instdepth + 1; j < LEVELSLOTS; j++)
            insts[i].bind[j] = -1;
    for (int j = instdepth + 1; j < LEVELSLOTS; j++)
        instarray[j] = -1;
    instdepth = MAXLEVEL;
}

// The quantifiers of the universal sentence whose FORSY head is at start:
// the head and every FORSY entry of its body.
static int forcount(int start)
{
    int len = start + 1 < CHECKSIZE ? check[start + 1].val : 0;
    if (len < 1 || start + 1 + len > CHECKSIZE)
        return MAXLEVEL;
    int n = 0;
    for (int i = start; i <= start + len; i++)
        if (check[i].kind == FORSY)
            ++n;
    return n < MAXLEVEL ? n : MAXLEVEL;
}

// ---- Types and constants of one check ---------------------------------------
// While a check runs the variable table does not change, so the type of every
// constant number and the constants in table order (newest first) are read
// from it once, at the first call that needs them.
static int constmode = 0;  // 0: read the table each time; 1: cache wanted; 2: built
static int ctype[EQSLOTS];
static int consts[MAXVARS];
static int nconsts = 0;

// For eqinsts: the record holding each class label (slot EQSLOTS: no level
// bound), -1 when none; the record before each one in the list built.
static int where[EQSLOTS + 1];
static int touched[EQSLOTS + 1];
static int prevrec[MAXINSTS];

void checkconsts(bool on)
{
    constmode = on ? 1 : 0;
}

static void buildconsts()
{
    static bool wherefree = false;
    if (!wherefree) {
        for (int k = 0; k <= EQSLOTS; k++)
            where[k] = -1;
        wherefree = true;
    }
    for (int c = 0; c < EQSLOTS; c++)
        ctype[c] = NOTYPE;
    nconsts = 0;
    if (table != nullptr) {
        int top = varcnt > MAXVARS ? MAXVARS : varcnt;
        for (int i = 1; i <= top; i++) {
            const VarEntry &v = table->vars[i];
            if (v.kind == CONSTANT && v.nbr >= 0 && v.nbr <= DECLSHIFT)
                ctype[v.nbr] = v.type;
            else if (v.kind == DECLARED && v.nbr > 0 && v.nbr + DECLSHIFT < EQSLOTS)
                ctype[v.nbr + DECLSHIFT] = v.type;
        }
        for (int i = top; i >= 1; i--) {
            const VarEntry &v = table->vars[i];
            if (v.kind == CONSTANT || v.kind == DECLARED)
                consts[nconsts++] = v.kind == DECLARED ? v.nbr + DECLSHIFT : v.nbr;
        }
    }
    constmode = 2;
}

// The number of levels a binding is compared on.
static int levels()
{
    return bdnbr < 0 ? 0 : bdnbr > MAXLEVEL ? MAXLEVEL : bdnbr;
}

static void freeinst(int i)
{
    if (!instok(i))
        return;
    nextinst[i] = freeinsts;
    freeinsts = i;
}

void initinst(int *links)
{
    for (int j = 0; j < MAXINSTS - 1; j++)
        links[j] = j + 1;
    links[MAXINSTS - 1] = -1;
}

void emptyinst(int *bind)
{
    for (int j = 0; j < LEVELSLOTS; j++)
        bind[j] = -1;
}

int newinst(Token loc)
{
    if (!instok(freeinsts)) {
        recorderr(119, loc.line, loc.column);
        return -1;
    }
    int i = freeinsts;
    freeinsts = nextinst[i];
    clearlevels(insts[i].bind);
    nextinst[i] = -1;
    return i;
}

void disinsts(int list)
{
    int n = 0;
    while (instok(list) && n++ < MAXINSTS) {
        int nx = nextinst[list];
        freeinst(list);
        list = nx;
    }
}

int whichinst(const int *a, const int *b)
{
    int general = 0;   // a free where b is bound
    int specific = 0;  // a bound where b is free
    int top = levels();
    for (int j = 1; j <= top; j++) {
        if (a[j] == b[j])
            continue;
        if (a[j] == -1)
            general = 1;
        else if (b[j] == -1)
            specific = 1;
        else
            return 0;
    }
    if (general && specific)
        return 0;
    return specific ? 2 : 1;
}

int instmatch(const int *a, const int *b, int *out)
{
    int top = levels();
    for (int j = 1; j <= top; j++)
        out[j] = a[j];
    for (int j = 1; j <= top; j++) {
        if (b[j] == -1)
            continue;
        if (a[j] == -1)
            out[j] = b[j];
        else if (a[j] != b[j])
            return 0;
    }
    return 1;
}

int insertinst(const int *inst, int *list, Token loc)
{
    int prev = -1;
    int m = *list;
    while (instok(m)) {
        int r = whichinst(inst, insts[m].bind);
        if (r == 1) {
            int nx = nextinst[m];
            if (prev == -1)
                *list = nx;
            else
                nextinst[prev] = nx;
            freeinst(m);
            m = nx;
            continue;
        }
        if (r == 2)
            return 2;
        prev = m;
        m = nextinst[m];
    }
    int e = newinst(loc);
    if (e == -1)
        return 0;
    int top = levels();
    for (int j = 1; j <= top; j++)
        insts[e].bind[j] = inst[j];
    nextinst[e] = *list;
    *list = e;
    return 1;
}

int matchinsts(int a, int b, Token loc)
{
    int result = -1;
    if (!instok(b)) {
        disinsts(a);
        return -1;
    }
    int x = a;
    while (instok(x)) {
        for (int y = b; instok(y); y = nextinst[y]) {
            int u[LEVELSLOTS];
            clearlevels(u);
            if (instmatch(insts[x].bind, insts[y].bind, u))
                if (insertinst(u, &result, loc) == 0)
                    return -1;
        }
        int nx = nextinst[x];
        freeinst(x);
        x = nx;
    }
    disinsts(b);
    return result;
}

int joininsts(int a, int b)
{
    if (!instok(a))
        return b;
    if (!instok(b))
        return a;
    int rhead = -1;
    int rlast = -1;
    int x = a;
    while (instok(x)) {
        int nx = nextinst[x];
        nextinst[x] = -1;
        int survives = 1;
        int prev = -1;
        int y = b;
        while (instok(y)) {
            int r = whichinst(insts[x].bind, insts[y].bind);
            if (r == 1) {
                int ny = nextinst[y];
                if (prev == -1)
                    b = ny;
                else
                    nextinst[prev] = ny;
                freeinst(y);
                y = ny;
                continue;
            }
            if (r == 2) {
                freeinst(x);
                survives = 0;
                break;
            }
            prev = y;
            y = nextinst[y];
        }
        if (survives) {
            nextinst[x] = rhead;
            rhead = x;
            if (rlast == -1)
                rlast = x;
        }
        x = nx;
    }
    if (rhead == -1)
        return b;
    nextinst[rlast] = b;
    return rhead;
}

// The type of constant number c: that of the newest visible CONSTANT (c up to
// 200) or DECLARED (c above 200) entry with that number; NOTYPE when there is
// none.
static int tabletype(int c)
{
    if (table == nullptr)
        return NOTYPE;
    int top = varcnt > MAXVARS ? MAXVARS : varcnt;
    for (int i = top; i >= 1; i--) {
        const VarEntry &v = table->vars[i];
        if (c <= DECLSHIFT) {
            if (v.kind == CONSTANT && v.nbr == c)
                return v.type;
        } else if (v.kind == DECLARED && v.nbr == c - DECLSHIFT) {
            return v.type;
        }
    }
    return NOTYPE;
}

int gettype(int c)
{
    if (constmode == 0 || c < 0 || c >= EQSLOTS)
        return tabletype(c);
    if (constmode == 1)
        buildconsts();
    return ctype[c];
}

// Does the pattern term (kind, v) match constant c?  A bound variable of a
// level being instantiated binds to c's class when the types agree.
int eqvar(int kind, int v, int c)
{
    if (kind == CONSTANT)
        return sameclass(v, c);
    if (kind != BOUND || v < 1 || v > levels() || c < 0 || c >= EQSLOTS)
        return 0;
    int t = gettype(c);
    if (t == NOTYPE || bdtype[v] != t)
        return 0;
    if (instarray[v] == -1) {
        instarray[v] = eqclass[c];
        return 1;
    }
    return sameclass(instarray[v], c);
}

int eqsntinst(int a, int b, int n)
{
    if (n <= 1)
        return 1;
    if (a < 0 || b < 0 || a + n - 1 > CHECKSIZE || b + n - 1 > CHECKSIZE)
        return 0;
    for (int j = 0; j <= n - 2; j++) {
        const CheckEntry &p = check[a + j];
        const CheckEntry &g = check[b + j];
        if (p.kind == g.kind) {
            switch (p.kind) {
            case ATOMSY:
            case IDENT:
            case CONJSY:
            case FORSY:
            case POSITIVE:
            case NEGATIVE:
                if (p.val != g.val)
                    return 0;
                break;
            case BOUND:
                // an instantiable variable must meet a constant; a variable
                // bound inside the pattern meets the ground one of its depth
                if (p.val <= bdnbr || g.val != p.val - bdnbr)
                    return 0;
                break;
            case CONSTANT:
                if (!sameclass(p.val, g.val))
                    return 0;
                break;
            default:
                break;
            }
        } else if (p.kind == BOUND && g.kind == CONSTANT) {
            if (!eqvar(BOUND, p.val, g.val))
                return 0;
        } else {
            return 0;
        }
    }
    return 1;
}

int eqinsts(int lkind, int lval, int rkind, int rval, Token loc)
{
    int result = -1;
    if (table == nullptr)
        return result;
    if (constmode == 0) {
        int top = varcnt > MAXVARS ? MAXVARS : varcnt;
        for (int i = top; i >= 1; i--) {
            const VarEntry &v = table->vars[i];
            if (v.kind != CONSTANT && v.kind != DECLARED)
                continue;
            int c = v.kind == DECLARED ? v.nbr + DECLSHIFT : v.nbr;
            emptyinst(instarray);
            if (eqvar(lkind, lval, c) && eqvar(rkind, rval, c))
                if (insertinst(instarray, &result, loc) == 0)
                    return -1;
        }
        return result;
    }
    if (constmode == 1)
        buildconsts();
    // Every instance found here binds the same levels (those of the BOUND
    // sides) to one class label, the class of c, and leaves the others free.
    // Two of them are therefore equal or incomparable, and insertinst, given
    // one equal to a member, unlinks that member, frees it and takes it back
    // from the pool at once with the same contents: the member moves to the
    // head.  `where` finds that member by its label without the walk.
    int ntouched = 0;
    for (int i = 0; i < nconsts; i++) {
        int c = consts[i];
        clearlevels(instarray);
        if (!eqvar(lkind, lval, c) || !eqvar(rkind, rval, c))
            continue;
        int key = lkind == BOUND ? instarray[lval] : rkind == BOUND ? instarray[rval] : EQSLOTS;
        int m = where[key];
        if (m != -1) {
            if (m != result) {
                int p = prevrec[m];
                int nx = nextinst[m];
                nextinst[p] = nx;
                if (nx != -1)
                    prevrec[nx] = p;
                nextinst[m] = result;
                prevrec[result] = m;
                prevrec[m] = -1;
                result = m;
            }
            continue;
        }
        int e = newinst(loc);
        if (e == -1) {
            result = -1;
            break;
        }
        int top = levels();
        for (int j = 1; j <= top; j++)
            insts[e].bind[j] = instarray[j];
        nextinst[e] = result;
        prevrec[e] = -1;
        if (result != -1)
            prevrec[result] = e;
        result = e;
        where[key] = e;
        touched[ntouched++] = key;
    }
    for (int i = 0; i < ntouched; i++)
        where[touched[i]] = -1;
    return result;
}

static int listlength(int list)
{
    int n = 0;
    while (instok(list) && n < MAXINSTS) {
        ++n;
        list = nextinst[list];
    }
    return n;
}

int gwhenfalse(int f, int pos, Token loc)
{
    if (pos < 0 || pos + 1 >= CHECKSIZE)
        return -1;
    int sign = check[pos].kind;
    int len = check[pos].val;
    if (len < 2 || pos + len > CHECKSIZE)
        return -1;
    int head = check[pos + 1].kind;
    int n = check[pos + 1].val;
    int B = (sign == POSITIVE && f == 0) || (sign == NEGATIVE && f == 1);
    int result = -1;

    if (head == EQUALSY && B)
        return eqinsts(check[pos + 2].kind, check[pos + 2].val, check[pos + 3].kind,
                       check[pos + 3].val, loc);

    if (head == FORSY && !B && bdnbr >= 0 && bdnbr < MAXLEVEL) {
        // the universal subformula must be false: its body must be false for
        // some value of its variable, one level deeper
        if (bdnbr + 1 > instdepth)
            widen();
        ++bdnbr;
        bdtype[bdnbr] = n;
        int l = gwhenfalse(1, pos + 2, loc);
        result = joininsts(result, l);
        --bdnbr;
    }

    if (head == ATOMSY || head == FORSY || head == EQUALSY) {
        for (int k = 0; k <= basnbr && k < MAXBASICS; k++) {
            clearlevels(instarray);
            const BasicEntry &g = basics[k];
            if (g.mark == MARKNONE || g.len != len)
                continue;
            if (!((g.mark == sign && f == 0) || (g.mark != sign && f == 1)))
                continue;
            if (eqsntinst(pos + 1, g.start, g.len))
                if (insertinst(instarray, &result, loc) == 0)
                    return -1;
            clearlevels(instarray);
            if (head == EQUALSY && g.start >= 0 && g.start + 2 < CHECKSIZE &&
                check[g.start].kind == EQUALSY) {
                if (eqvar(check[pos + 2].kind, check[pos + 2].val, check[g.start + 2].val) &&
                    eqvar(check[pos + 3].kind, check[pos + 3].val, check[g.start + 1].val))
                    if (insertinst(instarray, &result, loc) == 0)
                        return -1;
            }
        }
        return result;
    }

    if (head == CONJSY && !B) {
        // one component must be false
        int comp = pos + 2;
        for (int j = 0; j < n && comp < pos + len; j++) {
            result = joininsts(result, gwhenfalse(1, comp, loc));
            comp += check[comp].val > 0 ? check[comp].val : len;
        }
        return result;
    }

    if (head == CONJSY && B) {
        // every component must be true; multiply smallest lists first
        if (n > MAXCONJ)
            return -1;
        result = newinst(loc);
        if (result == -1 || n <= 0)
            return result;
        int lists[MAXCONJ];
        int counts[MAXCONJ];
        int comp = pos + 2;
        for (int j = 0; j < n; j++) {
            lists[j] = comp < pos + len ? gwhenfalse(0, comp, loc) : -1;
            counts[j] = listlength(lists[j]);
            if (comp < pos + len)
                comp += check[comp].val > 0 ? check[comp].val : len;
        }
        for (int i = 2; i <= n; i++)
            for (int m = n; m >= i; m--)
                if (counts[m - 1] < counts[m - 2]) {
                    int c = counts[m - 1];
                    counts[m - 1] = counts[m - 2];
                    counts[m - 2] = c;
                    int l = lists[m - 1];
                    lists[m - 1] = lists[m - 2];
                    lists[m - 2] = l;
                }
        for (int j = 0; j < n; j++)
            result = matchinsts(result, lists[j], loc);
        return result;
    }
    return -1;
}

int gencontra(int start, Token loc)
{
    freeinsts = 0;
    initinst(nextinst);
    if (start < 0 || start + 1 >= CHECKSIZE)
        return 0;
    bdnbr = 1;
    bdtype[1] = check[start].val;
    instdepth = forcount(start);
    int found = gwhenfalse(1, start + 1, loc) != -1 ? 1 : 0;
    instdepth = MAXLEVEL;
    bdnbr = 1;
    return found;
}
