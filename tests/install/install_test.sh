#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that the program, its manual page and the
# sample document land in place and that the manual page renders without a warning.
# Usage: install_test.sh BUILD_DIR. Exit 77 (skipped) when groff or man is missing.
set -euo pipefail
build=$1
for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$tmp" >/dev/null
for f in bin/velmorax share/man/man1/velmorax.1 share/velmorax/HEALTH.TXT; do
  [ -f "$tmp/$f" ] || fail "$f was not installed"
done
[ -x "$tmp/bin/velmorax" ] || fail "bin/velmorax is not executable"
"$tmp/bin/velmorax" --version | grep -Eq '^velmorax [0-9]+\.[0-9]+\.[0-9]+$' ||
  fail "the installed program does not print its version"

page=$tmp/share/man/man1/velmorax.1
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
# man itself, as a reader would call it, in a UTF-8 and in a plain ASCII locale.
for locale in C.UTF-8 C; do
  rendered=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>"$tmp/stderr")
  [ ! -s "$tmp/stderr" ] || fail "man -l ($locale) warns: $(cat "$tmp/stderr")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS MENUS FILES "EXIT STATUS" NOTES EXAMPLES; do
    grep -q "^$section" <<<"$rendered" || fail "man -l ($locale) shows no $section section"
  done
done
# The ASCII rendering counts one byte per column.
wide=$(awk 'length > 80' <<<"$rendered")
[ -z "$wide" ] || fail "man -l has lines wider than 80 columns: $wide"
echo "installed and rendered: bin/velmorax, share/man/man1/velmorax.1, share/velmorax/HEALTH.TXT"
