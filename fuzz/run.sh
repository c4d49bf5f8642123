#!/bin/sh
# Runs every fuzz target (or the ones named) for SECONDS each.
#   fuzz/run.sh BUILD_DIR SECONDS [TARGET...]
# Seeds: the first lines of the test fixtures and, where RINGEX_SHARED_DATA
# names the folder of the public data files, of the data files in its real/
# and outside/ folders. New inputs are kept in BUILD_DIR/fuzz-corpus/<target>,
# crashes in BUILD_DIR/fuzz-artifacts; a crash stops the run with a non-zero status.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=$2
shift 2
# The dialogue target's data file stands in the working directory.
cd "$build"
root=$(dirname "$here")
targets=${*:-$(sed -n 's/^set(FUZZ_TARGETS \(.*\))$/\1/p' "$here/CMakeLists.txt")}

mkdir -p "$build/fuzz-artifacts"
seeds=$(mktemp -d "$build/fuzz-seeds.XXXXXX")
trap 'rm -rf "$seeds"' EXIT
mkdir -p "$seeds/files" "$seeds/tucson"
seed() {
  for f; do
    [ -f "$f" ] || continue
    case $f in *.md | *.csv) continue ;; esac
    head -n 40 "$f" > "$seeds/files/$(basename "$f")"
  done
}
seed "$root"/tests/fixtures/*/*
if [ -n "${RINGEX_SHARED_DATA:-}" ]; then
  [ -d "$RINGEX_SHARED_DATA" ] || { echo "RINGEX_SHARED_DATA is no folder: $RINGEX_SHARED_DATA"; exit 1; }
  seed "$RINGEX_SHARED_DATA"/real/* "$RINGEX_SHARED_DATA"/outside/*
fi
mkdir -p "$seeds/valuelayout"
printf '      30(13F6.0)\n  12.5   125  -3.1     0 99999     1     2     3     4     5     6     7     8\n 1 2 3 4\n,5 6\n' \
  > "$seeds/valuelayout/f"
printf '       5( 5 I 4 )\n1234 -12   7  +8 9999\n' > "$seeds/valuelayout/i"
printf '       4(2F5.2)\n 1.25  125\n-1.5     \n' > "$seeds/valuelayout/d"
# The dialogue target's input is what is typed after the file name.
mkdir -p "$seeds/dialogue"
printf '\nn\n1\n2\n3\n\n\nc\ni\n1\n2000\na\nc\n\n\n' > "$seeds/dialogue/insert-at-the-end"
printf '\ny\n2\n1\n\n\ns\n8\n25\n99\nc\nz\n1990\n1995\nc\nd\n1\n1990\nb\nc\n\n\n' > "$seeds/dialogue/zoom-delete"
printf '\nn\n3\n\n\nc\nm\n1001\n1002\nx\nc\ni\n1\n1000\nb\nc\n/\n\n' > "$seeds/dialogue/merge-insert"
printf 'n\nH\n1\nn\n1\n1\n\n\n14\n1900.5\n0\nc\nu\nc\nq\n\n' > "$seeds/dialogue/menu-quit"
for f in "$seeds"/files/*; do
  # The Tucson target's first byte picks the type code: "I" indices, else measurements.
  { printf M; cat "$f"; } > "$seeds/tucson/M-$(basename "$f")"
  { printf I; cat "$f"; } > "$seeds/tucson/I-$(basename "$f")"
done

for t in $targets; do
  corpus=$build/fuzz-corpus/$t
  mkdir -p "$corpus"
  kept=$root/tests/fixtures/fuzz/$t
  [ -d "$kept" ] || kept=
  seed=$seeds/files
  [ -d "$seeds/$t" ] && seed=$seeds/$t
  log=$build/fuzz-artifacts/$t.log
  status=0
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -max_len=8192 -dict="$here/ringex.dict" -print_final_stats=1 \
    -artifact_prefix="$build/fuzz-artifacts/$t-" "$corpus" "$seed" $kept >"$log" 2>&1 ||
    status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$t: ${runs:-?} inputs in ${seconds}s, corpus $(ls "$corpus" | wc -l)"
  if [ "$status" -ne 0 ]; then
    grep -E 'fuzz fault|ERROR|SUMMARY|Test unit written' "$log" || tail -n 30 "$log"
    echo "fuzz_$t found a fault (log: $log)"
    exit 1
  fi
done
