#!/usr/bin/env bash
# Measures fmrtool preview in the terminal (tmux, a server of its own): the time from a save of
# the template's source to the new heading on the terminal, TRIES times, with the least, the
# median and the most. The goal is a fifth of a second. The times include tmux's capture, read
# every 5 ms.
#
#   bench/preview_bench.sh BUILD_DIR [TRIES]
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: preview_bench.sh BUILD_DIR [TRIES]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
tries=${2:-10}
fmrtool=$build/src/tools/fmrtool/fmrtool
[ -x "$fmrtool" ] || { echo "missing $fmrtool" >&2; exit 1; }
command -v tmux > /dev/null || { echo "missing tmux (scripts/install-deps)" >&2; exit 1; }

work=$(mktemp -d)
socket=fm-preview-bench-$$
trap 'tmux -L "$socket" kill-server 2> /dev/null; rm -rf "$work"' EXIT
"$fmrtool" new "$work/drill" > /dev/null
src=$work/drill/DRILL.fms
printf 'set -g status off\nset -g escape-time 0\n' > "$work/tmux.conf"
tmux -L "$socket" -f "$work/tmux.conf" new-session -d -s b -x 100 -y 30 \
  "env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color '$fmrtool' preview '$src' --ui terminal --data '$build/home' 2> /dev/null; sleep 60"
shows() { tmux -L "$socket" capture-pane -p -t b | grep -qF -- "$1"; }
until shows "MY DRILL:"; do sleep 0.05; done
times=()
for i in $(seq 1 "$tries"); do
  start=$(date +%s%N)
  sed -i "s/^| \*MY DRILL: [A-Z0-9 ]*\*\$/| *MY DRILL: SAVE $i*/" "$src"
  until shows "MY DRILL: SAVE $i"; do sleep 0.005; done
  times+=($(( ($(date +%s%N) - start) / 1000000 )))
  sleep 0.3
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "preview: save to redraw ${sorted[0]} / ${sorted[$((tries / 2))]} / ${sorted[$((tries - 1))]} ms (least / median / most of $tries)"
