#!/bin/sh
# The playground's benchmark (not a test):  sh bench/web.sh
# builds the site (tools/web.sh) and the native in-process benchmark
# (bench/inprocess.sh, 3000 checks, timed before and after), then reports the time from load to
# the first verdict, from a keystroke to updated underlines on the library
# bench text (median over 100 edits), one WebAssembly check against one
# native in-process check, the bytes the page's files take on the wire as
# web/serve.mjs sends them, and the gzipped sizes of the site and of the
# single file; then the WebAssembly check with its explanations and JSON
# record against the size of the text, 1x to 32x the library text, in Node
# (bench/webscale.mjs, which fails over 1.2 x 8 the time of 4x at 32x).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
sh "$root/tools/web.sh" >/dev/null
native() {
  BENCH_DIR="$root/build-web/bench" sh "$here/inprocess.sh" 3000 2>/dev/null |
    sed -n 's/^one in-process check: median \([0-9.]*\) us.*/\1/p'
}
# the native check is timed just before and just after the browser, whose
# figure is compared with their mean: a busy machine moves both
before=$(native)
node "$here/web.mjs" "$root/build-web" > "$root/build-web/bench/web.txt"
after=$(native)
sed "s/@NATIVE@/$before and $after us/; s/@RATIO@/$(echo "$before $after" | awk -v w="$(cat "$root/build-web/bench/wasm.us")" '{printf "%.2f", w / (($1 + $2) / 2)}')/" \
  "$root/build-web/bench/web.txt"
site=0
for f in index.html main.js worker.js quorweb.wasm; do
  n=$(gzip -9c "$root/build-web/$f" | wc -c)
  echo "gzipped: $f $n bytes"
  site=$((site + n))
done
echo "gzipped: the site $site bytes, the single file quorliand.html $(gzip -9c "$root/build-web/quorliand.html" | wc -c) bytes"
node "$here/webscale.mjs" "$root/build-web/cmake/web/wasm/quorweb.js"
