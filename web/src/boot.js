// The checker's start, run from the page's head before the editor's code:
// the first worker is started at once, and fetches (the single file:
// unpacks) and compiles the WebAssembly module itself, so that nothing of
// it waits for the page's thread, busy reading and running the rest of the
// page.  It hands the compiled module back for the workers after it.  The
// page (main.js) takes them over through self.quorBoot.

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

self.quorBoot = {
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
