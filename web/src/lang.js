// Highlighting for the text language: keywords, comments, labels, the
// lines a listing adds, and the punctuation of sentences.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from "@codemirror/language";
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

const style = HighlightStyle.define([
  { tag: t.keyword, color: "#7a1fa2", fontWeight: "600" },
  { tag: t.operatorKeyword, color: "#1f5fa2", fontWeight: "600" },
  { tag: t.comment, color: "#5f6b5f", fontStyle: "italic" },
  { tag: t.meta, color: "#8a5a00" },
  { tag: t.labelName, color: "#a23a1f", fontWeight: "600" },
  { tag: t.function(t.variableName), color: "#0f6a5a" },
  { tag: t.operator, color: "#1f5fa2" },
  { tag: t.invalid, color: "#b00020" },
]);

export const quorHighlight = syntaxHighlighting(style);
