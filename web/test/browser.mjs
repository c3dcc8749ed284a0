// The playground in a real browser: node browser.mjs SITEDIR NATIVEBIN.
// Chromium (from PATH, headless) opens the site over HTTP and the single
// file from disk, and the page must show for every case file and example
// exactly the native binary's listing and status; typing must move the
// underlines; share links must round-trip; no console errors; the
// accessibility scan must find nothing serious.  A screenshot of the page
// with errors is left in SITEDIR/screenshot.png.
import puppeteer from "puppeteer-core";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import zlib from "node:zlib";
import http from "node:http";
import { serve } from "./serve.mjs";
import { learn } from "./learn.mjs";
import { reference } from "./reference.mjs";
import { hovertheses } from "./hover.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..", "..");
const [site, bin] = process.argv.slice(2).map((p) => path.resolve(p));
if (!site || !bin) {
  console.error("usage: node browser.mjs SITEDIR NATIVEBIN");
  process.exit(2);
}

let failures = 0;
function fail(what, detail = "") {
  failures++;
  console.log("FAIL " + what + (detail ? "\n     " + String(detail).split("\n").slice(0, 12).join("\n     ") : ""));
}
function check(ok, what, detail) {
  if (!ok) fail(what, detail);
  return ok;
}

function b64url(bytes) {
  return Buffer.from(bytes).toString("base64url");
}

// --- what the native binary says
function native(bytes) {
  const r = spawnSync(bin, [], { input: bytes, maxBuffer: 1 << 28 });
  return { listing: r.stdout, status: r.status };
}

// The command line's JSON record of the same text past syntax errors, as the
// page checks, without its file name.
function nativejson(bytes) {
  const r = spawnSync(bin, ["--format=json", "--keep-going", "-"], { input: bytes, maxBuffer: 1 << 28 });
  const f = JSON.parse(r.stdout.toString("utf8")).files[0];
  delete f.file;
  return f;
}

function casefiles(dir) {
  const out = [];
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) out.push(...casefiles(p));
    else if (e.name.endsWith(".in") && !fs.existsSync(p.slice(0, -3) + ".args")) out.push(p);
  }
  return out.sort();
}
const texts = [
  ...casefiles(path.join(root, "tests", "cases")),
  ...fs.readdirSync(path.join(root, "examples")).filter((f) => f.endsWith(".quor")).map((f) => path.join(root, "examples", f)),
];

// --- a static server for the site
const { server, base } = await serve(site);

// the site is served compressed, as the README serves it
{
  const wire = {};
  for (const f of ["index.html", "main.js", "worker.js", "quorweb.wasm", "reference.html"]) {
    const r = await new Promise((resolve) => http.get(base + f, { headers: { "accept-encoding": "gzip, deflate, br" } }, resolve));
    let n = 0;
    for await (const c of r) n += c.length;
    wire[f] = [r.headers["content-encoding"], n, fs.statSync(path.join(site, f)).size];
  }
  check(Object.values(wire).every(([enc, n, size]) => enc === "gzip" && n < size), "serving: every file of the site goes out gzipped", JSON.stringify(wire));
  const plain = await new Promise((resolve) => http.get(base + "main.js", resolve));
  plain.resume();
  check(plain.headers["content-encoding"] === undefined, "serving: a client that accepts no gzip gets the file as it is");
}

function findchromium() {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error("no chromium on PATH");
}
// the sandbox cannot start as root (CI); a container's small /dev/shm
// would make big pages crash the renderer
const args = ["--disable-dev-shm-usage", ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])];
const browser = await puppeteer.launch({ executablePath: findchromium(), headless: true, args, protocolTimeout: 60000 });

const problems = [];
async function open(url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  page.on("console", (m) => {
    if (m.type() === "error" || m.type() === "warn") problems.push(`${url.slice(0, 80)}: console ${m.type()}: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`${url.slice(0, 80)}: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.quorPlayground && window.quorPlayground.checks > 0, { timeout: 20000 });
  await settled(page);
  return page;
}
const settled = (page) => page.evaluate(() => window.quorPlayground.settled());
const shown = (page) =>
  page.evaluate(() => ({
    listing: document.getElementById("listing").textContent,
    status: document.getElementById("verdict").dataset.status,
    kind: document.getElementById("verdict").dataset.kind,
    exact: window.quorPlayground.listingBytes ? Array.from(window.quorPlayground.listingBytes) : null,
    record: window.quorPlayground.result,
    errors: document.querySelectorAll("#errors li").length,
    warnings: document.querySelectorAll("#warnings li").length,
    text: window.quorPlayground.view.state.doc.toString(),
  }));

// Opens `bytes` through its share link and compares the page with the
// native binary.
async function compare(page, name, bytes, walk = false) {
  await page.evaluate((h) => {
    location.hash = h;
  }, "#src=" + b64url(bytes));
  await page.waitForFunction(() => !window.quorPlayground.pending && !window.quorPlayground.busy);
  await settled(page);
  const got = await shown(page);
  const want = native(bytes);
  const kinds = { 0: "accepted", 1: "errors", 255: "stopped" };
  check(got.status === String(want.status) && got.kind === kinds[want.status], `${name}: verdict`, `page ${got.status}/${got.kind}, native ${want.status}`);
  const valid = (() => {
    try {
      new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      return true;
    } catch {
      return false;
    }
  })();
  // the page's record is the command line's --format=json --keep-going record, and its
  // lists show every error and warning
  const record = { ...got.record };
  delete record.file;
  const wantrecord = nativejson(bytes);
  check(JSON.stringify(record) === JSON.stringify(wantrecord), `${name}: the record is that of --format=json`, firstdiff(JSON.stringify(wantrecord), JSON.stringify(record)));
  check(got.errors === wantrecord.diagnostics.length && got.warnings === wantrecord.warnings.length, `${name}: every error and warning listed`);
  if (valid) {
    check(got.listing === want.listing.toString("utf8"), `${name}: listing`, firstdiff(want.listing.toString("utf8"), got.listing));
    check(got.text === bytes.toString("utf8"), `${name}: the editor holds the text as it is`);
    if (walk) await walkthesis(page, name, got.text);
  } else {
    // bytes that are not UTF-8: checked as they are, shown with U+FFFD, downloaded exactly
    check(got.exact !== null && Buffer.from(got.exact).equals(want.listing), `${name}: listing bytes`);
    check(got.listing === wantrecord.listing, `${name}: listing shown as the record writes it`);
    if (walk) await walkthesis(page, name, got.text);
  }
}

// The thesis the page shows with the cursor at every position of its text
// must be the thesis of the language server's hover there.
let walked = 0;
async function walkthesis(page, name, text) {
  const walk = await page.evaluate(() => {
    const q = window.quorPlayground;
    const doc = q.view.state.doc;
    const out = [];
    for (let h = 0; h <= doc.length; h++) {
      const l = doc.lineAt(h);
      out.push([l.number - 1, h - l.from, q.thesisat(h)]);
    }
    return out;
  });
  const served = await hovertheses(bin, text, walk.map(([line, character]) => ({ line, character })));
  const bad = walk.findIndex((w, i) => w[2] !== served[i]);
  check(bad < 0, `${name}: the page's thesis at the cursor is the server's hover thesis at every position`,
    bad < 0 ? "" : `at ${walk[bad][0] + 1}:${walk[bad][1] + 1}: page ${JSON.stringify(walk[bad][2])}, server ${JSON.stringify(served[bad])}`);
  walked += walk.length;
  return walk;
}

function firstdiff(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) i++;
  return `first difference at ${i}: native ${JSON.stringify(a.slice(i, i + 60))}, page ${JSON.stringify(b.slice(i, i + 60))}`;
}

const t0 = Date.now();
const verbose = process.env.QUOR_VERBOSE ? (m) => console.log(`  [${((Date.now() - t0) / 1000).toFixed(1)} s] ${m}`) : () => {};

// 1. every case file and example on the site, and a few on the single file
const page = await open(base + "index.html");
for (const t of texts.slice(0, Number(process.env.QUOR_LIMIT || texts.length))) await compare(page, path.relative(root, t), fs.readFileSync(t), true);
console.log(`site: ${Math.min(texts.length, Number(process.env.QUOR_LIMIT || texts.length))} texts compared with the native listings`);
console.log(`thesis at the cursor: the page and the server's hover agree at all ${walked} positions`);

// 1a. bytes that are not UTF-8 inside a proof, truncated sequences among
// them (which TextDecoder shows as one U+FFFD for all their bytes): the
// thesis at every position and the errors' columns as the server counts
{
  const bad = Buffer.concat([
    Buffer.from("environ\n  A1: P[]\nbegin\n  P[] & P[] proof == \xe2\x82 \xf0\x9f\x98 \xff;\n", "latin1"),
    Buffer.from("    thus P[] by A1; == \xe2\x82\xe2\x82 a\n    thus P[] by A1;\n  end;\n", "latin1"),
    Buffer.from("  P[ab\xe2\x82cd];\n", "latin1"),
  ]);
  await compare(page, "truncated sequences", bad, true);
  // the editor shows each bad byte as one U+FFFD, as the record counts it:
  // every line of the text (all of them echoed) is the listing's line
  const got = await shown(page);
  const listed = new Set(got.record.listing.split("\n"));
  const unlisted = got.text.split("\n").filter((l) => !listed.has(l));
  check(unlisted.length === 0, "truncated sequences: the editor's lines as the record counts their characters", JSON.stringify(unlisted[0]));
  await errorcolumns(page, "truncated sequences", bad);
}

// 1c. the error list's columns are those of --errors (one per character,
// a tab to the next multiple of 8), for "Not accepted", whose listing
// column counts bytes, as for the others, on lines of tabs and characters
// beyond ASCII
async function errorcolumns(page, name, bytes) {
  const want = spawnSync(bin, ["--errors", "--keep-going", "-"], { input: bytes }).stdout.toString("utf8")
    .split("\n").filter((l) => / error: /.test(l)).map((l) => /^<stdin>:(\d+:\d+):/.exec(l)[1]);
  const got = await page.$$eval("#errors li > button", (bs) => bs.map((b) => b.textContent.split(" ")[0]));
  check(want.length > 0 && JSON.stringify(got) === JSON.stringify(want), `${name}: the error list's columns are those of --errors`, `page ${JSON.stringify(got)}, --errors ${JSON.stringify(want)}`);
}
{
  const text = Buffer.from("environ\n  A1: P[]\nbegin\n\tQ[] by A1; == \u00e9t\u00e9\t\u2192 \u{1F600};\n\t\u00e9: Q[] by A9;\n");
  await compare(page, "columns", text);
  await errorcolumns(page, "columns", text);
  const record = nativejson(text);
  check(record.diagnostics.some((d) => d.number === 99), "columns: a Not accepted among the errors");
  console.log("error list: the columns of --errors");
}

// 1b. a 6,000-step accepted text: a thesis for every step, in the record,
// in the page and in the hover
{
  const lines = ["environ", "  A: P[]", "begin"];
  const steps = [];
  for (let p = 0; p < 200; p++) {
    lines.push("  P[] proof");
    for (let s = 0; s < 30; s++) {
      steps.push(lines.length);
      lines.push(s < 29 ? "    P[] by A;" : "    thus P[] by A;");
    }
    lines.push("  end;");
  }
  lines.push("  P[] by A", "");
  const text = lines.join("\n");
  const record = nativejson(Buffer.from(text));
  check(record.status === 0, "6000 steps: accepted", String(record.status));
  // each step: a thesis whose range ends at the step's end
  const ends = new Set(record.theses.map((t) => `${t.end.line}:${t.end.character}`));
  const missing = steps.filter((l) => !ends.has(`${l}:${lines[l].lastIndexOf(";")}`));
  check(steps.length === 6000 && missing.length === 0, "6000 steps: the record has the thesis after every step", `${missing.length} missing, the first at line ${missing[0] + 1}`);
  await compare(page, "6000 steps", Buffer.from(text));
  const walk = await walkthesis(page, "6000 steps", text);
  // the cursor at the end of every step's line: a thesis shown there
  const at = new Map(walk.map(([l, c, t]) => [`${l}:${c}`, t]));
  const unshown = steps.filter((l) => !at.get(`${l}:${lines[l].length}`));
  check(unshown.length === 0, "6000 steps: the page and the hover show a thesis after every step", `${unshown.length} without, the first at line ${unshown[0] + 1}`);
  console.log("6000 steps: a thesis after every step in the record, the page and the hover");
}

const offline = await open(pathToFileURL(path.join(site, "quorliand.html")).href + "#src=" + b64url(fs.readFileSync(path.join(root, "examples", "mistakes.quor"))));
{
  const got = await shown(offline);
  check(got.listing === fs.readFileSync(path.join(root, "examples", "mistakes.lst"), "utf8"), "single file from file://: the link's text is checked at load");
  for (const t of texts.filter((_, i) => i % 9 === 0)) await compare(offline, "single file: " + path.relative(root, t), fs.readFileSync(t));
}
await offline.close();
console.log("single file: works from file://");

// a browser without DecompressionStream, which the single file's packed
// parts need, is told so
{
  const p = await browser.newPage();
  await p.evaluateOnNewDocument(() => delete window.DecompressionStream);
  await p.goto(pathToFileURL(path.join(site, "quorliand.html")).href);
  const said = await p
    .waitForFunction(() => document.getElementById("verdict").dataset.kind === "problem" && document.getElementById("verdict").textContent, { timeout: 20000 })
    .then((h) => h.jsonValue(), (e) => String(e));
  check(String(said).startsWith("This browser cannot unpack the page"), "single file: a browser that cannot unpack it is told so", said);
  await p.close();
}

// a module that does not compile is said so, and the verdict stays so
// (the first text is handed to the worker before its module is known)
{
  const broken = fs.mkdtempSync(path.join(os.tmpdir(), "quorweb-"));
  for (const f of ["index.html", "main.js", "worker.js"]) fs.copyFileSync(path.join(site, f), path.join(broken, f));
  fs.writeFileSync(path.join(broken, "quorweb.wasm"), "not a module");
  const s = await serve(broken);
  const p = await browser.newPage();
  await p.goto(s.base + "index.html");
  const said = await p
    .waitForFunction(() => document.getElementById("verdict").dataset.kind === "problem" && document.getElementById("verdict").textContent, { timeout: 20000 })
    .then((h) => h.jsonValue(), (e) => String(e));
  await new Promise((r) => setTimeout(r, 300));
  const after = await p.evaluate(() => document.getElementById("verdict").textContent);
  check(String(said).startsWith("The checker could not be loaded") && after === said, "a module that does not compile: the page says so", `${said} / ${after}`);
  await p.close();
  s.server.close();
  fs.rmSync(broken, { recursive: true });
}
// a page in the background gets no animation frames, which the editor's
// tooltips wait for
await page.bringToFront();

// 2. typing moves the underlines, and the hover shows the message
{
  const text = "environ\n  A1: P[]\nbegin\n  P[] by A1\n";
  await page.evaluate((h) => {
    location.hash = h;
  }, "#src=" + b64url(Buffer.from(text)));
  await settled(page);
  verbose("typing");
  const marks = () => page.$$eval(".cm-lintRange-error", (es) => es.map((e) => e.textContent));
  check((await marks()).length === 0, "typing: an accepted text has no underlines");
  await page.evaluate(() => {
    const v = window.quorPlayground.view;
    const line = v.state.doc.line(4);
    v.focus();
    v.dispatch({ selection: { anchor: line.to } });
  });
  await page.keyboard.type("2");
  verbose("typed");
  await settled(page);
  verbose("settled");
  const after = await marks();
  check(after.length === 1 && after[0] === "A12", "typing: an undeclared label is underlined", JSON.stringify(after));
  check((await shown(page)).kind === "errors", "typing: the verdict follows");
  verbose("hover");
  const box = await (await page.$(".cm-lintRange-error")).boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  const tip = await page.waitForSelector(".cm-tooltip-lint", { timeout: 5000 }).then((e) => e.evaluate((n) => n.textContent), () => "");
  check(tip.includes("Undeclared label"), "hover: the message of the underlined error", tip);
  await page.mouse.move(0, 0);
  await page.keyboard.press("Backspace");
  await settled(page);
  check((await marks()).length === 0 && (await shown(page)).kind === "accepted", "typing: the underline goes with the error");
  // a burst of edits: only the last text's result is shown
  for (const c of " & Q[]") await page.keyboard.type(c);
  await page.keyboard.type(";");
  await settled(page);
  check((await shown(page)).text.endsWith("P[] by A1 & Q[];\n"), "burst: the editor has every key");
  check((await shown(page)).listing === native(Buffer.from((await shown(page)).text)).listing.toString(), "burst: the listing is that of the last text");
}

// 2b. the thesis at the cursor inside a proof
{
  const proofs = fs.readFileSync(path.join(root, "examples", "proofs.quor"), "utf8");
  const nested = [
    "environ", "  reserve x for T;", "  A1: for x holds P[x];", "  given a being T", "begin",
    "  P[a] & (P[a] or Q[a])", "  proof", "    thus P[a] by A1;", "    thus P[a] or Q[a]", "    proof",
    "      assume not P[a];", "      thus Q[a] by A1, _PREVIOUS", "    end", "  end", "",
  ].join("\n");
  // [text, what the cursor stands before, how far into it, the thesis shown]
  const cases = [
    [proofs, "    let y be T;", 0, "for x being T holds P[x] implies R[x]"], // right after "proof"
    [proofs, "    assume H: P[y];", 0, "P[y] implies R[y]"],
    [proofs, "    H1: Q[y] by A1, H;", 4, "R[y]"], // inside a step: the thesis before it
    [proofs, "  P[a] implies R[a] by T1;", 0, null], // after the proof's end
    [proofs, "environ", 0, null],
    [nested, "    thus P[a] or Q[a]", 0, "P[a] or Q[a]"],
    [nested, "      thus Q[a]", 0, "Q[a]"], // in the inner proof
    [nested, "\n  end", 0, "nothing is left to prove"], // after the inner proof, in the outer one
  ];
  let shown = null;
  for (const [text, needle, shift, want] of cases) {
    if (shown !== text) {
      await page.evaluate((h) => {
        location.hash = h;
      }, "#src=" + Buffer.from(text).toString("base64url"));
      await settled(page);
      shown = text;
    }
    const got = await page.evaluate((pos) => {
      window.quorPlayground.view.dispatch({ selection: { anchor: pos } });
      return document.getElementById("thesis").hidden ? null : document.getElementById("thesis-text").textContent;
    }, text.indexOf(needle) + shift);
    check(got === want, `thesis at ${JSON.stringify(needle.trim())}`, `shown ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
  }
}

// 3. the share link round-trips, through the page's button, on both faces
{
  const text = "== ∀ é ☃ 😀 tab\there\r\nenviron\n  A1: Café[]\nbegin\n  Café[] by A1\n";
  await page.evaluate((h) => {
    location.hash = h;
  }, "#src=" + b64url(Buffer.from(text)));
  await settled(page);
  await page.click("#share");
  const link = await page.$eval("#share-link", (e) => e.value);
  // the shorter of the deflated text and the text itself, in base64url
  // without padding
  const frag = new URL(link).hash;
  const carried = frag.startsWith("#z=") ? zlib.inflateRawSync(Buffer.from(frag.slice(3), "base64url")) : frag.startsWith("#src=") ? Buffer.from(frag.slice(5), "base64url") : null;
  check(carried !== null && carried.equals(Buffer.from(text)) && !frag.slice(frag.indexOf("=") + 1).includes("="), "share: the link carries the UTF-8 bytes in base64url, unpadded", link);
  for (const url of [link, pathToFileURL(path.join(site, "quorliand.html")).href + new URL(link).hash]) {
    const p = await open(url);
    const got = await shown(p);
    check(got.text === text, "share: the opened link holds the text", url.slice(0, 60));
    check(got.listing === native(Buffer.from(text)).listing.toString(), "share: the opened link's listing");
    await p.close();
  }
  await page.bringToFront();
  for (const bad of ["#src=%%%", "#src=A", "#src=AB=", "#src=AB", "#z=AB="]) {
    const p = await open(base + "index.html" + bad);
    const notice = await p.$eval("#notice", (e) => (e.hidden ? "" : e.textContent));
    const got = await shown(p);
    check(notice.includes("share link could not be read") && got.kind === "accepted", `share: a malformed link (${bad}) is said so and the page goes on`, notice);
    await p.close();
  }
  await page.bringToFront();
}

// 4. a check that runs long is cancelled by the next edit
{
  const big = Buffer.from(("environ\n" + "  A: P[];\n".repeat(150) + "begin\n") + ("== " + "x".repeat(70) + "\n").repeat(200000));
  const small = "environ\n  A1: P[]\nbegin\n  P[] by A1\n";
  const restarts = await page.evaluate(
    async (bigb, small) => {
      const s = window.quorPlayground;
      const before = s.restarts;
      const bytes = Uint8Array.from(atob(bigb), (c) => c.charCodeAt(0));
      s.load(bytes);
      await new Promise((r) => setTimeout(r, 20));
      s.load(new TextEncoder().encode(small));
      await s.settled();
      return s.restarts - before;
    },
    big.toString("base64"),
    small,
  );
  const got = await shown(page);
  check(got.kind === "accepted" && got.text === small, "cancel: the last edit's result is shown", got.kind);
  console.log(`cancel: ${restarts} worker restart(s) for a ${(big.length / 1e6).toFixed(1)} MB text`);
  // and the big text on its own gets its whole listing, the pane's text
  const t = Date.now();
  await compare(page, "a text of many megabytes", big);
  console.log(`a ${(big.length / 1e6).toFixed(1)} MB text: checked and shown in ${Date.now() - t} ms`);
}

// 4b. a file opened from disk is checked byte for byte, and the download
// is the exact listing
{
  const file = path.join(root, "tests", "cases", "spine", "binary-bytes-in-comments.in");
  const input = await page.$("#open");
  const accepts = (await page.$eval("#open", (e) => e.accept)).split(",");
  check([".quor", ".txt", ".in"].every((x) => accepts.includes(x)), "the file chooser offers .quor, .txt and .in texts");
  await input.uploadFile(file);
  await page.waitForFunction(() => window.quorPlayground.exact !== null);
  await settled(page);
  const dir = fs.mkdtempSync(path.join(site, "download-"));
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
  await page.click("#download");
  const saved = path.join(dir, "binary-bytes-in-comments.lst");
  for (let i = 0; i < 100 && !fs.existsSync(saved); i++) await new Promise((r) => setTimeout(r, 50));
  const want = native(fs.readFileSync(file)).listing;
  check(fs.existsSync(saved) && fs.readFileSync(saved).equals(want), "open and download: the listing of the file's bytes, byte for byte");
  fs.rmSync(dir, { recursive: true, force: true });
}

// 5. a screenshot with errors, and the accessibility scan
{
  await page.select("#example", "mistakes");
  await settled(page);
  await page.evaluate(() => document.activeElement && document.activeElement.blur());
  const notes = await page.$$eval("#errors .note", (es) => es.map((e) => e.textContent));
  check(notes.some((n) => n.startsWith("in the case where")), "explanations: the case not refuted stands under a Not accepted", notes.join("\n"));
  const entries = await page.$$eval("#errors .error-entry", (es) =>
    es.map((e) => {
      e.querySelector("button").click();
      return e.textContent;
    }),
  );
  check(entries.length > 0 && entries.some((t) => t.includes("About error 71") && t.includes("Example:")),
    "the error index: each error links its entry, with the example", entries.slice(0, 2).join("\n"));
  await page.screenshot({ path: path.join(site, "screenshot.png") });
  await axe(page, "the page with errors");
  // Suggest beside the last "Not accepted" searches the references; the
  // suggestion's button writes them into the text, which is then accepted
  // there
  verbose("suggest");
  const count = () => page.evaluate(() => window.quorPlayground.result.diagnostics.filter((d) => d.number === 99).length);
  const before = await count();
  const buttons = await page.$$eval("#errors .suggest button", (bs) => bs.map((b) => b.textContent));
  check(buttons.length === before && buttons.every((t) => t === "Suggest"), "Suggest: a button beside each Not accepted", buttons.join(", "));
  await page.$$eval("#errors .suggest button", (bs) => bs[bs.length - 1].click());
  verbose("suggest clicked");
  await settled(page);
  verbose("suggest settled");
  const cites = await page.$$eval("#errors button.cite", (bs) => bs.map((b) => b.textContent));
  check(cites.includes("cite A1"), "Suggest: the forgotten reference of the mistakes is found", cites.join(", "));
  await axe(page, "the page with suggestions");
  await page.$$eval("#errors button.cite", (bs) => bs.find((b) => b.textContent === "cite A1").click());
  await settled(page);
  const listing = await page.evaluate(() => window.quorPlayground.result.listing);
  check((await count()) === before - 1 && listing.includes("  On[q, q] by A1\n"), "Suggest: citing it makes the statement accepted", listing.slice(-300));
}

// The accessibility scan of a page: nothing serious or critical.
async function axe(page, what) {
  await page.addScriptTag({ path: path.join(here, "..", "node_modules", "axe-core", "axe.min.js") });
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document);
    return r.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help, nodes: v.nodes.map((n) => n.target.join(" ")) }));
  });
  const serious = found.filter((v) => v.impact === "serious" || v.impact === "critical");
  check(serious.length === 0, `accessibility of ${what}: no serious or critical violations`, JSON.stringify(serious));
  if (found.length) console.log(`accessibility of ${what}, minor:`, JSON.stringify(found));
}

// 6. keyboard alone: Tab reaches the controls, the editor and the listing
// (in a new tab, whose text is the first example)
await page.close();
{
  const page = await open(base + "index.html");
  const seen = [];
  for (let i = 0; i < 16; i++) {
    // in the editor Tab indents; Escape first lets it move on
    if (String(seen[seen.length - 1]).includes("cm-content")) await page.keyboard.press("Escape");
    await page.keyboard.press("Tab");
    seen.push(await page.evaluate(() => document.activeElement.id || document.activeElement.className));
  }
  for (const id of ["example", "share", "listing"])
    check(seen.includes(id), `keyboard: Tab reaches #${id}`, seen.join(" "));
  check(seen.some((s) => String(s).includes("cm-content")), "keyboard: Tab reaches the editor", seen.join(" "));
  await page.close();
}

// 7. the tour, the keeping of texts, share links, the page's looks
verbose("learning");
await learn({ base, site, root, open, settled, shown, check, native, axe });
verbose("reference");
await reference({ browser, base, site, open, settled, shown, check, axe });

check(problems.length === 0, "no console errors", problems.join("\n"));
await browser.close();
server.close();
console.log(`browser tests: ${failures ? failures + " failure(s)" : "all passed"} in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
process.exit(failures ? 1 : 0);
