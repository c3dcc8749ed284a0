// The playground's check against the size of the text (run by bench/web.sh):
//   node bench/webscale.mjs QUORWEB.JS [RUNS]
// loads the WebAssembly module the page's worker runs (the glue quorweb.js
// and quorweb.wasm beside it) in Node and times quor_check, the check with
// its explanations and the JSON record the page reads, on 1x to 32x the
// library bench text, built as bench/scale.py builds it (copies of its body,
// each in a `now` of its own); reports the median of RUNS checks at each
// size, the exponent of the growth from 4x to 32x and 32x over 4x, which a
// linear path keeps within 1.2 x 8.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.dirname(here);
const glue = path.resolve(process.argv[2]);
const runs = Number(process.argv[3] || 11);
const SCALES = [1, 4, 16, 32];
const LIMIT = 1.2 * 8;

function scaled(library, n) {
  const lines = library.split("\n");
  const begin = lines.indexOf("begin");
  const body = lines.slice(begin + 1);
  let cut = 0;
  for (let k = 0; k < Math.floor(body.length * 0.8); k++) if (body[k] === "  end;") cut = k;
  const copy = body.slice(0, cut + 1);
  const out = lines.slice(0, begin + 1);
  for (let k = 0; k < n; k++) {
    if (k > 0) out.push("  ;");
    out.push("  now", ...copy, "  thus P1[e1] implies P1[e1]", "  end");
  }
  return out.join("\n") + "\n";
}

// the glue is built for a worker: it is given one's globals and the module's bytes
globalThis.self = Object.assign(globalThis, { location: { href: "file:///" } });
globalThis.importScripts = () => {};
const createQuor = new Function(fs.readFileSync(glue, "utf8") + "\nreturn createQuor;")();
const quor = await createQuor({ wasmBinary: fs.readFileSync(path.join(path.dirname(glue), "quorweb.wasm")) });

function check(bytes) {
  const ptr = quor._malloc(bytes.length + 1);
  quor.HEAPU8.set(bytes, ptr);
  const t0 = performance.now();
  const out = quor._quor_check(ptr, bytes.length);
  const json = new TextDecoder().decode(quor.HEAPU8.subarray(out, out + quor._quor_length()));
  const ms = performance.now() - t0;
  quor._free(ptr);
  return { ms, json };
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

const library = fs.readFileSync(path.join(root, "tests", "cases", "bench", "library.in"), "utf8");
const times = {};
const sizes = [];
for (const n of SCALES) {
  const bytes = new TextEncoder().encode(scaled(library, n));
  const first = JSON.parse(check(bytes).json);
  check(bytes); // warm-up
  if (first.verdict !== "accepted") throw new Error(`${n}x: the text is not accepted (${first.verdict})`);
  const ms = [];
  for (let i = 0; i < runs; i++) ms.push(check(bytes).ms);
  times[n] = median(ms);
  sizes.push(`${n}x ${bytes.length} bytes`);
}
const expo = Math.log(times[32] / times[4]) / Math.log(8);
const ratio = times[32] / times[4];
console.log(
  "playground check with explanations: " +
    SCALES.map((n) => `${n}x ${times[n].toFixed(2)} ms`).join(", ") +
    `; exponent ${expo.toFixed(2)}, 32x/4x ${ratio.toFixed(2)}${ratio > LIMIT ? ` over ${LIMIT.toFixed(1)}` : ""}`,
);
console.log(`texts: ${sizes.join(", ")}; medians of ${runs} checks in Node`);
process.exit(ratio > LIMIT ? 1 : 0);
