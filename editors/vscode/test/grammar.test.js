// The TextMate grammar, tokenized as the editor tokenizes it: every example
// text, and lines chosen for what they show.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");
const vsctm = require("vscode-textmate");
const oniguruma = require("vscode-oniguruma");

const root = path.join(__dirname, "..");
const examples = path.join(root, "..", "..", "examples");

async function grammar() {
  const wasm = fs.readFileSync(require.resolve("vscode-oniguruma/release/onig.wasm"));
  await oniguruma.loadWASM(wasm.buffer);
  const registry = new vsctm.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (p) => new oniguruma.OnigScanner(p),
      createOnigString: (s) => new oniguruma.OnigString(s),
    }),
    loadGrammar: async () =>
      vsctm.parseRawGrammar(
        fs.readFileSync(path.join(root, "syntaxes", "quorliand.tmLanguage.json"), "utf8"),
        "quorliand.tmLanguage.json",
      ),
  });
  return registry.loadGrammar("source.quorliand");
}

// The tokens of a text: {line, text, scope} with the innermost scope.
function tokenize(g, text) {
  const out = [];
  let stack = vsctm.INITIAL;
  text.split(/\r?\n/).forEach((line, n) => {
    const r = g.tokenizeLine(line, stack);
    for (const t of r.tokens) {
      const s = line.slice(t.startIndex, t.endIndex);
      out.push({ line: n + 1, text: s, scope: t.scopes[t.scopes.length - 1], scopes: t.scopes });
    }
    stack = r.ruleStack;
  });
  return out;
}

const keywords = new Set(
  ("environ begin reserve for given be being holds st ex not or implies iff contradiction " +
    "thesis by proof now end let assume thus consider such that").split(" "),
);

test("every example: keywords, comments, brackets and labels", async () => {
  const g = await grammar();
  const files = fs.readdirSync(examples).filter((f) => f.endsWith(".quor"));
  assert.ok(files.length >= 5);
  for (const f of files) {
    const text = fs.readFileSync(path.join(examples, f), "utf8");
    const tokens = tokenize(g, text);
    const lines = text.split(/\r?\n/);
    for (const t of tokens) {
      const where = `${f}:${t.line}: ${JSON.stringify(t.text)} is ${t.scopes.join(" ")}`;
      const inComment = t.scopes.some((s) => s.startsWith("comment."));
      const word = t.text.trim();
      if (!inComment && keywords.has(word))
        assert.match(t.scope, /^(keyword|constant\.language)\./, where);
      if (!inComment && /^[\[\]()]$/.test(word)) assert.match(t.scope, /^punctuation\.section\./, where);
      if (t.text.startsWith("==")) assert.match(t.scope, /^(punctuation\.definition\.)?comment/, where);
    }
    // A comment runs from "==" to the line's end, and nothing before "==" is
    // in it (a line of code with a comment after it).
    lines.forEach((line, i) => {
      const at = line.indexOf("==");
      if (at < 0) return;
      const onLine = tokens.filter((t) => t.line === i + 1);
      let col = 0;
      for (const t of onLine) {
        const isComment = t.scopes.some((s) => s.startsWith("comment."));
        assert.strictEqual(isComment, col >= at, `${f}:${i + 1}: ${JSON.stringify(t.text)}`);
        col += t.text.length;
      }
    });
    // Every label declared before ":" is a label, and so is every word cited
    // after "by".
    lines.forEach((line, i) => {
      const code = line.split("==")[0];
      for (const m of code.matchAll(/\b([A-Za-z0-9_]+'*)\s*:/g)) {
        const t = tokens.find((t) => t.line === i + 1 && t.text === m[1]);
        assert.ok(t && t.scope.startsWith("entity.name.label"), `${f}:${i + 1}: label ${m[1]}`);
      }
      const by = code.match(/\bby\b([^;]*)/);
      if (by)
        for (const m of by[1].matchAll(/[A-Za-z0-9_]+'*/g)) {
          const t = tokens.find((t) => t.line === i + 1 && t.text === m[0] && t.scope.includes("label"));
          const prev = tokens.find((t) => t.line === i + 1 && t.text === m[0] && t.scope.startsWith("variable.language"));
          assert.ok(t || prev, `${f}:${i + 1}: reference ${m[0]}`);
        }
    });
  }
});

test("chosen lines", async () => {
  const g = await grammar();
  const cases = [
    ["  A1: for x holds On[x, x];", [["A1", "entity.name.label"], ["for", "keyword.operator.logical"],
      ["On", "entity.name.function.predicate"], ["[", "punctuation.section.brackets.begin"],
      [";", "punctuation.terminator"]]],
    ["  reserve x, y for Point;", [["reserve", "keyword.other.declaration"], ["Point", "entity.name.type"]]],
    ["  given p, q being Point", [["given", "keyword.other.declaration"], ["Point", "entity.name.type"]]],
    ["  thus Q[a] by A1, _PREVIOUS", [["thus", "keyword.control.reasoning"], ["A1", "variable.other.label"],
      ["_PREVIOUS", "variable.language.previous"]]],
    ["  x = y & x <> z", [["=", "keyword.operator.comparison"], ["&", "keyword.operator.logical"],
      ["<>", "keyword.operator.comparison"]]],
    ["== a whole comment by A1: proof", [["==", "comment.line"], [" a whole comment by A1: proof", "comment.line"]]],
    ["!! S O R R Y", [["!! S O R R Y", "comment.line.listing"]]],
    ["  contradiction by H;", [["contradiction", "constant.language"], ["H", "variable.other.label"]]],
    // and is no operator: the text cannot use it
    ["  P[a] and Q[a]", [["and", "invalid.illegal"]]],
    // a justification over several lines: every label on each of them
    ["  P[a] by A1,\n    A2, == the second\n    A3;", [["A1", "variable.other.label"], ["A2", "variable.other.label"],
      ["A3", "variable.other.label"], [" the second", "comment.line"]]],
  ];
  for (const [line, want] of cases) {
    const tokens = tokenize(g, line);
    for (const [text, scope] of want) {
      const t = tokens.find((t) => t.text.trim() === text || t.text === text);
      assert.ok(t, `${line}: no token ${text} in ${JSON.stringify(tokens.map((t) => t.text))}`);
      assert.ok(t.scope.startsWith(scope) || t.scopes.some((s) => s.startsWith(scope)),
        `${line}: ${text} is ${t.scopes.join(" ")}, not ${scope}`);
    }
  }
});

// The language's settings: a comment that ends with "proof" neither folds
// nor indents; the first line of a text may be a comment; a final newline
// is inserted.
test("folding, indentation, first line, final newline", () => {
  const conf = JSON.parse(fs.readFileSync(path.join(root, "language-configuration.json"), "utf8"));
  const pkg = JSON.parse(fs.readFileSync(path.join(root, "package.json"), "utf8"));
  const fold = new RegExp(conf.folding.markers.start);
  const indent = new RegExp(conf.indentationRules.increaseIndentPattern);
  for (const line of ["  T: P[a] proof", "  N: now == the cases", "  now"]) {
    assert.ok(fold.test(line), line);
    assert.ok(indent.test(line), line);
  }
  for (const line of ["== we give the proof", "  P[a] by A1; == see the proof", "== now"]) {
    assert.ok(!fold.test(line), line);
    assert.ok(!indent.test(line), line);
  }
  const first = new RegExp(pkg.contributes.languages[0].firstLine);
  assert.ok(first.test("environ") && first.test("== Proofs.") && !first.test("begin"));
  assert.strictEqual(pkg.contributes.configurationDefaults["[quorliand]"]["files.insertFinalNewline"], true);
});
