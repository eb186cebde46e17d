#!/usr/bin/env bash
# What the reader costs in a real terminal, side by side with less on the same document:
#  - bytes sent to the terminal for 100 Down keys and for 10 PgDn keys at 80 x 25, beside less -S -M
#    (whose long prompt, like the status line, shows the position after every move), with the
#    terminal description of TERM (xterm-256color unless set);
#  - peak memory (maximum resident set) of a whole run on a 1 MB and a 1 GB document.
# Usage: [TERM_FOR_BENCH=screen] bench/terminal.sh [build-dir]   (needs tmux, less, /usr/bin/time)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
reader=$build/velmorax
work=$(mktemp -d)
sock=velmorax-bench-$$
trap 'tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LANG=C.UTF-8 TERM=${TERM_FOR_BENCH:-xterm-256color}

# Lines of 40..78 characters of varied text, CR LF ended, until the file has $2 bytes.
make_document() {
  python3 - "$1" "$2" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2])
words = ("heart lung blood pressure sleep water exercise doctor fever rest diet salt sugar "
         "vitamin bone skin muscle nerve breath pulse liver kidney").split()
rnd = random.Random(7)
line = []
with open(path, "wb") as out:
    block = []
    written = 0
    while written < size:
        text = " ".join(rnd.choice(words) for _ in range(rnd.randint(6, 12)))[:78] + "\r\n"
        block.append(text)
        written += len(text)
        if len(block) == 4096:
            out.write("".join(block).encode()); block = []
    out.write("".join(block).encode())
PY
}

session() { tmux -L "$sock" -f /dev/null "$@"; }

# Waits until the pane shows $1.
wait_for() {
  for _ in $(seq 1 600); do
    session capture-pane -p -t bench 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "timed out waiting for: $1" >&2
  return 1
}

# Bytes the program sends while it handles $2 presses of key $3; $1 is the command, $4 what the
# screen shows once it is up.
bytes_for() {
  local command=$1 count=$2 key=$3 ready=$4 out=$work/pipe.out
  # tmux gives its panes a TERM of its own; the command gets the one measured.
  session new-session -d -s bench -x 80 -y 25 "env TERM=$TERM $command"
  wait_for "$ready"
  sleep 0.3
  : > "$out"
  session pipe-pane -o -t bench "cat >> $out"
  for _ in $(seq 1 "$count"); do
    session send-keys -t bench "$key"
    sleep 0.02
  done
  sleep 0.5
  session pipe-pane -t bench
  session kill-session -t bench
  wc -c < "$out"
}

small=$work/SMALL.TXT
make_document "$small" 1000000
"$reader" --version >/dev/null
echo "== bytes sent to the terminal at 80 x 25 (1 MB document, TERM=$TERM)"
printf '%-12s %12s %12s %8s\n' keys velmorax "less -S -M" ratio
for case in "100 Down" "10 NPage"; do
  set -- $case
  ours=$(bytes_for "$reader $small -Q" "$1" "$2" "ESC for Menu")
  theirs=$(bytes_for "less -S -M $small" "$1" "$2" "heart")
  printf '%-12s %12d %12d %8.2f\n' "$1 $2" "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { print a / b }')"
done

echo "== peak memory of a whole run (open, 10 PgDn, End, quit)"
big=$work/BIG.TXT
make_document "$big" 1000000000
for doc in "$small" "$big"; do
  rm -f "${doc%.TXT}.ARI" "${doc%.TXT}.ARD"
  session new-session -d -s bench -x 80 -y 25 \
    "/usr/bin/time -f %M -o $work/rss $reader $doc -Q; sleep 30"
  wait_for "ESC for Menu"
  for _ in $(seq 1 10); do session send-keys -t bench NPage; done
  session send-keys -t bench End
  sleep 0.5
  session send-keys -t bench M-x
  sleep 0.5
  session send-keys -t bench x
  for _ in $(seq 1 100); do [ -s "$work/rss" ] && break; sleep 0.1; done
  session kill-session -t bench
  printf '%-8s %10s KiB\n' "$(du -h "$doc" | cut -f1)" "$(cat "$work/rss")"
  rm -f "$work/rss"
done
