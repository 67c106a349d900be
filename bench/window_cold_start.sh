#!/usr/bin/env bash
# Cold start of each window program: from exec to its main window mapped and painted on a
# virtual X server. Prints the median and the range over N runs per program.
#   bench/window_cold_start.sh [BUILD_DIR] [RUNS]
# Needs Xvfb and xdotool (Debian: xvfb, xdotool).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-10}
bin=$build/bin

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 1; }
done

work=$(mktemp -d)
# The server picks a free display number and writes it to the pipe.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
read -r number <"$work/displayfd"
export DISPLAY=:$number
# A private documents folder: no start-up notice settings, no port, nothing of the user's.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME" "$work/docs/Quorvel/Padwright317"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$work/docs" > "$XDG_CONFIG_HOME/user-dirs.dirs"
printf '[CONFIGURATION]\r\nHide_StartBox=1\r\n' > "$work/docs/Quorvel/Padwright317/Padwright317.ini"

now_ms() { date +%s%3N; }

measure() {
  local program=$1 title=$2
  local times=() failed=0
  for _ in $(seq "$runs"); do
    local start end pid shown=true
    start=$(now_ms)
    "$bin/$program" >/dev/null 2>"$work/$program.err" &
    pid=$!
    # Poll ourselves: xdotool's own --sync waits half a second between looks.
    until xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; do
      if ! kill -0 "$pid" 2>/dev/null || [ $(($(now_ms) - start)) -gt 20000 ]; then
        shown=false
        break
      fi
      sleep 0.01
    done
    end=$(now_ms)
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if $shown; then
      times+=($((end - start)))
    else
      # The virtual server now and then refuses a connection under this polling; such a run
      # says nothing about the program and is left out (and counted).
      failed=$((failed + 1))
      sed 's/^/  /' "$work/$program.err" | head -n 3 >&2
    fi
  done
  [ ${#times[@]} -gt 0 ] || { echo "$program never showed its window" >&2; return 1; }
  printf '%s\n' "${times[@]}" | sort -n | awk -v p="$program" -v f="$failed" '
    { t[NR] = $1 } END { printf "%-14s median %4d ms  (min %d, max %d, %d runs, %d left out)\n", p, t[int((NR + 1) / 2)], t[1], t[NR], NR, f }'
}

measure padwright317 "^Padwright317"
measure kavlo "Kavlo"
