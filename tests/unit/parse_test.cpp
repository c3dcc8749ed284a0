// The parse tables computed from grammar.y: their shape, the rule numbering
// the actions depend on, and the resolution of the grammar's conflicts.
#include <gtest/gtest.h>

#include <cstring>

#include "parsetab.h"
#include "scanner/scanner.h"

using namespace quor;

namespace
{

// Expected shape of one grammar rule. The name and the length are what a reduction depends on: the
// length says how many states to pop, the name which goto to take afterwards.
struct RuleShape {
    const char *left;
    // Counts the symbols on the right-hand side, markers with empty rules included; 0 is an empty
    // rule.
    int length;
};

// Left side and right-hand length of rules 1 to 142; doaction dispatches on
// these numbers, so the tables must number the rules exactly so.
const RuleShape ruleshape[] = {
    {"text", 2},                     // 1
    {"text", 4},                     // 2
    {"text", 5},                     // 3
    {"environ_header", 1},           // 4
    {"environ_header", 2},           // 5
    {"environ_header", 2},           // 6
    {"environ_recovery", 1},         // 7
    {"environ_part", 0},             // 8
    {"environ_open", 0},             // 9
    {"environ_part", 3},             // 10
    {"first_environ_item_mark", 0},  // 11
    {"environ_items", 2},            // 12
    {"next_environ_item_mark", 0},   // 13
    {"environ_items", 4},            // 14
    {"environ_items", 1},            // 15
    {"environ_items", 2},            // 16
    {"environ_items", 3},            // 17
    {"environ_items", 3},            // 18
    {"axiom_mark", 0},               // 19
    {"environ_item", 2},             // 20
    {"environ_item", 1},             // 21
    {"given_mark", 0},               // 22
    {"environ_item", 2},             // 23
    {"optional_semicolon", 0},       // 24
    {"optional_semicolon", 1},       // 25
    {"body_open", 0},                // 26
    {"text_body", 3},                // 27
    {"statement_list", 1},           // 28
    {"next_statement_mark", 0},      // 29
    {"statement_list", 4},           // 30
    {"statement_list", 1},           // 31
    {"statement_list", 2},           // 32
    {"statement_list", 3},           // 33
    {"statement_list", 3},           // 34
    {"axiom", 3},                    // 35
    {"axiom", 3},                    // 36
    {"reservation", 4},              // 37
    {"given_declaration", 2},        // 38
    {"statement", 1},                // 39
    {"statement", 1},                // 40
    {"choice_mark", 0},              // 41
    {"statement", 2},                // 42
    {"compact_statement", 2},        // 43
    {"proof_mark", 0},               // 44
    {"compact_statement", 3},        // 45
    {"now_mark", 0},                 // 46
    {"diffuse_statement", 4},        // 47
    {"labelled_now_mark", 0},        // 48
    {"diffuse_statement", 6},        // 49
    {"choice_statement", 6},         // 50
    {"choice_statement", 2},         // 51
    {"proposition", 1},              // 52
    {"proposition", 3},              // 53
    {"proposition", 3},              // 54
    {"simple_justification", 0},     // 55
    {"simple_justification", 2},     // 56
    {"reference_list", 1},           // 57
    {"reference_list", 1},           // 58
    {"reference_list", 3},           // 59
    {"reference_list", 3},           // 60
    {"reference", 1},                // 61
    {"proof_body_mark", 0},          // 62
    {"proof", 4},                    // 63
    {"end_marker", 1},               // 64
    {"end_marker", 0},               // 65
    {"reasoning_open", 0},           // 66
    {"reasoning", 3},                // 67
    {"reasoning_list", 1},           // 68
    {"reasoning_list", 3},           // 69
    {"reasoning_list", 1},           // 70
    {"reasoning_list", 2},           // 71
    {"reasoning_list", 3},           // 72
    {"reasoning_list", 3},           // 73
    {"reasoning_item", 1},           // 74
    {"reasoning_item", 1},           // 75
    {"skeleton_step", 1},            // 76
    {"skeleton_step", 1},            // 77
    {"skeleton_step", 1},            // 78
    {"assume_mark", 0},              // 79
    {"assumption", 3},               // 80
    {"assumption", 2},               // 81
    {"let_mark", 0},                 // 82
    {"generalization", 3},           // 83
    {"generalization", 2},           // 84
    {"thus_mark", 0},                // 85
    {"conclusion", 4},               // 86
    {"conclusion", 2},               // 87
    {"conclusion_justification", 1}, // 88
    {"conclusion_justification", 1}, // 89
    {"sentence", 1},                 // 90
    {"sentence", 1},                 // 91
    {"sentence", 1},                 // 92
    {"sentence", 1},                 // 93
    {"disjunction", 1},              // 94
    {"disjunction", 3},              // 95
    {"conjunction", 1},              // 96
    {"conjunction", 3},              // 97
    {"literal", 2},                  // 98
    {"literal", 4},                  // 99
    {"literal", 1},                  // 100
    {"literal", 3},                  // 101
    {"negations", 1},                // 102
    {"negations", 2},                // 103
    {"atomic_sentence", 1},          // 104
    {"atomic_sentence", 1},          // 105
    {"atomic_sentence", 1},          // 106
    {"atomic_sentence", 1},          // 107
    {"atomic_sentence", 1},          // 108
    {"equality", 3},                 // 109
    {"inequality", 3},               // 110
    {"predication", 4},              // 111
    {"predication", 3},              // 112
    {"argument_list", 1},            // 113
    {"argument_list", 3},            // 114
    {"term", 1},                     // 115
    {"implication", 3},              // 116
    {"equivalence", 3},              // 117
    {"universal_mark", 0},           // 118
    {"quantified_sentence", 2},      // 119
    {"existential_mark", 0},         // 120
    {"quantified_sentence", 2},      // 121
    {"universal_sentence", 4},       // 122
    {"universal_sentence", 6},       // 123
    {"universal_sentence", 3},       // 124
    {"universal_sentence", 5},       // 125
    {"for_keyword", 1},              // 126
    {"existential_sentence", 4},     // 127
    {"ex_keyword", 1},               // 128
    {"qualified_variables", 1},      // 129
    {"qualified_variables", 1},      // 130
    {"qualified_variables", 3},      // 131
    {"untyped_variables", 1},        // 132
    {"typed_variable_groups", 1},    // 133
    {"typed_variable_groups", 3},    // 134
    {"typed_variable_group", 3},     // 135
    {"typed_variable_group", 3},     // 136
    {"identifier_list", 1},          // 137
    {"identifier_list", 3},          // 138
    {"variable_identifier", 1},      // 139
    {"type_identifier", 1},          // 140
    {"label_identifier", 1},         // 141
    {"predicate_identifier", 1},     // 142
};

TEST(ParseTables, AutomatonSize)
{
    // Pins the exact count, so a grammar change that adds or removes states shows up here even
    // when the rules keep their shape.
    EXPECT_EQ(NSTATES, 206);
    // One more than the table above, because rule 0 is counted too.
    EXPECT_EQ(NRULES, 143);
    // The next test reads ruleshape[r - 1] for r up to NRULES - 1, so this count has to stay
    // NRULES - 1 or that loop would run past the table or leave rules uncompared.
    EXPECT_EQ(sizeof ruleshape / sizeof ruleshape[0], 142u);
}

TEST(ParseTables, RulesKeepTheirNumbers)
{
    // Rule 0 has no row in ruleshape, so the walk begins at 1 and rule r is found at index r - 1.
    for (int r = 1; r < NRULES; r++) {
        const ParseRule &rule = parserules[r];
        // These two are ASSERTs because rule.left indexes nontermname just below.
        ASSERT_GE(rule.left, 1) << "rule " << r;
        ASSERT_LT(rule.left, NNONTERMS) << "rule " << r;
        EXPECT_STREQ(nontermname[rule.left], ruleshape[r - 1].left) << "rule " << r;
        // Tells apart rules of one name: 111 and 112 are both "predication", with 4 symbols for
        // P[x] and 3 for P[].
        EXPECT_EQ(rule.length, ruleshape[r - 1].length) << "rule " << r;
    }
}

// What the driver relies on: a consistent state has nothing but its
// default reduction; a state that can shift error has no default reduction
// (a token without an action there is a syntax error, not a reduction);
// every entry points into the tables.
TEST(ParseTables, StateRowsAreWellFormed)
{
    // Each state owns a slice of the shared shift, reduce and goto tables, given by a start and a
    // count; the loops below walk those slices.
    for (int s = 0; s < NSTATES; s++) {
        const ParseState &p = parsestates[s];
        // A negative errshift or defreduce means there is none. A state with even one shift must
        // look at the next token, so it does not count here.
        bool onlydefault = p.nshift == 0 && p.nreduce == 0 && p.errshift < 0 && p.defreduce >= 0;
        // Checked in both directions: a state wrongly marked consistent would reduce without
        // looking at the token, and one wrongly left unmarked would read a token it has no need
        // of.
        EXPECT_EQ(p.consistent, onlydefault) << "state " << s;
        if (p.errshift >= 0) {
            EXPECT_LT(p.defreduce, 0) << "state " << s;
        }
        // Only the upper bounds are tested for these two, as negative values are legal.
        EXPECT_LT(p.defreduce, NRULES) << "state " << s;
        EXPECT_LT(p.errshift, NSTATES) << "state " << s;
        for (int i = p.shift; i < p.shift + p.nshift; i++) {
            // The shift on error is kept apart in errshift, so it must not turn up among the
            // ordinary shifts.
            EXPECT_NE(shifttab[i].symbol, TK_ERROR) << "state " << s;
            EXPECT_LT(shifttab[i].target, NSTATES) << "state " << s;
        }
        for (int i = p.reduce; i < p.reduce + p.nreduce; i++) {
            // Rule 0 is never the target of a reduction chosen by token.
            EXPECT_GT(reducetab[i].target, 0) << "state " << s;
            EXPECT_LT(reducetab[i].target, NRULES) << "state " << s;
        }
        for (int i = p.go; i < p.go + p.ngo; i++)
            EXPECT_LT(gototab[i].target, NSTATES) << "state " << s;
    }
}

// Runs the tables over a token sequence (ended by end of input, 0) the way
// the driver does when no syntax error occurs, and lists the rules reduced
// (rules 90 and up, the sentence rules, only when `sentences`), ended by 0.
// False at a syntax error.
bool reductions(const int *toks, bool sentences, int *rules, int maxrules)
{
    // Holds states only, no values; a parse that would need more than 400 entries is reported as
    // false.
    int stack[400];
    // In order: the index of the stack's top, of the token looked at, and of the next free place
    // in rules.
    int top = 0, next = 0, n = 0;
    stack[0] = 0;
    // Makes the list well ended even if nothing is ever reduced.
    rules[0] = 0;
    for (;;) {
        const ParseState &p = parsestates[stack[top]];
        // The default stands unless the token finds a reduction of its own below.
        int rule = p.defreduce;
        // A consistent state reduces without looking at the token, so an error in the input is
        // noticed only in a later state that does look.
        if (!p.consistent) {
            int tok = toks[next];
            int target = -1;
            for (int i = p.shift; i < p.shift + p.nshift; i++)
                if (shifttab[i].symbol == tok)
                    target = shifttab[i].target;
            // Tested before the shift, so the accepting state is never pushed and no token is read
            // beyond the end of input.
            if (target == ACCEPTSTATE)
                return true;
            // A shift wins over any reduction, since the reduce slice is searched only when no
            // shift was found.
            if (target >= 0) {
                if (top + 1 >= 400)
                    return false;
                stack[++top] = target;
                next++;
                continue;
            }
            for (int i = p.reduce; i < p.reduce + p.nreduce; i++)
                if (reducetab[i].symbol == tok)
                    rule = reducetab[i].target;
        }
        // Neither a shift, a reduction for this token nor a default: a syntax error.
        if (rule < 0)
            return false;
        // One place is kept for the closing 0. When the list is full, recording stops but the
        // parse goes on, so the result still tells whether the input is accepted.
        if ((sentences || rule < 90) && n + 1 < maxrules) {
            rules[n++] = rule;
            rules[n] = 0;
        }
        // One state per right-hand symbol. An empty rule such as 26 pops nothing, and its left
        // side is pushed on top of the current state.
        top -= parserules[rule].length;
        // Has to be read after the pop: the goto belongs to the state uncovered, not to the one
        // that reduced.
        const ParseState &under = parsestates[stack[top]];
        int target = -1;
        for (int i = under.go; i < under.go + under.ngo; i++)
            if (gototab[i].symbol == parserules[rule].left)
                target = gototab[i].target;
        if (target < 0 || top + 1 >= 400)
            return false;
        // next is left alone, so the same token is looked at again from the new state.
        stack[++top] = target;
    }
}

// Short names that keep the token rows below readable.
constexpr int ID = TK_IDENT, SEMI = TK_SEMICOLON, END = TK_END;
// P[] and P[x]
#define PRED0 ID, TK_LBRACKET, TK_RBRACKET
// A macro, since it has to expand to four separate elements of an initializer.
#define PRED1 ID, TK_LBRACKET, ID, TK_RBRACKET

// Both arrays rely on aggregate initialization filling the unused elements with 0, which supplies
// the end marks; a case therefore needs at least one element to spare in each.
struct ParseCase {
    const char *what;
    // When false, rules 90 and up are left out of the expected list too, which keeps the cases
    // about block structure short.
    bool sentences;
    int toks[64];   // ended by 0, end of input
    int rules[128]; // the rules reduced, ended by 0
};

// The token after a proposition decides how it goes on. In the second case P[] is reduced by 52,
// then "proof" gives 44, the proof's marker, while the inner P[] before "end" gives 55, the empty
// justification. The third case shows that a labelled "now" goes through 48 and 49 and never
// reduces its label by 141.
const ParseCase parsecases[] = {
    {"environ A1: for x being T holds P[x]; given a being T; begin P[a] by A1;",
     true,
     {TK_ENVIRON, ID, TK_COLON, TK_FOR, ID,   TK_BEING, ID,    TK_HOLDS, PRED1, SEMI,
      TK_GIVEN,   ID, TK_BEING, ID,     SEMI, TK_BEGIN, PRED1, TK_BY,    ID,    SEMI},
     {4,   9,   11,  19,  141, 118, 126, 139, 137, 140, 136, 133, 130, 142, 139, 115,
      113, 111, 106, 100, 96,  94,  90,  122, 119, 93,  35,  20,  12,  13,  22,  139,
      137, 140, 136, 133, 130, 38,  23,  14,  25,  10,  26,  142, 139, 115, 113, 111,
      106, 100, 96,  94,  90,  52,  141, 61,  57,  56,  43,  39,  28,  25,  27,  2}},
    // "end" closes the innermost reasoning; a ';' before "end" is that
    // reasoning's own last semicolon (rule 25 inside, rule 69 between items).
    {"environ begin P[] proof now thus P[] end; thus P[]; end",
     false,
     {TK_ENVIRON, TK_BEGIN, PRED0, TK_PROOF, TK_NOW, TK_THUS, PRED0, END, SEMI, TK_THUS, PRED0,
      SEMI, END},
     {4,  8,  26, 52, 44, 62, 66, 46, 66, 85, 52, 55, 88, 86, 78, 74, 68, 24, 67, 64, 47,
      40, 75, 68, 85, 52, 55, 88, 86, 78, 74, 69, 25, 67, 64, 63, 45, 39, 28, 24, 27, 2}},
    {"environ begin A: now thus P[]; end; P[]",
     false,
     {TK_ENVIRON, TK_BEGIN, ID, TK_COLON, TK_NOW, TK_THUS, PRED0, SEMI, END, SEMI, PRED0},
     {4,  8,  26, 48, 66, 85, 52, 55, 88, 86, 78, 74, 68, 25,
      67, 64, 49, 40, 28, 29, 52, 55, 43, 39, 30, 24, 27, 2}},
    // Without its "end" the proof takes the following statement as one of
    // its items and ends at end of input with the empty end_marker (rule 65).
    {"environ begin P[] proof thus P[]; P[]",
     false,
     {TK_ENVIRON, TK_BEGIN, PRED0, TK_PROOF, TK_THUS, PRED0, SEMI, PRED0},
     {4,  8,  26, 52, 44, 62, 66, 85, 52, 55, 88, 86, 78, 74, 68, 52,
      55, 43, 39, 75, 69, 24, 67, 65, 63, 45, 39, 28, 24, 27, 2}},
};

TEST(ParseTables, ReduceInOrder)
{
    for (const ParseCase &c : parsecases) {
        // As long as ParseCase::rules, so no list that fits a case is cut short.
        int rules[128];
        ASSERT_TRUE(reductions(c.toks, c.sentences, rules, 128)) << c.what;
        int n = 0;
        // Runs until both lists have ended, so one that stops early is compared as 0 against a
        // rule and fails.
        while (c.rules[n] != 0 || rules[n] != 0) {
            // An ASSERT, because after the first difference n could step past the end mark of the
            // shorter list.
            ASSERT_EQ(rules[n], c.rules[n]) << c.what << ": reduction " << n + 1;
            n++;
        }
    }
}

// "and" is a token of the scanner but of no rule.
TEST(ParseTables, AndIsNeverAccepted)
{
    // Looks through the whole shift table; with no shift on the token in any state, no input
    // containing it can be accepted.
    for (int i = 0; i < static_cast<int>(sizeof shifttab / sizeof shifttab[0]); i++)
        EXPECT_NE(shifttab[i].symbol, TK_AND);
    // The size comes from the initializer, so nothing pads this array and the closing 0 is written
    // out.
    const int toks[] = {TK_ENVIRON, TK_BEGIN, PRED0, TK_AND, PRED0, 0};
    int rules[128];
    // The same fact seen from a parse: reductions may still follow the first P[], but the token is
    // never shifted and the run ends in a syntax error.
    EXPECT_FALSE(reductions(toks, false, rules, 128));
}

} // namespace
