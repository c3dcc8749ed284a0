// Which entries of the parse stack keep a value, found from the tables of
// parsetab.h at compile time.  No action reads the value of a "(": an
// entry of a state reached by shifting one keeps its state alone, so that
// deeply nested parentheses cost a few bytes a level.  Every state is
// reached by one grammar symbol only, so whether an entry keeps a value
// follows from its state.
#pragma once

#include "../scanner/scanner.h"
#include "parsetab.h"

namespace quor {

// The symbol whose value is not kept.
constexpr int BARESYMBOL = TK_LPAREN;

struct BareStates {
    bool of[NSTATES];
};
constexpr BareStates makebare()
{
    BareStates b{};
    for (const ParseEdge &e : shifttab)
        if (e.symbol == BARESYMBOL)
            b.of[e.target] = true;
    return b;
}
inline constexpr BareStates barestates = makebare();

// A bare state is reached by "(" alone: by no other token, no error shift
// and no goto.
constexpr bool bareonly()
{
    for (const ParseEdge &e : shifttab)
        if (e.symbol != BARESYMBOL && barestates.of[e.target])
            return false;
    for (const ParseEdge &e : gototab)
        if (barestates.of[e.target])
            return false;
    for (const ParseState &s : parsestates)
        if (s.errshift >= 0 && barestates.of[s.errshift])
            return false;
    return true;
}
static_assert(bareonly(), "a state reached by \"(\" is reached by another symbol too");

// The longest right side of a rule.
constexpr int maxlength()
{
    int n = 0;
    for (const ParseRule &r : parserules)
        n = r.length > n ? r.length : n;
    return n;
}
constexpr int MAXRHS = maxlength();

// Per rule: how many symbols of its right side keep a value, and for a rule
// with a "(" among them, which ones (bit k - 1 for $k).
struct alignas(8) RuleShape {
    short left;           // the rule's left side and the length of its
    unsigned char length; // right side, as parserules has them
    unsigned char values;
    unsigned char kept;
    bool gaps;
};
static_assert(sizeof(RuleShape) == 8);
struct RuleShapes {
    RuleShape of[NRULES];
};
constexpr RuleShapes makeshapes()
{
    static_assert(MAXRHS <= 8);
    RuleShapes t{};
    for (int r = 0; r < NRULES; r++) {
        const ParseRule &rule = parserules[r];
        RuleShape &s = t.of[r];
        s.left = rule.left;
        s.length = static_cast<unsigned char>(rule.length);
        for (int k = 0; k < rule.length; k++) {
            if (rulesymbols[rule.rhs + k] == BARESYMBOL) {
                s.gaps = true;
            } else {
                s.kept = static_cast<unsigned char>(s.kept | 1u << k);
                s.values++;
            }
        }
    }
    return t;
}
inline constexpr RuleShapes ruleshapes = makeshapes();

// Every right side with a "(" keeps a value besides, in whose place the
// left side's goes; none is a "(" alone, so the driver's reductions of one
// symbol keep their value in place.
constexpr bool gapsfit()
{
    for (const RuleShape &s : ruleshapes.of)
        if (s.gaps && (s.length == 1 || s.values == 0))
            return false;
    return true;
}
static_assert(gapsfit(), "a rule's right side is made of \"(\" alone");

// Whether $0 of empty rule `rule` is always a kept value: no bare state
// reduces the rule (the entry below an empty rule is the state it is
// reduced in).  Actions that read $0 are checked against it.
constexpr bool keepsbelow(int rule)
{
    if (rule < 0 || rule >= NRULES || parserules[rule].length != 0)
        return false;
    for (int st = 0; st < NSTATES; st++) {
        if (!barestates.of[st])
            continue;
        const ParseState &s = parsestates[st];
        if (s.defreduce == rule)
            return false;
        for (int i = s.reduce; i < s.reduce + s.nreduce; i++)
            if (reducetab[i].target == rule)
                return false;
    }
    return true;
}

} // namespace quor
