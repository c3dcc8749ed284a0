/* The grammar of texts.
 *
 * This file only serves to compute the LALR(1) tables of the parse driver
 * (parse.cpp): Bison reports the automaton as XML and tools/gentables.py
 * turns that report into gen/parsetab.h.  It has no actions; the action of
 * each rule is run by doaction (actions.cpp) under the rule's number.
 *
 * One alternative per rule, in rule order, so that Bison numbers the rules
 * 1 to 142 exactly as the actions do (rule 0 is Bison's own $accept).
 *
 * Every token carries the code the scanner returns for it (scanner.h), the
 * punctuation included: ';' is 291, not the character's code.  "and" (258)
 * is declared for completeness; no rule uses it, so it is always a syntax
 * error.
 *
 * The eight shift/reduce conflicts are all meant to shift:
 *   - text_body after statement_list, on error: shift (rules 32, 33)
 *     rather than optional_semicolon -> (empty);
 *   - statement_list after ';', on error: shift (rule 34) rather than
 *     optional_semicolon -> ';';
 *   - reasoning after reasoning_list, on ';': shift (rules 69, 73) rather
 *     than optional_semicolon -> (empty);
 *   - reasoning after reasoning_list, on error: shift (rules 71, 72)
 *     rather than optional_semicolon -> (empty);
 *   - reasoning_list after ';', on error: shift (rule 73) rather than
 *     optional_semicolon -> ';';
 *   - after the reasoning of "now", of a labelled "now" and of "proof", on
 *     "end": shift (rule 64) rather than end_marker -> (empty), so an
 *     "end" always closes the innermost open reasoning.
 */

%token IDENT         257
%token AND           258 "and"
%token ASSUME        259 "assume"
%token BE            260 "be"
%token BEGIN         261 "begin"
%token BEING         262 "being"
%token BY            263 "by"
%token COLON         264 ":"
%token COMMA         265 ","
%token AMP           266 "&"
%token CONSIDER      267 "consider"
%token CONTRADICTION 268 "contradiction"
%token END           270 "end"
%token ENVIRON       271 "environ"
%token EQUAL         272 "="
%token EX            273 "ex"
%token FOR           274 "for"
%token GIVEN         275 "given"
%token HOLDS         277 "holds"
%token IFF           278 "iff"
%token IMPLIES       279 "implies"
%token LET           280 "let"
%token LBRACKET      281 "["
%token LPAREN        282 "("
%token NE            283 "<>"
%token NOW           284 "now"
%token NOT           285 "not"
%token OR            286 "or"
%token PROOF         287 "proof"
%token RESERVE       288 "reserve"
%token RBRACKET      289 "]"
%token RPAREN        290 ")"
%token SEMICOLON     291 ";"
%token ST            292 "st"
%token SUCH          293 "such"
%token THAT          294 "that"
%token THESIS        296 "thesis"
%token THUS          297 "thus"

%start text
%expect 8

%%

text:                     environ_header environ_part;                                 /* 1 */
text:                     environ_header environ_part "begin" text_body;               /* 2 */
text:                     environ_header environ_part "begin" text_body text;          /* 3 */
environ_header:           "environ";                                                   /* 4 */
environ_header:           error "environ";                                             /* 5 */
environ_header:           error environ_recovery;                                      /* 6 */
environ_recovery:         error;                                                       /* 7 */
environ_part:             %empty;                                                      /* 8 */
environ_open:             %empty;                                                      /* 9 */
environ_part:             environ_open environ_items optional_semicolon;               /* 10 */
first_environ_item_mark:  %empty;                                                      /* 11 */
environ_items:            first_environ_item_mark environ_item;                        /* 12 */
next_environ_item_mark:   %empty;                                                      /* 13 */
environ_items:            environ_items ";" next_environ_item_mark environ_item;       /* 14 */
environ_items:            error;                                                       /* 15 */
environ_items:            environ_items error;                                         /* 16 */
environ_items:            environ_items ";" error;                                     /* 17 */
environ_items:            environ_items error environ_item;                            /* 18 */
axiom_mark:               %empty;                                                      /* 19 */
environ_item:             axiom_mark axiom;                                            /* 20 */
environ_item:             reservation;                                                 /* 21 */
given_mark:               %empty;                                                      /* 22 */
environ_item:             given_mark given_declaration;                                /* 23 */
optional_semicolon:       %empty;                                                      /* 24 */
optional_semicolon:       ";";                                                         /* 25 */
body_open:                %empty;                                                      /* 26 */
text_body:                body_open statement_list optional_semicolon;                 /* 27 */
statement_list:           statement;                                                   /* 28 */
next_statement_mark:      %empty;                                                      /* 29 */
statement_list:           statement_list ";" next_statement_mark statement;            /* 30 */
statement_list:           error;                                                       /* 31 */
statement_list:           statement_list error;                                        /* 32 */
statement_list:           statement_list error statement;                              /* 33 */
statement_list:           statement_list ";" error;                                    /* 34 */
axiom:                    label_identifier ":" sentence;                               /* 35 */
axiom:                    label_identifier ":" error;                                  /* 36 */
reservation:              "reserve" identifier_list "for" type_identifier;             /* 37 */
given_declaration:        "given" qualified_variables;                                 /* 38 */
statement:                compact_statement;                                           /* 39 */
statement:                diffuse_statement;                                           /* 40 */
choice_mark:              %empty;                                                      /* 41 */
statement:                choice_mark choice_statement;                                /* 42 */
compact_statement:        proposition simple_justification;                            /* 43 */
proof_mark:               %empty;                                                      /* 44 */
compact_statement:        proposition proof_mark proof;                                /* 45 */
now_mark:                 %empty;                                                      /* 46 */
diffuse_statement:        "now" now_mark reasoning end_marker;                         /* 47 */
labelled_now_mark:        %empty;                                                      /* 48 */
diffuse_statement:        label_identifier ":" "now" labelled_now_mark reasoning end_marker; /* 49 */
choice_statement:         "consider" qualified_variables "such" "that" proposition simple_justification; /* 50 */
choice_statement:         "consider" qualified_variables;                              /* 51 */
proposition:              sentence;                                                    /* 52 */
proposition:              label_identifier ":" sentence;                               /* 53 */
proposition:              label_identifier ":" error;                                  /* 54 */
simple_justification:     %empty;                                                      /* 55 */
simple_justification:     "by" reference_list;                                         /* 56 */
reference_list:           reference;                                                   /* 57 */
reference_list:           error;                                                       /* 58 */
reference_list:           reference_list "," reference;                                /* 59 */
reference_list:           reference_list "," error;                                    /* 60 */
reference:                label_identifier;                                            /* 61 */
proof_body_mark:          %empty;                                                      /* 62 */
proof:                    "proof" proof_body_mark reasoning end_marker;                /* 63 */
end_marker:               "end";                                                       /* 64 */
end_marker:               %empty;                                                      /* 65 */
reasoning_open:           %empty;                                                      /* 66 */
reasoning:                reasoning_open reasoning_list optional_semicolon;            /* 67 */
reasoning_list:           reasoning_item;                                              /* 68 */
reasoning_list:           reasoning_list ";" reasoning_item;                           /* 69 */
reasoning_list:           error;                                                       /* 70 */
reasoning_list:           reasoning_list error;                                        /* 71 */
reasoning_list:           reasoning_list error reasoning_item;                         /* 72 */
reasoning_list:           reasoning_list ";" error;                                    /* 73 */
reasoning_item:           skeleton_step;                                               /* 74 */
reasoning_item:           statement;                                                   /* 75 */
skeleton_step:            assumption;                                                  /* 76 */
skeleton_step:            generalization;                                              /* 77 */
skeleton_step:            conclusion;                                                  /* 78 */
assume_mark:              %empty;                                                      /* 79 */
assumption:               "assume" assume_mark proposition;                            /* 80 */
assumption:               "assume" error;                                              /* 81 */
let_mark:                 %empty;                                                      /* 82 */
generalization:           "let" let_mark qualified_variables;                          /* 83 */
generalization:           "let" error;                                                 /* 84 */
thus_mark:                %empty;                                                      /* 85 */
conclusion:               "thus" thus_mark proposition conclusion_justification;       /* 86 */
conclusion:               "thus" error;                                                /* 87 */
conclusion_justification: simple_justification;                                        /* 88 */
conclusion_justification: proof;                                                       /* 89 */
sentence:                 disjunction;                                                 /* 90 */
sentence:                 implication;                                                 /* 91 */
sentence:                 equivalence;                                                 /* 92 */
sentence:                 quantified_sentence;                                         /* 93 */
disjunction:              conjunction;                                                 /* 94 */
disjunction:              disjunction "or" conjunction;                                /* 95 */
conjunction:              literal;                                                     /* 96 */
conjunction:              conjunction "&" literal;                                     /* 97 */
literal:                  negations atomic_sentence;                                   /* 98 */
literal:                  negations "(" sentence ")";                                  /* 99 */
literal:                  atomic_sentence;                                             /* 100 */
literal:                  "(" sentence ")";                                            /* 101 */
negations:                "not";                                                       /* 102 */
negations:                negations "not";                                             /* 103 */
atomic_sentence:          equality;                                                    /* 104 */
atomic_sentence:          inequality;                                                  /* 105 */
atomic_sentence:          predication;                                                 /* 106 */
atomic_sentence:          "contradiction";                                             /* 107 */
atomic_sentence:          "thesis";                                                    /* 108 */
equality:                 term "=" term;                                               /* 109 */
inequality:               term "<>" term;                                              /* 110 */
predication:              predicate_identifier "[" argument_list "]";                  /* 111 */
predication:              predicate_identifier "[" "]";                                /* 112 */
argument_list:            term;                                                        /* 113 */
argument_list:            argument_list "," term;                                      /* 114 */
term:                     variable_identifier;                                         /* 115 */
implication:              disjunction "implies" disjunction;                           /* 116 */
equivalence:              disjunction "iff" disjunction;                               /* 117 */
universal_mark:           %empty;                                                      /* 118 */
quantified_sentence:      universal_mark universal_sentence;                           /* 119 */
existential_mark:         %empty;                                                      /* 120 */
quantified_sentence:      existential_mark existential_sentence;                       /* 121 */
universal_sentence:       for_keyword qualified_variables "holds" sentence;            /* 122 */
universal_sentence:       for_keyword qualified_variables "st" sentence "holds" sentence; /* 123 */
universal_sentence:       for_keyword qualified_variables quantified_sentence;         /* 124 */
universal_sentence:       for_keyword qualified_variables "st" sentence quantified_sentence; /* 125 */
for_keyword:              "for";                                                       /* 126 */
existential_sentence:     ex_keyword qualified_variables "st" sentence;                /* 127 */
ex_keyword:               "ex";                                                        /* 128 */
qualified_variables:      untyped_variables;                                           /* 129 */
qualified_variables:      typed_variable_groups;                                       /* 130 */
qualified_variables:      typed_variable_groups "," untyped_variables;                 /* 131 */
untyped_variables:        identifier_list;                                             /* 132 */
typed_variable_groups:    typed_variable_group;                                        /* 133 */
typed_variable_groups:    typed_variable_groups "," typed_variable_group;              /* 134 */
typed_variable_group:     identifier_list "be" type_identifier;                        /* 135 */
typed_variable_group:     identifier_list "being" type_identifier;                     /* 136 */
identifier_list:          variable_identifier;                                         /* 137 */
identifier_list:          identifier_list "," variable_identifier;                     /* 138 */
variable_identifier:      IDENT;                                                       /* 139 */
type_identifier:          IDENT;                                                       /* 140 */
label_identifier:         IDENT;                                                       /* 141 */
predicate_identifier:     IDENT;                                                       /* 142 */

%%
