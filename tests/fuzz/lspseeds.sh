#!/bin/sh
# Writes the seed corpus of the language server's fuzzing into DIR: for each
# example, a whole session (initialize, the text opened, an incremental
# change, every request at a few positions, a syntax error put in the
# middle and the requests on the whole text, shutdown, exit) in the base
# protocol's frames, the framed session of the command-line case, and
# sessions with the framing's faults and lone surrogate escapes.
set -e
[ $# = 1 ] || { echo "usage: sh tests/fuzz/lspseeds.sh DIR" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=$1
mkdir -p "$dir"
cp "$root/tests/cases/cli/lsp-session.in" "$dir/session-cli"
python3 - "$root" "$dir" <<'PY'
import glob, json, os, sys
root, out = sys.argv[1], sys.argv[2]
def frame(m):
    b = json.dumps(m).encode()
    return b"Content-Length: %d\r\n\r\n" % len(b) + b
for n, path in enumerate(sorted(glob.glob(os.path.join(root, "examples", "*.quor")))):
    text = open(path, encoding="utf-8").read()
    uri = "file:///t"
    msgs = [
        {"jsonrpc": "2.0", "id": 1, "method": "initialize",
         "params": {"capabilities": {"general": {"positionEncodings": ["utf-8"]} if n % 2 else {}}}},
        {"jsonrpc": "2.0", "method": "initialized", "params": {}},
        {"jsonrpc": "2.0", "method": "textDocument/didOpen",
         "params": {"textDocument": {"uri": uri, "languageId": "quorliand", "version": 1, "text": text}}},
        {"jsonrpc": "2.0", "method": "textDocument/didChange",
         "params": {"textDocument": {"uri": uri, "version": 2},
                    "contentChanges": [{"range": {"start": {"line": 3, "character": 2},
                                                  "end": {"line": 3, "character": 4}}, "text": "by A1, "}]}},
    ]
    i = 2
    for line, ch in ((5, 3), (10, 8), (14, 20)):
        pos = {"line": line, "character": ch}
        for method in ("definition", "references", "hover", "completion", "documentHighlight",
                       "prepareRename"):
            msgs.append({"jsonrpc": "2.0", "id": i, "method": "textDocument/" + method,
                         "params": {"textDocument": {"uri": uri}, "position": pos}})
            i += 1
        for method, extra in (("rename", {"position": pos, "newName": "X1"}),
                              ("selectionRange", {"positions": [pos]}),
                              ("codeAction", {"range": {"start": pos, "end": pos}, "context": {"diagnostics": []}}),
                              ("inlayHint", {"range": {"start": {"line": 0, "character": 0}, "end": pos}})):
            msgs.append({"jsonrpc": "2.0", "id": i, "method": "textDocument/" + method,
                         "params": dict({"textDocument": {"uri": uri}}, **extra)})
            i += 1
    # a syntax error in the middle: the rest is still checked
    msgs.append({"jsonrpc": "2.0", "method": "textDocument/didChange",
                 "params": {"textDocument": {"uri": uri, "version": 3},
                            "contentChanges": [{"range": {"start": {"line": 8, "character": 0},
                                                          "end": {"line": 8, "character": 0}}, "text": "P[a] and ( ;\n"}]}})
    for method in ("documentSymbol", "foldingRange", "semanticTokens/full", "diagnostic"):
        msgs.append({"jsonrpc": "2.0", "id": i, "method": "textDocument/" + method,
                     "params": {"textDocument": {"uri": uri}}})
        i += 1
    msgs.append({"jsonrpc": "2.0", "id": i, "method": "textDocument/semanticTokens/full/delta",
                 "params": {"textDocument": {"uri": uri}, "previousResultId": "1"}})
    i += 1
    msgs.append({"jsonrpc": "2.0", "id": i, "method": "workspace/symbol", "params": {"query": "A"}})
    i += 1
    msgs.append({"jsonrpc": "2.0", "method": "textDocument/didClose", "params": {"textDocument": {"uri": uri}}})
    msgs.append({"jsonrpc": "2.0", "id": i + 1, "method": "shutdown"})
    msgs.append({"jsonrpc": "2.0", "method": "exit"})
    with open(os.path.join(out, "session-%s" % os.path.basename(path)), "wb") as f:
        f.write(b"".join(frame(m) for m in msgs))
# The framing's faults and the text's repairs, each between good messages:
# two lengths in one header, a length inside another field's name, a lone
# surrogate escape opening and editing a text.
def framed(body):
    return b"Content-Length: %d\r\n\r\n" % len(body.encode()) + body.encode()
init = frame({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})
end = frame({"jsonrpc": "2.0", "id": 9, "method": "shutdown"}) + frame({"jsonrpc": "2.0", "method": "exit"})
opened = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                     "params": {"textDocument": {"uri": "file:///t", "languageId": "quorliand", "version": 1,
                                                 "text": "environ\n  A1: P[]; == @@\nbegin\n  P[] by A1\n"}}})
edit = json.dumps({"jsonrpc": "2.0", "method": "textDocument/didChange",
                   "params": {"textDocument": {"uri": "file:///t", "version": 2},
                              "contentChanges": [{"range": {"start": {"line": 1, "character": 14},
                                                            "end": {"line": 1, "character": 15}}, "text": "@@"}]}})
hover = frame({"jsonrpc": "2.0", "id": 2, "method": "textDocument/hover",
               "params": {"textDocument": {"uri": "file:///t"}, "position": {"line": 3, "character": 9}}})
seeds = {
    "framing": init + b"Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}"
               + b"Content-Length: x\r\nX-Orig-Content-Length: 5\r\n\r\n{}" + hover + end,
    "surrogates": init + framed(opened.replace("@@", "\\ud83d")) + framed(edit.replace("@@", "\\udc00x"))
                  + hover + end,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
PY
echo "$(ls "$dir" | wc -l) seeds in $dir"
