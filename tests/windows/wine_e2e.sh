#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# kavlo-cli.exe under Wine against brontel-sim, end to end: the simulated keypad's
# pseudo-terminal is COM7 of a Wine prefix made for this run. Every run of kavlo-cli.exe is
# compared with the Linux kavlo-cli doing the same: the same log texts, the same bytes in the
# keypad.
#   wine_e2e.sh WINDOWS_BIN LINUX_BIN WORK_FOLDER
# WINDOWS_BIN holds kavlo-cli.exe; LINUX_BIN holds kavlo-cli and brontel-sim. WORK_FOLDER is
# emptied and used for the prefix and the files.
set -uo pipefail
win_bin=$(cd "$1" && pwd)
linux_bin=$(cd "$2" && pwd)
work=$3
top=$(cd "$(dirname "$0")/../.." && pwd)

rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
export WINEPREFIX=$work/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
# The data folder of the Linux runs stays in the work folder too.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"

sims=()

cleanup() {
  for pid in "${sims[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  # This prefix's Wine server only.
  wineserver -k 2>/dev/null
}
trap cleanup EXIT

. "$top/tests/windows/check.sh"

# A simulated keypad with its own folder; its link is $work/NAME/keypad.
start_sim() {  # name, then brontel-sim's options
  local name=$1
  shift
  mkdir -p "$work/$name"
  "$linux_bin/brontel-sim" --link "$work/$name/keypad" --state "$work/$name/state.ini" \
    --control "$work/$name/control" "$@" >"$work/$name/sim.log" 2>&1 &
  sims+=($!)
  for _ in $(seq 100); do
    [ -L "$work/$name/keypad" ] && return 0
    sleep 0.05
  done
  echo "brontel-sim $name did not start: $(cat "$work/$name/sim.log")"
  return 1
}

# COM7 of the prefix is the keypad of NAME: the link goes to the simulated keypad's own link,
# which it removes when it goes, so COM7 never leads to a terminal someone else has since got.
# The target is checked before Wine opens it.
map_com7() {
  local link=$work/$1/keypad
  local pty
  pty=$(readlink "$link") || return 1
  case "$pty" in
    /dev/pts/[0-9]*) ;;
    *) echo "refusing to map COM7: $link leads to $pty, not a pseudo-terminal"; return 1 ;;
  esac
  [ -c "$pty" ] || { echo "refusing to map COM7: $pty is no terminal"; return 1; }
  ln -sfn "$link" "$WINEPREFIX/dosdevices/com7"
}

state_user_data() {  # the user memory the simulated keypad holds
  sed -n '/^\[User\]/,/^\[/p' "$work/$1/state.ini" | grep '^Data='
}

wait_state() {  # the keypad writes its state a moment after a download
  for _ in $(seq 50); do
    [ -n "$(state_user_data "$1" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

cli_win() { wine "$win_bin/kavlo-cli.exe" "$@"; }
# The Linux loader calls its keypad COM7 too, through [Port Paths] of its own Kavlo.ini.
cli_linux() { "$linux_bin/kavlo-cli" --ini "$work/linux.ini" "$@"; }
linux_com7() {
  printf '[Com Port Configuration]\r\nComPort=7\r\n[Port Paths]\r\nCOM7=%s\r\n' "$work/$1/keypad" \
    >"$work/linux.ini"
}
# The log without what names each system's own folder and time.
log_text() {
  grep -v '^Path=' "$1" | tr -d '\r' | sed 's/last downloaded [^ ]* to/last downloaded (time) to/'
}

echo "Preparing the Wine prefix"
wineboot -i >/dev/null 2>&1
wineserver -w
# Only the ports of this test: no COM port of the prefix leads to a device of the machine.
find "$WINEPREFIX/dosdevices" -maxdepth 1 -iname 'com*' -exec rm -f {} +

# Files on a path with letters outside ASCII, in the working folder of both programs.
files=$work/files/$'\xc3\x84pfel-\xd0\x96\xd1\x83\xd0\xba'
mkdir -p "$files/win" "$files/linux"
cp "$top/examples/sample.ckd" "$files/win/keys.ckd"
cp "$top/examples/sample.ckd" "$files/linux/keys.ckd"
cd "$work/files"
name=$(basename "$files")

# --- the file commands
cli_win compile "$name/win/keys.ckd" >"$work/compile.win" 2>&1
cli_linux compile "$name/linux/keys.ckd" >"$work/compile.linux" 2>&1
check "compile on a non-ASCII path: the same download file" \
  cmp -s "$files/win/keys.hex" "$files/linux/keys.hex"
check "show: the same listing" \
  cmp -s <(cli_win show "$name/win/keys.ckd" 2>&1) <(cli_linux show "$name/linux/keys.ckd" 2>&1)
cli_win show --text "$name/win/keys.ckd" >"$files/win/keys.txt"
sed -i 's/= Hello, world!/= Hi!/' "$files/win/keys.txt"
cli_win compile "$name/win/keys.txt" -o "$name/win/new.hex" --save-ckd "$name/win/new.ckd" \
  >/dev/null 2>&1
diff_status=0
cli_win diff "$name/win/keys.ckd" "$name/win/new.ckd" >"$work/diff.win" 2>&1 || diff_status=$?
check "text form round trip and diff (exit 1: the images differ)" \
  test "$diff_status" -eq 1 -a -s "$files/win/new.hex"
check "read --json: the same image" \
  cmp -s <(cli_win --json read "$name/win/keys.hex" | tr -d '\r') \
         <(cli_linux --json read "$name/linux/keys.hex")

# --- identify and download against the simulated keypad, then the Linux loader the same way
start_sim good || exit 1
map_com7 good || exit 1
cli_win --port COM7 identify >"$work/identify.out" 2>"$work/identify.err"
check "identify on COM7" grep -q "BRONTEL SIM V6.2" "$work/identify.out"

start=$(date +%s%N)
cli_win --port COM7 --yes download "$name/win/keys.hex" >/dev/null 2>"$work/download.win"
status=$?
ms=$((($(date +%s%N) - start) / 1000000))
check "download through Wine: exit 0" test "$status" -eq 0
wait_state good
win_bytes=$(state_user_data good)
echo "        (download under Wine: $ms ms from start to end of kavlo-cli.exe)"

start_sim linux || exit 1
linux_com7 linux
start=$(date +%s%N)
cli_linux --port COM7 --yes download "$name/linux/keys.hex" >/dev/null \
  2>"$work/download.linux"
echo "        (the same download on Linux: $((($(date +%s%N) - start) / 1000000)) ms)"
wait_state linux
check "download: the log texts of Linux" \
  cmp -s <(log_text "$work/download.win") <(log_text "$work/download.linux")
check "download: the same bytes in the keypad" \
  test -n "$win_bytes" -a "$win_bytes" = "$(state_user_data linux)"

# --- a download the keypad stops echoing: the same failure and exit code as on Linux
start_sim fault --no-reply echo@3 || exit 1
map_com7 fault || exit 1
cli_win --port COM7 --yes download "$name/win/keys.hex" >/dev/null 2>"$work/fault.win"
win_status=$?
start_sim faultlinux --no-reply echo@3 || exit 1
linux_com7 faultlinux
cli_linux --port COM7 --yes download "$name/linux/keys.hex" >/dev/null \
  2>"$work/fault.linux"
linux_status=$?
check "failing download: the error of Linux (exit $win_status)" \
  test "$win_status" -ne 0 -a "$win_status" -eq "$linux_status"
check "failing download: the log texts of Linux" \
  cmp -s <(log_text "$work/fault.win") <(log_text "$work/fault.linux")

# --- a port another program holds. Wine does not refuse a second open of a COM port (Windows
# does); a Linux program's exclusive hold of the terminal refuses Wine's open as it refuses any,
# except for root, whom the system lets through.
if [ "$(id -u)" -ne 0 ]; then
  start_sim held || exit 1
  map_com7 held || exit 1
  linux_com7 held
  timeout 60 "$linux_bin/kavlo-cli" --ini "$work/linux.ini" --port COM7 --yes --delay 200 \
    download "$name/linux/keys.hex" >/dev/null 2>"$work/holder.err" &
  holder=$!
  for _ in $(seq 100); do
    grep -q "Downloading" "$work/holder.err" 2>/dev/null && break
    sleep 0.1
  done
  cli_win --port COM7 identify >/dev/null 2>"$work/held.err"
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  check "a port held by another program: said so" \
    grep -q "in use by another program" "$work/held.err"
else
  echo "skipped a port held by another program: root opens a held terminal all the same"
fi

# --- --repeat: two keypads, the second after an unplug and a replug
start_sim repeat || exit 1
map_com7 repeat || exit 1
(
  # The first keypad is done once the log says to unplug it.
  for _ in $(seq 300); do
    grep -q "unplug" "$work/repeat.err" 2>/dev/null && break
    sleep 0.1
  done
  echo "replug 1500" >"$work/repeat/control"
) &
replugger=$!
timeout 120 wine "$win_bin/kavlo-cli.exe" --port COM7 --yes download "$name/win/keys.hex" \
  --repeat --count 2 >/dev/null 2>"$work/repeat.err"
repeat_status=$?
kill "$replugger" 2>/dev/null
wait "$replugger" 2>/dev/null
check "--repeat with a replug: two keypads passed (exit $repeat_status)" \
  grep -q "Keypad 2: PASS" "$work/repeat.err"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
