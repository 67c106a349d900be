#!/usr/bin/env bash
# Full-image downloads with kavlo-cli against brontel-sim while the machine is kept busy:
# CPU hogs (busy loops) and a loop reading a large file, both started and stopped here.
# Reports every run, the failures, and the wall times' ratio to the protocol's floor.
#   bench/stress_download.sh [BUILD_DIR] [RUNS]
# Environment: HOGS (busy loops, default twice the processors), READ_MB (size of the file
# read in a loop, default 1024), BASELINE_CLI (another kavlo-cli to interleave with ours for
# comparison, every BASELINE_EVERY-th run, default 5).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-50}
bin=$build/bin
hogs=${HOGS:-$(($(nproc) * 2))}
read_mb=${READ_MB:-1024}
baseline=${BASELINE_CLI:-}
every=${BASELINE_EVERY:-5}

source "$top/bench/bench_env.sh"
make_full_image
start_sim
floor=$(floor_ms cli)

dd if=/dev/zero of="$work/big" bs=1M count="$read_mb" status=none
start_load() {
  local i
  for i in $(seq "$hogs"); do
    (while :; do :; done) &
    bench_pids+=($!)
  done
  (
    trap 'kill $c 2>/dev/null; exit 0' TERM
    while :; do
      cat "$work/big" >/dev/null &
      c=$!
      wait $c
    done
  ) &
  bench_pids+=($!)
}

printf 'floor %d ms (identification and download of a 5020-byte image); %d busy loops, %d MB read loop; %d processors\n' \
  "$floor" "$hogs" "$read_mb" "$(nproc)"
start_load
sleep 2

declare -A n fails walls
for kind in ours baseline; do n[$kind]=0; fails[$kind]=0; walls[$kind]=""; done
for run in $(seq "$runs"); do
  kind=ours
  cli=$bin/kavlo-cli
  if [ -n "$baseline" ] && [ $((run % every)) -eq 0 ]; then
    kind=baseline
    cli=$baseline
  fi
  load=$(cut -d' ' -f1 /proc/loadavg)
  start=$(now_s)
  set +e
  "$cli" --yes --json download "$full_hex" >"$work/out.json" 2>"$work/log.txt"
  rc=$?
  set -e
  end=$(now_s)
  wall=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  result=$(sed -n 's/.*"result": *\(-\{0,1\}[0-9]*\).*/\1/p' "$work/out.json")
  status=ok
  if [ "$rc" -ne 0 ]; then
    status="FAILED (exit $rc, result ${result:-none})"
    grep -q "NV WRITE FAILURE" "$work/log.txt" && status="$status NV WRITE FAILURE"
    fails[$kind]=$((fails[$kind] + 1))
    # A failed download leaves the device in echo mode until it gives the transfer up.
    sleep 4
  fi
  n[$kind]=$((n[$kind] + 1))
  walls[$kind]+="$wall "
  printf 'run %2d  %-8s load %5s  wall %7s s  ratio %.4f  %s\n' "$run" "$kind" "$load" "$wall" \
    "$(awk -v w="$wall" -v f="$floor" 'BEGIN { print w * 1000 / f }')" "$status"
done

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
