// Builds the playground: node build.mjs WASMDIR OUTDIR.  WASMDIR holds the
// WebAssembly build (quorweb.js, quorweb.wasm); OUTDIR gets the site
// (index.html, main.js, worker.js, quorweb.wasm) and the single file
// quorliand.html with everything inlined.
import * as esbuild from "esbuild";
import { minify } from "terser";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { Marked } from "marked";
import { lessons, referenceSource, errorIndexSource } from "./content.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const [wasmdir, outdir] = process.argv.slice(2);
if (!wasmdir || !outdir) {
  console.error("usage: node build.mjs WASMDIR OUTDIR");
  process.exit(2);
}

// The examples in the order the README teaches them, then any others.
const order = ["first-steps", "quantifiers-and-types", "equality", "proofs", "now-reasonings", "consider", "complete", "mistakes"];
const names = fs.readdirSync(path.join(root, "examples")).filter((f) => f.endsWith(".quor")).map((f) => f.slice(0, -5));
names.sort((a, b) => {
  const ia = order.indexOf(a), ib = order.indexOf(b);
  return (ia < 0 ? order.length : ia) - (ib < 0 ? order.length : ib) || a.localeCompare(b);
});
const examples = names.map((n) => [n, fs.readFileSync(path.join(root, "examples", n + ".quor"), "utf8")]);

const marked = new Marked({ gfm: true });

// The error index, docs/errors.md, as HTML by error number: each entry runs
// from its anchor to the next one.
function errorentries() {
  const md = fs.readFileSync(path.join(root, "docs", "errors.md"), "utf8");
  const out = {};
  const parts = md.split(/<a id="error-(\d+)"><\/a>\n/);
  for (let i = 1; i + 1 < parts.length; i += 2) out[parts[i]] = marked.parse(parts[i + 1].replace(/^\n## /, "### "));
  return out;
}

const escape = (s) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");

// The reference page's article: its headings carry the ids written after
// them ("## Title {#id}"); each example links to the playground with its
// text.
function referenceArticle() {
  const render = (md, kind) => {
    const r = new Marked({
      gfm: true,
      renderer: {
        code({ text, lang }) {
          const body = text + "\n";
          const open = lang === "text" && !body.startsWith("!!")
            ? `<a class="${kind}" href="index.html#src=${Buffer.from(body).toString("base64url")}">Open in the playground</a>`
            : "";
          return `<figure class="example"><pre tabindex="0"><code>${escape(body)}</code></pre>${open}</figure>\n`;
        },
      },
    });
    return r.parse(md.replace(/^(#{1,3}) (.*) \{#([\w-]+)\}$/gm, (_, h, title, id) => `<h${h.length} id="${id}">${r.parseInline(title)}</h${h.length}>\n`));
  };
  // the contents: the entries' headings
  const src = referenceSource();
  const toc = [...src.matchAll(/^## (.*) \{#([\w-]+)\}$/gm)]
    .map(([, title, id]) => `<li><a href="#${id}">${new Marked().parseInline(title)}</a></li>`)
    .join("");
  // the examples of the error index give their error
  const html = render(src, "try")
    .replace(/(<\/h1>\n)/, (m) => `${m}<nav class="contents" aria-label="Contents"><ul>${toc}</ul></nav>\n`).replace("<!--errors-->", () => render(errorIndexSource(), "try gives-error"));
  return `<article id="reference">\n${html}</article>`;
}

// The modules made here: the examples, the tour's lessons.
const made = {
  examples: () => "export const examples = " + JSON.stringify(examples) + ";",
  lessons: () => "export const lessons = " + JSON.stringify(lessons((md) => marked.parse(md))) + ";",
};
const examplesPlugin = {
  name: "made",
  setup(b) {
    b.onResolve({ filter: /\/(examples|lessons)\.js$/ }, (a) => ({ path: path.basename(a.path, ".js"), namespace: "made" }));
    b.onLoad({ filter: /.*/, namespace: "made" }, (a) => ({ contents: made[a.path](), loader: "js" }));
  },
};

// esbuild bundles; terser's two passes make the page's script some 2%
// smaller again, gzipped
async function bundle(entry) {
  const r = await esbuild.build({
    entryPoints: [path.join(here, "src", entry)],
    bundle: true,
    minify: true,
    format: "iife",
    target: "es2020",
    write: false,
    plugins: [examplesPlugin],
    logLevel: "warning",
  });
  return (await minify(r.outputFiles[0].text, { ecma: 2020, compress: { passes: 2 }, mangle: true })).code;
}

const boot = await bundle("boot.js");
const main = await bundle("main.js");
// the glue as emscripten writes it at -O2, minified here (terser also drops
// what the glue holds for uses it is not put to)
const glue = (await minify(fs.readFileSync(path.join(wasmdir, "quorweb.js"), "utf8"), { ecma: 2020, compress: { passes: 2 }, mangle: true })).code;
const worker = glue + "\n" + (await bundle("worker.js"));
const wasm = fs.readFileSync(path.join(wasmdir, "quorweb.wasm"));
// Raw deflate by zopfli, which finds a stream some 6% shorter than zlib's
// best (with 50 iterations, some seconds for all): the single file holds
// the module and the page's script so.
function zopfli(file) {
  return execFileSync("zopfli", ["--deflate", "--i50", "-c", file], { maxBuffer: 1 << 26 });
}
const deflated = zopfli(path.join(wasmdir, "quorweb.wasm"));
const css = (await esbuild.transform(fs.readFileSync(path.join(here, "style.css"), "utf8"), { loader: "css", minify: true })).code;
const page = fs.readFileSync(path.join(here, "index.html"), "utf8");
const article = referenceArticle();

// Script text inside an HTML page: "</script" and "<!--" would end or
// change the element; in a script they can only stand in strings, where
// "\x3C" spells the same character.
function inlinable(js) {
  return js.replace(/<\/(script)/gi, "\\x3C/$1").replace(/<!--/g, "\\x3C!--");
}

const style = "<style>\n" + css + "</style>";
fs.mkdirSync(outdir, { recursive: true });
fs.writeFileSync(path.join(outdir, "main.js"), main);
fs.writeFileSync(path.join(outdir, "worker.js"), worker);
fs.writeFileSync(path.join(outdir, "quorweb.wasm"), wasm);
// the site's page carries the error index's entries for its error list
// (the single file has them in its reference view): "<" escaped, as
// nothing of the text may end the element
const errorIndexScript =
  '<script type="application/json" id="error-index">' + JSON.stringify(errorentries()).replace(/</g, "\\u003c") + "</script>";
// boot.js runs from the head, so that the module and the worker start
// while the rest of the page is read
const bootScript = "<script>" + inlinable(boot) + "</script>";
fs.writeFileSync(
  path.join(outdir, "index.html"),
  page
    .replace("<!--style-->", style)
    .replace("<!--boot-->", () => bootScript)
    .replace("<!--scripts-->", () => errorIndexScript + '\n<script src="main.js"></script>'),
);
const singleBoot = [
  // deflated, which boot.js unpacks with the browser's DecompressionStream:
  // base64 of the module itself would not compress as well
  '<script type="text/plain" id="wasm-src" data-deflate-raw>' + deflated.toString("base64") + "</script>",
  '<script type="text/plain" id="worker-src">' + inlinable(worker) + "</script>",
  bootScript,
].join("\n");
// The single file's reference view and the page's script, deflated and in
// base64 like the module, put in and run by boot.js once the page has been
// read.
function packed(id, text, kind) {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), "quorweb-"));
  try {
    fs.writeFileSync(path.join(tmp, id), text);
    return `<script type="text/plain" id="${id}" data-${kind} data-deflate-raw>` + zopfli(path.join(tmp, id)).toString("base64") + "</script>\n";
  } finally {
    fs.rmSync(tmp, { recursive: true });
  }
}
fs.writeFileSync(
  path.join(outdir, "reference.html"),
  fs.readFileSync(path.join(here, "reference.html"), "utf8").replace("<!--style-->", style).replace("<!--reference-->", () => article),
);
// the single file holds the reference as a view, its links to the
// playground as links within the page (the examples' made by the page,
// help.js)
const view =
  '<div id="reference-view" hidden>\n<nav class="help" aria-label="Reference"><a href="#">Back to the playground</a></nav>\n' +
  '<main class="reference">' +
  article.replace(/href="index\.html#src=[\w-]*"/g, 'href="#src="').replace(/href="index\.html#/g, 'href="#') +
  "</main>\n</div>\n";
fs.writeFileSync(
  path.join(outdir, "quorliand.html"),
  page
    .replace("<!--style-->", style)
    .replace("<!--boot-->", () => singleBoot)
    .replace("<!--scripts-->", () => packed("view-src", view, "html") + packed("main-src", main, "script") + '<script>quorBoot.run("view-src", "main-src")</script>'),
);
