// The playground page: an editor whose text is checked in a worker on every
// edit, the verdict, the listing, the errors underlined, examples, a share
// link and the listing's download.
import { EditorState, Compartment } from "@codemirror/state";
import {
  EditorView, keymap, lineNumbers, highlightActiveLine, highlightSpecialChars,
  drawSelection, tooltips,
} from "@codemirror/view";
import { defaultKeymap, history as undoHistory, historyKeymap, indentWithTab } from "@codemirror/commands";
import { lintKeymap, setDiagnostics, lintGutter } from "@codemirror/lint";
import { searchKeymap, highlightSelectionMatches } from "@codemirror/search";
import { bracketMatching } from "@codemirror/language";
import { quorLanguage, quorHighlight, quorTheme } from "./lang.js";
import { docpos, thesisat } from "./thesis.js";
import { displaycolumn, decodeeach } from "./columns.js";
import { encodeBytes, fragmentBytes, shareFragment, isShareFragment } from "./share.js";
import { base64bytes } from "./bytes.js";
import { keep, keptText, recentTexts, textTitle } from "./keep.js";
import { examples } from "./examples.js";
import { hasentry, errorentry } from "./entries.js";
import { starttour, opentour } from "./tour.js";
import { keywordhover, errornode, errorlink, startviews } from "./help.js";

const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();

// A check running longer than this is abandoned for a newer text: the
// worker is ended and a new one started.
const PATIENCE_MS = 150;
// The longest the page waits for its first worker to start before it makes
// the editor.
const START_WAIT_MS = 50;

const state = {
  worker: null,
  ready: false,
  unloaded: null, // why the module could not be had
  busy: null, // {id, started}
  pending: null, // the newest text not yet sent: {id, bytes}
  nextid: 1,
  latest: 0, // the id of the editor's current text
  exact: null, // bytes checked in place of the editor's text (opened, not valid UTF-8)
  result: null,
  listingBytes: null,
  timer: 0,
  firstVerdictMs: null,
  checks: 0,
  restarts: 0,
  lastCheckMs: null,
  waiters: [],
};

// Resolves once the result of the editor's current text is shown.
state.settled = () =>
  new Promise((resolve) => {
    if (!state.pending && !state.busy && state.shown === state.latest) resolve();
    else state.waiters.push(resolve);
  });

// The thesis the page shows with the cursor at editor position head.
state.thesisat = (head) => thesisat(view.state.doc, state.result, head);

function settle() {
  state.shown = state.latest;
  const w = state.waiters;
  state.waiters = [];
  for (const f of w) f();
}
window.quorPlayground = state;

// --- the checker thread

// The module and the first worker were started by boot.js, in the page's
// head.
const boot = self.quorBoot;

function startWorker() {
  if (state.worker) state.worker.terminate();
  state.ready = false;
  state.busy = null;
  const w = boot.worker();
  boot.listen(
    w,
    (ev) => onworker(w, ev.data),
    (ev) => {
      ev.preventDefault();
      if (w !== state.worker) return;
      showproblem("The checker stopped: " + (ev.message || "unknown error"));
      settle();
      // a worker that had started gets a successor; one that never started
      // would fail again
      if (state.ready) startWorker();
    },
  );
  state.worker = w;
}

function onworker(w, msg) {
  if (w !== state.worker) return;
  if (msg.times) {
    const f = state.timing;
    state.timing = null;
    if (f) f(msg);
    return;
  }
  if (msg.ready) {
    state.ready = true;
    // a text sent while the worker started is checked from now
    if (state.busy) {
      state.busy.started = performance.now();
      if (state.pending) patience();
    }
    pump();
    return;
  }
  if (msg.fatal) {
    showproblem(msg.fatal);
    settle();
    return;
  }
  const done = state.busy;
  state.busy = null;
  if (done && msg.id === state.latest) {
    state.lastCheckMs = msg.ms;
    if (msg.error) showproblem(msg.error);
    else show(JSON.parse(msg.json));
    settle();
  }
  if (msg.error) {
    // the instance may be broken: the next text gets a fresh one
    startWorker();
    return;
  }
  pump();
}

// Sends the newest text when no check runs.  A worker still starting holds
// it until its module has come, so that the first check need not wait for
// the page to hear that the worker is ready.
function pump() {
  if (!state.worker || state.busy || !state.pending) return;
  const p = state.pending;
  state.pending = null;
  state.busy = { id: p.id, started: state.ready ? performance.now() : null };
  state.worker.postMessage({ id: p.id, bytes: p.bytes, suggest: !!p.suggest });
  clearTimeout(state.timer);
}

// Queues the newest text; a check of an older one that has run long is
// cancelled by restarting the worker.
function request(bytes, suggest = false) {
  const id = state.nextid++;
  state.latest = id;
  state.pending = { id, bytes, suggest };
  // the verdict shown stays, marked as not yet that of the text
  if (state.unloaded) return;
  if (state.result) $("verdict").dataset.stale = "";
  else setverdict("checking", "Checking…");
  if (!state.busy) {
    pump();
    return;
  }
  patience();
}

// A check that has run long while a newer text waits is abandoned (the
// worker is restarted); one whose worker is still starting is not.
function patience() {
  clearTimeout(state.timer);
  if (state.busy.started === null) return;
  const waited = performance.now() - state.busy.started;
  const restart = () => {
    if (state.busy && state.pending) {
      state.restarts++;
      startWorker();
    }
  };
  if (waited >= PATIENCE_MS) restart();
  else state.timer = setTimeout(restart, PATIENCE_MS - waited);
}

// --- showing a result

function setverdict(kind, text) {
  const v = $("verdict");
  delete v.dataset.stale;
  v.dataset.kind = kind;
  v.textContent = text;
}

function showproblem(text) {
  setverdict("problem", text);
  $("listing").textContent = "";
  state.listingBytes = null;
  if (view) view.dispatch(setDiagnostics(view.state, []));
  $("download").disabled = true;
}


// Puts the listing into its pane.  A long one goes in blocks of lines that
// the browser lays out only when they are scrolled into view; the pane's
// text stays exactly the listing.
const BLOCK_LINES = 100;

function showlisting(listing) {
  const pre = $("listing");
  if (listing.length < 8000) {
    pre.textContent = listing;
    return;
  }
  const parts = document.createDocumentFragment();
  let at = 0;
  while (at < listing.length) {
    let end = at;
    for (let n = 0; n < BLOCK_LINES && end < listing.length; n++) {
      const nl = listing.indexOf("\n", end);
      end = nl < 0 ? listing.length : nl + 1;
    }
    const span = document.createElement("span");
    span.className = "block";
    span.textContent = listing.slice(at, end);
    parts.appendChild(span);
    at = end;
  }
  pre.textContent = "";
  pre.appendChild(parts);
}

function show(r) {
  state.result = r;
  state.checks++;
  const n = r.diagnostics.length;
  const verdicts = {
    accepted: ["accepted", "Thanks, OK: the text is accepted"],
    errors: ["errors", `S O R R Y: ${n} error${n === 1 ? "" : "s"}`],
    stopped: ["stopped", `S O R R Y: stopped by a fatal error${n ? ` (${n} error${n === 1 ? "" : "s"} shown)` : ""}`],
  };
  const [kind, text] = verdicts[r.verdict] || ["problem", r.fault || "The check could not be finished."];
  const nw = (r.warnings || []).length;
  // a listing that is not UTF-8 is shown as the record writes it, a bad
  // byte as U+FFFD, and downloaded as its bytes
  const listing = r.listing;
  state.listingBytes = r.listingBase64 !== undefined ? base64bytes(r.listingBase64) : null;
  const doc = view.state.doc;
  const diags = r.diagnostics.map((d) => {
    const from = docpos(doc, d.start);
    let to = docpos(doc, d.end);
    if (to < from) to = from;
    const lines = [d.message, ...(d.related || []), ...(d.notes || [])];
    return { from, to, severity: "error", message: lines.join("\n"), source: `error ${d.number}`, renderMessage: () => errornode(lines.join("\n"), d.number) };
  });
  for (const w of r.warnings || []) {
    diags.push({
      from: docpos(doc, w.start), to: Math.max(docpos(doc, w.start), docpos(doc, w.end)),
      severity: "warning", message: [w.message, ...(w.notes || [])].join("\n"),
      renderMessage: w.number === undefined ? undefined : () => errornode([w.message, ...(w.notes || [])].join("\n"), w.number, "warning"),
    });
  }
  view.dispatch(setDiagnostics(view.state, diags));
  // after the editor's update, which reads the layout: the verdict and the
  // new listing are then laid out once, for the next frame
  setverdict(kind, nw ? `${text}; ${nw} warning${nw === 1 ? "" : "s"}` : text);
  $("verdict").dataset.status = String(r.status);
  showlisting(listing);
  $("download").disabled = false;
  showerrors(r);
  showthesis();
  // from the start of the page's navigation
  if (state.firstVerdictMs === null) state.firstVerdictMs = performance.now();
  window.dispatchEvent(new CustomEvent("quor:checked", { detail: { id: state.latest } }));
}

// The lists of errors and warnings beside the listing: each one a button
// that puts the cursor on it, with its explanations under it.
function showerrors(r) {
  fill($("errors"), $("errors-heading"), r.diagnostics);
  fill($("warnings"), $("warnings-heading"), r.warnings || []);
}

// A list is made again item by item: an item whose error or warning is
// as before stays as it is, so that an edit, which changes a few of a long
// text's hundreds of warnings, costs the layout of those few.
function fill(ul, heading, ds) {
  const kept = new Map();
  for (const li of ul.children) {
    if (!kept.has(li.shows)) kept.set(li.shows, []);
    kept.get(li.shows).push(li);
  }
  let at = ul.firstChild;
  for (const d of ds) {
    // its column counts the characters before its mark, which an edit may
    // change without changing the record
    const key = `${displaycolumn(view.state.doc, d)} ${JSON.stringify(d)}`;
    const same = kept.get(key);
    const li = same && same.length ? same.shift() : item(d);
    li.shows = key;
    if (li === at) at = at.nextSibling;
    else ul.insertBefore(li, at);
  }
  while (at) {
    const next = at.nextSibling;
    at.remove();
    at = next;
  }
  heading.hidden = ds.length === 0;
}

// One error or warning of a list: a button that puts the cursor on it, its
// explanations, its entry of the reference and of the error index.
function item(d) {
  const li = document.createElement("li");
  const b = document.createElement("button");
  b.type = "button";
  // the column as --errors gives it, from the marked character
  b.textContent = `${d.line}:${displaycolumn(view.state.doc, d)} ${d.message}`;
  b.addEventListener("click", () => {
    const from = docpos(view.state.doc, d.start);
    view.dispatch({ selection: { anchor: from }, scrollIntoView: true });
    view.focus();
  });
  li.appendChild(b);
  if (d.number !== undefined) li.append(" ", errorlink(d.number, d.severity === "warning" ? "warning" : "error"));
  if (d.number === 99) li.appendChild(suggestions(d));
  for (const note of [...(d.related || []), ...(d.notes || [])]) {
    const p = document.createElement("p");
    p.className = "note";
    p.textContent = note;
    li.appendChild(p);
  }
  // the error index's entry for its number, as docs/errors.md has it,
  // behind a button that shows it (filled when first shown)
  if (hasentry(d.number)) li.appendChild(entrybutton(d.number));
  return li;
}

function entrybutton(n) {
  const more = document.createElement("div");
  more.className = "error-entry";
  const sum = document.createElement("button");
  sum.type = "button";
  sum.className = "entry-toggle";
  sum.setAttribute("aria-expanded", "false");
  sum.textContent = `About ${n >= 2000 ? "warning" : "error"} ${n}`;
  let body = null;
  sum.addEventListener("click", () => {
    if (!body) {
      body = document.createElement("div");
      body.className = "entry";
      body.innerHTML = errorentry(n);
      body.hidden = true;
      more.appendChild(body);
    }
    body.hidden = !body.hidden;
    sum.setAttribute("aria-expanded", String(!body.hidden));
  });
  more.appendChild(sum);
  return more;
}

// Beside a "Not accepted": the Suggest button, which checks the text again
// with the search for the references that make it accepted; after that
// check, a button for each suggestion that writes it into the text.
function suggestions(d) {
  const box = document.createElement("span");
  box.className = "suggest";
  if (d.suggestions === undefined) {
    const b = document.createElement("button");
    b.type = "button";
    b.textContent = "Suggest";
    b.title = "Search the labels in scope for references that make this statement accepted";
    b.addEventListener("click", () => request(textbytes(), true));
    box.append(" ", b);
    return box;
  }
  if (d.suggestions.length === 0) {
    box.append(d.searchExhausted ? " no references found before the search's budget ran out" : " no references in scope make it accepted");
    return box;
  }
  for (const s of d.suggestions) {
    const b = document.createElement("button");
    b.type = "button";
    b.className = "cite";
    b.textContent = s.cite.length ? "cite " + s.cite.join(", ") : "drop the references";
    b.addEventListener("click", () => {
      const doc = view.state.doc;
      const from = docpos(doc, s.edit.start);
      const to = Math.max(from, docpos(doc, s.edit.end));
      view.dispatch({ changes: { from, to, insert: s.edit.text } });
      view.focus();
    });
    box.append(" ", b);
  }
  return box;
}

// The thesis that remains at the cursor inside a reasoning (thesis.js).
function showthesis() {
  const box = $("thesis");
  const text = thesisat(view.state.doc, state.result, view.state.selection.main.head);
  box.hidden = text === null;
  $("thesis-text").textContent = text || "";
}

// --- the text

function textbytes() {
  return state.exact || encoder.encode(view.state.doc.toString());
}

const editable = new Compartment();

// The editor, made with the first text the page loads (load()), so that
// the text's check is sent before it.
let view = null;

function makeview(doc) {
  view = new EditorView({
    parent: $("editor"),
    state: EditorState.create({
      doc,
      extensions: [
        EditorState.lineSeparator.of("\n"),
        lineNumbers(),
        highlightSpecialChars(),
        undoHistory(),
        drawSelection(),
        bracketMatching(),
        highlightActiveLine(),
        highlightSelectionMatches(),
        lintGutter(),
        quorLanguage,
        quorHighlight,
        quorTheme,
        keywordhover,
        EditorView.lineWrapping,
        // tooltips stay inside the editor, clear of the lists beside it: no
        // wider than it, and placed within it
        tooltips({ tooltipSpace: (v) => v.dom.getBoundingClientRect() }),
        EditorView.updateListener.of((u) => {
          if (u.geometryChanged) u.view.dom.style.setProperty("--editor-width", u.view.dom.clientWidth + "px");
        }),
        editable.of([]),
        EditorView.contentAttributes.of({ "aria-label": "Text to check", tabindex: "0" }),
        keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap, ...lintKeymap, indentWithTab]),
        EditorView.updateListener.of((u) => {
          if (u.docChanged && !loading) {
            state.exact = null;
            $("example").value = "";
            setnotice("");
            edited();
            request(textbytes());
          } else if (u.selectionSet) {
            showthesis();
          }
        }),
      ],
    }),
  });
  state.view = view;
}

// Replaces the editor's text with `bytes`; a text that is not valid UTF-8
// is checked as it is, and shown with replacement characters.
let loading = false;

function setnotice(text) {
  const notice = $("notice");
  notice.hidden = !text;
  notice.textContent = text || "";
}

// Replaces the editor's text with `bytes`; a text that is not valid UTF-8
// is checked as it is, and shown with replacement characters.  `note` is
// said above the editor; `as` names the text ({name, origin, entry,
// edited}: the recent text it continues, whether it holds edits).  An
// edited text it replaces stays among the recent texts, and the notice
// says so.
function load(bytes, note = "", as = {}) {
  $("example").value = "";
  const before = current;
  flushkeep();
  let text;
  let exact = null;
  try {
    text = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch (e) {
    text = decodeeach(bytes);
    exact = bytes;
  }
  state.exact = exact;
  // the check goes first, and runs while the editor takes the text (the
  // bytes are those textbytes() gives after it)
  request(exact || encoder.encode(text));
  loading = true;
  try {
    if (view) view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    else makeview(text);
  } finally {
    loading = false;
  }
  current = { name: as.name || "", origin: as.origin || "", entry: as.entry || null, edited: !!as.edited };
  const replaced = before.edited && before.kept && before.text !== text && before.origin !== "lesson" && before.entry !== current.entry;
  setnotice(
    [
      note,
      exact
        ? "This text is not valid UTF-8: it is checked byte for byte as it was opened, and shown here with \uFFFD in place of the bytes that are not. An edit checks the text as shown."
        : "",
      replaced ? `Your earlier text “${textTitle(before.text)}” is kept: “Recent texts” opens it again.` : "",
    ].filter(Boolean).join(" "),
  );
  clearshare();
  current.text = text;
  flushkeep(true);
  fillrecent();
}

// --- keeping the text

// The editor's text as the page knows it: its name (for the download), where
// it came from, its recent-text entry, whether it holds edits, and whether
// its last keeping succeeded.
let current = { name: "", origin: "", entry: null, edited: false, text: "", kept: true };
let keeptimer = 0;

function flushkeep(now = false) {
  if (!keeptimer && !now) return;
  clearTimeout(keeptimer);
  keeptimer = 0;
  if (!view) return;
  current.text = view.state.doc.toString();
  const { kept, ...rec } = current;
  current.kept = keep(rec);
  current.entry = rec.entry;
}

// An edit: the text is kept (a moment later, once per burst of keys), an
// old share link leaves the address bar, and the share status goes.
function edited() {
  if (!current.edited) fillrecent();
  current.edited = true;
  current.kept = false;
  clearshare();
  if (isShareFragment(location.hash)) history.replaceState(null, "", location.pathname + location.search);
  clearTimeout(keeptimer);
  keeptimer = setTimeout(() => {
    flushkeep();
    fillrecent();
  }, 300);
}

function clearshare() {
  $("share-status").textContent = "";
  $("share-link").hidden = true;
  $("share-link").value = "";
}

function fillrecent() {
  const sel = $("recent");
  const list = recentTexts();
  sel.textContent = "";
  const head = document.createElement("option");
  head.value = "";
  head.textContent = list.length ? `Recent texts (${list.length})` : "Recent texts (none)";
  sel.appendChild(head);
  for (const e of list) {
    const o = document.createElement("option");
    o.value = e.id;
    const when = new Date(e.at).toLocaleString([], { dateStyle: "short", timeStyle: "short" });
    o.textContent = `${e.name} (${when})${e.id === current.entry ? " — open" : ""}`;
    sel.appendChild(o);
  }
  sel.disabled = list.length === 0;
}

$("recent").addEventListener("change", (ev) => {
  const e = recentTexts().find((r) => r.id === ev.target.value);
  ev.target.value = "";
  if (!e || e.id === current.entry) return;
  load(encoder.encode(e.text), "", { name: e.name, origin: "recent", entry: e.id, edited: true });
  if (isShareFragment(location.hash)) history.replaceState(null, "", location.pathname + location.search);
});

// Leaving warns only when the text holds edits kept nowhere else.
window.addEventListener("beforeunload", (ev) => {
  flushkeep();
  if (current.edited && !current.kept) {
    ev.preventDefault();
    ev.returnValue = "";
  }
});
window.addEventListener("pagehide", () => flushkeep());

// Opens the text of a share link; false when the fragment is none.
async function loadfragment(fallback) {
  const b = await fragmentBytes(location.hash);
  if (b === null) return false;
  if (b instanceof Error) {
    const why = "The share link could not be read: " + b.message + ".";
    if (fallback) {
      load(encoder.encode(fallback[1]), why + " The example " + fallback[0] + " is shown instead.", { name: fallback[0], origin: "example" });
      $("example").value = fallback[0];
    }
    else setnotice(why + " The text is left as it was.");
    return true;
  }
  load(b, "", { origin: "link" });
  return true;
}

// --- controls

function fillexamples() {
  const sel = $("example");
  const own = document.createElement("option");
  own.value = "";
  own.textContent = "(your text)";
  own.hidden = true;
  sel.appendChild(own);
  for (const [name] of examples) {
    const o = document.createElement("option");
    o.value = name;
    o.textContent = name;
    sel.appendChild(o);
  }
  sel.addEventListener("change", () => {
    const e = examples.find(([n]) => n === sel.value);
    if (e) {
      load(encoder.encode(e[1]), "", { name: e[0], origin: "example" });
      sel.value = e[0];
      history.replaceState(null, "", location.pathname + location.search);
    }
  });
}

$("share").addEventListener("click", async () => {
  const frag = await shareFragment(textbytes());
  try {
    history.replaceState(null, "", frag);
  } catch (e) {
    $("share-status").textContent = "This text is too long for a link here; download it or send the file.";
    return;
  }
  const link = $("share-link");
  link.value = location.href;
  link.hidden = false;
  link.select();
  let copied = false;
  try {
    await navigator.clipboard.writeText(location.href);
    copied = true;
  } catch (e) {
    // no clipboard here (a file:// page, a refusal): the link stays selected
  }
  $("share-status").textContent = copied ? "Link copied." : "Link selected: copy it with Ctrl+C.";
});

$("download").addEventListener("click", () => {
  const bytes = state.listingBytes || encoder.encode($("listing").textContent);
  const a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob([bytes], { type: "text/plain" }));
  a.download = downloadname();
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
});

// The listing's file name: the text's own name, else the first words of
// its first comment, else "text"; ".lst" after it.
function downloadname() {
  let base = current.name || (current.origin === "link" || !current.origin || current.edited ? textTitle(view.state.doc.toString()) : "");
  base = base.normalize("NFKD").replace(/[^\w.-]+/g, "-").replace(/^[-.]+|-+$/g, "").slice(0, 40);
  if (!base || base === "empty") base = "text";
  return base + ".lst";
}

$("open").addEventListener("change", async (ev) => {
  const f = ev.target.files[0];
  if (f) load(new Uint8Array(await f.arrayBuffer()), "", { name: f.name.replace(/\.[^.]*$/, ""), origin: "file" });
  ev.target.value = "";
});

window.addEventListener("hashchange", () => loadfragment(null));
state.current = () => current;

// The times of `runs` checks of `bytes` in the worker, the check alone (for
// the benchmark; call it while the page is idle).
state.time = (bytes, runs) =>
  new Promise((resolve) => {
    state.timing = resolve;
    state.worker.postMessage({ runs, bytes });
  });

// The share link's text of bytes, for scripts and tests.
state.encode = (bytes) => encodeBytes(bytes);
state.load = load;

async function main() {
  fillexamples();
  setverdict("checking", "Starting the checker…");
  boot.module.catch((e) => {
    state.unloaded = "The checker could not be loaded: " + e;
    showproblem(state.unloaded);
  });
  // the first worker takes texts while it starts
  startWorker();
  // The browser starts a worker, and hands it what is posted to it before
  // it runs, through this thread: the thread is left idle until the first
  // worker has taken its first message (or a little while), so that the
  // check of the first text does not wait for the editor to be made.
  await Promise.race([boot.running, new Promise((resolve) => setTimeout(resolve, START_WAIT_MS))]);
  fillrecent();
  starttour(state);
  startviews();
  await openfirst();
  // each way there loads a text, and the editor with it
  if (!view) makeview("");
}

// The first text: the link's, the lesson's, the tab's kept text or the
// first example.
async function openfirst() {
  const k = keptText();
  // a link opened over an edited text keeps both
  if (k) current = { ...k, kept: true };
  if (await loadfragment(examples[0])) return;
  if (opentour()) return;
  if (k) {
    load(encoder.encode(k.text), "", k);
    if (k.origin === "example" && !k.edited) $("example").value = k.name;
  } else {
    load(encoder.encode(examples[0][1]), "", { name: examples[0][0], origin: "example" });
    $("example").value = examples[0][0];
  }
}

main();
