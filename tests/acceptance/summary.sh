#!/bin/sh
# Prints the acceptance suite's summary from the outcomes its scenarios recorded in the directory
# given, with the failed ones named; nothing when no scenario ran.
results=$1
[ -d "$results" ] || exit 0
passed=0 failed=0 skipped=0
for file in "$results"/*; do
  case $(cat "$file") in
    passed) passed=$((passed + 1)) ;;
    skipped) skipped=$((skipped + 1)) ;;
    *) failed=$((failed + 1)); echo "acceptance: failed ${file##*/}" ;;
  esac
done
echo "acceptance: $passed passed, $failed failed, $skipped skipped"
