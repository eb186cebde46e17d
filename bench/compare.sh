#!/usr/bin/env bash
# The whole program beside its peers, in a pseudo-terminal (bench/pty_run.py), run by run:
#  - the index build: opening a document without an index minus opening it with one, beside
#    `wc -l` and beside bench/build_floor.cc (the least a build can cost: threads over slices,
#    one a processor of the set, reading with pread and writing the same index);
#  - an F5 search for a word that occurs nowhere, from the first line down and from the last line
#    up, until the "Text not found" box shows, beside `LC_ALL=C grep -c -i -F` for the same word
#    and, where it is installed (apt-get install ripgrep), `rg -c -i -F`;
#  - on every core, on four (taskset -c 0-3) and on one (taskset -c 0), the peers pinned alike
#    (CORES_ALL, CORES4 and CORE1 name other processors, e.g. to keep clear of other work);
#  - an F5 search of a UTF-8 document (accented Latin, Greek and Cyrillic words among the others)
#    for an accented word that occurs nowhere in any case, beside `LC_ALL=C.UTF-8 grep -c -i -F`;
#  - the peak resident memory of open, End, a search and a build on the 1 GB document, beside
#    less -S, of building the index of a 2 GiB - 1 document beside opening it, and of
#    bench/runtime_floor.cc (the C++ runtime, terminfo and the locale, nothing else).
# Each round runs the program and its peers in turn, in an order that rotates from round to
# round; the first round is reported on its own, beside the median of all. Documents of wrapped
# text (54 bytes a line on average) are generated in a temporary directory, warm in the page
# cache. The summary names the processors of each set, the load average before and after, and
# the command that made it.
#
#   bench/compare.sh [build-dir [out-dir]]   (default: build-bench beside the sources, and its
#                                             bench-results folder)
#
# Environment: ROUNDS (7), WORD (interpretation: 14 letters, each of them common in the
# documents, the word itself in none), UTF8_WORD (réinterprétation: 16 characters, 18 bytes, its
# letters and its é common in the UTF-8 document), SIZES_MB (50 200 500 1000), HUGE=0 to leave
# out the 2 GiB - 1 document, CORES_ALL (every core, unpinned), CORES4 (0-3), CORE1 (0). out-dir
# gets runs.tsv (every run), speed.tsv (time against document size,
# the columns bench/chart.py draws) and summary.md (the tables).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$top/build-bench}")
out=${2:-$build/bench-results}
rounds=${ROUNDS:-7}
word=${WORD:-interpretation}
utf8_word=${UTF8_WORD:-réinterprétation}
sizes=${SIZES_MB:-50 200 500 1000}
huge=${HUGE:-1}
cores_all=${CORES_ALL:-all}
cores4=${CORES4:-0-3}
core1=${CORE1:-0}
command_line="$(for v in ROUNDS WORD UTF8_WORD SIZES_MB HUGE CORES_ALL CORES4 CORE1; do
  [ -z "${!v:-}" ] || printf '%s=%q ' "$v" "${!v}"; done)bench/compare.sh $*"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DVELMORAX_BENCH=ON >/dev/null
cmake --build "$build" --target velmorax velmorax_build_floor velmorax_runtime_floor >/dev/null
program=$build/velmorax
floor=$build/bench/velmorax_build_floor
rg=$(command -v rg || true)
driver=$top/bench/pty_run.py
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/velmorax-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p home
export HOME=$work/home XDG_CACHE_HOME=$work/home/cache XDG_STATE_HOME=$work/home/state
export LANG=C.UTF-8

"$top/bench/chunks.sh"  # chunk-lf, chunk-crlf, chunk-utf8
repeat() {  # chunk, count, output
  for ((i = 0; i < $2; i++)); do cat "$1"; done >"$3"
}
if grep -qi -- "$word" chunk-lf; then
  echo "the word $word occurs in the documents" >&2
  exit 1
fi
if LC_ALL=C.UTF-8 grep -qi -- "$utf8_word" chunk-utf8; then
  echo "the word $utf8_word occurs in the UTF-8 document" >&2
  exit 1
fi

run() { python3 "$driver" "$@"; }  # prints milliseconds, peak KiB
# The arguments after the first, rotated by the first: the order of a round's runs.
rotate() {
  local by=$1 i k
  shift
  for ((i = 0; i < $#; i++)); do
    k=$(((i + by) % $# + 1))
    echo "${!k}"
  done
}
# The processors of a set: every one this script may use, or a taskset list.
processors() {
  if [ "$1" = all ]; then nproc; else taskset -c "$1" nproc; fi
}
ms() { run "$@" | cut -f1; }
index_of() { echo "${1%.txt}.ARI"; }

printf 'document\tbytes\tlines\tcores\twork\tround\tvelmorax_ms\tpeer\tpeer_ms\n' >"$out/runs.tsv"

# One round of the build: wc -l, the floor, the open without an index, the open with one, in an
# order that rotates with the round. The build is the difference of the two opens.
build_round() {  # document, cores (all or a taskset list), round
  local doc=$1 cores=$2 round=$3 pin=() no_index="" with_index="" wc_ms="" floor_ms="" step
  [ "$cores" = all ] || pin=(--cpus "$cores")
  for step in $(rotate "$round" wc floor bare indexed); do
    case $step in
      wc) wc_ms=$(ms "${pin[@]}" time wc -l "$doc") ;;
      floor) rm -f floor.ARI
             floor_ms=$(ms "${pin[@]}" time "$floor" "$doc" floor.ARI "$(processors "$cores")") ;;
      bare) rm -f "$(index_of "$doc")"; no_index=$(ms "${pin[@]}" open "$program" "$doc") ;;
      indexed) [ -e "$(index_of "$doc")" ] || run open "$program" "$doc" >/dev/null
               with_index=$(ms "${pin[@]}" open "$program" "$doc") ;;
    esac
  done
  cmp -s floor.ARI "$(index_of "$doc")" || { echo "the floor's index differs from the program's" >&2; exit 1; }
  local build
  build=$(awk -v a="$no_index" -v b="$with_index" 'BEGIN { printf "%.1f", a - b }')
  for peer in "wc -l:$wc_ms" "floor:$floor_ms"; do
    printf '%s\t%s\t%s\t%s\tbuild\t%s\t%s\t%s\t%s\n' "$doc" "$(stat -c %s "$doc")" \
      "$(wc -l <"$doc")" "$cores" "$round" "$build" "${peer%%:*}" "${peer#*:}" >>"$out/runs.tsv"
  done
}

# One round of the search: grep, rg (where installed), the search down from line 1 and the search
# up from the end, in an order that rotates with the round.
search_round() {  # document, cores, round, word, grep's locale
  local doc=$1 cores=$2 round=$3 word=$4 locale=$5 pin=() down="" up="" grep_ms="" rg_ms="" step
  [ "$cores" = all ] || pin=(--cpus "$cores")
  [ -e "$(index_of "$doc")" ] || run open "$program" "$doc" >/dev/null
  for step in $(rotate "$round" grep ${rg:+rg} down up); do
    case $step in
      grep) grep_ms=$(LC_ALL=$locale ms "${pin[@]}" time grep -c -i -F "$word" "$doc") ;;
      rg) rg_ms=$(ms "${pin[@]}" time "$rg" -c -i -F "$word" "$doc") ;;
      down) down=$(ms "${pin[@]}" search "$program" "$doc" "$word" down) ;;
      up) up=$(ms "${pin[@]}" search "$program" "$doc" "$word" up) ;;
    esac
  done
  for kind in down up; do
    local value=$down
    [ $kind = up ] && value=$up
    for peer in "LC_ALL=$locale grep -c -i -F:$grep_ms" ${rg:+"rg -c -i -F:$rg_ms"}; do
      printf '%s\t%s\t%s\t%s\tsearch %s\t%s\t%s\t%s\t%s\n' "$doc" "$(stat -c %s "$doc")" \
        "$(wc -l <"$doc")" "$cores" "$kind" "$round" "$value" "${peer%%:*}" "${peer#*:}" \
        >>"$out/runs.tsv"
    done
  done
}

measure() {  # document, core sets...
  local doc=$1 cores round
  shift
  for cores in "$@"; do
    for ((round = 1; round <= rounds; round++)); do
      build_round "$doc" "$cores" "$round"
      search_round "$doc" "$cores" "$round" "$word" C
    done
  done
}

measure_utf8_search() {  # document, core sets...
  local doc=$1 cores round
  shift
  for cores in "$@"; do
    for ((round = 1; round <= rounds; round++)); do
      search_round "$doc" "$cores" "$round" "$utf8_word" C.UTF-8
    done
  done
}

repeat chunk-lf 200 lf-200MB.txt
measure lf-200MB.txt "$cores_all"
rm lf-200MB.txt lf-200MB.ARI
repeat chunk-utf8 200 utf8-200MB.txt
measure_utf8_search utf8-200MB.txt "$cores_all" "$cores4" "$core1"
rm utf8-200MB.txt utf8-200MB.ARI
for size in $sizes; do
  repeat chunk-crlf "$size" "crlf-${size}MB.txt"
  if [ "$size" = 200 ] || [ "$size" = 1000 ]; then
    measure "crlf-${size}MB.txt" "$cores_all" "$cores4" "$core1"
  else
    measure "crlf-${size}MB.txt" "$cores_all"
  fi
  [ "$size" = 1000 ] || rm "crlf-${size}MB.txt" "crlf-${size}MB.ARI"
done

# Peak resident memory on the 1 GB document, beside less, on the processors of every core.
memory=$out/memory.tsv
printf 'what\tvelmorax_kib\tless_kib\n' >"$memory"
big=crlf-1000MB.txt
pin_all=()
[ "$cores_all" = all ] || pin_all=(--cpus "$cores_all")
peak() { run "${pin_all[@]}" "$@" | cut -f2; }
if [ -e "$big" ]; then
  [ -e "$(index_of $big)" ] || run open "$program" "$big" >/dev/null
  printf '1 GB: open, End\t%s\t%s\n' "$(peak end "$program" $big)" "$(peak less $big end)" >>"$memory"
  printf '1 GB: open, search for %s\t%s\t%s\n' "$word" "$(peak search "$program" $big "$word" down)" \
    "$(peak less $big "$word")" >>"$memory"
  rm -f "$(index_of $big)"
  printf '1 GB: open with the index built\t%s\t\n' "$(peak open "$program" $big)" >>"$memory"
  rm -f $big "$(index_of $big)"
fi
printf 'the floor of a C++ terminal program (bench/runtime_floor.cc)\t%s\t\n' \
  "$(TERM=xterm-256color "$build/bench/velmorax_runtime_floor")" >>"$memory"
if [ "$huge" != 0 ]; then
  repeat chunk-crlf 2048 huge.txt
  truncate -s $((2 ** 31 - 1)) huge.txt
  printf 'open 2 GiB - 1 with the index built\t%s\t\n' "$(peak open "$program" huge.txt)" >>"$memory"
  printf 'open 2 GiB - 1 with its index\t%s\t\n' "$(peak open "$program" huge.txt)" >>"$memory"
  rm -f huge.txt huge.ARI
fi

# The tables: first round and median of all, and the ratio of the medians.
machine="$(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo), $(nproc --all) processors, Linux $(uname -r)"
set_of() {  # a core set as the summary names it
  if [ "$1" = all ]; then echo "all: every processor ($(taskset -pc $$ | sed 's/.*: //'))"; else echo "taskset -c $1"; fi
}
{
  echo "Command: \`$command_line\`"
  echo
  echo "Machine: $machine; $(findmnt -no FSTYPE -T "$work") in $(dirname "$work"); warm page cache."
  echo "Processors: every core $(set_of "$cores_all"); four $(set_of "$cores4"); one $(set_of "$core1")."
  echo "$rounds rounds, the program and its peers in turn; load average before $load_before, after $(cut -d' ' -f1-3 /proc/loadavg)."
  echo "Word: $word (${#word} letters); in the UTF-8 document: $utf8_word (${#utf8_word} characters, $(printf %s "$utf8_word" | wc -c) bytes)."
  echo "Times in ms: first round / median of all."
  echo
  echo "| Document | Cores | Work | velmorax | peer | ratio of medians |"
  echo "|---|---|---|---|---|---|"
  awk -F'\t' 'NR > 1 {
      key = $1 "\t" $4 "\t" $5 "\t" $8
      if (!(key in first_ours)) { order[++n] = key; first_ours[key] = $7; first_peer[key] = $9 }
      ours[key] = ours[key] " " $7; peer[key] = peer[key] " " $9
    }
    function median(list,   v, k, i, j, t) {
      k = split(list, v, " ")
      for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
      return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
    }
    END {
      for (i = 1; i <= n; i++) {
        split(order[i], part, "\t")
        cores = part[2] == "all" ? "all" : part[2] == all ? "all (" all ")" : \
                part[2] == one ? "1 (" one ")" : "4 (" part[2] ")"
        mo = median(ours[order[i]]); mp = median(peer[order[i]])
        printf "| %s | %s | %s | %.1f / %.1f | `%s` %.1f / %.1f | %.2f |\n", part[1], cores, part[3],
               first_ours[order[i]], mo, part[4], first_peer[order[i]], mp, mo / mp
      }
    }' all="$cores_all" one="$core1" "$out/runs.tsv"
  echo
  echo "| Peak resident memory (KiB) | velmorax | less -S |"
  echo "|---|---|---|"
  awk -F'\t' 'NR > 1 { printf "| %s | %s | %s |\n", $1, $2, ($3 == "" ? "-" : $3) }' "$memory"
} >"$out/summary.md"

# Time against size on every core (medians), in the columns bench/chart.py reads.
awk -F'\t' -v all="$cores_all" 'NR > 1 && $4 == all && $1 ~ /^crlf-/ && $8 ~ /^(wc|LC_ALL)/ {
    size[$1] = $2 / 1e6
    if ($5 == "build") { build[$1] = build[$1] " " $7; wc[$1] = wc[$1] " " $9 }
    if ($5 == "search down") { search[$1] = search[$1] " " $7; grep_ms[$1] = grep_ms[$1] " " $9 }
  }
  function median(list,   v, k, i, j, t) {
    k = split(list, v, " ")
    for (i = 1; i <= k; i++) for (j = i + 1; j <= k; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
    return k % 2 ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
  }
  END {
    print "# bench/compare.sh: the whole program in a pseudo-terminal, medians of rounds on every core"
    print "size_mb\tbuild_ms\twc_ms\tsearch_ms\tgrep_ms"
    for (d in size) printf "%.1f\t%.1f\t%.1f\t%.1f\t%.1f\n", size[d], median(build[d]), median(wc[d]),
                          median(search[d]), median(grep_ms[d]) | "sort -n"
  }' "$out/runs.tsv" >"$out/speed.tsv"

cat "$out/summary.md"
echo
echo "Every run: $out/runs.tsv; time against size: $out/speed.tsv"
