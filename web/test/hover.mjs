// The language server's hover thesis at every position of a text, from the
// native binary's server (quorliand --lsp) through its stdio protocol:
// hovertheses(bin, text, positions) gives, for each {line, character}, the
// thesis the hover shows there, or null.
import { spawn } from "node:child_process";

function frame(msg) {
  const body = Buffer.from(JSON.stringify(msg), "utf8");
  return Buffer.concat([Buffer.from(`Content-Length: ${body.length}\r\n\r\n`), body]);
}

export function hovertheses(bin, text, positions) {
  return new Promise((resolve, reject) => {
    const server = spawn(bin, ["--lsp"], { stdio: ["pipe", "pipe", "inherit"] });
    const answers = new Array(positions.length).fill(undefined);
    let left = positions.length;
    let buf = Buffer.alloc(0);
    server.on("error", reject);
    server.stdout.on("data", (chunk) => {
      buf = Buffer.concat([buf, chunk]);
      for (;;) {
        const head = buf.indexOf("\r\n\r\n");
        if (head < 0) return;
        const len = Number(/Content-Length: *(\d+)/i.exec(buf.subarray(0, head).toString())[1]);
        if (buf.length < head + 4 + len) return;
        const msg = JSON.parse(buf.subarray(head + 4, head + 4 + len).toString("utf8"));
        buf = buf.subarray(head + 4 + len);
        if (typeof msg.id !== "number" || msg.id < 1) continue;
        if (msg.error) {
          reject(new Error(JSON.stringify(msg.error)));
          return;
        }
        const v = msg.result && msg.result.contents ? msg.result.contents.value : "";
        const m = /(?:^|\n\n)thesis: ([\s\S]*)$/.exec(v);
        answers[msg.id - 1] = m ? m[1] : null;
        if (--left === 0) {
          server.stdin.end(Buffer.concat([frame({ jsonrpc: "2.0", id: 0, method: "shutdown" }), frame({ jsonrpc: "2.0", method: "exit" })]));
          resolve(answers);
        }
      }
    });
    const uri = "file:///walk.quor";
    const out = [
      frame({ jsonrpc: "2.0", id: -1, method: "initialize", params: { capabilities: {} } }),
      frame({ jsonrpc: "2.0", method: "initialized", params: {} }),
      frame({ jsonrpc: "2.0", method: "textDocument/didOpen", params: { textDocument: { uri, languageId: "quorliand", version: 1, text } } }),
    ];
    positions.forEach((p, i) =>
      out.push(frame({ jsonrpc: "2.0", id: i + 1, method: "textDocument/hover", params: { textDocument: { uri }, position: p } })));
    if (positions.length === 0) {
      server.stdin.end(Buffer.concat([...out, frame({ jsonrpc: "2.0", method: "exit" })]));
      resolve(answers);
      return;
    }
    server.stdin.write(Buffer.concat(out));
  });
}
