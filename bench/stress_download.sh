#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Full-image downloads with kavlo-cli against brontel-sim while the machine is kept busy:
# CPU hogs (busy loops) and a loop reading a large file, both started and stopped here.
# Reports every run, the failures, and the wall times' ratio to the protocol's floor.
#   bench/stress_download.sh [BUILD_DIR] [RUNS]
# Environment: HOGS (busy loops, default twice the processors), READ_MB (size of the file
# read in a loop, default 1024), LANES (simulated keypads downloaded to at the same time, each
# on its own pseudo-terminal, default 1: RUNS are shared among them, and the other lanes' loaders
# are more load), BASELINE_CLI (another kavlo-cli to interleave with ours for comparison,
# every BASELINE_EVERY-th run of a lane, default 5), COMPILERS (C++ compilers kept running on
# one of our heaviest files, as a build beside the downloads would, default 0).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-50}
bin=$build/bin
hogs=${HOGS:-$(($(nproc) * 2))}
read_mb=${READ_MB:-1024}
baseline=${BASELINE_CLI:-}
every=${BASELINE_EVERY:-5}
lanes=${LANES:-1}
compilers=${COMPILERS:-0}

source "$top/bench/bench_env.sh"
make_full_image
start_sim
floor=$(floor_ms cli)
# Lane 1 is the keypad of Kavlo.ini (COM3); the others are named with --port.
ports=("")
for lane in $(seq 2 "$lanes"); do
  "$bin/brontel-sim" --link "$work/keypad$lane" >"$work/sim$lane.out" 2>"$work/sim$lane.err" &
  bench_pids+=($!)
  ports+=("$work/keypad$lane")
done
for lane in $(seq 2 "$lanes"); do
  for i in $(seq 100); do
    [ -e "$work/keypad$lane" ] && break
    sleep 0.05
  done
  [ -e "$work/keypad$lane" ] || { echo "brontel-sim $lane did not start" >&2; exit 1; }
done

dd if=/dev/zero of="$work/big" bs=1M count="$read_mb" status=none

# Runs a command over and over in the background; stopped with the script (the command under
# way is stopped too).
repeat_in_background() {
  (
    trap 'kill $c 2>/dev/null; exit 0' TERM
    while :; do
      "$@" &
      c=$!
      wait $c
    done
  ) &
  bench_pids+=($!)
}

start_load() {
  local i
  for i in $(seq "$hogs"); do
    (while :; do :; done) &
    bench_pids+=($!)
  done
  repeat_in_background cat "$work/big" >/dev/null
  for i in $(seq "$compilers"); do
    repeat_in_background "${CXX:-c++}" -O2 -g -std=c++20 -I"$top" -c "$top/cli/cmd_device.cpp" \
      -o /dev/null
  done
}

printf 'floor %d ms (identification and download of a 5020-byte image); %d busy loops, %d MB read loop; %d compilers; %d lanes; %d processors\n' \
  "$floor" "$hogs" "$read_mb" "$compilers" "$lanes" "$(nproc)"
start_load
sleep 2

# One lane: its share of the runs, one after another; a line per run in $work/lane-N.
run_lane() {
  local lane=$1 count=$2 run kind cli load start end wall rc result status port=()
  [ -n "${ports[lane - 1]}" ] && port=(--port "${ports[lane - 1]}")
  for run in $(seq "$count"); do
    kind=ours
    cli=$bin/kavlo-cli
    if [ -n "$baseline" ] && [ $((run % every)) -eq 0 ]; then
      kind=baseline
      cli=$baseline
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    start=$(now_s)
    set +e
    "$cli" "${port[@]}" --yes --json download "$full_hex" >"$work/out$lane.json" 2>"$work/log$lane.txt"
    rc=$?
    set -e
    end=$(now_s)
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
    result=$(sed -n 's/.*"result": *\(-\{0,1\}[0-9]*\).*/\1/p' "$work/out$lane.json")
    status=ok
    if [ "$rc" -ne 0 ]; then
      status="FAILED (exit $rc, result ${result:-none})"
      grep -q "NV WRITE FAILURE" "$work/log$lane.txt" && status="$status NV WRITE FAILURE"
      # A failed download leaves the device in echo mode until it gives the transfer up.
      sleep 4
    fi
    printf '%s %s %s %s\n' "$kind" "$wall" "$load" "$status" >>"$work/lane-$lane"
    printf 'lane %d run %2d  %-8s load %5s  wall %7s s  ratio %.4f  %s\n' "$lane" "$run" "$kind" \
      "$load" "$wall" "$(awk -v w="$wall" -v f="$floor" 'BEGIN { print w * 1000 / f }')" "$status"
  done
}

lane_pids=()
for lane in $(seq "$lanes"); do
  share=$(( runs / lanes + (lane <= runs % lanes ? 1 : 0) ))
  run_lane "$lane" "$share" &
  lane_pids+=($!)
  sleep 0.3  # the lanes' identifications apart, so that their pauses do not line up
done
for pid in "${lane_pids[@]}"; do
  wait "$pid"
done

declare -A n fails walls
for kind in ours baseline; do n[$kind]=0; fails[$kind]=0; walls[$kind]=""; done
while read -r kind wall _ status; do
  n[$kind]=$((n[$kind] + 1))
  walls[$kind]+="$wall "
  [ "$status" = ok ] || fails[$kind]=$((fails[$kind] + 1))
done < <(cat "$work"/lane-*)

for kind in ours baseline; do
  [ "${n[$kind]}" -gt 0 ] || continue
  printf '%s\n' ${walls[$kind]} | sort -n | awk -v k="$kind" -v f="$floor" -v failed="${fails[$kind]}" '
    { t[NR] = $1 }
    END {
      printf "%-8s %d runs, %d failed; wall median %.3f s (min %.3f, max %.3f); ratio to the floor %.4f (min %.4f, max %.4f)\n",
        k, NR, failed, t[int((NR + 1) / 2)], t[1], t[NR], t[int((NR + 1) / 2)] * 1000 / f, t[1] * 1000 / f, t[NR] * 1000 / f
    }'
done
[ "${fails[ours]}" -eq 0 ]
