// The page's checker thread.  It follows the WebAssembly glue (createQuor)
// in the same script.  The page posts the module first: the first worker
// is told where it is (the site's address, or the single file's base64 of
// it), compiles it and hands it back; the workers after it are given it
// compiled.  Then come texts as UTF-8 bytes; each answer is the check's JSON
// record and its time.

import { base64bytes } from "./bytes.js";

/* global createQuor */

let quor = null;
const waiting = [];


function check(msg) {
  const bytes = msg.bytes;
  const t0 = performance.now();
  const ptr = quor._malloc(bytes.length + 1);
  if (ptr === 0) {
    postMessage({ id: msg.id, error: "The text is too large for the checker's memory." });
    return;
  }
  quor.HEAPU8.set(bytes, ptr);
  const out = msg.suggest ? quor._quor_suggest(ptr, bytes.length) : quor._quor_check(ptr, bytes.length);
  quor._free(ptr);
  const len = quor._quor_length();
  const json = new TextDecoder().decode(quor.HEAPU8.subarray(out, out + len));
  const ms = performance.now() - t0;
  postMessage({ id: msg.id, json, ms });
}

function run(msg) {
  try {
    check(msg);
  } catch (e) {
    postMessage({ id: msg.id, error: "The checker failed: " + (e && e.message ? e.message : String(e)) });
  }
}

// The times of `runs` checks of the text alone, without the JSON (for the
// benchmark).
function time(msg) {
  const bytes = msg.bytes;
  const ptr = quor._malloc(bytes.length + 1);
  quor.HEAPU8.set(bytes, ptr);
  const times = [];
  let status = -1;
  for (let i = 0; i < msg.runs; i++) {
    const t0 = performance.now();
    status = quor._quor_status(ptr, bytes.length);
    times.push(performance.now() - t0);
  }
  quor._free(ptr);
  postMessage({ id: msg.id, times, status });
}

function start(module) {
  createQuor({
    instantiateWasm(imports, done) {
      WebAssembly.instantiate(module, imports).then((inst) => done(inst));
      return {};
    },
  }).then((m) => {
    quor = m;
    postMessage({ ready: true });
    while (waiting.length) run(waiting.shift());
  }, (e) => postMessage({ fatal: "The checker could not start: " + e }));
}

async function fetchModule(url) {
  if (WebAssembly.compileStreaming) {
    try {
      return await WebAssembly.compileStreaming(fetch(url));
    } catch (e) {
      // a server without the wasm type: compile from the bytes
    }
  }
  return WebAssembly.compile(await (await fetch(url)).arrayBuffer());
}

// The single file's module: base64 of its bytes, deflated or not.
async function unpack(text, deflated) {
  const bytes = base64bytes(text);
  if (!deflated) return WebAssembly.compile(bytes);
  const body = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
  if (WebAssembly.compileStreaming) return WebAssembly.compileStreaming(new Response(body, { headers: { "Content-Type": "application/wasm" } }));
  return WebAssembly.compile(await new Response(body).arrayBuffer());
}

onmessage = (ev) => {
  const msg = ev.data;
  if (msg.runs && quor) {
    time(msg);
    return;
  }
  if (msg.module || msg.fetch || msg.packed !== undefined) {
    // The page waits for this before it makes its editor: until a worker
    // has taken its first message, what the page posts to it goes through
    // the page's thread (boot.js).
    postMessage({ started: true });
  }
  if (msg.module) {
    start(msg.module);
    return;
  }
  if (msg.fetch || msg.packed !== undefined) {
    (msg.fetch ? fetchModule(msg.fetch) : unpack(msg.packed, msg.deflated)).then(
      (module) => {
        postMessage({ compiled: module });
        start(module);
      },
      (e) => postMessage({ uncompiled: String(e) }),
    );
    return;
  }
  if (quor) run(msg);
  else waiting.push(msg);
};
