#!/usr/bin/env bash
# Two builds of the program on the same search, run by run: an F5 search for a word that occurs
# nowhere, down from the first line and up from the last, until the "Text not found" box shows,
# in a pseudo-terminal (bench/pty_run.py). Each round runs the four (build, direction) pairs in
# an order that rotates from round to round; the first round is reported on its own, beside the
# median of all.
#
#   bench/ab_search.sh PROGRAM_A PROGRAM_B DOCUMENT WORD
#
# DOCUMENT is a file, or crlf-NMB, lf-NMB or utf8-NMB for one generated from bench/chunks.sh
# (N MiB) in a temporary folder. The index is built before the first round, warm in the page
# cache. Environment: ROUNDS (11), CPUS (the processors the programs are pinned to: 5).
set -euo pipefail
[ $# -eq 4 ] || { sed -n '2,/^set/p' "$0" | sed '$d' >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
a=$(realpath "$1")
b=$(realpath "$2")
document=$3
word=$4
rounds=${ROUNDS:-11}
cpus=${CPUS:-5}

work=$(mktemp -d "${TMPDIR:-/tmp}/velmorax-ab.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home"
export HOME=$work/home XDG_CACHE_HOME=$work/home/cache XDG_STATE_HOME=$work/home/state

if [ ! -e "$document" ] && [[ $document =~ ^(crlf|lf|utf8)-([0-9]+)MB$ ]]; then
  (cd "$work" && "$top/bench/chunks.sh")
  for ((i = 0; i < BASH_REMATCH[2]; i++)); do cat "$work/chunk-${BASH_REMATCH[1]}"; done \
    >"$work/$document.txt"
  document=$work/$document.txt
fi
[ -e "${document%.*}.ARI" ] || python3 "$top/bench/pty_run.py" open "$a" "$document" >/dev/null

runs=$work/runs.tsv
steps=("A down" "B down" "A up" "B up")
for ((round = 1; round <= rounds; round++)); do
  for ((k = 0; k < 4; k++)); do
    read -r build direction <<<"${steps[(k + round - 1) % 4]}"
    program=$a
    [ "$build" = B ] && program=$b
    ms=$(python3 "$top/bench/pty_run.py" --cpus "$cpus" search "$program" "$document" "$word" \
      "$direction" | cut -f1)
    printf '%s\t%s\t%s\t%s\n' "$round" "$build" "$direction" "$ms" | tee -a "$runs"
  done
done

echo "A: $a"
echo "B: $b"
echo "$(stat -c %s "$document") bytes, word $word, $rounds rounds on processors $cpus;" \
  "ms: first round / median"
python3 - "$runs" <<'SUMMARY'
import statistics
import sys

runs = {}
for line in open(sys.argv[1]):
    _, build, direction, ms = line.split()
    runs.setdefault((build, direction), []).append(float(ms))
for direction in ("down", "up"):
    a, b = runs[("A", direction)], runs[("B", direction)]
    ratio = statistics.median(b) / statistics.median(a)
    print(f"{direction:4}  A {a[0]:.1f} / {statistics.median(a):.1f}   "
          f"B {b[0]:.1f} / {statistics.median(b):.1f}   B/A {ratio:.3f}")
SUMMARY
