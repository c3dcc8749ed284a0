#!/usr/bin/env python3
"""The machine-readable outputs over every case file in one run.

  formats.py BIN CASES-DIR SCHEMA

--format=json: each file's listing (listingBase64 where given) is exactly
its NAME.out and its status its NAME.rc, the run's status the worst of them,
and each diagnostic's range lies in the text.  --format=sarif: the log is
valid against the SARIF 2.1.0 schema and has one result per diagnostic of
the JSON document (errors and warnings), at the same places.  Cases with a NAME.args file take
their own arguments and are left out.  With --keep-going the listings and
statuses are the same, the SARIF log still valid, and --errors shows every
syntax error of a text and the errors after them.
"""
import base64
import json
import pathlib
import subprocess
import sys
import tempfile
import urllib.parse

import jsonschema


def worst(statuses):
    order = [0, 1, 255, 2, 3, 4]
    return max(statuses, key=order.index, default=0)


def main():
    binary, cases, schema = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    inputs = sorted(p for p in cases.rglob("*.in") if not p.with_suffix(".args").exists())
    names = [str(p) for p in inputs]
    failures = []

    run = subprocess.run([binary, "--format=json", "--", *names], capture_output=True)
    doc = json.loads(run.stdout)
    want = [int(p.with_suffix(".rc").read_text()) if p.with_suffix(".rc").exists() else 0 for p in inputs]
    if doc["version"] != 1 or doc["status"] != worst(want) or run.returncode != worst(want):
        failures.append(f"run: version {doc['version']}, status {doc['status']}, exit {run.returncode}")
    if len(doc["files"]) != len(inputs):
        failures.append(f"{len(doc['files'])} files for {len(inputs)} inputs")
    for p, rc, f in zip(inputs, want, doc["files"]):
        expected = p.with_suffix(".out").read_bytes()
        got = base64.b64decode(f["listingBase64"]) if "listingBase64" in f else f["listing"].encode()
        if f["file"] != str(p) or got != expected or f["status"] != rc:
            failures.append(f"{p}: status {f['status']} (want {rc}), listing equal: {got == expected}")
        size = p.stat().st_size
        for d in f["diagnostics"] + f["warnings"]:
            s, e = d["start"], d["end"]
            severity = "error" if d in f["diagnostics"] else "warning"
            if not 0 <= s["offset"] <= e["offset"] <= size or d["severity"] != severity:
                failures.append(f"{p}: diagnostic {d}")

    sarif = subprocess.run([binary, "--format=sarif", "--", *names], capture_output=True)
    log = json.loads(sarif.stdout)
    validator = jsonschema.Draft4Validator(json.loads(pathlib.Path(schema).read_text()))
    for error in list(validator.iter_errors(log))[:10]:
        failures.append(f"sarif: {error.message} at {list(error.absolute_path)}")
    results = log["runs"][0]["results"]
    # the errors of each file, then its warnings
    diags = [(f["file"], d) for f in doc["files"] for d in f["diagnostics"] + f["warnings"]]
    if len(results) != len(diags) or sarif.returncode != doc["status"]:
        failures.append(f"sarif: {len(results)} results for {len(diags)} diagnostics, exit {sarif.returncode}")
    rules = log["runs"][0]["tool"]["driver"]["rules"]
    for r, (file, d) in zip(results, diags):
        loc = r["locations"][0]["physicalLocation"]
        region = loc["region"]
        uri = ("file://" if file.startswith("/") else "") + urllib.parse.quote(file, safe="/~")
        if (loc["artifactLocation"]["uri"] != uri or r["ruleId"] != str(d["number"])
                or rules[r["ruleIndex"]]["id"] != r["ruleId"] or r["message"]["text"] != d["message"]
                or r["level"] != d["severity"]
                or region["startLine"] != d["start"]["line"] + 1
                or region["startColumn"] != d["start"]["character"] + 1
                or region["byteOffset"] != d["start"]["offset"]):
            failures.append(f"sarif: result {r} for {file}: {d}")

    # past syntax errors, but never in the listing or the status
    going = subprocess.run([binary, "--keep-going", "--format=json", "--", *names], capture_output=True)
    for p, rc, f in zip(inputs, want, json.loads(going.stdout)["files"]):
        got = base64.b64decode(f["listingBase64"]) if "listingBase64" in f else f["listing"].encode()
        if got != p.with_suffix(".out").read_bytes() or f["status"] != rc:
            failures.append(f"{p}: --keep-going changes the listing or the status")
    log = json.loads(subprocess.run([binary, "--keep-going", "--format=sarif", "--", *names],
                                    capture_output=True).stdout)
    for error in list(validator.iter_errors(log))[:10]:
        failures.append(f"sarif --keep-going: {error.message} at {list(error.absolute_path)}")
    with tempfile.TemporaryDirectory() as d:
        text = pathlib.Path(d) / "t.quor"
        text.write_text("environ\n  A1: P[]\nbegin\n  P[] and P[] by A1;\n  Q[] by A1;\n"
                        "  P[] by A1 A1;\n  P[] by A1\n")
        lines = subprocess.run([binary, "--keep-going", "-e", str(text)], capture_output=True)
        got = [l.split(": ", 1)[1] for l in lines.stdout.decode().splitlines() if ": error: " in l]
        if got != ["error: Syntax error near this point", "error: Not accepted",
                   "error: Syntax error near this point"] or lines.returncode != 255:
            failures.append(f"--keep-going -e: {got}, exit {lines.returncode}")
    # an absolute name is a file: URI; bytes outside the unreserved ones are
    # percent-encoded
    with tempfile.TemporaryDirectory() as d:
        odd = pathlib.Path(d) / "a b%\u00e9.txt"
        odd.write_bytes((cases / "cli" / "text.txt").read_bytes())
        log = json.loads(subprocess.run([binary, "--format=sarif", str(odd)], capture_output=True).stdout)
        want = "file://" + urllib.parse.quote(str(odd), safe="/~")
        uris = {r["locations"][0]["physicalLocation"]["artifactLocation"]["uri"] for r in log["runs"][0]["results"]}
        if uris != {want}:
            failures.append(f"sarif: uris {uris}, want {want}")

    for f in failures[:40]:
        print(f)
    print(f"{len(inputs)} files, {len(diags)} diagnostics, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
