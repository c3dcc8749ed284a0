/*
 * Turns a fixed table of error and warning texts into a plain-text page for one number, a markdown
 * document covering the whole table, and a link to one number's place in that document. A caller
 * finds an entry by number, or takes the whole table, and hands an entry on for rendering. Both
 * renderers fold their paragraphs with the same helper, at 76 and at 100 columns. The table is
 * constant and nothing here keeps state between calls, so the functions can be called in any
 * order. The link and the document agree only through the anchor form error-N, which has to be
 * spelled alike in both.
 */
#include "errorindex.h"

#ifndef QUOR_ERRORS_URL
// A default only: a definition made before this point, for instance on the compiler's command
// line, takes its place. The value must be a string literal and must carry no fragment of its own,
// because errorurl appends one directly to it. The page it names has to hold the anchors
// errorsmarkdown writes, or the links open it without finding their entry.
#define QUOR_ERRORS_URL "file:///usr/local/share/doc/quorliand/errors.md"
#endif

namespace face
{

namespace
{

// A capacity limit's text: the limit, and how to stay within it.
#define LIMIT(what, split)                                                                       \
    "A table of the checker is full: " what ". The limits are fixed; the README lists them "     \
    "all.\n\n" split

// A fixed array, not a vector: nothing is allocated before main.
constexpr ErrorEntry entries[] = {
    {0, "Syntax error near this point",
     "The text does not follow the grammar at the marked token: the parser expected something "
     "else there, and the note lists what it expected. A syntax error ends the check; the rest "
     "of the text is copied to the listing unchecked.\n\n"
     "Usual causes: a missing or extra `;` (statements and premises are separated by `;`, the "
     "last one takes none), `and` written for `&`, a quantified sentence used as an operand "
     "without parentheses (`A implies ex x st B` must be `A implies (ex x st B)`), a keyword "
     "used as a name, `!!` or `**` written other than at the start of a line, or a character "
     "the language does not use.\n\n"
     "Fix the text at or just before the marked point, and check it again.",
     "environ\n"
     "  given a, b being T;\n"
     "  A1: P[a] and P[b]\n"
     "begin\n"
     "  P[a] by A1\n"},
    {41, "\"end\" is missing from this reasoning/proof",
     "A `proof` or `now` was opened and the text ended, or another block's `end` closed it, "
     "before it was closed. The error stands at the block that is left open; the note names "
     "the blocks open at that point and where each begins.\n\n"
     "Every `proof` and every `now` needs its own `end`; the `end` of an inner block closes "
     "only that block. Add the missing `end` where the block's steps stop.",
     "environ\n"
     "  given a being T\n"
     "begin\n"
     "  P[a] implies P[a]\n"
     "  proof\n"
     "    assume H: P[a];\n"
     "    now\n"
     "      thus P[a] by H\n"
     "  end\n"},
    {57, "You have started a new text",
     "A second `environ` was found: one input holds one text, which has a single `environ` "
     "and a single `begin`. The check stops there.\n\n"
     "Check each text on its own (several FILEs are checked in one run), or remove the "
     "second `environ` and move its premises into the first part.",
     "environ\n"
     "  A1: P[]\n"
     "begin\n"
     "  P[] by A1\n"
     "environ\n"},
    {70, "This object is undeclared",
     "A term names a constant or variable that is not declared at this point: no `given`, "
     "`consider`, `let` or quantifier introduces it, or it is introduced only later in the "
     "text. The note gives the name and, when one is close, the declared names it may have "
     "been meant to be.\n\n"
     "Declare the constant with `given NAME being TYPE` before it is used (in the premises), "
     "or correct its spelling.",
     "environ\n"
     "  given a being T\n"
     "begin\n"
     "  P[a] implies P[b]\n"},
    {71, "Undeclared label",
     "A `by` cites a label that names no axiom or statement visible here: a misspelling, a "
     "label declared later in the text, a label of a step inside a closed proof, or the "
     "label of the statement being proved, cited in its own proof. The note names the label, "
     "and where a visible label is close, suggests it.\n\n"
     "Cite a label declared before the statement and still in sight, or add the axiom or "
     "statement it should name.",
     "environ\n"
     "  A1: P[]\n"
     "begin\n"
     "  P[] by A2\n"},
    {72, "Incompatible arguments of (in)equality",
     "The two sides of `=` or `<>` have different types: a constant of one type can never be "
     "equal to one of another. The note gives both types.\n\n"
     "Compare terms of one type, or declare the constants with the type that was meant.",
     "environ\n"
     "  given p being Point;\n"
     "  given n being Number\n"
     "begin\n"
     "  p = n implies p = n\n"},
    {74, "\"thesis\" is not allowed outside a proof",
     "`thesis` stands for what is left to prove in a `proof`; outside one it denotes "
     "nothing. The check stops there.\n\n"
     "Write the sentence itself, or move the step into the proof it belongs to.",
     "environ\n"
     "  A1: P[]\n"
     "begin\n"
     "  thesis by A1\n"},
    {75, "This Variable (constant) has no predeclared type",
     "A constant or variable is declared without a type, and no `reserve` gives its name "
     "one.\n\n"
     "Write the type (`given m being Number`, `let y be Point`), or reserve the name for a "
     "type first (`reserve m for Number`).",
     "environ\n"
     "  given m\n"
     "begin\n"
     "  m = m\n"},
    {77, "\"_PREVIOUS\" not allowed in this context",
     "`_PREVIOUS` cites the statement just before; here there is none to cite: the previous "
     "statement had an error (other than \"Not accepted\"), was a `let` or a `consider` ... "
     "`such that`, or the step opens a reasoning.\n\n"
     "Label the statement meant and cite the label, or fix the previous statement's error.",
     "environ\n"
     "  A1: P[]\n"
     "begin\n"
     "  Q[] by A9;\n"
     "  P[] by _PREVIOUS\n"},
    {81, "The final conclusion is missing from the reasoning",
     "A `now` reasoning proves what its `assume`, `let` and `thus` steps spell out; this one "
     "has no `thus`, so it concludes nothing.\n\n"
     "End the reasoning with a `thus` step that states what it proves.",
     "environ\n"
     "  A1: P[]\n"
     "begin\n"
     "  now\n"
     "    Q: P[] by A1\n"
     "  end\n"},
    {82, "The assumption contains a local constant",
     "An `assume` of a `now` reasoning names a constant introduced inside the reasoning (by "
     "`consider`). The statement the reasoning proves is read outside it, where that "
     "constant does not exist. The note names the constant and where it was introduced.\n\n"
     "Assume first and introduce the constant after, or take it with `let`, which the "
     "statement then quantifies.",
     "environ\n"
     "  reserve x for T\n"
     "begin\n"
     "  now\n"
     "    consider c being T;\n"
     "    assume P[c];\n"
     "    thus P[c]\n"
     "  end\n"},
    {83, "This conclusion contains a local constant",
     "A `thus` of a `now` reasoning names a constant introduced inside the reasoning (by "
     "`consider`): outside the reasoning that constant does not exist, so the statement it "
     "proves cannot mention it. The note names the constant and where it was introduced.\n\n"
     "Conclude something that holds without it, often an existential sentence "
     "(`thus ex x st P[x] by B`), or introduce the constant before the reasoning.",
     "environ\n"
     "  reserve x for T;\n"
     "  A1: ex x st P[x]\n"
     "begin\n"
     "  now\n"
     "    consider c being T such that B: P[c] by A1;\n"
     "    thus P[c] by B\n"
     "  end\n"},
    {84, "This assumption disagrees with the current thesis",
     "In a `proof`, `assume A` is a step only when the thesis is an implication `A implies "
     "B` (or a negation, proved by contradiction). Here the assumption is not the thesis's "
     "antecedent. The notes give the thesis at this point.\n\n"
     "Assume exactly the antecedent of the thesis, in the same form.",
     "environ\n"
     "  given p, q being T\n"
     "begin\n"
     "  P[p] implies P[q]\n"
     "  proof\n"
     "    assume P[q];\n"
     "    thus P[q]\n"
     "  end\n"},
    {85, "This conclusion disagrees with the current thesis",
     "`thus S` must conclude the thesis, or its first conjunct; `S` is neither. The notes "
     "give the thesis at this point.\n\n"
     "Conclude the conjuncts of the thesis in their order, or `thus thesis` for the whole of "
     "what is left.",
     "environ\n"
     "  given p, q being T\n"
     "begin\n"
     "  P[p] & P[q]\n"
     "  proof\n"
     "    thus P[q]\n"
     "  end\n"},
    {86, "\"let\" variable type disagrees with \"thesis\" quantifier",
     "`let y be T` takes the leading `for` of the thesis, and its type must be that "
     "quantifier's type. The note gives the two types.\n\n"
     "Use the type of the thesis's quantifier in the `let`.",
     "environ\n"
     "  reserve x for Point\n"
     "begin\n"
     "  for x holds On[x, x] implies On[x, x]\n"
     "  proof\n"
     "    let y be Number;\n"
     "    thus thesis\n"
     "  end\n"},
    {87, "Current \"thesis\" is not universally quantified",
     "A `let` needs a thesis that begins with `for`; this one does not. The notes give the "
     "thesis at this point.\n\n"
     "Remove the `let`, or prove the statement with the step its thesis calls for: `assume` "
     "for an implication, `thus` for a conjunction.",
     "environ\n"
     "  given a being T\n"
     "begin\n"
     "  P[a] implies P[a]\n"
     "  proof\n"
     "    let y be T;\n"
     "    thus thesis\n"
     "  end\n"},
    {88, "The proof of the initial thesis is not finished",
     "The `end` of a proof is reached while part of its thesis is still unproved. The notes "
     "give what is left.\n\n"
     "Add the missing `thus` steps before the `end`.",
     "environ\n"
     "  given p, q being T;\n"
     "  A1: P[p]\n"
     "begin\n"
     "  P[p] & P[q]\n"
     "  proof\n"
     "    thus P[p] by A1\n"
     "  end\n"},
    {89, "This thesis can not be proven by an assumption.",
     "The thesis is an atomic sentence, an equality or their negation of a kind that "
     "`assume` cannot take apart: there is no antecedent to assume.\n\n"
     "Prove the sentence with `thus ... by ...`, or, for a proof by contradiction, state the "
     "negation as the thesis (`not P[a]`) and assume its opposite.",
     "environ\n"
     "  given a being T\n"
     "begin\n"
     "  P[a]\n"
     "  proof\n"
     "    assume P[a];\n"
     "    thus thesis\n"
     "  end\n"},
    {99, "Not accepted",
     "The statement does not follow from the sentences its `by` cites, as far as the checker "
     "can tell. The note gives a case it could not refute: the basic sentences true and "
     "false in it. Without quantifiers that case is a countermodel: the cited sentences hold "
     "and the statement fails. With quantifiers it is a case the checker's instances do not "
     "close and a search finds a model of; the second note says how its universal sentences "
     "were used, and a third one, where no model was found, says so (as when the statement "
     "follows in a way the checker does not take).\n\n"
     "Cite the missing premise, split the step into smaller ones, take a universal "
     "statement apart with a `proof` and `let`, and use an existential premise with "
     "`consider`.",
     "environ\n"
     "  given p, q being Point;\n"
     "  A1: On[p, p]\n"
     "begin\n"
     "  On[q, q] by A1\n"},
    {101, "Implementation restriction: too many long sentences",
     LIMIT("the stored sentences of the text have more than 4999 symbols in all",
           "Split the text into several texts, each with the premises it needs, or shorten "
           "long sentences by proving parts of them as lemmas."),
     ""},
    {102, "Implementation restriction: too many basic sentences",
     LIMIT("one justification has more than 32 basic sentences",
           "The check of this justification is abandoned and the run goes on. Cite fewer "
           "sentences, or prove the statement in smaller steps."),
     ""},
    {103, "Implementation restriction:  too many sentences",
     LIMIT("the text stores more than 500 sentences",
           "Split the text into several texts, each with the premises it needs."),
     ""},
    {104, "Implementation restriction: too many evaluations",
     LIMIT("one justification needed more than 1000 truth assignments at once",
           "The check of this justification is abandoned and the run goes on. Cite fewer "
           "sentences, or prove the statement in smaller steps."),
     ""},
    {105, "Implementation restriction:  too many nested proofs/reasonings",
     LIMIT("more than 15 proofs and reasonings are open at once",
           "Prove the inner steps as statements of their own before the proof that uses "
           "them."),
     ""},
    {106, "Implementation restriction:  too many bound variables",
     LIMIT("more than 20 bound variables along one nesting of quantifiers",
           "State the sentence with fewer variables, or split it into lemmas."),
     ""},
    {108, "Implementation restriction:  too many components in a conjunction",
     LIMIT("a conjunction or disjunction has more than 20 components",
           "Group the components in parentheses, or state them as several statements."),
     ""},
    {111, "Implementation restriction:  too many identifiers",
     LIMIT("the input has more than 257 distinct identifiers",
           "Split the text into several texts, or reuse names (labels, variables) where "
           "their scopes allow."),
     ""},
    {112, "Implementation restriction:  shorten identifiers",
     LIMIT("an identifier has more than 100 characters, or all identifiers have more than "
           "3000 in all",
           "Use shorter names, or split the text into several texts."),
     ""},
    {113, "Implementation restriction:  too many labels",
     LIMIT("the text declares more than 200 labels",
           "Label only the statements that are cited, or split the text into several "
           "texts."),
     ""},
    {114, "Implementation restriction:  too many references",
     LIMIT("one justification cites more than 19 labels",
           "Prove the statement in steps, each citing a part of the sentences."),
     ""},
    {115, "Implementation restriction:  too many variables",
     LIMIT("more than 200 variables and constants are visible at once",
           "Split the text into several texts, or declare constants inside the reasonings "
           "that need them."),
     ""},
    {116, "Implementation restriction:  sentence too long",
     LIMIT("the sentence being read has more than 500 symbols",
           "Prove parts of the sentence as statements of their own and combine them."),
     ""},
    {118, "Implementation restriction:  too many nested \"for\"/\"ex\"'s",
     LIMIT("more than 20 quantifiers are nested in one sentence",
           "State the sentence with fewer nested quantifiers, or split it into lemmas."),
     ""},
    {119, "Implementation restriction:  too many instances generated in checker",
     LIMIT("a universal sentence needed more than 300 instances in one justification",
           "The check of this justification is abandoned and the run goes on. Cite fewer "
           "sentences, or prove the statement in smaller steps with fewer constants in "
           "sight."),
     ""},
    {120, "Implementation restriction:  justification too large",
     LIMIT("the cited sentences and the statement of one justification have more than 1999 "
           "symbols",
           "The check of this justification is abandoned and the run goes on. Cite fewer "
           "sentences, or prove the statement in smaller steps."),
     ""},
    {130, "Implementation restriction:  too many predeclared variable types",
     LIMIT("the text has more than 50 reservations",
           "Reserve several names in one `reserve` where they share a type, or split the "
           "text into several texts."),
     ""},
    {131, "Fatal error:  malloc returns null",
     "Memory ran out while the text was checked. The run ends without a verdict for that "
     "text (exit status 3).\n\n"
     "Check the text on a machine with more memory, or split it into several texts.",
     ""},
    {140, "Too many errors in file",
     LIMIT("the listing holds 100 errors",
           "The check stops there. Correct the errors shown and check the text again."),
     ""},
    {2001, "A label is declared again",
     "A warning: the label was already declared. While both are in sight, a `by` citing the "
     "label cites the later sentence; once the block of the later one ends, the label names "
     "the earlier sentence again. The listing accepts it.\n\n"
     "Give each sentence its own label.",
     "environ\n"
     "  A1: P[];\n"
     "  A1: Q[]\n"
     "begin\n"
     "  Q[] by A1\n"},
    {2002, "A predicate is used with two numbers of arguments",
     "A warning: the predicate is written with one number of arguments here and another "
     "elsewhere. To the checker these are two different predicates, so no sentence about one "
     "says anything about the other.\n\n"
     "Write the predicate with the same arguments everywhere, or give the two different "
     "names.",
     "environ\n"
     "  given a being T;\n"
     "  A1: P[a];\n"
     "  A2: P[]\n"
     "begin\n"
     "  P[a] by A1, A2\n"},
    {2003, "An axiom is never cited",
     "A warning for a text checked to its end: no `by` cites this axiom. An axiom whose "
     "sentence had an error is not reported, since its citations could not be told.\n\n"
     "Remove the axiom, or cite it where it is meant to be used.",
     "environ\n"
     "  A1: P[];\n"
     "  A2: Q[]\n"
     "begin\n"
     "  P[] by A1\n"},
    {2004, "A reservation is never used",
     "A warning for a text checked to its end: no variable takes its type from this "
     "reservation.\n\n"
     "Remove the reservation, or use the name it reserves.",
     "environ\n"
     "  reserve x for T;\n"
     "  A1: P[]\n"
     "begin\n"
     "  P[] by A1\n"},
};

#undef LIMIT

// Each paragraph's lines wrapped at width, with indent before each.
std::string wrap(std::string_view text, size_t width)
{
    // Paragraphs are told apart by an empty line in the text, and each is refilled word by word:
    // words collect in line, which moves to out when the next word no longer fits. With width 10,
    // "one two three" gives "one two" and then "three", since 7 + 1 + 5 is 13. The width counts
    // bytes, not displayed characters.
    std::string out;
    size_t at = 0;
    // The way out is the break after the last paragraph. The test is <= and not < so that an empty
    // text still makes one turn and yields a single empty line; the callers can then count on a
    // line end being there.
    while (at <= text.size()) {
        size_t end = text.find("\n\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        // A view into text, not a copy, as are the words cut from it below; what is kept is copied
        // into line and out, so text need only live as long as the call.
        std::string_view para = text.substr(at, end - at);
        std::string line;
        size_t w = 0;
        while (w < para.size()) {
            size_t sp = para.find(' ', w);
            // Only a space separates words. A single line feed inside a paragraph would stay in
            // its word, count as one character of it and break the output line early, so the
            // table's texts use line feeds in pairs only, between paragraphs.
            if (sp == std::string_view::npos)
                sp = para.size();
            std::string_view word = para.substr(w, sp - w);
            // The 1 is the space that would join the word to the line. At width 76 a line of 70
            // takes a word of 5 (exactly 76) but not one of 6. The test for an empty line lets a
            // word longer than the width through: it gets a line to itself and overruns, where
            // otherwise an empty line would be written before it.
            if (!line.empty() && line.size() + 1 + word.size() > width) {
                out += line + '\n';
                line.clear();
            }
            // No space at the start of a line, so the output lines stand flush left. Inside a
            // line, two spaces in the text are kept as two: the second one ends an empty word,
            // which adds just its joining space.
            if (!line.empty())
                line += ' ';
            line += word;
            // Steps over the space. After the last word sp is the paragraph's size, so w goes one
            // past it and the loop ends without another search.
            w = sp + 1;
        }
        // The loop writes a line only when a further word forces it out, so the paragraph's last
        // line is still waiting here. For an empty paragraph line is empty too, and this puts out
        // a bare line end.
        out += line + '\n';
        if (end == text.size())
            break;
        // Reached only when a separator was found, so empty lines come between paragraphs and none
        // is added after the last one.
        out += '\n';
        // Skips both line feeds of the separator. It was found whole inside the text, so at is at
        // most text.size() and the next substr stays in range. A text that ended in a separator
        // would get one more turn, for an empty paragraph.
        at = end + 2;
    }
    // The result ends with a line end in every case. errorpage and errorsmarkdown build on this:
    // the single line feed they put before "Example:" then makes an empty line.
    return out;
}

} // namespace

// The span points at the static table, so it stays valid for the whole run and there is nothing to
// free. Entries come in the order they are written above, by ascending number, with the warnings
// from 2001 on last; errorsmarkdown lists them in that same order.
std::span<const ErrorEntry> errorindex()
{
    return entries;
}

// A plain scan from the front, which needs neither sorted nor gapless numbers. If a number were
// entered twice, the first entry would be the one found and the other would appear only in the
// full document.
const ErrorEntry *errorentry(int n)
{
    for (const ErrorEntry &e : entries)
        if (e.number == n)
            return &e;
    // Numbers have gaps: 73 or 107, for example, end up here. The caller must test for null before
    // going on to errorpage, which takes a reference. A pointer that is not null points into the
    // static table and is not the caller's to free.
    return nullptr;
}

// Builds the page from the entry alone, without looking into the table. Its example field is
// dereferenced here and in errorsmarkdown, so an entry without an example must hold an empty
// string, not a null pointer.
std::string errorpage(const ErrorEntry &e)
{
    // From 2000 up a number is a warning: 140 starts the page with "Error 140: " and 2003 with
    // "Warning 2003: ". A new warning must therefore be numbered in that range to be labelled as
    // one. The to_string result makes the whole chain a std::string; adding the bare number to the
    // literal would move a pointer instead. The title is not wrapped and may run past 76 columns.
    std::string s = (e.number >= 2000 ? "Warning " : "Error ") + std::to_string(e.number) + ": " +
                    e.title + "\n\n" + wrap(e.text, 76);
    if (*e.example != '\0') {
        s += "\nExample:\n";
        // The example bypasses wrap, since its line breaks and indentation are part of the text
        // shown. Each line just gets four spaces in front, so "  A1: P[]" comes out indented by
        // six.
        std::string_view ex = e.example;
        while (!ex.empty()) {
            size_t nl = ex.find('\n');
            s += "    ";
            // When no line feed is left, nl is npos and substr takes all the rest, so a last line
            // without a line end is still printed and gets one from the next statement.
            s += ex.substr(0, nl);
            s += '\n';
            // The case for npos is needed: npos + 1 wraps round to 0, nothing would be removed,
            // and the loop would add the same line forever.
            ex.remove_prefix(nl == std::string_view::npos ? ex.size() : nl + 1);
        }
    }
    return s;
}

// Returns the document as one string and writes no file. A changed entry therefore reaches a saved
// copy only when that copy is generated again.
std::string errorsmarkdown()
{
    // The introduction ends in one line feed and each entry begins with another, which gives the
    // empty line between them. The note inside it marks the document as generated, because edits
    // made there would be lost at the next run.
    std::string s = "# The errors and warnings\n\n"
                    "<!-- Generated by tools/errordoc.sh from src/face/errorindex.cpp; "
                    "edit the entries there. -->\n\n"
                    "Every error and warning number quorliand reports, as "
                    "`quorliand --explain-error N` prints it: what it means, the usual causes, "
                    "how to fix it, and a short text that gives it.\n";
    for (const ErrorEntry &e : entries) {
        // The anchor is made from the number alone, so a title can be reworded without breaking
        // links to the entry. Its spelling must match the fragment errorurl builds: entry 99 gets
        // the id error-99.
        s += "\n<a id=\"error-" + std::to_string(e.number) + "\"></a>\n\n## " +
             std::to_string(e.number) + ": " + e.title + "\n\n";
        // The text is cut into paragraphs here, and t shrinks from the front until nothing is
        // left. An empty text would add nothing at all, unlike in errorpage, where wrap returns an
        // empty line for it.
        std::string_view t = e.text;
        while (!t.empty()) {
            size_t end = t.find("\n\n");
            std::string_view para = t.substr(0, end);
            // The paragraph holds no separator any more, so wrap makes a single turn and returns
            // its lines with one line end after the last. The wider 100 columns shape only the
            // markdown source, as a renderer joins the lines of a paragraph again.
            s += wrap(para, 100);
            // The last paragraph has no separator after it, and npos + 2 would wrap round to 1: t
            // would lose one character a turn, and ever shorter tails of the paragraph would be
            // added. Taking the full size ends the loop instead.
            t.remove_prefix(end == std::string_view::npos ? t.size() : end + 2);
            // Tested after the removal, so the empty line is added only when another paragraph
            // follows.
            if (!t.empty())
                s += '\n';
        }
        // The example goes into a fenced block unchanged, without the indent errorpage adds. The
        // closing fence is appended directly, so an example has to end with a line feed; without
        // one the fence would join its last line and the block would stay open into the next
        // entry.
        if (*e.example != '\0')
            s += "\nExample:\n\n```text\n" + std::string(e.example) + "```\n";
    }
    return s;
}

// Does not check n against the table: a number without an entry still gets a link, whose fragment
// matches no anchor. A caller that wants links only for documented numbers has to ask errorentry
// first.
std::string errorurl(int n)
{
    // The macro's literal is made a std::string first because two plain character pointers cannot
    // be added. For 71 the part appended is "#error-71".
    return std::string(QUOR_ERRORS_URL) + "#error-" + std::to_string(n);
}

} // namespace face
