// The checker's start, run from the page's head before the editor's code:
// the first worker is started at once, and fetches (the single file:
// unpacks) and compiles the WebAssembly module itself, so that nothing of
// it waits for the page's thread, busy reading and running the rest of the
// page.  It hands the compiled module back for the workers after it.  The
// page (main.js) takes them over through self.quorBoot.

import { base64bytes } from "./bytes.js";

const $ = (id) => document.getElementById(id);

// The single file holds the worker's script and the module, in base64 and
// deflated (base64 of the module itself would not compress as well).
const packed = $("wasm-src");
const source = $("worker-src");
// (a data: address, which costs nothing to make, where a blob's address
// waits for the browser, busy with the page's start)
const url = source ? "data:text/javascript;charset=utf-8," + encodeURIComponent(source.textContent) : "worker.js";

// The first worker; what it says before the page listens is held for the
// page.
const started = new Worker(url);
const held = [];
let onmessage = (ev) => held.push(ev);
let onerror = (ev) => {
  ev.preventDefault();
  held.push(ev);
};
let compiled;
let failed;
const module = new Promise((resolve, reject) => {
  compiled = resolve;
  failed = reject;
});
// the page says why when the module cannot be had
module.catch(() => {});
let run;
const running = new Promise((resolve) => (run = resolve));
started.onmessage = (ev) => {
  if (ev.data.started) run();
  else if (ev.data.compiled) compiled(ev.data.compiled);
  else if (ev.data.uncompiled !== undefined) failed(new Error(ev.data.uncompiled));
  else onmessage(ev);
};
started.onerror = (ev) => onerror(ev);
started.postMessage(packed ? { packed: packed.textContent.trim(), deflated: packed.hasAttribute("data-deflate-raw") } : { fetch: "quorweb.wasm" });

let first = started;

// The bytes of a script element's base64 text, raw deflate if it says so.
async function unpacked(el) {
  const bytes = base64bytes(el.textContent.trim());
  if (!el.hasAttribute("data-deflate-raw")) return bytes;
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"))).arrayBuffer());
}

self.quorBoot = {
  // Puts in the single file's parts it holds packed, in the elements of
  // these ids, in turn: HTML (data-html) in the element's place, a script
  // (data-script) run.  A browser that cannot unpack them is said to.
  async run(...ids) {
    try {
      const parts = ids.map((id) => {
        const el = $(id);
        return unpacked(el).then((bytes) => [el, new TextDecoder().decode(bytes)]);
      });
      for (const part of parts) {
        const [el, text] = await part;
        if (el.hasAttribute("data-html")) el.insertAdjacentHTML("afterend", text);
        else {
          const s = document.createElement("script");
          s.textContent = text;
          el.after(s);
        }
        el.remove();
      }
    } catch (e) {
      const v = $("verdict");
      v.dataset.kind = "problem";
      v.textContent = "This browser cannot unpack the page: " + e;
    }
  },
  // the compiled module, once the first worker has it
  module,
  // once the first worker has taken its first message
  running,
  // A worker for the page: the first one, then a new one each time, given
  // the module.
  worker() {
    if (first) {
      const w = first;
      first = null;
      return w;
    }
    const w = new Worker(url);
    module.then((m) => w.postMessage({ module: m }), () => {});
    return w;
  },
  // Hands worker w's messages and errors to the page, the held ones first.
  listen(w, message, error) {
    if (w !== started) {
      w.onmessage = (ev) => ev.data.started || message(ev);
      w.onerror = error;
      return;
    }
    onmessage = message;
    onerror = error;
    for (const ev of held.splice(0)) (ev.type === "error" ? error : message)(ev);
  },
};
