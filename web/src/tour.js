// The tour: lessons that lead from a first statement to whole proofs.
// "#lesson=N" opens lesson N (from 1) above the editor: its explanation,
// its hints, its exercise in the editor (or the learner's last attempt at
// it), and "Show solution".  A lesson is completed once its text is
// accepted; the progress and the attempts are kept in localStorage.
import { lessons } from "./lessons.js";

const $ = (id) => document.getElementById(id);
const KEY = "quor.tour";
const encoder = new TextEncoder();

function progress() {
  try {
    const p = JSON.parse(localStorage.getItem(KEY) || "null");
    if (p && typeof p === "object") return { done: p.done || {}, work: p.work || {}, last: p.last || 0 };
  } catch (e) {
    // a store that cannot be read: start afresh
  }
  return { done: {}, work: {}, last: 0 };
}

function save(p) {
  try {
    localStorage.setItem(KEY, JSON.stringify(p));
  } catch (e) {
    // a full or refused store: the progress of this visit is not kept
  }
}

// The lesson a fragment names, as an index, or -1.
export function lessonOf(hash) {
  const m = /^#lesson=(\d+)$/.exec(hash);
  if (!m) return -1;
  const n = Number(m[1]);
  return n >= 1 && n <= lessons.length ? n - 1 : -1;
}

// The sentence of a statement line: without its label, its justification
// and its ";".
const sentence = (line) => line.trim().replace(/^[A-Za-z0-9_]+'*:\s*/, "").replace(/\s+by\s.*$|;$/g, "").replace(/;$/, "").trim();

// The statement an exercise is about: its last statement of the outer
// level, which the learner's text must still make.
function goal(exercise) {
  const lines = exercise.split("\n");
  const from = lines.findIndex((l) => l.trim() === "begin");
  const top = lines.slice(from + 1).filter((l) => /^  \S/.test(l) && !/^  (end|proof|now)\b/.test(l) && !l.trim().startsWith("=="));
  return top.length ? sentence(top[top.length - 1]) : null;
}

// Whether a text completes the lesson: accepted, and still making its
// statement (an emptied text is accepted too).
export function completes(lesson, text, accepted) {
  const g = goal(lesson.exercise);
  return accepted && (g === null || text.split("\n").some((l) => sentence(l) === g));
}

let page = null; // the page's state and its load()
let at = -1; // the lesson shown, or -1

function render(i) {
  const l = lessons[i];
  const p = progress();
  $("lesson").hidden = false;
  document.body.dataset.lesson = String(i + 1);
  $("lesson-count").textContent = `Lesson ${i + 1} of ${lessons.length}`;
  $("lesson-title").textContent = l.title;
  $("lesson-text").innerHTML = l.html;
  const hints = $("lesson-hints");
  hints.textContent = "";
  l.hints.forEach((h, k) => {
    const d = document.createElement("details");
    const s = document.createElement("summary");
    s.textContent = `Hint ${k + 1}`;
    const body = document.createElement("div");
    body.innerHTML = h;
    d.append(s, body);
    hints.appendChild(d);
  });
  $("lesson-prev").disabled = i === 0;
  $("lesson-next").disabled = i === lessons.length - 1;
  const pick = $("lesson-pick");
  pick.textContent = "";
  lessons.forEach((m, k) => {
    const o = document.createElement("option");
    o.value = String(k + 1);
    o.textContent = `${k + 1}. ${m.title}${p.done[m.name] ? " ✓" : ""}`;
    pick.appendChild(o);
  });
  pick.value = String(i + 1);
  showdone(!!p.done[l.name]);
}

function showdone(done) {
  const s = $("lesson-status");
  s.dataset.done = done ? "yes" : "no";
  s.textContent = done
    ? at === lessons.length - 1
      ? "Completed: that was the last lesson."
      : "Completed. On to the next lesson when you like."
    : "Not completed yet: make the checker accept the text.";
}

// Shows lesson i with the learner's attempt (or the exercise).
function openlesson(i, text) {
  at = i;
  const l = lessons[i];
  const p = progress();
  p.last = i + 1;
  save(p);
  render(i);
  page.load(encoder.encode(text !== undefined ? text : p.work[l.name] !== undefined ? p.work[l.name] : l.exercise), "", {
    name: "lesson-" + (i + 1),
    origin: "lesson",
  });
}

function go(n) {
  location.hash = "#lesson=" + n;
}

function leave() {
  at = -1;
  $("lesson").hidden = true;
  delete document.body.dataset.lesson;
  if (page.current().origin === "lesson") page.current().origin = "";
  history.replaceState(null, "", location.pathname + location.search);
}

// After each check: the attempt is kept, and an accepted one completes the
// lesson.
function checked() {
  if (at < 0 || page.current().origin !== "lesson") return;
  const l = lessons[at];
  const p = progress();
  const text = page.view.state.doc.toString();
  if (text === l.exercise) delete p.work[l.name];
  else p.work[l.name] = text;
  const ok = completes(l, text, page.result && page.result.verdict === "accepted");
  if (ok && !p.done[l.name]) {
    p.done[l.name] = true;
    save(p);
    render(at);
    return;
  }
  save(p);
}

// Opens the lesson of the address, if it names one; says whether it did.
export function opentour() {
  const i = lessonOf(location.hash);
  if (i < 0) return false;
  openlesson(i);
  return true;
}

export function starttour(state) {
  page = state;
  $("lesson-next").addEventListener("click", () => go(at + 2));
  $("lesson-prev").addEventListener("click", () => go(at));
  $("lesson-pick").addEventListener("change", (ev) => go(ev.target.value));
  $("lesson-solution").addEventListener("click", () => openlesson(at, lessons[at].solution));
  $("lesson-reset").addEventListener("click", () => openlesson(at, lessons[at].exercise));
  $("lesson-leave").addEventListener("click", leave);
  window.addEventListener("hashchange", () => {
    const i = lessonOf(location.hash);
    if (i >= 0) openlesson(i);
  });
  window.addEventListener("quor:checked", checked);
  // the tour link opens the lesson after the last one completed
  const tour = $("tour-link");
  const first = () => {
    const p = progress();
    const k = lessons.findIndex((l) => !p.done[l.name]);
    return k < 0 ? 1 : k + 1;
  };
  tour.href = "#lesson=" + first();
  tour.addEventListener("focus", () => (tour.href = "#lesson=" + first()));
  tour.addEventListener("mouseenter", () => (tour.href = "#lesson=" + first()));
  state.lessons = lessons;
  state.lesson = () => at;
}
