// Parser: the grammar of texts, the parse driver, the action run at each
// reduction, and the statement routines those actions call.
#pragma once

#include "../containers/containers.h"

namespace quor {

// Parses the whole input: 0 when a text was accepted, 1 when the parse
// gave up.
int yyparse();

// The error-recovery counter of the parse driver, 0 to 3.  Actions set it
// to 0 to end an error recovery at once (endrecovery).
extern int yyerrflag;
void endrecovery();

// Byte offset of the first token of the statement being read.
extern long stmtstart;
// Byte offset just after its last token read so far: its ';' when that is
// the token the parser holds.
long stmtend();
// Byte offset just after the last token shifted.
long shiftedend();

// Puts the parser back as a fresh process has it, its stacks freed.
void resetparser();

// The action of a rule, run at its reduction.  rhs[k] is $k for k = 1..the
// rule's length and rhs[0] is $0, the value just below the rule on the
// stack (the value of a "(" is not kept: it is an empty Token); *val is
// $1's own entry (or an empty Token for an empty rule) and
// takes the left side's value, so an action writes it only once it has
// read its right side.
using RuleAction = void (*)(Token *rhs, Token *val);
constexpr int MAXRULES = 256;
// The action of each rule by number; none for a rule that passes $1 on,
// whose left side keeps $1's value (or the empty Token) with nothing else
// done.
struct RuleActions {
    RuleAction of[MAXRULES];
};
extern const RuleActions ruleactions;
// Runs the action of rule number `rule`, if it has one.
inline void doaction(int rule, Token *rhs, Token *val)
{
    if (RuleAction action = ruleactions.of[rule])
        action(rhs, val);
}

// ---- Statement routines -------------------------------------------------
extern short simpjust; // pending check counter of the statement actions
extern int temperr;    // error snapshot of the statement actions
extern short synterr;  // a syntax error was met in the current statement
extern short errref; // a syntax error inside a reference list
extern short lflag;  // the proposition just reduced carries a label
extern int tempcnt;  // nextfree saved while a consider's existential is checked

void axiom1(Token label, Token sentence);
Token prop1(Token sentence);
Token prop2(Token label, Token sentence);
void cstat1();
void cstat2();
void stat1();
void stat2();
void stat3(Token value);
Token choice1(Token vars, Token proposition);
void dist1();
void dist2(Token label);
void runcheck(); // the pending check of a statement or reasoning item
void resetstats();
// A text's start: the analyzer's (init_environ) and the statement
// counters'.
void begintext();

// ---- What a syntax error expected ------------------------------------------
// Writes into out, NUL-terminated, what the tokens codes[0..n) that a state
// accepts tell a reader: "expected ...", with got the token met instead;
// returns its length, 0 when there is nothing to say.
// EXPECTEDSIZE holds the longest it can write (expect.cpp proves it at
// compile time), so that it never cuts.
constexpr int EXPECTEDSIZE = 512;
int describeexpected(const int *codes, int n, int got, char *out, int size);

} // namespace quor
