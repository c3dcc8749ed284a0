// The parse driver: an LALR(1) parse of the token stream over the tables
// that tools/gentables.py computes from grammar.y (parsetab.h).
//
// The driver keeps two stacks, the parser states and the Token values of
// the grammar symbols whose values an action may read (every symbol but
// "(", stackshape.h); entry 0 is state 0 with an empty Token under it.  It reads a token only when the state on top needs one, runs
// doaction at every reduction, and recovers from syntax errors through the
// error rules of the grammar with a counter of three tokens.
#include <cstdlib>
#include <initializer_list>

#include "../driver/errors.h"
#include "../analyzer/analyzer.h"
#include "../analyzer/index.h"
#include "../scanner/scanner.h"
#include "parser.h"
#include "parsetab.h"
#include "stackshape.h"

namespace quor {

int yyerrflag = 0;
long stmtstart = 0;

namespace
{
long shiftend = 0;     // the end of the last token shifted
bool held = false;     // a token has been read and not yet shifted
bool heldsemi = false; // and it is a ';'
} // namespace

long stmtend()
{
    return held && heldsemi ? tokend : shiftend;
}

long shiftedend()
{
    return shiftend;
}

// Every syntax error is error 0 at the token last scanned; the parser's
// own text is not shown.
static void syntaxerror()
{
    recorderr(ERR_SYNTAX, yylval.line, yylval.column);
    synterr = 1;
    prevsnt = 0;
}

void endrecovery()
{
    yyerrflag = 0;
}

namespace
{

Token yyval; // the value of an empty rule being reduced

constexpr int STACKSTEP = 150; // initial room of each stack

// The stacks live at file scope so that a run stopped from inside an action
// (stoprun) leaves them reachable rather than leaked.  The state stack has
// an entry for every grammar symbol, the value stack only for those whose
// state keeps a value (stackshape.h): a "(" costs its state alone.
using StateNum = unsigned short;
static_assert(NSTATES <= 65536);
StateNum *statestack = nullptr;
int stateroom = 0; // entries the state stack has room for
Token *valuestack = nullptr;
int valueroom = 0;

void freestacks()
{
    free(statestack);
    free(valuestack);
    statestack = nullptr;
    valuestack = nullptr;
    stateroom = valueroom = 0;
}

// Whether the token after the one just shifted begins a statement.
bool stmtnext = true;

// Makes room in a stack for one entry above top; the room doubles, so deep
// nesting costs no more than a constant per entry.  Running out of memory
// ends the check: it is no error of the text.
template <typename T> void makeroom(T *&stack, int &room, int top)
{
    if (top + 1 < room)
        return;
    if (room > (1 << 29))
        nomemory("the parse stacks");
    int more = room == 0 ? STACKSTEP : 2 * room;
    T *grown = static_cast<T *>(realloc(stack, more * sizeof(T)));
    if (grown == nullptr)
        nomemory("the parse stacks");
    stack = grown;
    room = more;
}

// The actions of every state laid out densely, found from the tables of
// parsetab.h once at compile time: one row per state, one column per token
// the scanner can return, and a column for no token held yet.  An entry is
// a shift (the next state, >= 0, with BARESHIFT added when the entry keeps
// no value), a reduction (rule r as ~r, from -1 down),
// or below those a syntax error, the acceptance of the text, or, in the
// no-token column of a state whose action depends on the token, the
// request to read one.  A shift takes precedence over a reduction, and a
// token without an entry of its own takes the state's default reduction;
// a state whose default reduction is its only action (a consistent one)
// reduces in every column, the no-token one included, so it never reads a
// token.
constexpr int BARESHIFT = 1 << 14;
static_assert(NSTATES < BARESHIFT);
constexpr int READACT = ~NRULES;
constexpr int ACCEPTACT = ~(NRULES + 1);
constexpr int ERRORACT = ~(NRULES + 2);

// Columns: no token held, the codes 256 up (error and the terminals)
// without the gap below them, end of input, the NUL byte, and every other
// code (single characters no rule accepts).
constexpr int NOSLOT = 0;
constexpr int FIRSTTOKCODE = 256;
constexpr int MAXTOKCODE = 300;
constexpr int EOFSLOT = MAXTOKCODE - FIRSTTOKCODE + 2;
constexpr int NULSLOT = EOFSLOT + 1;
constexpr int OTHERSLOT = NULSLOT + 1;
constexpr int NSLOTS = 64; // a power of two above OTHERSLOT: rows are found by a shift
static_assert(OTHERSLOT < NSLOTS);

// The column of a code yylex returned; a negative code is end of input.
constexpr int tokslot(int tok)
{
    if (tok >= FIRSTTOKCODE && tok <= MAXTOKCODE)
        return tok - FIRSTTOKCODE + 1;
    if (tok <= TK_EOF)
        return EOFSLOT;
    if (tok == TK_NULBYTE)
        return NULSLOT;
    return OTHERSLOT;
}

// Every token the tables name has a column of its own: none falls into the
// column shared by the codes no rule accepts.
constexpr bool tokensfit()
{
    for (const ParseEdge &e : shifttab)
        if (tokslot(e.symbol) == OTHERSLOT)
            return false;
    for (const ParseEdge &e : reducetab)
        if (tokslot(e.symbol) == OTHERSLOT)
            return false;
    return true;
}
static_assert(tokensfit(), "a token of the tables has no column of its own");

// Columns of the goto rows: a power of two, for the same reason.
constexpr int GOCOLUMNS = 128;
static_assert(NNONTERMS <= GOCOLUMNS);

struct DenseTables {
    short action[NSTATES][NSLOTS];
    short go[NSTATES][GOCOLUMNS];
};

constexpr DenseTables makedense()
{
    DenseTables d{};
    for (int st = 0; st < NSTATES; st++) {
        const ParseState &s = parsestates[st];
        short bydefault = s.defreduce >= 0 ? static_cast<short>(~s.defreduce) : ERRORACT;
        for (int k = 0; k < NSLOTS; k++)
            d.action[st][k] = bydefault;
        for (int i = s.reduce; i < s.reduce + s.nreduce; i++)
            d.action[st][tokslot(reducetab[i].symbol)] = static_cast<short>(~reducetab[i].target);
        for (int i = s.shift; i < s.shift + s.nshift; i++)
            d.action[st][tokslot(shifttab[i].symbol)] =
                shifttab[i].target == ACCEPTSTATE       ? ACCEPTACT
                : barestates.of[shifttab[i].target] ? BARESHIFT | shifttab[i].target
                                                    : shifttab[i].target;
        if (!s.consistent)
            d.action[st][NOSLOT] = READACT;
        for (int n = 0; n < NNONTERMS; n++)
            d.go[st][n] = -1;
        for (int i = s.go; i < s.go + s.ngo; i++)
            d.go[st][gototab[i].symbol] = gototab[i].target;
    }
    return d;
}

constexpr DenseTables dense = makedense();

// The tokens after which a statement begins, by column.
struct Openers {
    bool of[NSLOTS];
};
constexpr Openers makeopeners()
{
    Openers o{};
    for (int tok : {TK_SEMICOLON, TK_BEGIN, TK_ENVIRON, TK_PROOF, TK_NOW})
        o.of[tokslot(tok)] = true;
    return o;
}
constexpr Openers openers = makeopeners();

// The left side of every rule is a nonterminal of the tables.
constexpr bool leftsides()
{
    for (const ParseRule &r : parserules)
        if (r.left < 0 || r.left >= NNONTERMS || r.length < 0)
            return false;
    return true;
}
static_assert(leftsides(), "a rule's left side is not a nonterminal of the tables");

// Every rule has its entry in the table of actions.
static_assert(NRULES <= MAXRULES);

// The states in which a tolerant parse resumes after a syntax error: those
// that shift error into a list of environ items, statements or reasoning
// items (the rules `environ_items: error`, `statement_list: statement_list
// error` and the like), so that the statement at fault is dropped whole.
struct Resumers {
    bool of[NSTATES];
};
constexpr bool listrule(int rule)
{
    return (rule >= 15 && rule <= 17) || (rule >= 31 && rule <= 34) || (rule >= 70 && rule <= 73);
}
constexpr Resumers makeresumers()
{
    Resumers r{};
    for (int st = 0; st < NSTATES; st++) {
        int to = parsestates[st].errshift;
        if (to < 0)
            continue;
        const ParseState &t = parsestates[to];
        bool list = t.defreduce >= 0 && listrule(t.defreduce);
        for (int i = t.reduce; i < t.reduce + t.nreduce; i++)
            list = list || listrule(reducetab[i].target);
        r.of[st] = list;
    }
    return r;
}
constexpr Resumers resumers = makeresumers();

int giveup()
{
    freestacks();
    return 1;
}

// The states the parse has been in since the token held was read: the
// reductions taken on it since (default ones among them) may have left
// states that would have taken tokens the state of the error no longer
// takes.  The first MAXSEEN of them are kept.
constexpr int MAXSEEN = 32;
int seen[MAXSEEN];
int seencnt = 0;
inline void see(int st)
{
    if (seencnt < MAXSEEN)
        seen[seencnt++] = st;
}

// The codes of the tokens the parse would have gone on with: those with an
// action of their own (a shift, or a reduction on that token) in a state
// it has been in since the token was read or in the state where the token
// met the error.  The note they give goes to the syntax error about to be
// recorded.
constexpr int MAXEXPECTED = MAXTOKCODE - FIRSTTOKCODE + 2;
void noteexpected(int st, int got)
{
    int codes[MAXEXPECTED];
    int n = 0;
    auto take = [&](const ParseEdge *edges, int from, int cnt) {
        for (int i = from; i < from + cnt; i++) {
            int code = edges[i].symbol;
            if (code == TK_ERROR || n >= MAXEXPECTED)
                continue;
            bool seen = false;
            for (int k = 0; k < n && !seen; k++)
                seen = codes[k] == code;
            if (!seen)
                codes[n++] = code;
        }
    };
    see(st);
    for (int i = 0; i < seencnt; i++) {
        int s = seen[i];
        if (s < 0 || s >= NSTATES)
            continue;
        take(shifttab, parsestates[s].shift, parsestates[s].nshift);
        take(reducetab, parsestates[s].reduce, parsestates[s].nreduce);
    }
    char text[EXPECTEDSIZE];
    if (describeexpected(codes, n, got, text, EXPECTEDSIZE) > 0)
        notenext(text);
}

// A tolerant parse after a syntax error: no token has been shifted since it
// resumed, so an error now is the same one again and is not reported.
bool resumed = false;

// Whether the token of column slot, held in the state on top of the stack
// (top its index), is shifted (or accepted) once the reductions it calls for
// have been made.  The reductions are only simulated, on the states: a
// tolerant parse asks before it reduces, so that a syntax error is met
// before the actions of rules the token completes in vain (a statement
// checked, a reasoning closed without its "end").  A walk too long to follow
// says yes, and the parse goes on as without the question.
bool shiftsinthend(int top, int slot)
{
    constexpr int MAXVIRTUAL = 64;
    int virt[MAXVIRTUAL]; // the states pushed above the kept part of the stack
    int nvirt = 0;
    int state = statestack[top];
    for (int steps = 0; steps < 4 * MAXVIRTUAL; steps++) {
        int act = dense.action[state][slot];
        if (act >= 0 || act == ACCEPTACT)
            return true;
        int rule = ~act;
        if (rule >= NRULES)
            return false;
        int len = parserules[rule].length;
        int fromvirt = len < nvirt ? len : nvirt;
        nvirt -= fromvirt;
        top -= len - fromvirt;
        if (top < 0)
            return false;
        int below = nvirt > 0 ? virt[nvirt - 1] : statestack[top];
        state = dense.go[below][parserules[rule].left];
        if (state < 0)
            return false;
        if (nvirt == MAXVIRTUAL)
            return true;
        virt[nvirt++] = state;
    }
    return true;
}
bool lookedahead = false; // the held token has been asked about

// Reads tokens from the one held (which the caller has the code of) up to
// the end of the statement at fault: a ';' outside the reasonings opened
// since, the "end" of the reasoning it is in, or a "begin", an "environ" or
// the end of input.  Returns the code of the token that ends it, held.
int skipstatement(int code)
{
    int depth = 0;
    for (;;) {
        if (code <= TK_EOF || code == TK_BEGIN || code == TK_ENVIRON)
            return code;
        if (code == TK_SEMICOLON && depth == 0)
            return code;
        if (code == TK_END && depth-- == 0)
            return code;
        if (code == TK_PROOF || code == TK_NOW)
            depth++;
        code = yylex();
    }
}

} // namespace

void resetparser()
{
    freestacks();
    yyerrflag = 0;
    yyval = Token{};
    stmtstart = 0;
    stmtnext = true;
    shiftend = 0;
    held = heldsemi = false;
    seencnt = 0;
    resumed = false;
    lookedahead = false;
    resetstats();
}

int yyparse()
{
    freestacks();
    yyerrflag = 0;
    makeroom(statestack, stateroom, -1);
    makeroom(valuestack, valueroom, -1);
    // The top entries of the two stacks.  vp is the value of the topmost
    // entry that keeps one.
    StateNum *sp = statestack;
    Token *vp = valuestack;
    // The last entry of the state stack up to which entries can be pushed,
    // each with its value, without a look at the room of either stack:
    // from sp to it there are no more entries than the value stack has
    // room for above vp.  A push, and a reduction that pops as many values
    // as states, keep that true; what pops states without their values (a
    // reduction over a "(", an error's recovery) sets it again (limit).
    StateNum *spend = statestack;
    Token *vpend = valuestack + valueroom - 1;
    auto limit = [&]() {
        long top = sp - statestack;
        long bystates = stateroom - 1;
        long byvalues = top + (vpend - vp);
        spend = statestack + (bystates < byvalues ? bystates : byvalues);
    };
    // Makes room for one entry above sp, and its value.
    auto room = [&]() {
        if (sp < spend)
            return;
        int top = static_cast<int>(sp - statestack);
        makeroom(statestack, stateroom, top);
        sp = statestack + top;
        int vtop = static_cast<int>(vp - valuestack);
        makeroom(valuestack, valueroom, vtop);
        vp = valuestack + vtop;
        vpend = valuestack + valueroom - 1;
        limit();
    };
    // Pops the entries above index top.
    auto popto = [&](int top) {
        for (StateNum *p = sp; p > statestack + top; p--)
            if (!barestates.of[*p])
                vp--;
        sp = statestack + top;
        limit();
    };
    // Pushes state next with the value of the token held: the state an
    // error shifts to.
    auto pusherror = [&](int next) {
        room();
        *++sp = static_cast<StateNum>(next);
        if (!barestates.of[next])
            *++vp = yylval;
    };
    limit();
    *sp = 0;
    *vp = notoken();
    int slot = NOSLOT; // column of the token held
    for (;;) {
        int act = dense.action[*sp][slot];
        if (act == READACT) {
            if (explaining) {
                seencnt = 0;
                see(*sp);
            }
            int code = yylex();
            slot = tokslot(code);
            held = true;
            heldsemi = code == TK_SEMICOLON;
            act = dense.action[*sp][slot];
            lookedahead = false;
        }
        if (tolerating && act < 0 && ~act < NRULES && slot != NOSLOT && !lookedahead) {
            lookedahead = true;
            if (!shiftsinthend(static_cast<int>(sp - statestack), slot))
                act = ERRORACT;
        }
        if (act >= 0) { // a shift
            room();
            if (act < BARESHIFT) {
                *++sp = static_cast<StateNum>(act);
                *++vp = yylval;
            } else {
                *++sp = static_cast<StateNum>(act - BARESHIFT);
            }
            if (stmtnext)
                stmtstart = tokstart;
            stmtnext = openers.of[slot];
            if (indexing) // tested here rather than inside: see idxshift
                idxshift(slot >= 1 && slot < EOFSLOT ? slot - 1 + FIRSTTOKCODE : 0, yylval,
                         tokstart, tokend, stmtnext);
            shiftend = tokend;
            held = false;
            resumed = false;
            slot = NOSLOT;
            if (yyerrflag > 0)
                yyerrflag--;
            continue;
        }

        int rule = ~act;
        if (rule < NRULES) { // act < 0 here, so rule >= 0
            if (explaining && slot != NOSLOT)
                see(*sp);
            const RuleShape &shape = ruleshapes.of[rule];
            int len = shape.length;
            int left = shape.left;
            if (len == 1) {
                // the most frequent reductions: the left side takes $1's
                // place, and the stacks keep their height
                doaction(rule, vp - 1, vp);
                *sp = static_cast<StateNum>(dense.go[sp[-1]][left]);
                continue;
            }
            if (shape.gaps) {
                // a "(" among the right side: its values are gathered
                // with empty Tokens in the places of those not kept
                Token rhs[MAXRHS + 1];
                Token *first = vp - shape.values + 1; // $1's kept value, if any
                rhs[0] = barestates.of[sp[-len]] ? notoken() : first[-1];
                for (int k = 1, v = 0; k <= len; k++)
                    rhs[k] = shape.kept & (1u << (k - 1)) ? first[v++] : notoken();
                sp -= len;
                vp = first - 1;
                doaction(rule, rhs, &rhs[1]);
                *++vp = rhs[1];
                sp[1] = static_cast<StateNum>(dense.go[sp[0]][left]);
                ++sp;
                limit();
                continue;
            } else if (len > 0) {
                // $$ takes the place of $1 on the stack: no copy of a value
                // that the action passes on unchanged
                sp -= len;
                vp -= len;
                doaction(rule, vp, &vp[1]); // vp[0] is $0, vp[k] is $k
                ++vp;
            } else {
                yyval = notoken();
                doaction(rule, vp, &yyval);
                room();
                *++vp = yyval;
            }
            sp[1] = static_cast<StateNum>(dense.go[sp[0]][left]);
            ++sp;
            continue;
        }

        if (act == ACCEPTACT) { // end of input after a whole text
            freestacks();
            return 0;
        }

        // A syntax error: the held token has no action in this state.
        if (tolerating) {
            int code = slot == EOFSLOT ? TK_EOF : slot - 1 + FIRSTTOKCODE;
            if (!resumed) {
                if (explaining)
                    noteexpected(*sp, code);
                syntaxerror();
            } else {
                // the token that ended the statement dropped is no better
                // here: it goes too
                if (slot == EOFSLOT)
                    return giveup();
                code = yylex();
            }
            code = skipstatement(code);
            slot = tokslot(code);
            held = true;
            heldsemi = code == TK_SEMICOLON;
            lookedahead = false;
            int top = static_cast<int>(sp - statestack);
            while (top >= 0 && !resumers.of[statestack[top]])
                top--;
            if (top < 0) // before any list: at the text's start
                for (top = static_cast<int>(sp - statestack);
                     top >= 0 && parsestates[statestack[top]].errshift < 0;)
                    top--;
            if (top < 0)
                return giveup();
            popto(top);
            pusherror(parsestates[*sp].errshift);
            // the statement at fault is gone: what it left open is closed
            // and its counters are those of a statement boundary
            while (forcnt > 0)
                closescope();
            synterr = 0;
            simpjust = 0;
            temperr = noninfererrs;
            lflag = 0;
            errref = 0;
            resumed = true;
            continue;
        }
        if (yyerrflag == 0) {
            if (explaining)
                noteexpected(*sp, slot == EOFSLOT ? TK_EOF : slot - 1 + FIRSTTOKCODE);
            syntaxerror();
        }
        if (yyerrflag < 3) {
            // Resume at the nearest state that shifts error, with the same
            // token; three real tokens must be shifted before the next
            // error is reported.
            yyerrflag = 3;
            int top = static_cast<int>(sp - statestack);
            while (top >= 0 && parsestates[statestack[top]].errshift < 0)
                top--;
            if (top < 0)
                return giveup();
            popto(top);
            pusherror(parsestates[*sp].errshift);
        } else {
            // Still recovering: skip the token and try the next one in the
            // same state.
            if (slot == EOFSLOT)
                return giveup();
            slot = NOSLOT;
        }
    }
}

} // namespace quor
