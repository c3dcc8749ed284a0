// The action of every grammar rule that has one, in one place, keyed by
// rule number.
//
// The parse driver runs a rule's action after it has popped the rule's
// right side; r[k] is the value of the k-th right-hand symbol ($k) and
// r[0] the value just below the rule on the stack ($0); the value of a "("
// is not kept (stackshape.h), and is an empty Token here.  *val is the left
// side's value: for a rule with a right side it is $1 itself, the stack
// entry the left side takes over, so an action that replaces it does so as
// its last step, once it has read its right side; for an empty rule it
// starts as notoken().  A rule without an action passes $1 on.  Each
// action is a function of its own, so that it sets up no more than it
// needs itself.  Sentence values are head Tokens of chains in fsnt: their
// `pos` designates the chain.

#include "parser/parser.h"
#include "parsetab.h"
#include "parser/stackshape.h"

#include "analyzer/analyzer.h"
#include "analyzer/index.h"
#include "checker/checker.h"
#include "scanner/scanner.h"

#include <string_view>

namespace quor {

// A value designates a chain only when its pos is a slot of fsnt; values
// carried through error recovery may not.
static bool chain(const Token &t)
{
    return t.pos >= 0 && t.pos < FSNTSIZE;
}

// join($a, $b): links the chain of b after the chain of a and yields the
// head Token of a's chain.
static Token tjoin(const Token &a, const Token &b)
{
    if (!chain(a))
        return a;
    if (chain(b))
        join(a.pos, b.pos, fsnt);
    return cont(a.pos, fsnt);
}

// Identifiers of every role enter a sentence as one-element chains; the
// value, $1 itself, becomes the chain's head Token: the slot's copy of it
// differs only in its pos and in a name closed at NAMELEN - 1 (append
// returns a slot of fsnt or ends the run).
static void newchain(Token *val)
{
    val->pos = append(*val, -1, fsnt);
    val->name[NAMELEN - 1] = '\0';
}

static void breakthesis()
{
    if (proofcnt > 0)
        pstack[proofcnt].thesisbroken++;
}

// The thesis left after the reasoning item whose value is item: the item
// runs from its first token to the last token shifted.  Its value stands at
// its keyword or sentence; a label before that is where the statement being
// read begins, unless a reasoning inside the item has begun one since.
//
// The value of `thesis` stands at the thesis as the text first wrote it,
// before the reasoning: a start before floor, the end of what precedes the
// item (its ';', or the keyword that opened the reasoning), is taken to the
// first token after floor.
static void stepthesis(const Token &item, long floor)
{
    if (!explaining)
        return;
    long to = shiftedend();
    long from = textoffset(item.line, item.column);
    if (from < 0 || from > to)
        from = to;
    if (stmtstart >= 0 && stmtstart < from)
        from = stmtstart;
    if (from < floor && floor <= to) {
        from = floor;
        while (from < to) {
            char c = intext[from];
            bool linestart = from == 0 || intext[from - 1] == '\n';
            bool comment = c == '=' && intext[from + 1] == '=';
            bool added = linestart && ((c == '!' && intext[from + 1] == '!') ||
                                       (c == '*' && intext[from + 1] == '*'));
            if (comment || added) {
                while (from < to && intext[from] != '\n')
                    from++;
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                from++;
            } else {
                break;
            }
        }
    }
    notethesis(from, to);
}

// The end of the keyword that opened the innermost reasoning.
static long blockfloor()
{
    if (proofcnt < 1 || proofcnt > MAXPROOFS)
        return 0;
    const ProofEntry &e = pstack[proofcnt];
    return textoffset(e.line, e.column) + (e.kind == 1 ? 5 : 3);
}

// What the now reasoning that begins at t and has just closed proves.
static void nowproved(const Token &t)
{
    if (explaining)
        noteproved(textoffset(t.line, t.column), shiftedend());
}

// The report position of a pending check: the line and column of t.
static void setlocation(const Token &t)
{
    location.line = t.line;
    location.column = t.column;
    location.idnbr = 1;
}

// The action of every rule that has one, by rule number.  The actions are
// laid out in rule order under the rule they belong to.
// Whether rule n of the grammar is `text`, as parsetab.h gives it: every
// action below states the rule it is for, and the build fails when a rule
// inserted into the grammar has moved it.
constexpr bool ruleis(int n, std::string_view text)
{
    return n >= 0 && n < NRULES && std::string_view(ruletext[n]) == text;
}

static constexpr RuleActions makeactions()
{
    RuleActions t{};
    // ---- Texts, environ, statement list ---------------------------------
    static_assert(ruleis(3, "text: environ_header environ_part \"begin\" text_body text"));
    t.of[3] = [](Token *r, Token *) { recorderr(ERR_NEWTEXT, r[5].line, r[5].column); };
    static_assert(ruleis(4, "environ_header: \"environ\""));
    static_assert(ruleis(6, "environ_header: error environ_recovery"));
    t.of[4] = t.of[6] = [](Token *, Token *) { begintext(); };
    static_assert(ruleis(5, "environ_header: error \"environ\""));
    t.of[5] = [](Token *, Token *) {
        begintext();
        endrecovery();
    };
    static_assert(ruleis(9, "environ_open: (empty)"));
    static_assert(ruleis(12, "environ_items: first_environ_item_mark environ_item"));
    static_assert(ruleis(14, "environ_items: environ_items ';' next_environ_item_mark environ_item"));
    static_assert(ruleis(18, "environ_items: environ_items error environ_item"));
    static_assert(ruleis(29, "next_statement_mark: (empty)"));
    t.of[9] = t.of[12] = t.of[14] = t.of[18] =
        t.of[29] = [](Token *, Token *) { temperr = noninfererrs; };
    static_assert(ruleis(11, "first_environ_item_mark: (empty)"));
    t.of[11] = [](Token *, Token *) { clear(fsnt); };
    static_assert(ruleis(13, "next_environ_item_mark: (empty)"));
    t.of[13] = [](Token *, Token *) {
        clear(fsnt);
        endrecovery();
    };
    static_assert(ruleis(19, "axiom_mark: (empty)"));
    t.of[19] = [](Token *, Token *) { type = BOUND; };
    static_assert(ruleis(22, "given_mark: (empty)"));
    t.of[22] = [](Token *, Token *) { type = CONSTANT; };
    static_assert(ruleis(26, "body_open: (empty)"));
    t.of[26] = [](Token *, Token *) {
        synterr = 0;
        simpjust = 0;
        temperr = noninfererrs;
    };
    static_assert(ruleis(28, "statement_list: statement"));
    static_assert(ruleis(30, "statement_list: statement_list ';' next_statement_mark statement"));
    static_assert(ruleis(33, "statement_list: statement_list error statement"));
    t.of[28] = t.of[30] = t.of[33] = [](Token *, Token *) {
        stat1();
        cleanup_for();
        idxitem(IDX_STATEMENT);
    };
    static_assert(ruleis(31, "statement_list: error"));
    static_assert(ruleis(32, "statement_list: statement_list error"));
    static_assert(ruleis(34, "statement_list: statement_list ';' error"));
    t.of[31] = t.of[32] = t.of[34] = [](Token *, Token *) { cleanup_for(); };
    static_assert(ruleis(35, "axiom: label_identifier ':' sentence"));
    t.of[35] = [](Token *r, Token *) {
        axiom1(r[1], r[3]);
        idxitem(IDX_AXIOM);
    };
    static_assert(ruleis(36, "axiom: label_identifier ':' error"));
    t.of[36] = [](Token *r, Token *) {
        clear(fsnt);
        emptylab(r[1]);
        cleanup_for();
        idxitem(IDX_AXIOM);
    };
    static_assert(ruleis(37, "reservation: \"reserve\" identifier_list \"for\" type_identifier"));
    t.of[37] = [](Token *r, Token *) {
        if (chain(r[2]))
            resvars(r[2].pos, r[4]);
    };

    // ---- Statements and justifications ----------------------------------
    static_assert(ruleis(41, "choice_mark: (empty)"));
    t.of[41] = [](Token *, Token *) { stat2(); };
    static_assert(ruleis(42, "statement: choice_mark choice_statement"));
    t.of[42] = [](Token *r, Token *) { stat3(r[2]); };
    static_assert(ruleis(43, "compact_statement: proposition simple_justification"));
    t.of[43] = [](Token *, Token *) {
        cstat1();
        lflag = 0;
    };
    static_assert(ruleis(44, "proof_mark: (empty)"));
    t.of[44] = [](Token *, Token *) { cstat2(); };
    static_assert(ruleis(46, "now_mark: (empty)"));
    static_assert(ruleis(48, "labelled_now_mark: (empty)"));
    static_assert(keepsbelow(46) && keepsbelow(48), "$0 of a now mark may be a \"(\"");
    t.of[46] = t.of[48] = [](Token *r, Token *) {
        addproof(r[0], 0, 0);
        clear(fsnt);
        if (explaining)
            openreasoning(textoffset(r[0].line, r[0].column));
        idxopen(IDX_NOW);
    };
    static_assert(ruleis(47, "diffuse_statement: \"now\" now_mark reasoning end_marker"));
    t.of[47] = [](Token *r, Token *) {
        dist1();
        nowproved(r[1]);
    };
    static_assert(ruleis(49, "diffuse_statement: label_identifier ':' \"now\" labelled_now_mark reasoning end_marker"));
    t.of[49] = [](Token *r, Token *) {
        dist2(r[1]);
        nowproved(r[1]);
    };
    static_assert(ruleis(50, "choice_statement: \"consider\" qualified_variables \"such\" \"that\" proposition simple_justification"));
    t.of[50] = [](Token *r, Token *val) {
        *val = choice1(r[2], r[5]);
        lflag = 0;
    };
    static_assert(ruleis(51, "choice_statement: \"consider\" qualified_variables"));
    t.of[51] = [](Token *r, Token *val) { *val = r[2]; };
    static_assert(ruleis(52, "proposition: sentence"));
    t.of[52] = [](Token *r, Token *val) { *val = prop1(r[1]); };
    static_assert(ruleis(53, "proposition: label_identifier ':' sentence"));
    t.of[53] = [](Token *r, Token *val) {
        *val = prop2(r[1], r[3]);
        lflag = 1;
    };
    static_assert(ruleis(54, "proposition: label_identifier ':' error"));
    t.of[54] = [](Token *r, Token *) {
        emptylab(r[1]);
        prevsnt = 0;
    };
    static_assert(ruleis(55, "simple_justification: (empty)"));
    t.of[55] = [](Token *, Token *) {
        // The reduction is made with the token after the proposition read,
        // so the check reports at that token.
        addlablist(-1, fsnt);
        simpjust++;
        setlocation(yylval);
        if (suggesting != SUGGEST_NONE)
            notejustification(shiftedend(), shiftedend(), false);
    };
    static_assert(ruleis(56, "simple_justification: \"by\" reference_list"));
    t.of[56] = [](Token *r, Token *) {
        if (errref == 1) {
            addlablist(-1, fsnt);
            errref = 0;
        } else {
            addlablist(chain(r[2]) ? r[2].pos : -1, fsnt);
        }
        simpjust++;
        location = r[1];
        location.idnbr = 1;
        if (suggesting != SUGGEST_NONE)
            notejustification(textoffset(r[1].line, r[1].column), shiftedend(), true);
    };
    static_assert(ruleis(58, "reference_list: error"));
    static_assert(ruleis(60, "reference_list: reference_list ',' error"));
    t.of[58] = t.of[60] = [](Token *, Token *) { errref = 1; };
    static_assert(ruleis(59, "reference_list: reference_list ',' reference"));
    t.of[59] = [](Token *r, Token *val) { *val = tjoin(r[1], r[3]); };

    // ---- Reasonings and skeleton steps ----------------------------------
    static_assert(ruleis(62, "proof_body_mark: (empty)"));
    static_assert(keepsbelow(62), "$0 of a proof mark may be a \"(\"");
    t.of[62] = [](Token *r, Token *) {
        addproof(r[0], 1, lflag ? 1 : 0);
        lflag = 0;
        // the thesis the proof begins with, at "proof"
        if (explaining) {
            long at = textoffset(r[0].line, r[0].column);
            openreasoning(at);
            notethesis(at, shiftedend());
        }
        idxopen(IDX_PROOF);
    };
    static_assert(ruleis(64, "end_marker: \"end\""));
    t.of[64] = [](Token *r, Token *) {
        delproof(r[1]);
        if (explaining)
            closereasoning(shiftedend());
        idxclose();
    };
    static_assert(ruleis(65, "end_marker: (empty)"));
    t.of[65] = [](Token *, Token *) {
        prooferr();
        if (explaining)
            closereasoning(shiftedend());
        idxclose();
    };
    static_assert(ruleis(66, "reasoning_open: (empty)"));
    t.of[66] = [](Token *, Token *) { simpjust = 0; };
    static_assert(ruleis(68, "reasoning_list: reasoning_item"));
    t.of[68] = [](Token *r, Token *) {
        runcheck();
        stepthesis(r[1], blockfloor());
        simpjust = 0;
        temperr = noninfererrs;
        idxitem(IDX_STATEMENT);
    };
    static_assert(ruleis(69, "reasoning_list: reasoning_list ';' reasoning_item"));
    t.of[69] = [](Token *r, Token *) {
        runcheck();
        stepthesis(r[3], textoffset(r[2].line, r[2].column) + 1);
        simpjust = 0;
        endrecovery();
        clear(fsnt);
        temperr = noninfererrs;
        idxitem(IDX_STATEMENT);
    };
    static_assert(ruleis(70, "reasoning_list: error"));
    static_assert(ruleis(71, "reasoning_list: reasoning_list error"));
    static_assert(ruleis(73, "reasoning_list: reasoning_list ';' error"));
    t.of[70] = t.of[71] = t.of[73] = [](Token *, Token *) { temperr = noninfererrs; };
    static_assert(ruleis(72, "reasoning_list: reasoning_list error reasoning_item"));
    t.of[72] = [](Token *r, Token *) {
        temperr = noninfererrs;
        runcheck();
        stepthesis(r[3], blockfloor());
        simpjust = 0;
        endrecovery();
        clear(fsnt);
        idxitem(IDX_STATEMENT);
    };
    static_assert(ruleis(76, "skeleton_step: assumption"));
    static_assert(ruleis(78, "skeleton_step: conclusion"));
    t.of[76] = t.of[78] = [](Token *, Token *) { prevsnt = sntcnt; };
    static_assert(ruleis(77, "skeleton_step: generalization"));
    t.of[77] = [](Token *, Token *) { prevsnt = 0; };
    static_assert(ruleis(79, "assume_mark: (empty)"));
    t.of[79] = [](Token *, Token *) { synterr = 0; };
    static_assert(ruleis(80, "assumption: \"assume\" assume_mark proposition"));
    t.of[80] = [](Token *r, Token *) {
        if (synterr == 0)
            redassumptions(r[1]);
        lflag = 0;
    };
    static_assert(ruleis(81, "assumption: \"assume\" error"));
    static_assert(ruleis(87, "conclusion: \"thus\" error"));
    t.of[81] = t.of[87] = [](Token *, Token *) {
        breakthesis();
        lflag = 0;
    };
    static_assert(ruleis(82, "let_mark: (empty)"));
    t.of[82] = [](Token *, Token *) {
        synterr = 0;
        type = DECLARED;
        prevsnt = 0;
    };
    static_assert(ruleis(83, "generalization: \"let\" let_mark qualified_variables"));
    t.of[83] = [](Token *r, Token *) {
        if (synterr == 0 && chain(r[3])) {
            complete(r[3].pos, fsnt);
            reduniversal();
        }
    };
    static_assert(ruleis(84, "generalization: \"let\" error"));
    t.of[84] = [](Token *, Token *) { breakthesis(); };
    static_assert(ruleis(85, "thus_mark: (empty)"));
    t.of[85] = [](Token *, Token *) {
        synterr = 0;
        simpjust = 0;
    };
    static_assert(ruleis(86, "conclusion: \"thus\" thus_mark proposition conclusion_justification"));
    t.of[86] = [](Token *r, Token *) {
        if (synterr == 0)
            thus(r[1]);
        lflag = 0;
    };

    // ---- Sentences, terms and variable lists ----------------------------
    static_assert(ruleis(95, "disjunction: disjunction \"or\" conjunction"));
    t.of[95] = [](Token *r, Token *val) { *val = addor(r[1].pos, r[3].pos); };
    static_assert(ruleis(97, "conjunction: conjunction '&' literal"));
    t.of[97] = [](Token *r, Token *val) { *val = addconj(r[1].pos, r[3].pos); };
    static_assert(ruleis(98, "literal: negations atomic_sentence"));
    t.of[98] = [](Token *r, Token *val) { *val = reducenots(tjoin(r[1], r[2]).pos); };
    static_assert(ruleis(99, "literal: negations '(' sentence ')'"));
    t.of[99] = [](Token *r, Token *val) { *val = reducenots(tjoin(r[1], r[3]).pos); };
    static_assert(ruleis(101, "literal: '(' sentence ')'"));
    t.of[101] = [](Token *r, Token *val) { *val = r[2]; };
    static_assert(ruleis(102, "negations: \"not\""));
    t.of[102] = [](Token *r, Token *val) { *val = addword(NOTSY, 1, r[1].line, r[1].column); };
    static_assert(ruleis(103, "negations: negations \"not\""));
    t.of[103] = [](Token *r, Token *val) {
        *val = tjoin(addword(NOTSY, 1, r[1].line, r[1].column), r[1]);
    };
    static_assert(ruleis(107, "atomic_sentence: \"contradiction\""));
    t.of[107] = [](Token *r, Token *val) { *val = addcont(r[1].line, r[1].column); };
    static_assert(ruleis(108, "atomic_sentence: \"thesis\""));
    t.of[108] = [](Token *r, Token *val) { *val = findthesis(r[1]); };
    static_assert(ruleis(109, "equality: term '=' term"));
    t.of[109] = [](Token *r, Token *val) {
        type1 = args(r[1].pos);
        type2 = args(r[3].pos);
        *val = addequal(r[2], r[1].pos, r[3].pos, type1, type2);
    };
    static_assert(ruleis(110, "inequality: term '<>' term"));
    t.of[110] = [](Token *r, Token *val) {
        type1 = args(r[1].pos);
        type2 = args(r[3].pos);
        *val = addnequal(r[2], r[1].pos, r[3].pos, type1, type2);
    };
    static_assert(ruleis(111, "predication: predicate_identifier '[' argument_list ']'"));
    t.of[111] = [](Token *r, Token *val) {
        args(r[3].pos);
        *val = addpred(r[1].pos, r[3].pos);
    };
    static_assert(ruleis(112, "predication: predicate_identifier '[' ']'"));
    t.of[112] = [](Token *r, Token *val) { *val = addpred(r[1].pos, r[1].pos); };
    static_assert(ruleis(114, "argument_list: argument_list ',' term"));
    static_assert(ruleis(131, "qualified_variables: typed_variable_groups ',' untyped_variables"));
    static_assert(ruleis(134, "typed_variable_groups: typed_variable_groups ',' typed_variable_group"));
    static_assert(ruleis(138, "identifier_list: identifier_list ',' variable_identifier"));
    t.of[114] = t.of[131] = t.of[134] =
        t.of[138] = [](Token *r, Token *val) { *val = tjoin(r[1], r[3]); };
    static_assert(ruleis(116, "implication: disjunction \"implies\" disjunction"));
    t.of[116] = [](Token *r, Token *val) { *val = addimply(r[1].pos, r[3].pos); };
    static_assert(ruleis(117, "equivalence: disjunction \"iff\" disjunction"));
    t.of[117] = [](Token *r, Token *val) { *val = addiff(r[1].pos, r[3].pos); };
    static_assert(ruleis(118, "universal_mark: (empty)"));
    static_assert(ruleis(120, "existential_mark: (empty)"));
    t.of[118] = t.of[120] = [](Token *, Token *) { type = BOUND; };
    static_assert(ruleis(119, "quantified_sentence: universal_mark universal_sentence"));
    static_assert(ruleis(121, "quantified_sentence: existential_mark existential_sentence"));
    t.of[119] = t.of[121] = [](Token *r, Token *val) {
        closescope();
        *val = r[2];
    };
    static_assert(ruleis(122, "universal_sentence: for_keyword qualified_variables \"holds\" sentence"));
    t.of[122] = [](Token *r, Token *val) {
        makefor(r[2].pos);
        *val = tjoin(r[2], r[4]);
    };
    static_assert(ruleis(123, "universal_sentence: for_keyword qualified_variables \"st\" sentence \"holds\" sentence"));
    t.of[123] = [](Token *r, Token *val) {
        makefor(r[2].pos);
        *val = tjoin(r[2], addimply(r[4].pos, r[6].pos));
    };
    static_assert(ruleis(124, "universal_sentence: for_keyword qualified_variables quantified_sentence"));
    t.of[124] = [](Token *r, Token *val) {
        makefor(r[2].pos);
        *val = tjoin(r[2], r[3]);
    };
    static_assert(ruleis(125, "universal_sentence: for_keyword qualified_variables \"st\" sentence quantified_sentence"));
    t.of[125] = [](Token *r, Token *val) {
        makefor(r[2].pos);
        *val = tjoin(r[2], addimply(r[4].pos, r[5].pos));
    };
    static_assert(ruleis(126, "for_keyword: \"for\""));
    static_assert(ruleis(128, "ex_keyword: \"ex\""));
    t.of[126] = t.of[128] = [](Token *, Token *) { openscope(); };
    static_assert(ruleis(127, "existential_sentence: ex_keyword qualified_variables \"st\" sentence"));
    t.of[127] = [](Token *r, Token *val) {
        makefor(r[2].pos);
        *val = addexis(r[2].pos, r[4].pos);
    };
    static_assert(ruleis(132, "untyped_variables: identifier_list"));
    t.of[132] = [](Token *r, Token *) { addpre(r[1].pos, type); };
    static_assert(ruleis(135, "typed_variable_group: identifier_list \"be\" type_identifier"));
    static_assert(ruleis(136, "typed_variable_group: identifier_list \"being\" type_identifier"));
    t.of[135] = t.of[136] = [](Token *r, Token *) { addvars(fsnt, r[1].pos, r[3], type); };
    static_assert(ruleis(139, "variable_identifier: IDENT"));
    static_assert(ruleis(140, "type_identifier: IDENT"));
    static_assert(ruleis(141, "label_identifier: IDENT"));
    static_assert(ruleis(142, "predicate_identifier: IDENT"));
    t.of[139] = t.of[140] = t.of[141] = t.of[142] = [](Token *, Token *val) { newchain(val); };
    return t;
}

constexpr RuleActions ruleactions = makeactions();

} // namespace quor
