#!/usr/bin/env python3
"""Differential test of the inference checker against z3.

Generates random texts (textgen.py) with a fixed seed, runs quorliand on
each, reads from the listing which statement lines were "Not accepted" or met
a restriction of the checker, and asks one z3 process about the same
inferences (the cited sentences plus the negated statement: unsat = valid,
sat = countermodel, unknown = no verdict).

Rules:
  * quantifier-free inferences: accepted exactly when z3 proves them valid,
    unless a restriction error (102, 104, 119, 120) leaves no verdict;
  * inferences with quantifiers: never accepted when z3 finds a
    countermodel; the share of valid ones accepted is only reported.

With --model the verdicts are also computed by a slow model of the
refutation (model.py) and every statement where binary and model differ is
a failure too (except where one side met the evaluation or instance pool,
errors 104 and 119): this catches a checker that became weaker, which z3
cannot see for inferences with quantifiers.  Without --bin the model stands
in for the binary.

Exit status 0 when there was no disagreement and no run failed, 1 otherwise;
the texts of a failing run are kept and their directory is printed.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import textgen  # noqa: E402
import model    # noqa: E402
import notes    # noqa: E402

MESSAGES = {
    "Not accepted": 99,
    "Implementation restriction: too many basic sentences": 102,
    "Implementation restriction: too many evaluations": 104,
    "Implementation restriction:  too many instances generated in checker": 119,
    "Implementation restriction:  justification too large": 120,
}
RESTRICTIONS = (102, 104, 119, 120)
MARKER = re.compile(r"^\*\*\**\^$")


def read_listing(out):
    """Maps input line numbers to the error number shown under them (only
    the first error of a line is shown; -1 for an unexpected message).
    Returns (errors, number of input lines, verdict, unexpected messages)."""
    errors = {}
    unknown = []
    line_no = 0
    expect_msg = False
    verdict = None
    lines = out.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    for line in lines:
        if line.startswith("!!"):
            if line == "!! Thanks, OK":
                verdict = "ok"
            elif line == "!! S O R R Y":
                verdict = "sorry"
            continue
        if line.startswith("**"):
            if expect_msg:
                msg = line[2:].strip()
                n = MESSAGES.get(msg)
                if n is None:
                    unknown.append((line_no, msg))
                    n = -1
                errors[line_no] = n
                expect_msg = False
            elif MARKER.match(line):
                expect_msg = True
            continue
        line_no += 1
    return errors, line_no, verdict, unknown


def run_bin(binary, path, timeout=60):
    with open(path, "rb") as f:
        try:
            p = subprocess.run([binary], stdin=f, capture_output=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            return None, "", "timeout"
    return p.returncode, p.stdout.decode("latin-1"), \
        p.stderr.decode("latin-1")


def run_z3(z3, script, workdir):
    path = os.path.join(workdir, "queries.smt2")
    with open(path, "w") as f:
        f.write(script)
    p = subprocess.run([z3, "-smt2", path], capture_output=True, text=True)
    answers = {}
    cur = None
    for line in p.stdout.split("\n"):
        line = line.strip()
        if not line:
            continue
        if line.startswith("q") and line[1:].isdigit():
            cur = int(line[1:])
        elif line in ("sat", "unsat", "unknown") and cur is not None:
            answers[cur] = line
            cur = None
        else:
            raise RuntimeError("z3 said: %s\n(script %s)" % (line, path))
    return answers


def binary_verdicts(t, rc, out, err):
    """Verdict per statement line from one listing: 'accepted', 'rejected'
    or a restriction error number.  Returns (verdicts, problems)."""
    problems = []
    if rc is None:
        return None, ["quorliand timed out"]
    errors, nlines, verdict, unknown = read_listing(out)
    if rc not in (0, 1):
        problems.append("exit status %d" % rc)
    if err:
        problems.append("standard error: %s" % err[:2000])
    if nlines != len(t.lines):
        problems.append("listing has %d input lines, text has %d"
                        % (nlines, len(t.lines)))
    if verdict is None:
        problems.append("no verdict line")
    elif (verdict == "ok") != (not errors):
        problems.append("verdict %s with %d errors" % (verdict, len(errors)))
    if rc in (0, 1) and verdict and (rc == 0) != (verdict == "ok"):
        problems.append("exit status %d with verdict %s" % (rc, verdict))
    for ln, msg in unknown:
        problems.append("line %d: unexpected error: %s" % (ln, msg))
    stmt_lines = {s.line for s in t.statements}
    for ln in errors:
        if ln not in stmt_lines:
            problems.append("error %d on line %d, not a statement"
                            % (errors[ln], ln))
    if problems:
        return None, problems
    v = {}
    for st in t.statements:
        e = errors.get(st.line)
        v[st.line] = 'accepted' if e is None else \
            'rejected' if e == 99 else e
    return v, []


def cited(t, st):
    pool = model.premises_before(t, st)
    return [pool[r] for r in st.refs]


def stmt_line(st, refs):
    """The statement's line, unlabelled, citing refs."""
    just = (" by " + ", ".join(refs)) if refs else ""
    if st.chosen:
        return "consider %s being %s such that %s%s;" % (
            st.chosen[0], st.chosen[1], st.text, just)
    return "%s%s;" % (st.text, just)


def reduced_text(t, st, refs=None):
    """The text cut down to one statement: declarations (constants chosen
    by earlier `consider` statements become given ones), the cited
    sentences as axioms, the statement."""
    refs = st.refs if refs is None else refs
    v = t.vocab
    if t.proved or any(s.sight is not None for s in t.statements):
        return None  # nested scopes: the whole text is shown
    lines = ["environ"] + v.reserve_lines + v.given_lines
    for s in t.statements:
        if s is st:
            break
        if s.chosen:
            lines.append("given %s being %s;" % s.chosen)
    bylab = {s.label: s for s in t.statements if s.label}
    for r in refs:
        if r in t.axioms:
            lines.append([l for l in t.lines if l.startswith(r + ": ")][0])
        else:
            lines.append("%s: %s;" % (r, bylab[r].text))
    lines.append("begin")
    lines.append(stmt_line(st, refs))
    return "\n".join(lines) + "\n"


def minimise(args, workdir, t, st, c, z):
    """Drops cited sentences while the binary's verdict and z3's stay the
    same; returns the smallest text found."""
    pool = model.premises_before(t, st)
    rp = os.path.join(workdir, "reduced.txt")

    def same(refs):
        text = reduced_text(t, st, refs)
        with open(rp, "w") as f:
            f.write(text)
        rc, out, _ = run_bin(args.bin, rp)
        errors, _, _, _ = read_listing(out or "")
        e = errors.get(len(text.splitlines()))
        if describe('accepted' if e is None else
                    'rejected' if e == 99 else e) != describe(c):
            return False
        script = ["(set-option :timeout %d)" % args.timeout]
        script += textgen.smt_decls(t.vocab)
        script += ["(assert %s)" % textgen.smt(pool[r]) for r in refs]
        script += ["(assert (not %s))" % textgen.smt(st.checked),
                   '(echo "q0")', "(check-sat)"]
        return run_z3(args.z3, "\n".join(script) + "\n",
                      workdir).get(0) == z

    refs = list(st.refs)
    if reduced_text(t, st) is None or not same(refs):
        return None
    for r in list(refs):
        trial = [x for x in refs if x != r]
        if same(trial):
            refs = trial
    return reduced_text(t, st, refs)


NAME = r"\w+(?: of line \d+)?"
CASE_LITERAL = re.compile(r"(\w+\[[^\]]*\]|%s = %s|%s <> %s) is (true|false)"
                          % (NAME, NAME, NAME, NAME))
CASE_ENDS = (", the cited sentences do not lead to a contradiction",
             ", the statement is false and no sentence is cited against it")


def read_notes(out):
    """Maps (file, line) to the notes of the diagnostic on that line, from
    the error lines of --errors --explain."""
    notes = {}
    for line in out.split("\n"):
        m = re.match(r"^(.*):(\d+):(\d+): note: (.*)$", line)
        if m:
            notes.setdefault((m.group(1), int(m.group(2))), []).append(
                m.group(4))
    return notes


def parse_case(note, v, st=None):
    """The literals of a case as SMT assertions, or None when the note is
    not the case of a ground inference written as expected; st, when
    given, says which constant each name stands for."""
    body = None
    for end in CASE_ENDS:
        if note.endswith(end):
            body = note[:-len(end)]
    if body is None:
        return None
    if body == "with no basic sentence true or false":
        return []
    if not body.startswith("in the case where "):
        return None
    body = body[len("in the case where "):]
    classes = ""
    m = re.match(r"^(.*) \(and ([^()]*)\)$", body)
    if m:
        body, classes = m.group(1), m.group(2)
    elif CASE_LITERAL.search(body) is None:
        body, classes = "", body
    lits = CASE_LITERAL.findall(body)
    said = ["%s is %s" % l for l in lits]
    rebuilt = ", ".join(said[:-1]) + " and " + said[-1] if len(said) > 1 \
        else "".join(said)
    if rebuilt != body:
        return None

    def const(c):
        m = re.match(r"^(\w+) of line (\d+)$", c)
        name, line = (m.group(1), int(m.group(2))) if m else (c, None)
        if st is not None:
            c = textgen.key_of(st, v, name, line)
        elif m:
            c = None
        if c is None or c not in v.consts:
            raise KeyError(c)
        return "c" + c

    out = []
    try:
        for text, value in lits:
            if " = " in text:
                a, b = text.split(" = ")
                f = "(= %s %s)" % (const(a), const(b))
            elif " <> " in text:
                a, b = text.split(" <> ")
                f = "(not (= %s %s))" % (const(a), const(b))
            else:
                name, args = text[:-1].split("[", 1)
                args = [a for a in args.split(", ") if a]
                types = tuple(v.consts[const(a)[1:]] for a in args)
                keys = [k for k, ts in v.preds.items()
                        if textgen.pname(k) == name and ts == types]
                if len(keys) != 1 or len(types) != len(args):
                    return None
                f = textgen.smt_pred(keys[0]) if not args else "(%s %s)" % (
                    textgen.smt_pred(keys[0]),
                    " ".join(const(a) for a in args))
            out.append(f if value == "true" else "(not %s)" % f)
        for chain in [c for c in classes.split(", ") if c]:
            names = chain.split(" = ")
            for a, b in zip(names, names[1:]):
                out.append("(= %s %s)" % (const(a), const(b)))
    except KeyError:
        return None
    return out


def check_cases(args, paths, texts, verdicts, workdir):
    """For every ground inference the binary rejected, the case its note
    gives must be a countermodel: z3 finds the cited sentences, the negated
    statement and the case's literals satisfiable.  Returns the failures
    and the number of cases put to z3."""
    p = subprocess.run([args.cases, "--errors", "--explain", "--"] + paths,
                       capture_output=True, text=True)
    notes = read_notes(p.stdout)
    script = ["(set-option :timeout %d)" % args.timeout]
    asked = []
    failures = []
    for path, t, v in zip(paths, texts, verdicts):
        if v is None:
            continue
        pool = dict(t.axioms, **t.proved)
        for st in t.statements:
            cited_now = [pool[r] for r in st.refs]
            if st.label:
                pool[st.label] = st.prop
            if v[st.line] != 'rejected' or any(
                    textgen.has_quant(f) for f in cited_now + [st.checked]):
                continue
            got = notes.get((path, st.line), [])
            case = [n for n in got if n.startswith("in the case where ")
                    or n.startswith("with no basic sentence")]
            lits = parse_case(case[0], t.vocab, st) if len(case) == 1 else None
            if lits is None:
                failures.append("%s line %d: no case in the notes %r"
                                % (path, st.line, got))
                continue
            script.append("(push 1)")
            script += textgen.smt_decls(t.vocab)
            script += ["(assert %s)" % textgen.smt(f) for f in cited_now]
            script.append("(assert (not %s))" % textgen.smt(st.checked))
            script += ["(assert %s)" % l for l in lits]
            script.append('(echo "q%d")' % len(asked))
            script.append("(check-sat)")
            script.append("(pop 1)")
            asked.append((path, st, case[0]))
    answers = run_z3(args.z3, "\n".join(script) + "\n", workdir)
    for i, (path, st, note) in enumerate(asked):
        if answers.get(i) == "unsat":
            failures.append("%s line %d: the case is no countermodel: %s"
                            % (path, st.line, note))
    return failures, len(asked)


def describe(v):
    return v if isinstance(v, str) else "error %d" % v


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--bin", help="the quorliand binary")
    ap.add_argument("--z3", default="z3")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=3000,
                    help="number of inferences to generate")
    ap.add_argument("--per-text", type=int, default=50,
                    help="statements per text (at most 90: every rejection "
                    "takes one of the 100 entries of the error list)")
    ap.add_argument("--timeout", type=int, default=3000,
                    help="z3 time per query, in milliseconds")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--keep", help="directory to keep the texts in")
    ap.add_argument("--model", action="store_true",
                    help="also compare the binary with the model")
    ap.add_argument("--cases", help="the quorliand binary whose --errors "
                    "--explain notes give the case of each rejected ground "
                    "inference, which is put to z3")
    ap.add_argument("--notes", help="the quorliand binary whose --errors "
                    "notes on every rejected inference, with quantifiers or "
                    "not, are put to z3 (tests/oracle/notes.py)")
    ap.add_argument("--notes-report-impossible", action="store_true",
                    help="with --notes, impossible cases where a countermodel "
                    "exists are counted and shown, not failures")
    ap.add_argument("--scopes", type=float, default=0.0,
                    help="share of the statements of a text that open a "
                    "block instead (`now`, or a statement with a `proof`), "
                    "whose `let` and `consider` constants take names in use "
                    "outside it or in a sibling")
    ap.add_argument("--max-report", type=int, default=5,
                    help="disagreements printed in full")
    args = ap.parse_args()
    args.per_text = max(1, min(args.per_text, 90))

    rng = random.Random(args.seed)
    texts = []
    total = 0
    while total < args.count:
        t = textgen.make_text(rng, min(args.per_text, args.count - total),
                              scopes=args.scopes)
        texts.append(t)
        total += len(t.statements)

    workdir = args.keep or tempfile.mkdtemp(prefix="quor-oracle.")
    os.makedirs(workdir, exist_ok=True)
    paths = []
    for i, t in enumerate(texts):
        p = os.path.join(workdir, "t%04d.txt" % i)
        with open(p, "w") as f:
            f.write("\n".join(t.lines) + "\n")
        paths.append(p)

    script, nq = textgen.smt_script(texts, args.timeout)
    answers = run_z3(args.z3, script, workdir)
    if len(answers) != nq:
        print("z3 answered %d of %d queries" % (len(answers), nq))
        return 1

    failures = []
    if args.bin:
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
            results = list(ex.map(lambda p: run_bin(args.bin, p), paths))
        verdicts = []
        for path, t, r in zip(paths, texts, results):
            v, problems = binary_verdicts(t, *r)
            if problems:
                failures.append("%s:\n  %s\n%s" % (
                    path, "\n  ".join(problems), r[1]))
            verdicts.append(v)
    else:
        verdicts = [None] * len(texts)
    use_model = args.model or not args.bin
    if use_model:
        mverdicts = [{st.line: model.judge(t, st) for st in t.statements}
                     for t in texts]
        if not args.bin:
            verdicts = mverdicts

    case_failures, ncases = [], 0
    if args.cases and args.bin:
        case_failures, ncases = check_cases(args, paths, texts, verdicts,
                                            workdir)
        failures += case_failures

    note_figures = None
    if args.notes and args.bin:
        note_failures, note_figures = notes.check_all_notes(
            args, paths, texts, verdicts, answers, workdir, run_z3)
        failures += note_failures

    disagreements = []
    model_diffs = []
    # per class of inference ("qf", "q"): counts of z3 verdicts and of the
    # checker's acceptances among them
    s = {k: {"all": 0, "valid": 0, "invalid": 0, "unknown": 0,
             "noverdict": 0, "valid_acc": 0, "invalid_acc": 0}
         for k in ("qf", "q")}
    restr_counts = {}
    q = -1
    for ti, t in enumerate(texts):
        for st in t.statements:
            q += 1
            if verdicts[ti] is None:
                continue
            z = answers[q]
            c = verdicts[ti][st.line]
            if use_model and args.bin and mverdicts[ti][st.line] != c:
                model_diffs.append((paths[ti], t, st, c,
                                    mverdicts[ti][st.line], z))
            quant = any(textgen.has_quant(f)
                        for f in cited(t, st) + [st.checked])
            k = s["q" if quant else "qf"]
            k["all"] += 1
            if not isinstance(c, str):
                restr_counts[c] = restr_counts.get(c, 0) + 1
                k["noverdict"] += 1
                continue
            if z == "unknown":
                k["unknown"] += 1
                continue
            valid = z == "unsat"
            accepted = c == 'accepted'
            k["valid" if valid else "invalid"] += 1
            if accepted:
                k["valid_acc" if valid else "invalid_acc"] += 1
            if accepted != valid and (not quant or accepted):
                disagreements.append((paths[ti], t, st, c, z))

    # A difference between binary and model is a failure unless one side
    # met the pools of evaluations or instances (104, 119), where the model
    # only approximates the bookkeeping of the free lists.
    hard_diffs = [d for d in model_diffs if 104 not in d[3:5]
                  and 119 not in d[3:5]]

    for path, t, st, c, z in disagreements[:args.max_report]:
        red = reduced_text(t, st)
        print("=" * 72)
        print("DISAGREEMENT in %s, line %d" % (path, st.line))
        print("statement: %s" % t.lines[st.line - 1])
        print("checker: %s; z3: %s (%s)" % (
            describe(c), z, "valid" if z == "unsat" else "countermodel"))
        red = minimise(args, workdir, t, st, c, z) if args.bin else red
        if red:
            print("reduced text (same verdicts):")
            print(red)
        else:
            print("whole text:")
            print("\n".join(t.lines))
        if use_model and args.bin:
            print("model: %s" % describe(model.judge(t, st)))
    for f in failures[:args.max_report]:
        print("=" * 72)
        print("RUN FAILURE " + f)
    if model_diffs:
        print("=" * 72)
        print("binary and model differ on %d statements (%d outside the "
              "pools):" % (len(model_diffs), len(hard_diffs)))
        for path, t, st, c, m, z in model_diffs[:args.max_report]:
            print("%s line %d: binary %s, model %s, z3 %s" % (
                path, st.line, describe(c), describe(m), z))
            print(reduced_text(t, st))

    def pct(a, b):
        return "%.1f%%" % (100.0 * a / b) if b else "-"
    print("oracle: seed %d, %d texts, %d inferences, checker: %s"
          % (args.seed, len(texts), q + 1,
             "binary" if args.bin else "model"))
    for name, k in (("quantifier-free", s["qf"]),
                    ("with quantifiers", s["q"])):
        print("  %s: %d; no verdict %d, z3 unknown %d; z3 valid %d, "
              "accepted %d (%s); z3 countermodel %d, accepted %d"
              % (name, k["all"], k["noverdict"], k["unknown"], k["valid"],
                 k["valid_acc"], pct(k["valid_acc"], k["valid"]),
                 k["invalid"], k["invalid_acc"]))
    if restr_counts:
        print("  restriction errors: " + ", ".join(
            "%d x%d" % (e, n) for e, n in sorted(restr_counts.items())))
    print("  disagreements with z3: %d, run failures: %d%s" % (
        len(disagreements), len(failures),
        ", binary/model differences: %d (%d outside the pools)"
        % (len(model_diffs), len(hard_diffs))
        if use_model and args.bin else ""))
    if note_figures is not None:
        f = note_figures
        print("  notes of rejected inferences: %d rejections, %d cases read "
              "(%d unreadable); false notes %d; impossible cases where a "
              "countermodel exists %d (no verdict from z3 %d); "
              "no model found where a countermodel exists %d of %d notes "
              "saying so; instances "
              "the case contradicts at the constants mentioned %d of %d "
              "notes; misleading names %d; cases not "
              "entailing the premises %d; universal sentences of a case not "
              "among the premises' %d"
              % (f["rejections"], f["cases"], f["unreadable"], f["false"],
                 f["impossible"], f["model_unknown"], f["nomodel"],
                 f["nomodel_notes"], f["instance_false"],
                 f["instance_notes"], f["misleading"], f["notentailing"],
                 f["unmatched"]))
    if args.cases and args.bin:
        print("  cases of rejected ground inferences put to z3: %d, not "
              "countermodels or missing: %d" % (ncases, len(case_failures)))
    bad = disagreements or failures or hard_diffs
    if bad:
        print("  texts kept in %s" % workdir)
    elif not args.keep:
        shutil.rmtree(workdir, ignore_errors=True)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
