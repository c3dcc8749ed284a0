// The parse driver: an LALR(1) parse of the token stream over the tables
// that tools/gentables.py computes from grammar.y (parsetab.h).
//
// The driver keeps two parallel stacks, the parser states and the Token
// values of the grammar symbols; entry 0 is state 0 with an empty Token
// under it.  It reads a token only when the state on top needs one, runs
// doaction at every reduction, and recovers from syntax errors through the
// error rules of the grammar with a counter of three tokens.
#include <cstdlib>

#include "../driver/driver.h"
#include "../scanner/scanner.h"
#include "parser.h"
#include "parsetab.h"

int yyerrflag = 0;

void endrecovery() { yyerrflag = 0; }

namespace {

Token yyval;  // the value of an empty rule being reduced

constexpr int STACKSTEP = 150;  // initial room of the stacks and their growth

// The stacks live at file scope so that a run stopped from inside an action
// (stoprun) leaves them reachable rather than leaked.
int *statestack = nullptr;
Token *valuestack = nullptr;
int stackroom = 0;  // entries both stacks have room for
int top = -1;       // index of the top entry

void freestacks() {
    free(statestack);
    free(valuestack);
    statestack = nullptr;
    valuestack = nullptr;
    stackroom = 0;
    top = -1;
}

// Makes room for one more entry; false (after yyerror) when memory runs out.
bool makeroom() {
    if (top + 1 < stackroom) return true;
    int room = stackroom + STACKSTEP;
    int *states = static_cast<int *>(realloc(statestack, room * sizeof(int)));
    if (states == nullptr) {
        yyerror("parser stack overflow: no memory for the state stack");
        return false;
    }
    statestack = states;
    Token *values = static_cast<Token *>(realloc(valuestack, room * sizeof(Token)));
    if (values == nullptr) {
        yyerror("parser stack overflow: no memory for the value stack");
        return false;
    }
    valuestack = values;
    stackroom = room;
    return true;
}

bool push(int state, const Token &value) {
    if (!makeroom()) return false;
    ++top;
    statestack[top] = state;
    valuestack[top] = value;
    return true;
}

// The actions of every state laid out densely, found from the tables of
// parsetab.h once at compile time: per state and token a shift (the next
// state), a reduction (rule r as -2 - r) or none (-1), and per state and
// nonterminal the next state.  A shift takes precedence over a reduction,
// and a token without an entry of its own takes the state's default
// reduction.  Token codes are 0 and 1 (end of input and the NUL byte) and
// 256 up (error and the terminals); they are indexed without the gap.
constexpr int MAXTOKCODE = 300;
constexpr int NTOKSLOTS = MAXTOKCODE - 254 + 1;

constexpr int tokslot(int tok) {
    if (tok == 0 || tok == 1) return tok;
    if (tok >= 256 && tok <= MAXTOKCODE) return tok - 254;
    return -1;
}

// The action of a state on a token without an entry of its own.
constexpr short defaultaction(const ParseState &s) {
    return s.defreduce >= 0 ? static_cast<short>(-2 - s.defreduce) : -1;
}

struct DenseTables {
    short action[NSTATES][NTOKSLOTS];
    short go[NSTATES][NNONTERMS];
};

constexpr DenseTables makedense() {
    DenseTables d{};
    for (int st = 0; st < NSTATES; st++) {
        const ParseState &s = parsestates[st];
        for (int k = 0; k < NTOKSLOTS; k++) d.action[st][k] = defaultaction(s);
        for (int i = s.reduce; i < s.reduce + s.nreduce; i++)
            d.action[st][tokslot(reducetab[i].symbol)] = static_cast<short>(-2 - reducetab[i].target);
        for (int i = s.shift; i < s.shift + s.nshift; i++)
            d.action[st][tokslot(shifttab[i].symbol)] = shifttab[i].target;
        for (int n = 0; n < NNONTERMS; n++) d.go[st][n] = -1;
        for (int i = s.go; i < s.go + s.ngo; i++) d.go[st][gototab[i].symbol] = gototab[i].target;
    }
    return d;
}

constexpr DenseTables dense = makedense();

// The action of `state` on token code `tok`: >= 0 a shift to that state,
// -2 - r a reduction by rule r, -1 a syntax error.
int actionof(int state, int tok) {
    int k = tokslot(tok);
    if (k < 0) return defaultaction(parsestates[state]);
    return dense.action[state][k];
}

// The state reached from `state` over the nonterminal `left`.
int gotoof(int state, int left) {
    if (left < 0 || left >= NNONTERMS) return -1;  // cannot happen for tables of an LR automaton
    return dense.go[state][left];
}

constexpr int NOTOKEN = -1;  // no token held

int giveup() {
    freestacks();
    return 1;
}

}  // namespace

int yyparse() {
    freestacks();
    yyerrflag = 0;
    if (!push(0, notoken())) return giveup();
    int tok = NOTOKEN;
    for (;;) {
        int state = statestack[top];
        int rule;
        if (parsestates[state].consistent) {
            rule = parsestates[state].defreduce;
        } else {
            if (tok == NOTOKEN) {
                tok = yylex();
                if (tok < 0) tok = TK_EOF;
            }
            int act = actionof(state, tok);
            int next = act >= 0 ? act : -1;
            if (next >= 0) {
                if (next == ACCEPTSTATE) {  // end of input after a whole text
                    freestacks();
                    return 0;
                }
                if (!push(next, yylval)) return giveup();
                tok = NOTOKEN;
                if (yyerrflag > 0) yyerrflag--;
                continue;
            }
            rule = act <= -2 ? -2 - act : -1;
        }

        if (rule >= 0) {
            int len = parserules[rule].length;
            Token *rhs = &valuestack[top - len];  // rhs[0] is $0, rhs[k] is $k
            int next;
            if (len > 0) {
                // $$ takes the place of $1 on the stack: no copy of a value
                // that the action passes on unchanged
                doaction(rule, rhs, &rhs[1]);
                top -= len;
                next = gotoof(statestack[top], parserules[rule].left);
                statestack[++top] = next;
            } else {
                yyval = notoken();
                doaction(rule, rhs, &yyval);
                next = gotoof(statestack[top], parserules[rule].left);
                if (!push(next, yyval)) return giveup();
            }
            continue;
        }

        // A syntax error: the held token has no action in this state.
        if (yyerrflag == 0) yyerror("syntax error");
        if (yyerrflag < 3) {
            // Resume at the nearest state that shifts error, with the same
            // token; three real tokens must be shifted before the next
            // error is reported.
            yyerrflag = 3;
            while (top >= 0 && parsestates[statestack[top]].errshift < 0) top--;
            if (top < 0) return giveup();
            if (!push(parsestates[statestack[top]].errshift, yylval)) return giveup();
        } else {
            // Still recovering: skip the token and try the next one in the
            // same state.
            if (tok == TK_EOF) return giveup();
            tok = NOTOKEN;
        }
    }
}
