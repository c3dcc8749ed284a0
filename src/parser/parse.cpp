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
Token yyval;

void endrecovery() { yyerrflag = 0; }

namespace {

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

// The state a shift of token code `tok` leads to from `state`, -1 none.
int shiftof(int state, int tok) {
    const ParseState &s = parsestates[state];
    for (int i = s.shift; i < s.shift + s.nshift; i++)
        if (shifttab[i].symbol == tok) return shifttab[i].target;
    return -1;
}

// The rule `state` reduces before token code `tok`, -1 when none (not even
// by default): a syntax error.
int reductionof(int state, int tok) {
    const ParseState &s = parsestates[state];
    for (int i = s.reduce; i < s.reduce + s.nreduce; i++)
        if (reducetab[i].symbol == tok) return reducetab[i].target;
    return s.defreduce;
}

// The state reached from `state` over the nonterminal `left`.
int gotoof(int state, int left) {
    const ParseState &s = parsestates[state];
    for (int i = s.go; i < s.go + s.ngo; i++)
        if (gototab[i].symbol == left) return gototab[i].target;
    return -1;  // cannot happen for tables of an LR automaton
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
            int next = shiftof(state, tok);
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
            rule = reductionof(state, tok);
        }

        if (rule >= 0) {
            int len = parserules[rule].length;
            Token *rhs = &valuestack[top - len];  // rhs[0] is $0, rhs[k] is $k
            yyval = len > 0 ? rhs[1] : notoken();
            doaction(rule, rhs, &yyval);
            top -= len;
            if (!push(gotoof(statestack[top], parserules[rule].left), yyval)) return giveup();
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
