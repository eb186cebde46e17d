#!/usr/bin/env bash
# Writes the 1 MiB pieces the benchmarks' documents are repeated from, in the current folder:
# chunk-lf and chunk-crlf (wrapped English text, LF and CR LF line ends) and chunk-utf8 (the same
# with accented Latin, Greek and Cyrillic words). The same seeds give the same bytes every time.
set -euo pipefail
# 1 MiB of text in paragraphs of lines of 40 to 76 characters of the words, drawn with the seed.
chunk() {  # seed, words
  awk -v seed="$1" -v words="$2" 'BEGIN {
    srand(seed)
    n = split(words, word, " ")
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
  }'
}
chunk 3 "the of and health to in is for with that on as by care be are it or from this at an \
which patient blood heart may can should not treatment doctor symptoms children pressure \
infection medicine" >chunk-lf
sed 's/$/\r/' chunk-lf >chunk-crlf
# The same in UTF-8: a word in four of the list is accented, Greek or Cyrillic, some in capitals.
chunk 5 "the of and café to in is crème with that ÉLÈVE as by réaction be are it or été at an \
σύμπτωμα patient ΚΑΡΔΙΆ heart may здоровье should not врач doctor naïve traitement Straße \
pressure infection médecine" >chunk-utf8
