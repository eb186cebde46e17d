#!/usr/bin/env bash
# Writes the 1 MiB pieces the benchmarks' documents are repeated from, in the current folder:
# chunk-lf and chunk-crlf (wrapped English text, LF and CR LF line ends) and chunk-utf8 (the same
# with accented Latin, Greek and Cyrillic words), and with UNIQUE_MB a document that repeats
# nothing (below). The same seeds give the same bytes every time.
set -euo pipefail
# Text in paragraphs of lines of 40 to 76 characters of the words, drawn with the seed: 1 MiB of
# it (or bytes), each line ended by an LF (or end).
chunk() {  # seed, words[, bytes[, end]]
  awk -v seed="$1" -v words="$2" -v bytes="${3:-1048576}" -v end="${4:-\n}" 'BEGIN {
    srand(seed)
    n = split(words, word, " ")
    while (size < bytes) {
      lines = 3 + int(rand() * 10)
      for (l = 0; l < lines; l++) {
        line = word[int(rand() * n) + 1]
        width = 40 + int(rand() * 36)
        while (length(line) < width) line = line " " word[int(rand() * n) + 1]
        printf "%s%s", line, end
        size += length(line) + length(end)
      }
      printf "%s", end
      size += length(end)
    }
  }'
}
english="the of and health to in is for with that on as by care be are it or from this at an \
which patient blood heart may can should not treatment doctor symptoms children pressure \
infection medicine"
chunk 3 "$english" >chunk-lf
sed 's/$/\r/' chunk-lf >chunk-crlf
# The same in UTF-8: a word in four of the list is accented, Greek or Cyrillic, some in capitals.
chunk 5 "the of and café to in is crème with that ÉLÈVE as by réaction be are it or été at an \
σύμπτωμα patient ΚΑΡΔΙΆ heart may здоровье should not врач doctor naïve traitement Straße \
pressure infection médecine" >chunk-utf8
# With UNIQUE_MB set, also unique-NMB.txt: that many MiB of the English text with CR LF line ends,
# drawn with one seed, nothing in it repeated piece by piece.
if [ -n "${UNIQUE_MB:-}" ]; then
  chunk 7 "$english" $((UNIQUE_MB * 1048576)) '\r\n' >"unique-${UNIQUE_MB}MB.txt"
fi
