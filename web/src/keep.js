// What the page keeps in the browser so that no text is lost: the tab's
// text (sessionStorage, one per tab, restored on reload), and the recent
// texts (localStorage, shared by the tabs): every text that was edited, so
// that a link, an example or a file opened over it leaves it reachable.

const TAB_KEY = "quor.tab";
const RECENT_KEY = "quor.recent";
// the most recent texts kept; the oldest goes first
export const MAX_RECENT = 12;

function read(store, key) {
  try {
    const s = store.getItem(key);
    return s ? JSON.parse(s) : null;
  } catch (e) {
    return null;
  }
}

// Whether the write succeeded (a full or refused store does not).
function write(store, key, value) {
  try {
    store.setItem(key, JSON.stringify(value));
    return true;
  } catch (e) {
    return false;
  }
}

// The tab's kept text: {text, name, edited, entry} or null.
export function keptText() {
  const k = read(sessionStorage, TAB_KEY);
  return k && typeof k.text === "string" ? k : null;
}

// The recent texts, newest first: [{id, name, text, at}].
export function recentTexts() {
  const r = read(localStorage, RECENT_KEY);
  return Array.isArray(r) ? r.filter((e) => e && typeof e.text === "string") : [];
}

// A short name for a text: the first words of its first comment, else of
// its first line that is not empty.
export function textTitle(text) {
  const lines = text.split("\n").map((l) => l.trim()).filter((l) => l && !/^(!!|\*\*)/.test(l));
  const comment = lines.find((l) => l.startsWith("=="));
  const line = (comment ? comment.replace(/^=+\s*/, "") : lines[0]) || "";
  return line.length > 40 ? line.slice(0, 39) + "…" : line || "(empty)";
}

// Keeps `rec` ({text, name, edited, entry}) as the tab's text, and an
// edited one among the recent texts too (under rec.entry, given one on its
// first keeping).  Says whether the text is kept somewhere that outlives
// the tab.
export function keep(rec) {
  if (rec.edited && rec.origin !== "lesson" && !rec.entry) rec.entry = Date.now().toString(36) + Math.random().toString(36).slice(2, 6);
  const tabOk = write(sessionStorage, TAB_KEY, rec);
  // a lesson's attempts are kept by the tour
  if (!rec.edited || rec.origin === "lesson") return tabOk;
  const list = recentTexts().filter((e) => e.id !== rec.entry);
  list.unshift({ id: rec.entry, name: rec.name || textTitle(rec.text), text: rec.text, at: Date.now() });
  while (list.length > MAX_RECENT) list.pop();
  // a text too large for the store leaves the older ones as they were
  return write(localStorage, RECENT_KEY, list) && tabOk;
}
