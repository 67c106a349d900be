#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Cold start of each window program, from its start to the first map of its main window as
# the X server reports it (map_watch: no polling), against a bare Qt 6 window measured the
# same way in the same run. Runs are interleaved (floor, editor, floor, loader, ...) so both
# see the same load; each program's time is divided by the floor run just before it. A second
# floor, the same window with one line of text (what every window that shows text pays for its
# first font and the accessibility set-up), gives a second pair of ratios, taken against the
# text window of the same round. Beside the wall times it reports the
# processor time each program used up to the map (map_watch kills it right after): on a shared,
# loaded machine that ratio is the steadier of the two.
#   bench/window_cold_start.sh [BUILD_DIR] [RUNS]
# Needs Xvfb (Debian: xvfb) and the benchmark programs map_watch and minimal_window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-21}
bin=$build/bin

command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 1; }
for program in map_watch minimal_window padwright317 kavlo; do
  [ -x "$bin/$program" ] || { echo "$bin/$program is missing" >&2; exit 1; }
done

work=$(mktemp -d)
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x800x24 3>"$work/displayfd" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
read -r number <"$work/displayfd"
export DISPLAY=:$number
# A private documents folder: no start-up notice, no port, nothing of the user's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Documents/Quorvel/Padwright317"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$HOME/Documents" >"$XDG_CONFIG_HOME/user-dirs.dirs"
printf '[CONFIGURATION]\r\nHide_StartBox=1\r\n' >"$HOME/Documents/Quorvel/Padwright317/Padwright317.ini"

watch() { "$bin/map_watch" "$@" 2>>"$work/errors"; }

# Warm the page cache and the font cache once; these runs are not counted.
watch "Minimal Qt window" "$bin/minimal_window" >/dev/null || true
watch "Padwright317" "$bin/padwright317" >/dev/null || true
watch "Quorvel Downloader" "$bin/kavlo" >/dev/null || true

: >"$work/times"
for _ in $(seq "$runs"); do
  f1=$(watch "Minimal Qt window" "$bin/minimal_window") || continue
  e=$(watch "Padwright317" "$bin/padwright317") || continue
  f2=$(watch "Minimal Qt window" "$bin/minimal_window") || continue
  k=$(watch "Quorvel Downloader" "$bin/kavlo") || continue
  t=$(watch "Minimal Qt window" "$bin/minimal_window" --text) || continue
  echo "$f1 $e $f2 $k $t" >>"$work/times"
done
# The programs' own warnings land there too; only the watcher's lines are runs left out.
left_out=$(grep -c '^map_watch:' "$work/errors" || true)
if [ "$left_out" -gt 0 ]; then
  echo "left out: $left_out runs that showed no window" >&2
fi
# Each watch gives "wall_ms cpu_ms"; a round is floor, editor, floor, loader, text floor.
awk -v load="$(cut -d' ' -f1 /proc/loadavg)" '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  NF == 10 {
    n++
    f[n * 2 - 1] = $1; f[n * 2] = $5; e[n] = $3; k[n] = $7; t[n] = $9
    re[n] = $3 / $1; rk[n] = $7 / $5; rt[n] = $9 / $5
    fc[n * 2 - 1] = $2; fc[n * 2] = $6; ec[n] = $4; kc[n] = $8; tc[n] = $10
    rec[n] = $4 / $2; rkc[n] = $8 / $6; rtc[n] = $10 / $6
    te[n] = $3 / $9; tk[n] = $7 / $9; tec[n] = $4 / $10; tkc[n] = $8 / $10
  }
  END {
    printf "%d rounds, load average %s          wall to the map        processor time\n", n, load
    printf "minimal Qt 6 window (floor)  median %6.1f ms             %6.1f ms\n", median(f, 2 * n), median(fc, 2 * n)
    printf "the same with a line of text median %6.1f ms  ratio %.2f  %6.1f ms  ratio %.2f\n", median(t, n), median(rt, n), median(tc, n), median(rtc, n)
    printf "padwright317                 median %6.1f ms  ratio %.2f  %6.1f ms  ratio %.2f\n", median(e, n), median(re, n), median(ec, n), median(rec, n)
    printf "kavlo                        median %6.1f ms  ratio %.2f  %6.1f ms  ratio %.2f\n", median(k, n), median(rk, n), median(kc, n), median(rkc, n)
    printf "against the window with a line of text (same round):\n"
    printf "padwright317                                ratio %.2f             ratio %.2f\n", median(te, n), median(tec, n)
    printf "kavlo                                       ratio %.2f             ratio %.2f\n", median(tk, n), median(tkc, n)
  }' "$work/times"
