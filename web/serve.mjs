// Serves the built playground over HTTP, compressed:
//   node web/serve.mjs [SITEDIR [PORT]]
// (build-web and 8000 by default, on 127.0.0.1; PORT 0 takes a free one).
// Each file goes out gzipped to a browser that accepts it, compressed once
// and kept while the file is unchanged; the wasm with its own type, so
// that the page compiles it while it arrives.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".png": "image/png",
  ".lst": "text/plain; charset=utf-8",
};
// already compressed: sent as they are
const packed = new Set([".png"]);

export async function serve(site, port = 0, host = "127.0.0.1") {
  site = path.resolve(site);
  const cache = new Map(); // file -> {mtime, size, gz}
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    } catch (e) {
      res.writeHead(400);
      res.end();
      return;
    }
    const file = path.join(site, path.normalize(name));
    let st = null;
    try {
      st = fs.statSync(file);
    } catch (e) {
      // answered below
    }
    if ((file !== site && !file.startsWith(site + path.sep)) || !st || !st.isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const ext = path.extname(file);
    const head = { "content-type": types[ext] || "application/octet-stream", vary: "accept-encoding", "cache-control": "no-cache" };
    const gzip = !packed.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] || "");
    if (!gzip) {
      res.writeHead(200, { ...head, "content-length": st.size });
      if (req.method === "HEAD") res.end();
      else fs.createReadStream(file).pipe(res);
      return;
    }
    let c = cache.get(file);
    if (!c || c.mtime !== st.mtimeMs || c.size !== st.size) {
      c = { mtime: st.mtimeMs, size: st.size, gz: zlib.gzipSync(fs.readFileSync(file), { level: 9 }) };
      cache.set(file, c);
    }
    res.writeHead(200, { ...head, "content-encoding": "gzip", "content-length": c.gz.length });
    res.end(req.method === "HEAD" ? undefined : c.gz);
  });
  await new Promise((r, j) => {
    server.once("error", j);
    server.listen(port, host, r);
  });
  return { server, base: `http://${host}:${server.address().port}/` };
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const site = process.argv[2] || path.join(here, "..", "build-web");
  const port = process.argv[3] === undefined ? 8000 : Number(process.argv[3]);
  const { base } = await serve(site, port);
  console.log(`serving ${site} at ${base} (gzip); Ctrl+C ends`);
}
