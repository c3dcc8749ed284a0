// The statement routines of the grammar actions: storing and labelling
// propositions and axioms, deciding and running the inference check of a
// statement, the statement a now reasoning proves, and consider.
//
// "No new error" means noninfererrs still equals the snapshot temperr
// taken when the statement began: only "Not accepted" may have been
// recorded since.

#include "parser/parser.h"

#include "analyzer/analyzer.h"
#include "checker/checker.h"

namespace quor {

short errref;
short lflag;
int tempcnt;
short simpjust = 0;
int temperr = 0;
short synterr = 0;

void resetstats()
{
    errref = 0;
    lflag = 0;
    tempcnt = 0;
    simpjust = 0;
    temperr = 0;
    synterr = 0;
}

void begintext()
{
    init_environ();
    synterr = 0;
    temperr = noninfererrs;
}

static bool nonewerror()
{
    return noninfererrs == temperr;
}

// Makes the chain of a sentence value the list's content and stores it as
// sentence sntcnt.
static void storesentence(const Token &s)
{
    complete(s.pos, fsnt);
    cpintobig();
}

static Token headof(const Token &s)
{
    return (s.pos >= 0 && s.pos < FSNTSIZE) ? cont(s.pos, fsnt) : s;
}

// An axiom is stored under its label; its label names no sentence when the
// axiom produced an error, so a statement citing it is not checked.
void axiom1(Token label, Token sentence)
{
    temperr = temperr - noninfererrs;
    putsent();
    if (temperr == 0) {
        decllab(label);
        markaxiom(labcnt);
    } else {
        emptylab(label);
    }
    endrecovery();
    storesentence(sentence);
}

Token prop1(Token sentence)
{
    putsent();
    storesentence(sentence);
    return headof(sentence);
}

Token prop2(Token label, Token sentence)
{
    putsent();
    decllab(label);
    storesentence(sentence);
    return headof(sentence);
}

// A proposition with a simple justification: errors or a syntax error in
// it cancel the check; without them "_PREVIOUS" denotes it.
void cstat1()
{
    if (!nonewerror()) {
        prevsnt = 0;
        simpjust = 0;
    } else {
        prevsnt = sntcnt;
    }
    if (synterr) {
        simpjust = 0;
        synterr = 0;
    }
}

// A proposition followed by proof, before the proof opens.  Opening the
// proof saves this prevsnt and its end brings it back.
void cstat2()
{
    prevsnt = nonewerror() ? sntcnt : 0;
    synterr = 0;
}

void runcheck()
{
    if (simpjust > 0) {
        Token loc = findloc(&location);
        int before = recorded();
        checkinfer(loc);
        if (suggesting != SUGGEST_NONE)
            suggestrefs(loc, stmtstart, stmtend(), recorded() > before);
    }
}

// After every statement of a text body.
void stat1()
{
    runcheck();
    clear(fsnt);
    simpjust = 0;
    temperr = noninfererrs;
    endrecovery();
}

// An unlabelled now reasoning has closed, leaving the sentence it proves as
// the content of fsnt.
void dist1()
{
    putsent();
    cpintobig();
    prevsnt = nonewerror() ? sntcnt : 0;
    synterr = 0;
}

// A labelled now reasoning has closed.  The label exists only from here
// on, and names nothing when the close recorded an error.
void dist2(Token label)
{
    putsent();
    if (nonewerror()) {
        decllab(label);
        prevsnt = sntcnt;
    } else {
        emptylab(label);
        prevsnt = 0;
    }
    cpintobig();
}

// Before consider: the variables that follow are new constants numbered
// after the constants declared so far.
void stat2()
{
    type = CONSTANT;
    constnbr = table->kindcount[CONSTANT - BOUND];
}

// consider ... such that: the proposition has been stored with the new
// constants in it; build the existential that the justification must prove.
Token choice1(Token vars, Token proposition)
{
    addscope(vars.pos, proposition.pos, constnbr);
    makefor(vars.pos);
    prevsnt = 0;
    return addexis(vars.pos, proposition.pos);
}

// After a consider statement.  With such that, its existential is stored
// just for the time of its check and then taken back out; the proposition
// stays stored and labelled with the chosen constants in it.
void stat3(Token value)
{
    tempcnt = nextfree;
    if (value.kind == NOTSY) {
        putsent();
        storesentence(value);
        labels[0]++;
        runcheck();
        sntcnt--;
        nextfree = tempcnt;
    }
    simpjust = 0;
}

} // namespace quor
