// The page's checker thread.  It follows the WebAssembly glue (createQuor)
// in the same script.  The page posts the compiled module first, then texts
// as UTF-8 bytes; each answer is the check's JSON record and its time.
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
  const out = quor._quor_check(ptr, bytes.length);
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

onmessage = (ev) => {
  const msg = ev.data;
  if (msg.module) {
    createQuor({
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(msg.module, imports).then((inst) => done(inst));
        return {};
      },
    }).then((m) => {
      quor = m;
      postMessage({ ready: true });
      while (waiting.length) run(waiting.shift());
    }, (e) => postMessage({ fatal: "The checker could not start: " + e }));
    return;
  }
  if (quor) run(msg);
  else waiting.push(msg);
};
