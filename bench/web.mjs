// The playground's benchmark: node bench/web.mjs SITEDIR (run by bench/web.sh,
// which fills in the native figures).
// Opens the site (over HTTP) and the single file (from disk) in headless
// Chromium with the library bench text in the share link, and reports the
// time from the start of the page's load to the first verdict, from a
// keystroke to the updated underlines (median over 100 edits), and one
// WebAssembly check of the text against the native in-process median.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";
import { serve } from "../web/test/serve.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const require = createRequire(path.join(root, "web", "package.json"));
const puppeteer = require("puppeteer-core");
const site = path.resolve(process.argv[2]);
const text = fs.readFileSync(path.join(root, "tests", "cases", "bench", "library.in"));
const frag = "#src=" + text.toString("base64url");

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((xs.length * p) / 100))];

const { server, base } = await serve(site);

// what the page's files weigh on the wire as web/serve.mjs sends them
const http = await import("node:http");
let wire = 0;
for (const f of ["index.html", "main.js", "worker.js", "quorweb.wasm"]) {
  const r = await new Promise((resolve) => http.get(base + f, { headers: { "accept-encoding": "gzip" } }, resolve));
  for await (const c of r) wire += c.length;
}

const chromium = ["chromium", "chromium-browser"].flatMap((n) => (process.env.PATH || "").split(":").map((d) => path.join(d, n))).find((p) => fs.existsSync(p));
// the sandbox cannot start as root (CI); a container's small /dev/shm
// would make big pages crash the renderer
const args = ["--disable-dev-shm-usage", ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])];
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });

async function firstverdict(url, rounds) {
  const times = [];
  for (let i = 0; i < rounds; i++) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.goto(url);
    await page.waitForFunction(() => window.quorPlayground && window.quorPlayground.firstVerdictMs !== null, { timeout: 30000 });
    times.push(await page.evaluate(() => window.quorPlayground.firstVerdictMs));
    await page.close();
  }
  return times;
}

const fvsite = await firstverdict(base + "index.html" + frag, 7);
const fvfile = await firstverdict(pathToFileURL(path.join(site, "quorliand.html")).href + frag, 7);

const page = await browser.newPage();
await page.setViewport({ width: 1400, height: 900 });
await page.goto(base + "index.html" + frag);
await page.waitForFunction(() => window.quorPlayground && window.quorPlayground.checks > 0);
await page.evaluate(() => window.quorPlayground.settled());

// 100 edits: a letter typed into a cited label (an undeclared label is
// underlined), then taken back (the underline goes)
const where = text.toString("utf8").indexOf(" by ") + 4;
await page.evaluate((pos) => {
  const v = window.quorPlayground.view;
  v.focus();
  v.dispatch({ selection: { anchor: pos } });
  window.addEventListener("keydown", () => (window.quorKeyAt = performance.now()), true);
}, where);
const keys = [];
for (let i = 0; i < 100; i++) {
  await page.keyboard.press(i % 2 ? "Backspace" : "X");
  keys.push(
    await page.evaluate(async () => {
      await window.quorPlayground.settled();
      await new Promise((r) => requestAnimationFrame(() => r()));
      return performance.now() - window.quorKeyAt;
    }),
  );
}
const marks = await page.$$eval(".cm-lintRange-error", (es) => es.length);

const timed = await page.evaluate((b64) => {
  const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
  return window.quorPlayground.time(bytes, 500);
}, text.toString("base64"));
// the worker's clock is coarse (0.1 ms): the mean says what the median rounds
const kept = timed.times.slice(50);
const wasmus = median(kept) * 1000;
const wasmmean = (kept.reduce((a, b) => a + b, 0) / kept.length) * 1000;
await browser.close();
server.close();

const f = (x) => x.toFixed(1);
console.log(`text: tests/cases/bench/library.in (${text.length} bytes)`);
console.log(`the site as web/serve.mjs sends it (gzip): ${wire} bytes for index.html, main.js, worker.js and quorweb.wasm`);
console.log(`load to first verdict, site over HTTP: median ${f(median(fvsite))} ms (${fvsite.map(f).join(", ")})`);
console.log(`load to first verdict, single file from file://: median ${f(median(fvfile))} ms (${fvfile.map(f).join(", ")})`);
console.log(`keystroke to updated underlines: median ${f(median(keys))} ms, 90th percentile ${f(pct(keys, 90))} ms, max ${f(Math.max(...keys))} ms (100 edits; ${marks} underlines after)`);
fs.writeFileSync(path.join(site, "bench", "wasm.us"), String(wasmus));
console.log(`one WebAssembly check: median ${f(wasmus)} us, mean ${f(wasmmean)} us (status ${timed.status}, the last 450 of 500 checks); native in-process median @NATIVE@; ratio of the medians @RATIO@`);
