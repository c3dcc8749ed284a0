# Sourced by the benchmark scripts: sets here (bench/), root and dir
# ($BENCH_DIR, default /tmp/quorliand-bench), and builds the targets given
# to `release` in the release build $dir/build.
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
dir=${BENCH_DIR:-/tmp/quorliand-bench}
mkdir -p "$dir"

release() {
  cmake -S "$root" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$dir/build" -j4 --target "$@" >/dev/null
}
