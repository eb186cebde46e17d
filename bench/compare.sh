#!/usr/bin/env bash
# Generates documents in a temporary directory, runs the document benchmarks on them and prints
# the figures side by side: the index build against `wc -l` on the same file, the open with a
# current index for a small and a large document, and the rates of FetchLine on random lines and
# of a forward scan. Everything runs on a warm page cache; the generated files are removed.
#
#   bench/compare.sh [build-dir]      (default: build-bench beside the sources)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-bench}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORAX_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target velmorax_bench >/dev/null
bench=$build/bench/velmorax_bench

work=$(mktemp -d "${TMPDIR:-/tmp}/velmorax-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# 1 MiB of text in paragraphs of lines of 40 to 76 characters, repeated to each size.
awk 'BEGIN {
  srand(3)
  n = split("the of and health to in is for with that on as by care be are it or from this " \
            "at an which patient blood heart may can should not treatment doctor symptoms " \
            "children pressure infection medicine", word, " ")
  while (size < 1048576) {
    lines = 3 + int(rand() * 10)
    for (l = 0; l < lines; l++) {
      line = word[int(rand() * n) + 1]
      width = 40 + int(rand() * 36)
      while (length(line) < width) line = line " " word[int(rand() * n) + 1]
      print line
      size += length(line) + 1
    }
    print ""
    size += 1
  }
}' >chunk-lf
sed 's/$/\r/' chunk-lf >chunk-crlf
repeat() {  # chunk, count, output
  for ((i = 0; i < $2; i++)); do cat "$1"; done >"$3"
}
repeat chunk-crlf 200 crlf-200MB.txt
repeat chunk-lf 200 lf-200MB.txt
repeat chunk-crlf 1 crlf-1MB.txt
repeat chunk-crlf 1000 crlf-1GB.txt

filter='^((build|wc)/(crlf|lf)-200MB|open/crlf-1(MB|GB)|(fetch|scan)/crlf-1GB)[.]txt'
"$bench" --benchmark_filter="$filter" --benchmark_format=csv \
  crlf-200MB.txt lf-200MB.txt crlf-1MB.txt crlf-1GB.txt 2>/dev/null >results.csv

echo "Document store on $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)," \
  "$(stat -f -c %T "$work") in $(dirname "$work"), warm page cache"
awk -F, '
  function ms(v, unit) { return unit == "ns" ? v / 1e6 : unit == "us" ? v / 1e3 : unit == "s" ? v * 1e3 : v }
  NR > 1 {
    gsub(/"/, "", $1)
    split($1, part, "/")
    kind = part[1]; doc = part[2]
    real[kind, doc] = ms($3, $5); cpu[kind, doc] = ms($4, $5); items[kind, doc] = $7
    if ($9 == "true") failed = failed " " $1
  }
  END {
    print ""
    print "Index build against wc -l on the same file (build includes writing the index and renaming it into place)"
    printf "%-16s %10s %10s %7s %11s %7s\n", "document", "wc -l", "build", "ratio", "build CPU", "ratio"
    split("crlf-200MB.txt lf-200MB.txt", docs, " ")
    for (i = 1; i <= 2; i++) {
      d = docs[i]
      printf "%-16s %7.1f ms %7.1f ms %6.2fx %8.1f ms %6.2fx\n", d, real["wc", d], real["build", d],
             real["build", d] / real["wc", d], cpu["build", d], cpu["build", d] / real["wc", d]
    }
    print ""
    print "Open with a current index (freshness check, open, line count)"
    printf "%-16s %8.1f us\n", "crlf-1MB.txt", real["open", "crlf-1MB.txt"] * 1e3
    printf "%-16s %8.1f us\n", "crlf-1GB.txt", real["open", "crlf-1GB.txt"] * 1e3
    print ""
    print "Lines of crlf-1GB.txt"
    printf "%-28s %12.0f lines/s\n", "FetchLine, random lines", items["fetch", "crlf-1GB.txt"]
    printf "%-28s %12.0f lines/s\n", "LineScanner, every line", items["scan", "crlf-1GB.txt"]
    if (failed != "") print "\nFailed:" failed
  }' results.csv

# ---- Text search against grep (bench/search_bench.cc) -------------------------------------
# A Global search for a word that occurs nowhere in the 200 MB documents, beside
# `grep -c -i -F` for the same word on the same file.
cmake --build "$build" --target velmorax_search_bench >/dev/null
"$build/bench/velmorax_search_bench" --benchmark_format=csv \
  zygote crlf-200MB.txt lf-200MB.txt 2>/dev/null >search.csv
awk -F, '
  function ms(v, unit) { return unit == "ns" ? v / 1e6 : unit == "us" ? v / 1e3 : unit == "s" ? v * 1e3 : v }
  NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); column[$i] = i } }
  NR > 1 {
    gsub(/"/, "", $1)
    split($1, part, "/")
    real[part[1], part[2]] = ms($3, $5)
    if ("presents" in column) presents[part[1], part[2]] = $column["presents"]
    if ($9 == "true") failed = failed " " $1
  }
  END {
    print ""
    print "Search for a word that occurs nowhere, against grep -c -i -F"
    printf "%-16s %9s %9s %7s %9s\n", "document", "grep", "search", "ratio", "presents"
    split("crlf-200MB.txt lf-200MB.txt", docs, " ")
    for (i = 1; i <= 2; i++) {
      d = docs[i]
      printf "%-16s %6.0f ms %6.0f ms %6.2fx %9.0f\n", d, real["grep", d], real["search", d],
             real["search", d] / real["grep", d], presents["search", d]
    }
    if (failed != "") print "\nFailed:" failed
  }' search.csv
