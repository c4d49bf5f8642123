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
# A seed written a line at a time: each line ended by a line feed.
line() { printf '%s\n' "$1"; }
# The value layout target's input: the count (columns 1-8) and the layout text,
# then the values.
mkdir -p "$seeds/valuelayout"
{
  line '      30(13F6.0)'  # 30 values, 13 fields of 6 columns a line
  line '  12.5   125  -3.1     0 99999     1     2     3     4     5     6     7     8'  # 13 fields
  line ' 1 2 3 4'          # a short line, numbers a blank apart
  line ',5 6'              # a comma first
} > "$seeds/valuelayout/f"
{
  line '       5( 5 I 4 )'      # 5 whole numbers of 4 columns, blanks inside the layout
  line '1234 -12   7  +8 9999'  # minus and plus signs, and a field past the fifth
} > "$seeds/valuelayout/i"
{
  line '       4(2F5.2)'  # 4 values of two implied decimals, 2 a line
  line ' 1.25  125'       # a written point, and none
  line '-1.5     '        # a sign, and a blank field
} > "$seeds/valuelayout/d"
# The dialogue target's input is what is typed after the file name, one answer
# a line. Its file holds LONG01 (1-2000), SHORT2 (1990-1995) and FOUR03
# (1000-1003), and no plot is drawn: the plot options menu follows each drawing.
mkdir -p "$seeds/dialogue"
{
  line ''      # Tucson measurements: yes
  line n       # no spline
  line 1       # pick LONG01
  line 2       # pick SHORT2
  line 3       # pick FOUR03
  line ''      # end of the selection
  line ''      # HIT RETURN TO CONTINUE: the plot is drawn
  line c       # continue at the plot options menu
  line i       # insert a ring
  line 1       # in pick 1, LONG01
  line 2000    # in its last year
  line a       # the years after it move: LONG01 would end past the table's 2000 years
  line c       # continue at the redrawn plot's menu
  line ''      # no pick: the corrected file is written
  line ''      # Return after the farewell
} > "$seeds/dialogue/insert-at-the-end"
{
  line ''      # Tucson measurements: yes
  line y       # spline
  line 2       # pick SHORT2
  line 1       # pick LONG01
  line ''      # end of the selection
  line ''      # HIT RETURN TO CONTINUE: the plot is drawn
  line s       # save the plot
  line 8       # major ticks x
  line 25      # every 25 years
  line 99      # reset plot options
  line c       # continue at the plot options menu
  line z       # zoom
  line 1990    # from 1990
  line 1995    # to 1995
  line c       # continue at the plot options menu
  line d       # delete a ring
  line 1       # in pick 1, SHORT2
  line 1990    # in 1990
  line b       # the years before it move
  line c       # continue at the redrawn plot's menu
  line ''      # no pick: the corrected file is written
  line ''      # Return after the farewell
} > "$seeds/dialogue/zoom-delete"
{
  line ''      # Tucson measurements: yes
  line n       # no spline
  line 3       # pick FOUR03
  line ''      # end of the selection
  line ''      # HIT RETURN TO CONTINUE: the plot is drawn
  line c       # continue at the plot options menu
  line m       # merge two rings
  line 1001    # no pick of that number: asked again
  line 1002    # nor of that one: asked again
  line x       # no number: asked again
  line c       # nor this
  line i       # nor this
  line 1       # in pick 1, FOUR03
  line 1000    # the first year to merge
  line b       # no year: the two years asked again
  line c       # no year: asked again
  line /       # no year: asked again
  line ''      # an empty line, passed over: the input ends inside the merge
} > "$seeds/dialogue/merge-insert"
{
  line n       # Tucson measurements: no, to the format menu
  line H       # help: the menu again
  line 1       # Tucson measurements
  line n       # no spline
  line 1       # pick LONG01
  line 1       # and again
  line ''      # end of the selection
  line ''      # HIT RETURN TO CONTINUE: the plot is drawn
  line 14      # max. x
  line 1900.5  # 1900.5
  line 0       # replot
  line c       # continue at the plot options menu
  line u       # unzoom
  line c       # continue at the plot options menu
  line q       # quit
  line ''      # Return after the stop
} > "$seeds/dialogue/menu-quit"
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
