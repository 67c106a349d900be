#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The readers at scale, as whole processes, each run paired with its floor (A B A B ...):
#   - kavlo-cli compile of a full definition, against kavlo-cli --help (starting the program
#     at all);
#   - kavlo-cli compile of definitions with 1,000 and 30,000 sections (KEY24 on: each is
#     skipped with a warning), against the same floor;
#   - kavlo-cli read of a 100 MB file named .rom, against the same floor;
#   - the INI layer reading a 100 MB INI text and looking up a few keys, against reading the
#     same file's bytes alone.
# Prints the median wall time of each, the median of the pairs' ratios, and the peak memory
# (largest resident set, /usr/bin/time) of A.
#   bench/readers_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
runs=${2:-11}
bin=$build/bin

source "$top/bench/bench_env.sh"
make_full_image

# A definition with extra sections KEY24 to KEY<23 + n>, each with one key.
many_sections() {
  local n=$1 out=$2
  cp "$work/full.ckd" "$out"
  awk -v n="$n" 'BEGIN { for (i = 24; i < 24 + n; ++i) printf "\r\n[KEY%d]\r\nKeyType=0\r\n", i }' >>"$out"
}
many_sections 1000 "$work/s1000.ckd"
many_sections 30000 "$work/s30000.ckd"

# 100 MB of INI text in the shape of a definition: sections of a few keys with codes.
awk 'BEGIN {
  codes = ""; for (i = 0; i < 60; ++i) codes = codes sprintf("%02x", 65 + i % 26)
  for (s = 0; size < 100 * 1024 * 1024; ++s) {
    block = sprintf("[KEY%d]\r\nKeyType=0\r\nL1_AutoRepeat=0\r\nLevel_1_Codes=%s\r\nLevel_1_Name=Key %d\r\n\r\n", s, codes, s)
    printf "%s", block; size += length(block)
  }
}' >"$work/big.ini"
cp "$work/big.ini" "$work/big.rom"

# One run: wall seconds and peak kilobytes of a command, its output thrown away.
run_once() {
  local start end
  start=$(now_s)
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null 2>&1 || true
  end=$(now_s)
  printf '%s %s\n' "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')" "$(tail -n 1 "$work/peak")"
}

# pair NAME RUNS -- A... -- B...
pair() {
  local name=$1 n=$2
  shift 3
  local a=() b=()
  while [ "$1" != "--" ]; do a+=("$1"); shift; done
  shift
  b=("$@")
  local i ra rb
  : >"$work/pairs"
  run_once "${a[@]}" >/dev/null  # warm the page cache and the loader
  run_once "${b[@]}" >/dev/null
  for i in $(seq "$n"); do
    ra=$(run_once "${a[@]}")
    rb=$(run_once "${b[@]}")
    printf '%s %s\n' "$ra" "$rb" >>"$work/pairs"
  done
  awk -v name="$name" '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; ++i) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; --j) v[j + 1] = v[j]; v[j + 1] = t }
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    { wa[NR] = $1; pa[NR] = $2; wb[NR] = $3; r[NR] = $1 / $3 }
    END {
      printf "%-28s A %9.2f ms  floor %8.2f ms  ratio %7.3f  (pairs %d; A peak %d KB)\n",
        name, median(wa, NR) * 1000, median(wb, NR) * 1000, median(r, NR), NR, median(pa, NR)
    }' "$work/pairs"
}

cli=$bin/kavlo-cli
echo "readers, $runs pairs each, load average $(cut -d' ' -f1-3 /proc/loadavg)"
pair "compile full definition" "$runs" -- "$cli" compile "$work/full.ckd" -- "$cli" --help
pair "compile 1,000 sections" "$runs" -- "$cli" compile "$work/s1000.ckd" -- "$cli" --help
pair "compile 30,000 sections" "$runs" -- "$cli" compile "$work/s30000.ckd" -- "$cli" --help
pair "read 100 MB .rom" "$runs" -- "$cli" read "$work/big.rom" -- "$cli" --help
pair "INI layer, 100 MB text" "$(( (runs + 1) / 2 ))" -- "$bin/ini_read" "$work/big.ini" -- "$bin/ini_read" "$work/big.ini" --bytes
echo "files: full.ckd $(stat -c %s "$work/full.ckd") B, 30,000 sections $(stat -c %s "$work/s30000.ckd") B, big.ini $(stat -c %s "$work/big.ini") B"
