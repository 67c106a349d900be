#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installer under Wine, silently: kavlo-cli lands in its folder and on the PATH, runs
# from there, and the uninstaller takes it all away again.
#   installer_test.sh SETUP_EXE WORK_FOLDER
set -uo pipefail
setup=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$2
rm -rf "$work"
mkdir -p "$work"
export WINEPREFIX=$(cd "$work" && pwd)/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null' EXIT
. "$(dirname "$0")/check.sh"
env_path() {
  wine reg query 'HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment' /v Path \
    2>/dev/null | tr -d '\r'
}

wineboot -i >/dev/null 2>&1
wineserver -w
folder=$WINEPREFIX/drive_c/Brontel
wine "$setup" /S '/D=C:\Brontel'
wineserver -w
check "installed: the program, examples and documents" \
  test -f "$folder/kavlo-cli.exe" -a -f "$folder/examples/sample.hex" -a -f "$folder/docs/cli.md"
check "installed: the folder on the PATH" grep -qi 'C:\\Brontel' <(env_path)
check "kavlo-cli runs by its name alone" \
  grep -q "kavlo-cli" <(wine cmd /c "kavlo-cli --version" 2>&1)
wine "$folder/uninstall.exe" /S
wineserver -w
check "uninstalled: the folder is gone" test ! -e "$folder"
check "uninstalled: the PATH without it" bash -c "! grep -qi 'Brontel' <<<\"\$1\"" _ "$(env_path)"
check "uninstalled: no entry in the programs list" bash -c \
  "! wine reg query 'HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\BrontelKavloCli' >/dev/null 2>&1"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
