#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A full user image (5020 bytes) downloaded by kavlo-cli and by the kavlo window (started
# with the file, it identifies, downloads and closes itself, as when the editor starts it),
# against brontel-sim. Runs alternate (CLI, window, CLI, window...); each is timed as a whole
# process and divided by its floor: the time the protocol itself prescribes for it
# (download_floor: identification and download on the virtual clock; the window adds its
# 1000 ms and 500 ms start-up timers). The window's figure is also divided by the CLI run
# just before it.
#   bench/wire_speed.sh [BUILD_DIR] [PAIRS]
# Needs Xvfb for the window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
pairs=${2:-3}
bin=$build/bin

command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }
source "$top/bench/bench_env.sh"
make_full_image
start_sim
cli_floor=$(floor_ms cli)
window_floor=$(floor_ms window)

mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/displayfd" >/dev/null 2>&1 &
bench_pids+=($!)
read -r number <"$work/displayfd"
export DISPLAY=:$number
printf '[CONFIGURATION]\r\nHide_StartBox=1\r\n' >"$data_folder/Padwright317.ini"

timed() {
  local start end
  start=$(now_s)
  "$@" >"$work/out" 2>&1 || { echo "failed: $*" >&2; tail -n 5 "$work/out" >&2; return 1; }
  end=$(now_s)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

echo "floors: CLI $cli_floor ms, window $window_floor ms; $pairs pairs; load average $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/times"
for i in $(seq "$pairs"); do
  c=$(timed "$bin/kavlo-cli" --yes download "$full_hex")
  w=$(timed "$bin/kavlo" "$full_hex")
  printf 'pair %d  CLI %8.3f s (%.4f)  window %8.3f s (%.4f)  window/CLI %.4f\n' "$i" "$c" \
    "$(awk -v t="$c" -v f="$cli_floor" 'BEGIN { print t * 1000 / f }')" "$w" \
    "$(awk -v t="$w" -v f="$window_floor" 'BEGIN { print t * 1000 / f }')" \
    "$(awk -v c="$c" -v w="$w" -v cf="$cli_floor" -v wf="$window_floor" 'BEGIN { print (w * 1000 / wf) / (c * 1000 / cf) }')"
  echo "$c $w" >>"$work/times"
done
awk -v cf="$cli_floor" -v wf="$window_floor" '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { c[NR] = $1; w[NR] = $2; r[NR] = ($2 * 1000 / wf) / ($1 * 1000 / cf) }
  END {
    printf "kavlo-cli download  median %.3f s  floor %.3f s  ratio %.4f\n", median(c, NR), cf / 1000, median(c, NR) * 1000 / cf
    printf "kavlo window        median %.3f s  floor %.3f s  ratio %.4f\n", median(w, NR), wf / 1000, median(w, NR) * 1000 / wf
    printf "window against CLI (ratios to their floors, pair by pair): median %.4f\n", median(r, NR)
  }' "$work/times"
