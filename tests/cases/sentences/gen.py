#!/usr/bin/env python3
"""Writes the capacity-limit inputs of this directory.

Each limit has a pair of texts: one that stops exactly at the limit (it must
end normally, with no restriction error) and one that goes one step past it
(the run ends with the limit's error).  Run from anywhere:

    python3 tests/cases/sentences/gen.py

then bless the .in files and review every listing by hand.
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, text):
    with open(os.path.join(HERE, name + ".in"), "w") as f:
        f.write(text)


def wrap(words, sep, per_line, indent="  "):
    """words joined by sep, per_line of them on a line."""
    lines = []
    for k in range(0, len(words), per_line):
        lines.append(indent + sep.join(words[k:k + per_line]))
    return (sep.rstrip() + "\n").join(lines)


# The sentence store holds 4999 records.  An axiom P[a, ..., a] with n
# arguments takes n + 2 records: 99 axioms of 50 records and a last one of
# 49 fill it exactly; a last one of 50 writes record 5000, its last term.
def store(last_args, name):
    out = ["environ", "given a, b being T;"]
    for _ in range(99):
        out.append("A: P[" + ", ".join(["a"] * 48) + "];")
    out.append("A: P[" + ", ".join(["a"] * (last_args - 1)) + ",")
    out.append("    b]")
    write(name, "\n".join(out) + "\n")


store(47, "store-full-last-record-accepted")
store(48, "store-full-record-5000-refused")


# 500 sentences: one axiom and 499 statements.  The last statement's
# sentence is stored when the parser has read the token after it: the "by"
# on the next line, which is the line the limit error is recorded on.
def sentences(total, name):
    out = ["environ", "given a being T;", "A1: a = a", "begin"]
    out += ["a = a;"] * (total - 2)
    out.append("a = a")
    out.append("  by A1")
    write(name, "\n".join(out) + "\n")


sentences(500, "sentences-500-accepted")
sentences(501, "sentence-501-refused")


# Twenty bound variables along one nesting; quantifiers side by side reuse
# the numbers.  The 21st is reported at the variable itself.
def bound(zcount, name):
    xs = ", ".join("x%d" % k for k in range(1, 11))
    ys = ", ".join("y%d" % k for k in range(1, 11))
    zs = ", ".join("z%d" % k for k in range(1, zcount + 1))
    text = ("environ\n"
            "A: for %s being T holds\n"
            "  (for %s being T holds P[x1, y10]) &\n"
            "  (for\n"
            "      %s being T holds P[x10, z1])\n" % (xs, ys, zs))
    write(name, text)


bound(10, "bound-variables-20-accepted")
bound(11, "bound-variable-21-refused")


# Twenty components in one conjunction; the 21st is reported at its head.
def conjunction(n, name):
    parts = ["P[]"] * (n - 1)
    text = ("environ\n"
            "A: " + wrap(parts, " & ", 10, "").replace("\n", "\n   ") + " &\n"
            "     Q[]\n")
    write(name, text)


conjunction(20, "conjunction-20-components-accepted")
conjunction(21, "conjunction-21-components-refused")


# 200 labels: 100 axioms and 100 labelled statements.  The 201st label is
# declared once the token after its sentence ("by", same line) is read.
def labels(extra, name):
    out = ["environ"]
    out += ["A: P[];"] * 99
    out.append("A: P[]")
    out.append("begin")
    out += ["B: P[] by A;"] * 99
    out.append("B: P[] by A;")
    if extra:
        out.append("C: P[] by A;")
    out.append("P[] by B")
    write(name, "\n".join(out) + "\n")


labels(False, "labels-200-accepted")
labels(True, "label-201-refused")


# 19 references fit in one justification; the 20th ends the run once the
# token after the list (the ';' on the second line) has been read.
def references(n, name):
    refs = ["A1"] * n
    text = ("environ\n"
            "A1: P[]\n"
            "begin\n"
            "P[] by " + ", ".join(refs[:10]) + ",\n"
            "  " + ", ".join(refs[10:]) + ";\n"
            "P[] by A1\n")
    write(name, text)


references(19, "references-19-accepted")
references(20, "references-20-refused")

# The same list as the last tokens of the input: the token after it is the
# end of input, read once the final line end has moved the scanner to the
# line after the last one.  The error lies there, where the listing shows
# no line, and only the verdict tells of it.
write("references-20-at-end-of-input",
      "environ\n"
      "A1: P[]\n"
      "begin\n"
      "P[] by " + ", ".join(["A1"] * 20) + "\n")


# 200 variables: 200 given constants.  The 201st is an untyped constant,
# declared once the parser has read the token after it: "begin", on the
# next line.
def variables(extra, name):
    consts = ["c%d" % k for k in range(1, 201)]
    out = ["environ", "reserve d for T;",
           "given " + wrap(consts, ", ", 20, "").replace("\n", "\n  ") + " being T"]
    if extra:
        out[-1] += ";"
        out.append("given d")
    out.append("begin")
    out.append("c200 = c200")
    write(name, "\n".join(out) + "\n")


variables(False, "variables-200-accepted")
variables(True, "variable-201-refused")


# 500 tokens in the working list for one statement, skipped negations
# included.  The list is emptied after every statement.  The last token of
# "not ... not P[a] by A1" is the reference; with 497 negations it is the
# 501st token.
def tokens(nots, name):
    run = wrap(["not"] * nots, " ", 20, "")
    text = ("environ\n"
            "given a being T;\n"
            "A1: P[a];\n"
            "A2: not P[a]\n"
            "begin\n"
            + wrap(["not"] * 400, " ", 20, "") + " P[a] by A1;\n"
            + run + " P[a]\n"
            "  by " + ("A1" if nots % 2 == 0 else "A2") + ";\n"
            "P[a] by A1\n")
    write(name, text)


tokens(496, "working-list-500-tokens-accepted")
tokens(497, "working-list-501st-token-refused")


# Twenty nested for/ex quantifiers; the 21st "for" ends the run on its own
# line, before its variable is read.
def nesting(n, name):
    out = ["environ", "A:"]
    for k in range(1, n + 1):
        if k == n and n > 20:
            out.append("  for")
            out.append("    x%d being T holds" % k)
        elif k % 2:
            out.append("  for x%d being T holds" % k)
        else:
            out.append("  ex x%d being T st" % k)
    out.append("  P[x1, x%d]" % n)
    write(name, "\n".join(out) + "\n")


nesting(20, "nested-quantifiers-20-accepted")
nesting(21, "nested-quantifier-21-refused")


# 50 reservations; the 51st ends the run on the line of its type
# identifier, the last token the reservation needs.
def reservations(extra, name):
    names = ["x%d" % k for k in range(1, 41)]
    out = ["environ",
           "reserve " + wrap(names, ", ", 20, "").replace("\n", "\n  ") + " for T;"]
    out += ["reserve y for U;"] * 9
    out.append("reserve z" + (", w" if extra else "") + " for")
    out.append("  U;")
    out.append("A: for z holds P[z]")
    write(name, "\n".join(out) + "\n")


reservations(False, "reservations-50-accepted")
reservations(True, "reservation-51-refused")
