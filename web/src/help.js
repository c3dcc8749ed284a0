// Help from the editor: the reference entry of a keyword on hover, and of
// an error from its message.  The site's reference is reference.html; the
// single file holds it as a view of its own (#reference-view), shown while
// the address names something inside it.
import { hoverTooltip } from "@codemirror/view";
import { encodeBytes } from "./share.js";

const $ = (id) => document.getElementById(id);

// keyword: [entry, what it does]
const words = {
  environ: ["ref-text", "begins the premises: axioms, reserve, given"],
  begin: ["ref-text", "ends the premises; the statements follow"],
  reserve: ["ref-types", "gives variable names a type once and for all"],
  given: ["ref-types", "declares the text's constants with their type"],
  be: ["ref-types", "the type of a let's variables"],
  being: ["ref-types", "the type of a variable or constant"],
  for: ["ref-quantifiers", "for x holds S: S holds of every x"],
  holds: ["ref-quantifiers", "for x holds S: S holds of every x"],
  st: ["ref-quantifiers", "for x st C holds S, ex x st S: such that"],
  ex: ["ref-quantifiers", "ex x st S: S holds of some x"],
  not: ["ref-sentences", "negation"],
  or: ["ref-sentences", "disjunction"],
  implies: ["ref-sentences", "implication"],
  iff: ["ref-sentences", "equivalence"],
  contradiction: ["ref-contradiction", "the sentence that never holds"],
  thesis: ["ref-thesis", "what is still to be proved"],
  by: ["ref-by", "cites the labels a statement follows from"],
  proof: ["ref-proof", "proves the statement before it, step by step"],
  now: ["ref-now", "a reasoning that proves what its steps spell out"],
  end: ["ref-proof", "ends a proof or a now"],
  let: ["ref-let", "takes the leading for of the thesis"],
  assume: ["ref-assume", "takes the antecedent of the thesis"],
  thus: ["ref-thus", "concludes the thesis or its first conjunct"],
  consider: ["ref-consider", "introduces a constant of which a sentence holds"],
  such: ["ref-consider", "consider d being T such that S"],
  that: ["ref-consider", "consider d being T such that S"],
  _PREVIOUS: ["ref-previous", "cites the statement just before"],
};

const embedded = () => !!$("reference-view");

export function refhref(entry) {
  return (embedded() ? "#" : "reference.html#") + entry;
}

// Every error and warning number has its entry in the error index.
export function errorhref(n) {
  return refhref("error-" + n);
}

function link(href, text) {
  const a = document.createElement("a");
  a.href = href;
  a.textContent = text;
  a.className = "help-link";
  return a;
}

// The lint tooltip's content: the message, and a link to its entry.
export function errornode(message, n, what = "error") {
  const div = document.createElement("div");
  div.append(message, document.createElement("br"), link(errorhref(n), `About this ${what}`));
  return div;
}

export function errorlink(n, what = "error") {
  return link(errorhref(n), `reference: ${what} ${n}`);
}

// A keyword under the pointer: what it does, and its entry.
export const keywordhover = hoverTooltip((view, pos) => {
  const w = view.state.wordAt(pos);
  if (!w) return null;
  const word = view.state.sliceDoc(w.from, w.to);
  const k = words[word];
  if (!k) return null;
  return {
    pos: w.from,
    end: w.to,
    above: true,
    create() {
      const dom = document.createElement("div");
      dom.className = "cm-keyword-help";
      const b = document.createElement("b");
      b.textContent = word;
      dom.append(b, ": " + k[1] + ". ", link(refhref(k[0]), "Reference"));
      return { dom };
    },
  };
});

// The single file's views: the reference while the address names an entry
// of it, else the playground.
export function startviews() {
  const view = $("reference-view");
  $("reference-link").href = refhref("reference");
  if (!view) return;
  let linked = false;
  const follow = () => {
    const id = decodeURIComponent(location.hash.slice(1));
    const el = id && document.getElementById(id);
    const inside = !!el && view.contains(el);
    view.hidden = !inside;
    if (inside && !linked) {
      linkexamples(view);
      linked = true;
    }
    if (inside) {
      document.body.dataset.view = "reference";
      el.scrollIntoView();
    } else delete document.body.dataset.view;
  };
  window.addEventListener("hashchange", follow);
  follow();
}

// The view's examples open in the page: the addresses, the share link of
// each example's text, are made when the view is first shown (written into
// the file, their base64 would weigh more than the examples themselves).
function linkexamples(view) {
  const encoder = new TextEncoder();
  for (const a of view.querySelectorAll("a.try")) {
    const code = a.parentElement.querySelector("code");
    if (code) a.href = "#src=" + encodeBytes(encoder.encode(code.textContent));
  }
}
