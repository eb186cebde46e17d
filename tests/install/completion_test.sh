#!/usr/bin/env bash
# Completes velmorax command lines in a folder of documents and other files, as a Tab does: in
# bash, with the completion loaded into a shell without start-up files; in zsh, in an interactive
# shell on a pseudo-terminal. Usage: completion_test.sh bash|zsh COMPLETION_DIR
# Exit 77 (skipped) when zsh is missing.
set -euo pipefail
shell=$1
completion=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
command -v "$shell" >/dev/null || { echo "skipped: $shell is not installed"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/docs/subdir"
touch "$tmp/docs/"{A.TXT,B.DOC,c.txt,"d e.Txt",notes,setup.cfg}

# The offers for the words typed (the last one, maybe empty, is being completed), one a line.
offers() {
  cd "$tmp/docs"
  if [ "$shell" = bash ]; then
    env -i HOME="$tmp" PATH="$PATH" bash --norc --noprofile -c '
      source "$1/velmorax.bash" || exit 2
      read -ra COMP_WORDS <<<"$2"
      [[ $2 == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMP_LINE=$2
      COMP_POINT=${#COMP_LINE}
      _velmorax velmorax "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s\n" "${COMPREPLY[@]}"' _ "$completion" "$1"
  else
    # zsh quotes a space in a name; the table spells it plainly.
    env -i HOME="$tmp" PATH="$PATH" zsh -f "$here/zsh_complete.zsh" "$completion" "$1" |
      sed 's/\\ / /g'
  fi
}

# Each case: the words typed | the offers, sorted, a space inside a name shown as _.
cases=(
  "velmorax |A.TXT B.DOC c.txt d_e.Txt subdir"
  "velmorax c|c.txt"
  "velmorax d|d_e.Txt"
  "velmorax n|notes"
  "velmorax s|subdir"
  "velmorax se|setup.cfg"
  "velmorax x|"
  "velmorax -|- --help --version"
  "velmorax --v|--version"
  "velmorax A.TXT -|-B -L -Q -W"
  "velmorax A.TXT -Q -L|-L"
)
# Options after the document without a - typed: bash offers them, zsh leaves options to a word
# that begins with - (its prefix-needed style).
[ "$shell" = bash ] && cases+=("velmorax A.TXT |-B -L -Q -W")
failures=0
for case in "${cases[@]}"; do
  words=${case%%|*}
  want=${case#*|}
  got=$(offers "$words" | grep -v '^$' | tr ' ' _ | sort | paste -sd ' ' || true)
  if [ "$got" != "$want" ]; then
    echo "FAIL: $shell: '$words' offers '$got', not '$want'" >&2
    failures=$((failures + 1))
  fi
done
if [ "$shell" = bash ]; then
  registered=$(bash --norc --noprofile -c 'source "$1/velmorax.bash" && complete -p velmorax' _ \
                 "$completion")
  [ "$registered" = "complete -F _velmorax velmorax" ] ||
    { echo "FAIL: complete -p velmorax says '$registered'" >&2; failures=$((failures + 1)); }
fi
[ "$failures" -eq 0 ] || exit 1
echo "completion: $shell offers as expected on ${#cases[@]} command lines"
