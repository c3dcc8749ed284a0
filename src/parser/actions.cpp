// The action of every grammar rule, in one place, keyed by rule number.
//
// The parse driver calls doaction after it has popped the rule's right
// side; rhs[k] is the value of the k-th right-hand symbol ($k) and rhs[0]
// the value just below the rule on the stack ($0).  *val is the left side's
// value: for a rule with a right side it is $1 itself, the stack entry the
// left side takes over, so an action that replaces it does so as its last
// step, once it has read its right side; for an empty rule it starts as
// notoken().  Sentence values are head Tokens of chains in fsnt: their
// `pos` designates the chain.

#include "parser/parser.h"

#include "analyzer/analyzer.h"
#include "driver/driver.h"
#include "scanner/scanner.h"

// A value designates a chain only when its pos is a slot of fsnt; values
// carried through error recovery may not.
static bool chain(const Token &t) { return t.pos >= 0 && t.pos < FSNTSIZE; }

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

// Identifiers of every role enter a sentence as one-element chains; *val
// takes the chain's head Token, copied from its slot in one piece (append
// returns a slot of fsnt or ends the run).
static void newchain(const Token &t, Token *val)
{
    int p = append(t, -1, fsnt);
    *val = fsnt->elements[p];
}

static void breakthesis()
{
    if (proofcnt > 0)
        pstack[proofcnt].thesisbroken++;
}

// The report position of a pending check: the line and column of t.
static void setlocation(const Token &t)
{
    location.line = t.line;
    location.column = t.column;
    location.idnbr = 1;
}

bool passeson[MAXRULES];

void doaction(int rule, Token *rhs, Token *val)
{
    Token *r = rhs;  // r[k] is $k
    switch (rule) {
    // ---- Texts, environ, statement list ---------------------------------
    case 3:   // text: environ_header environ_part "begin" text_body text
        recorderr(57, r[5].line, r[5].column);
        break;
    case 4:   // environ_header: "environ"
    case 6:   // environ_header: error environ_recovery
        init_environ();
        break;
    case 5:   // environ_header: error "environ"
        init_environ();
        endrecovery();
        break;
    case 9:   // environ_open: (empty)
    case 12:  // environ_items: first_environ_item_mark environ_item
    case 14:  // environ_items: environ_items ';' next_environ_item_mark environ_item
    case 18:  // environ_items: environ_items error environ_item
    case 29:  // next_statement_mark: (empty)
        temperr = noninfererrs;
        break;
    case 11:  // first_environ_item_mark: (empty)
        clear(fsnt);
        break;
    case 13:  // next_environ_item_mark: (empty)
        clear(fsnt);
        endrecovery();
        break;
    case 19:  // axiom_mark: (empty)
        type = BOUND;
        break;
    case 22:  // given_mark: (empty)
        type = CONSTANT;
        break;
    case 26:  // body_open: (empty)
        synterr = 0;
        simpjust = 0;
        temperr = noninfererrs;
        break;
    case 28:  // statement_list: statement
    case 30:  // statement_list: statement_list ';' next_statement_mark statement
    case 33:  // statement_list: statement_list error statement
        stat1();
        cleanup_for();
        break;
    case 31:  // statement_list: error
    case 32:  // statement_list: statement_list error
    case 34:  // statement_list: statement_list ';' error
        cleanup_for();
        break;
    case 35:  // axiom: label_identifier ':' sentence
        axiom1(r[1], r[3]);
        break;
    case 36:  // axiom: label_identifier ':' error
        clear(fsnt);
        emptylab(r[1]);
        cleanup_for();
        break;
    case 37:  // reservation: "reserve" identifier_list "for" type_identifier
        if (chain(r[2]))
            resvars(r[2].pos, r[4]);
        break;

    // ---- Statements and justifications ----------------------------------
    case 41:  // choice_mark: (empty)
        stat2();
        break;
    case 42:  // statement: choice_mark choice_statement
        stat3(r[2]);
        break;
    case 43:  // compact_statement: proposition simple_justification
        cstat1();
        lflag = 0;
        break;
    case 44:  // proof_mark: (empty)
        cstat2();
        break;
    case 46:  // now_mark: (empty)
    case 48:  // labelled_now_mark: (empty)
        addproof(r[0], 0, 0);
        clear(fsnt);
        break;
    case 47:  // diffuse_statement: "now" now_mark reasoning end_marker
        dist1();
        break;
    case 49:  // diffuse_statement: label_identifier ':' "now" labelled_now_mark reasoning end_marker
        dist2(r[1]);
        break;
    case 50:  // choice_statement: "consider" qualified_variables "such" "that" proposition simple_justification
        *val = choice1(r[2], r[5]);
        lflag = 0;
        break;
    case 51:  // choice_statement: "consider" qualified_variables
        *val = r[2];
        break;
    case 52:  // proposition: sentence
        *val = prop1(r[1]);
        break;
    case 53:  // proposition: label_identifier ':' sentence
        *val = prop2(r[1], r[3]);
        lflag = 1;
        break;
    case 54:  // proposition: label_identifier ':' error
        emptylab(r[1]);
        prevsnt = 0;
        break;
    case 55:  // simple_justification: (empty)
        // The reduction is made with the token after the proposition read,
        // so the check reports at that token.
        addlablist(-1, fsnt);
        simpjust++;
        setlocation(yylval);
        break;
    case 56:  // simple_justification: "by" reference_list
        if (errref == 1) {
            addlablist(-1, fsnt);
            errref = 0;
        } else {
            addlablist(chain(r[2]) ? r[2].pos : -1, fsnt);
        }
        simpjust++;
        location = r[1];
        location.idnbr = 1;
        break;
    case 58:  // reference_list: error
    case 60:  // reference_list: reference_list ',' error
        errref = 1;
        break;
    case 59:  // reference_list: reference_list ',' reference
        *val = tjoin(r[1], r[3]);
        break;

    // ---- Reasonings and skeleton steps ----------------------------------
    case 62:  // proof_body_mark: (empty)
        addproof(r[0], 1, lflag ? 1 : 0);
        lflag = 0;
        break;
    case 64:  // end_marker: "end"
        delproof(r[1]);
        break;
    case 65:  // end_marker: (empty)
        prooferr();
        break;
    case 66:  // reasoning_open: (empty)
        simpjust = 0;
        break;
    case 68:  // reasoning_list: reasoning_item
        runcheck();
        simpjust = 0;
        temperr = noninfererrs;
        break;
    case 69:  // reasoning_list: reasoning_list ';' reasoning_item
        runcheck();
        simpjust = 0;
        endrecovery();
        clear(fsnt);
        temperr = noninfererrs;
        break;
    case 70:  // reasoning_list: error
    case 71:  // reasoning_list: reasoning_list error
    case 73:  // reasoning_list: reasoning_list ';' error
        temperr = noninfererrs;
        break;
    case 72:  // reasoning_list: reasoning_list error reasoning_item
        temperr = noninfererrs;
        runcheck();
        simpjust = 0;
        endrecovery();
        clear(fsnt);
        break;
    case 76:  // skeleton_step: assumption
    case 78:  // skeleton_step: conclusion
        prevsnt = sntcnt;
        break;
    case 77:  // skeleton_step: generalization
        prevsnt = 0;
        break;
    case 79:  // assume_mark: (empty)
        synterr = 0;
        break;
    case 80:  // assumption: "assume" assume_mark proposition
        if (synterr == 0)
            redassumptions(r[1]);
        lflag = 0;
        break;
    case 81:  // assumption: "assume" error
    case 87:  // conclusion: "thus" error
        breakthesis();
        lflag = 0;
        break;
    case 82:  // let_mark: (empty)
        synterr = 0;
        type = DECLARED;
        prevsnt = 0;
        break;
    case 83:  // generalization: "let" let_mark qualified_variables
        if (synterr == 0 && chain(r[3])) {
            complete(r[3].pos, fsnt);
            reduniversal();
        }
        break;
    case 84:  // generalization: "let" error
        breakthesis();
        break;
    case 85:  // thus_mark: (empty)
        synterr = 0;
        simpjust = 0;
        break;
    case 86:  // conclusion: "thus" thus_mark proposition conclusion_justification
        if (synterr == 0)
            thus(r[1]);
        lflag = 0;
        break;

    // ---- Sentences, terms and variable lists ----------------------------
    case 95:  // disjunction: disjunction "or" conjunction
        *val = addor(r[1].pos, r[3].pos);
        break;
    case 97:  // conjunction: conjunction '&' literal
        *val = addconj(r[1].pos, r[3].pos);
        break;
    case 98:  // literal: negations atomic_sentence
        *val = reducenots(tjoin(r[1], r[2]).pos);
        break;
    case 99:  // literal: negations '(' sentence ')'
        *val = reducenots(tjoin(r[1], r[3]).pos);
        break;
    case 101:  // literal: '(' sentence ')'
        *val = r[2];
        break;
    case 102:  // negations: "not"
        *val = addword(NOTSY, 1, r[1].line, r[1].column);
        break;
    case 103:  // negations: negations "not"
        *val = tjoin(addword(NOTSY, 1, r[1].line, r[1].column), r[1]);
        break;
    case 107:  // atomic_sentence: "contradiction"
        *val = addcont(r[1].line, r[1].column);
        break;
    case 108:  // atomic_sentence: "thesis"
        *val = findthesis(r[1]);
        break;
    case 109:  // equality: term '=' term
        type1 = args(r[1].pos);
        type2 = args(r[3].pos);
        *val = addequal(r[2], r[1].pos, r[3].pos, type1, type2);
        break;
    case 110:  // inequality: term '<>' term
        type1 = args(r[1].pos);
        type2 = args(r[3].pos);
        *val = addnequal(r[2], r[1].pos, r[3].pos, type1, type2);
        break;
    case 111:  // predication: predicate_identifier '[' argument_list ']'
        args(r[3].pos);
        *val = addpred(r[1].pos, r[3].pos);
        break;
    case 112:  // predication: predicate_identifier '[' ']'
        *val = addpred(r[1].pos, r[1].pos);
        break;
    case 114:  // argument_list: argument_list ',' term
    case 131:  // qualified_variables: typed_variable_groups ',' untyped_variables
    case 134:  // typed_variable_groups: typed_variable_groups ',' typed_variable_group
    case 138:  // identifier_list: identifier_list ',' variable_identifier
        *val = tjoin(r[1], r[3]);
        break;
    case 116:  // implication: disjunction "implies" disjunction
        *val = addimply(r[1].pos, r[3].pos);
        break;
    case 117:  // equivalence: disjunction "iff" disjunction
        *val = addiff(r[1].pos, r[3].pos);
        break;
    case 118:  // universal_mark: (empty)
    case 120:  // existential_mark: (empty)
        type = BOUND;
        break;
    case 119:  // quantified_sentence: universal_mark universal_sentence
    case 121:  // quantified_sentence: existential_mark existential_sentence
        closescope();
        *val = r[2];
        break;
    case 122:  // universal_sentence: for_keyword qualified_variables "holds" sentence
        makefor(r[2].pos);
        *val = tjoin(r[2], r[4]);
        break;
    case 123:  // universal_sentence: for_keyword qualified_variables "st" sentence "holds" sentence
        makefor(r[2].pos);
        *val = tjoin(r[2], addimply(r[4].pos, r[6].pos));
        break;
    case 124:  // universal_sentence: for_keyword qualified_variables quantified_sentence
        makefor(r[2].pos);
        *val = tjoin(r[2], r[3]);
        break;
    case 125:  // universal_sentence: for_keyword qualified_variables "st" sentence quantified_sentence
        makefor(r[2].pos);
        *val = tjoin(r[2], addimply(r[4].pos, r[5].pos));
        break;
    case 126:  // for_keyword: "for"
    case 128:  // ex_keyword: "ex"
        openscope();
        break;
    case 127:  // existential_sentence: ex_keyword qualified_variables "st" sentence
        makefor(r[2].pos);
        *val = addexis(r[2].pos, r[4].pos);
        break;
    case 132:  // untyped_variables: identifier_list
        addpre(r[1].pos, type);
        break;
    case 135:  // typed_variable_group: identifier_list "be" type_identifier
    case 136:  // typed_variable_group: identifier_list "being" type_identifier
        addvars(fsnt, r[1].pos, r[3], type);
        break;
    case 139:  // variable_identifier: IDENT
    case 140:  // type_identifier: IDENT
    case 141:  // label_identifier: IDENT
    case 142:  // predicate_identifier: IDENT
        newchain(r[1], val);
        break;
    default:   // the rule passes $1 on
        if (rule >= 0 && rule < MAXRULES)
            passeson[rule] = true;
        break;
    }
}
