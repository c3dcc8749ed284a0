#!/usr/bin/env python3
"""Turns Bison's XML report of src/parser/grammar.y into the C++ tables of
the parse driver (src/parser/parse.cpp).

    gentables.py grammar.xml parsetab.h

For every state the header holds
  - its shifts on terminals, keyed by the token code the scanner returns;
  - the state reached by shifting the error symbol, if any;
  - its reductions on particular lookahead tokens;
  - its default reduction, taken on every token without an action of its
    own (Bison's default reductions: a state that can shift error has
    none, so a token without an action there is a syntax error);
  - whether it is consistent: its default reduction is its only action,
    so the driver reduces without reading a token;
  - its gotos on nonterminals.
For every rule it holds the left side, the length of the right side and
its symbols (rulesymbols: a token code, or ~n for nonterminal n).

The tables reproduce Bison's own choices exactly: conflicts already
resolved by Bison (entries it reports as disabled) are left out, and the
error symbol is never a lookahead, only something a state may shift.
Standard library only.
"""

import sys
import xml.etree.ElementTree as ET


def fail(msg):
    sys.stderr.write("gentables: %s\n" % msg)
    sys.exit(1)


def readreport(path):
    root = ET.parse(path).getroot()
    grammar = root.find("grammar")
    automaton = root.find("automaton")
    if grammar is None or automaton is None:
        fail("%s is not a Bison XML report" % path)

    # Terminals: symbol name -> token code.  Nonterminals: name -> index,
    # in Bison's order, so index 0 is $accept.
    tokcode = {}
    for t in grammar.find("terminals"):
        tokcode[t.get("name")] = int(t.get("token-number"))
    nonterms = [n.get("name") for n in grammar.find("nonterminals")]
    ntindex = {name: i for i, name in enumerate(nonterms)}

    rules = []
    for r in grammar.find("rules"):
        number = int(r.get("number"))
        if number != len(rules):
            fail("rules are not numbered 0, 1, 2, ...")
        if r.get("usefulness") != "useful":
            fail("rule %d is useless" % number)
        lhs = r.find("lhs").text
        rhs = [s.text for s in r.find("rhs").findall("symbol")]
        # An empty rule has an <empty/> element instead of symbols.
        rules.append((ntindex[lhs], len(rhs), lhs, rhs))
    symbolcode = lambda s: tokcode[s] if s in tokcode else ~ntindex[s]

    states = []
    accept = -1
    for st in automaton.findall("state"):
        number = int(st.get("number"))
        if number != len(states):
            fail("states are not numbered 0, 1, 2, ...")
        actions = st.find("actions")
        shifts, gotos = [], []
        errshift = -1
        for tr in actions.find("transitions"):
            sym, target = tr.get("symbol"), int(tr.get("state"))
            if tr.get("type") == "goto":
                gotos.append((ntindex[sym], target))
            elif sym == "error":
                errshift = target
            else:
                shifts.append((tokcode[sym], target))
        if len(actions.find("errors")) != 0:
            fail("state %d has error actions (%%nonassoc); the driver "
                 "has no place for them" % number)
        reduces = []
        default = -1
        for rd in actions.find("reductions"):
            if rd.get("enabled") != "true":
                continue  # the losing side of a resolved conflict
            sym, rule = rd.get("symbol"), rd.get("rule")
            if rule == "accept":
                if accept >= 0:
                    fail("two accepting states")
                accept = number
                continue
            rule = int(rule)
            if sym == "$default":
                if default >= 0:
                    fail("state %d has two default reductions" % number)
                default = rule
            elif sym != "error":
                reduces.append((tokcode[sym], rule))
        shifted = {code for code, _ in shifts}
        for code, _ in reduces:
            if code in shifted:
                fail("state %d both shifts and reduces on token %d"
                     % (number, code))
        kernel = st.find("itemset").find("item")
        core = (int(kernel.get("rule-number")), int(kernel.get("dot")))
        states.append(dict(shifts=sorted(shifts), reduces=sorted(reduces),
                           default=default, errshift=errshift,
                           gotos=sorted(gotos), core=core))
    if accept < 0:
        fail("no accepting state")
    for number, s in enumerate(states):
        if number != accept and not (s["shifts"] or s["reduces"] or
                                     s["default"] >= 0 or s["errshift"] >= 0):
            fail("state %d has no action" % number)
    rules = [r + ([symbolcode(s) for s in r[3]],) for r in rules]
    return nonterms, rules, states, accept


def itemtext(rules, core):
    rule, dot = core
    _, _, lhs, rhs, _ = rules[rule]
    syms = [s.replace('"', "") for s in rhs]
    syms.insert(dot, ".")
    return "%s: %s" % (lhs, " ".join(syms))


def edges(pairs):
    return "".join(" {%d, %d}," % p for p in pairs)


def ruletext(rule):
    """A rule as the actions name it: "left: right side", a one-sign
    token in single quotes, an empty side as (empty)."""
    _, _, lhs, rhs, _ = rule
    def sym(s):
        if s.startswith('"') and s.endswith('"') and len(s) > 2 and \
                not any(c.isalnum() for c in s[1:-1]):
            return "'%s'" % s[1:-1]
        return s
    return "%s: %s" % (lhs, " ".join(sym(s) for s in rhs) if rhs else "(empty)")


def cstring(s):
    return '"%s"' % s.replace("\\", "\\\\").replace('"', '\\"')


def writeheader(path, nonterms, rules, states, accept):
    out = []
    w = out.append
    w("// Parse tables of the grammar (src/parser/grammar.y), generated by")
    w("// tools/gentables.py from Bison's report.  Do not edit.")
    w("#pragma once")
    w("")
    w("namespace quor {")
    w("")
    w("constexpr int NSTATES = %d;" % len(states))
    w("constexpr int NRULES = %d;      // rule 0 is $accept: text $end"
      % len(rules))
    w("constexpr int NNONTERMS = %d;   // nonterminal 0 is $accept"
      % len(nonterms))
    w("constexpr int ACCEPTSTATE = %d;  // reached by shifting end of input "
      "after text" % accept)
    w("")
    w("// A token code or nonterminal, and the state or rule it leads to.")
    w("struct ParseEdge {")
    w("    short symbol;")
    w("    short target;")
    w("};")
    w("")
    w("// One state: its entries in shifttab, reducetab and gototab.")
    w("struct ParseState {")
    w("    short shift, nshift;    // shifttab: token code -> next state")
    w("    short reduce, nreduce;  // reducetab: token code -> rule")
    w("    short defreduce;        // rule for every other token, -1 none")
    w("    short errshift;         // state reached by shifting error, -1 none")
    w("    bool consistent;        // defreduce is the only action: "
      "no token needed")
    w("    short go, ngo;          // gototab: nonterminal -> next state")
    w("};")
    w("")
    w("struct ParseRule {")
    w("    short left;    // nonterminal of the left side")
    w("    short length;  // symbols of the right side")
    w("    short rhs;     // where they start in rulesymbols")
    w("};")
    w("")

    # Each table lists the entries of state 0, then of state 1, ...; a
    # state's row gives where its entries start and how many there are.
    shifttab, reducetab, gototab, rows = [], [], [], []
    for number, s in enumerate(states):
        consistent = (not s["shifts"] and not s["reduces"] and
                      s["errshift"] < 0 and s["default"] >= 0)
        rows.append((len(shifttab), len(s["shifts"]),
                     len(reducetab), len(s["reduces"]),
                     s["default"], s["errshift"],
                     "true" if consistent else "false",
                     len(gototab), len(s["gotos"])))
        shifttab += [(number, p) for p in s["shifts"]]
        reducetab += [(number, p) for p in s["reduces"]]
        gototab += [(number, p) for p in s["gotos"]]

    for name, table in (("shifttab", shifttab), ("reducetab", reducetab),
                        ("gototab", gototab)):
        w("inline constexpr ParseEdge %s[] = {" % name)
        bystate = {}
        for number, pair in table:
            bystate.setdefault(number, []).append(pair)
        for number in sorted(bystate):
            w("    /* %3d */%s" % (number, edges(bystate[number])))
        if not table:
            w("    {0, 0},")
        w("};")
        w("")

    w("inline constexpr ParseState parsestates[NSTATES] = {")
    w("    // shift  n  reduce  n  default  error  consistent  goto  n")
    for number, r in enumerate(rows):
        w("    {%3d, %2d, %3d, %2d, %3d, %3d, %-5s, %3d, %2d},  // %d  %s"
          % (r + (number, itemtext(rules, states[number]["core"]))))
    w("};")
    w("")
    w("inline constexpr ParseRule parserules[NRULES] = {")
    start = 0
    for number, (left, length, lhs, rhs, codes) in enumerate(rules):
        w("    {%2d, %d, %3d},  // %d %s" % (left, length, start, number, lhs))
        start += length
    w("};")
    w("")
    w("// The right sides of the rules one after another: a terminal by its")
    w("// token code, nonterminal n as ~n.")
    w("inline constexpr short rulesymbols[] = {")
    for number, rule in enumerate(rules):
        w("    /* %3d */%s" % (number, "".join(" %d," % c for c in rule[4])))
    w("    0,")
    w("};")
    w("")
    w("// Each rule's text by its number: what the parser's actions are checked")
    w("// against at compile time (ruleis), so that a rule inserted into the")
    w("// grammar cannot shift them.")
    w("inline constexpr const char *ruletext[NRULES] = {")
    for number, rule in enumerate(rules):
        w("    /* %3d */ %s," % (number, cstring(ruletext(rule))))
    w("};")
    w("")
    w("inline constexpr const char *nontermname[NNONTERMS] = {")
    for name in nonterms:
        w('    "%s",' % name)
    w("};")
    w("")
    w("} // namespace quor")
    w("")
    with open(path, "w") as f:
        f.write("\n".join(out))


def main():
    if len(sys.argv) != 3:
        fail("usage: gentables.py grammar.xml parsetab.h")
    nonterms, rules, states, accept = readreport(sys.argv[1])
    writeheader(sys.argv[2], nonterms, rules, states, accept)


if __name__ == "__main__":
    main()
