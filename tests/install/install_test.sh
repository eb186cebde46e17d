#!/usr/bin/env bash
# Installs the build into a fresh prefix, and stripped under DESTDIR, and checks that exactly the
# expected files land in place, that the program runs, and that the manual page is the one in
# docs/ and renders without a warning.
# Usage: install_test.sh BUILD_DIR. Exit 77 (skipped) when groff or man is missing.
set -euo pipefail
build=$1
top=$(cd "$(dirname "$0")/../.." && pwd)
for tool in groff man; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

expected="bin/velmorax
share/bash-completion/completions/velmorax
share/doc/velmorax/copyright
share/man/man1/velmorax.1
share/velmorax/HEALTH.TXT
share/zsh/vendor-completions/_velmorax"

cmake --install "$build" --prefix "$tmp/prefix" >/dev/null
DESTDIR=$tmp/destdir cmake --install "$build" --prefix /opt/velmorax --strip >/dev/null
for root in "$tmp/prefix" "$tmp/destdir/opt/velmorax"; do
  installed=$(cd "$root" && find . -type f -printf '%P\n' | sort)
  [ "$installed" = "$expected" ] || fail "$root holds $installed"
  [ -x "$root/bin/velmorax" ] || fail "$root/bin/velmorax is not executable"
  "$root/bin/velmorax" --version | grep -Eq '^velmorax [0-9]+\.[0-9]+\.[0-9]+$' ||
    fail "$root/bin/velmorax does not print its version"
  cmp -s "$root/share/man/man1/velmorax.1" "$top/docs/velmorax.1" ||
    fail "$root/share/man/man1/velmorax.1 is not docs/velmorax.1"
done
[ "$(find "$tmp/destdir" -mindepth 1 -maxdepth 1 -printf '%P')" = opt ] ||
  fail "DESTDIR got files outside its prefix"
sections=$(readelf -SW "$tmp/destdir/opt/velmorax/bin/velmorax")
grep -q '\.symtab' <<<"$sections" && fail "--strip left the symbol table"
grep -q '\.comment' <<<"$sections" && fail "--strip left the .comment section"

page=$tmp/prefix/share/man/man1/velmorax.1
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
echo "installed under a prefix and stripped under DESTDIR: $(tr '\n' ' ' <<<"$expected")"
