// Highlighting for the text language: keywords, comments, labels, the
// lines a listing adds, and the punctuation of sentences.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { Compartment } from "@codemirror/state";
import { EditorView, ViewPlugin } from "@codemirror/view";
import { tags as t } from "@lezer/highlight";

export const keywords = new Set([
  "environ", "begin", "reserve", "for", "given", "be", "being", "holds", "st", "ex",
  "not", "or", "implies", "iff", "contradiction", "thesis", "by", "proof", "now", "end",
  "let", "assume", "thus", "consider", "such", "that", "and",
]);

const structure = new Set(["environ", "begin", "proof", "now", "end"]);
const logic = new Set(["not", "or", "implies", "iff", "and", "for", "holds", "st", "ex", "contradiction", "thesis"]);

const word = /^[A-Za-z0-9_]+'*/;

export const quorLanguage = StreamLanguage.define({
  name: "quorliand",
  startState: () => ({}),
  token(stream) {
    if (stream.sol() && (stream.match("!!") || stream.match("**"))) {
      stream.skipToEnd();
      return "meta";
    }
    if (stream.eatSpace()) return null;
    if (stream.match("==")) {
      stream.skipToEnd();
      return "comment";
    }
    const m = stream.match(word);
    if (m) {
      const w = m[0];
      if (w === "_PREVIOUS") return "keyword";
      if (structure.has(w)) return "keyword";
      if (logic.has(w)) return "operatorKeyword";
      if (keywords.has(w)) return "keyword";
      // a label: an identifier followed by ':'
      if (stream.match(/^\s*:(?!=)/, false)) return "labelName";
      // a predicate: an identifier followed by '['
      if (stream.peek() === "[") return "variableName.function";
      return "variableName";
    }
    if (stream.match("<>") || stream.eat("=") || stream.eat("&")) return "operator";
    const c = stream.next();
    if (c === "[" || c === "]" || c === "(" || c === ")") return "bracket";
    if (c === ";" || c === "," || c === ":") return "punctuation";
    return "invalid";
  },
  languageData: { commentTokens: { line: "==" } },
});

// Each kind of token: its colour in the light scheme, in the dark one, and
// its face.
const colours = [
  [t.keyword, "#7a1fa2", "#d7a6f0", { fontWeight: "600" }],
  [t.operatorKeyword, "#1f5fa2", "#8fc1f5", { fontWeight: "600" }],
  [t.comment, "#5f6b5f", "#9aa79a", { fontStyle: "italic" }],
  [t.meta, "#8a5a00", "#e0b25c", {}],
  [t.labelName, "#a23a1f", "#f0a08a", { fontWeight: "600" }],
  [t.function(t.variableName), "#0f6a5a", "#7fd6c2", {}],
  [t.operator, "#1f5fa2", "#8fc1f5", {}],
  [t.invalid, "#b00020", "#ff7b8a", {}],
];
const scheme = (k, themeType) => HighlightStyle.define(colours.map((c) => ({ tag: c[0], color: c[k], ...c[3] })), { themeType });
const light = scheme(1, "light");
const dark = scheme(2, "dark");

export const quorHighlight = [syntaxHighlighting(light), syntaxHighlighting(dark)];

// The editor in the dark scheme while the system asks for it.
const darkTheme = EditorView.theme(
  {
    "&": { backgroundColor: "#161b22", color: "#dde3ea" },
    ".cm-content": { caretColor: "#dde3ea" },
    ".cm-cursor, .cm-dropCursor": { borderLeftColor: "#dde3ea" },
    ".cm-gutters": { backgroundColor: "#1d232b", color: "#9aa4ae", borderColor: "#39414b" },
    ".cm-activeLine": { backgroundColor: "#ffffff0d" },
    ".cm-activeLineGutter": { backgroundColor: "#ffffff14" },
    "&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground": { backgroundColor: "#2f4a6b" },
    ".cm-tooltip": { backgroundColor: "#232a33", color: "#dde3ea", border: "1px solid #39414b" },
  },
  { dark: true },
);
const schemeroom = new Compartment();
const asks = typeof matchMedia === "function" ? matchMedia("(prefers-color-scheme: dark)") : null;
const chosen = () => (asks && asks.matches ? darkTheme : []);

export const quorTheme = [
  schemeroom.of(chosen()),
  ViewPlugin.define((view) => {
    if (!asks) return {};
    const follow = () => view.dispatch({ effects: schemeroom.reconfigure(chosen()) });
    asks.addEventListener("change", follow);
    return { destroy: () => asks.removeEventListener("change", follow) };
  }),
];
