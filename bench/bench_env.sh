# SPDX-License-Identifier: GPL-3.0-or-later
# Shared set-up of the benchmarks that run the real programs against brontel-sim. Sourced,
# not run. Expects $bin (the build's bin folder); sets $work (a private temporary folder,
# removed at exit together with every process started here).

work=$(mktemp -d)
bench_pids=()
bench_cleanup() {
  local pid
  for pid in "${bench_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${bench_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap bench_cleanup EXIT
trap 'exit 130' INT TERM

# A home and documents folder of our own: the programs find Kavlo.ini there and nothing of
# the user's.
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Documents/Quorvel/Padwright317"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$HOME/Documents" >"$XDG_CONFIG_HOME/user-dirs.dirs"
data_folder=$HOME/Documents/Quorvel/Padwright317

now_s() { printf '%s\n' "$EPOCHREALTIME"; }

# The simulated keypad on a pseudo-terminal, reached as COM3 through Kavlo.ini.
start_sim() {
  "$bin/brontel-sim" --link "$work/keypad" >"$work/sim.out" 2>"$work/sim.err" &
  bench_pids+=($!)
  local i
  for i in $(seq 100); do
    [ -e "$work/keypad" ] && break
    sleep 0.05
  done
  [ -e "$work/keypad" ] || { echo "brontel-sim did not start" >&2; cat "$work/sim.err" >&2; exit 1; }
  printf '[Com Port Configuration]\r\nComPort=3\r\nBaudRate=9600\r\nDownloadDelay=0\r\n\r\n[Port Paths]\r\nCOM3=%s\r\n' \
    "$work/keypad" >"$data_folder/Kavlo.ini"
}

# A full definition: 24 keys, both levels filled to 100 bytes; compiled to a 5020-byte image.
make_full_image() {
  local k codes
  {
    printf '[GLOBAL_PARAMETERS]\r\nMODEL_NUMBER=Padwright317\r\nDOWNLOAD_DELAY=0\r\n'
    printf 'MACRO_LENGTH=200\r\nLEVEL1_LENGTH=100\r\nOperating_Mode=0\r\n'
    for k in $(seq 0 23); do
      codes=$(for i in $(seq 0 99); do printf '%02x' $((65 + (k + i) % 26)); done)
      printf '\r\n[KEY%d]\r\nKeyType=0\r\nLevel_1_Codes=%s\r\nLevel_2_Codes=%s\r\n' "$k" "$codes" "$codes"
    done
  } >"$work/full.ckd"
  "$bin/kavlo-cli" compile "$work/full.ckd" >/dev/null 2>&1 || { echo "compile failed" >&2; exit 1; }
  full_hex=$work/full.hex
}

# The protocol's own time for identification plus download of that image (milliseconds).
floor_ms() {
  "$bin/download_floor" "$full_hex" | awk -v k="$1" '$1 == k { print $2 }'
}
