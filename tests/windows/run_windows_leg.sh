#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/test --windows: builds kavlo-cli.exe and the Windows test programs (build-windows/),
# the Linux brontel-sim and kavlo-cli they are compared with (build/, only those two), the zip
# and the installer, then runs everything under Wine, each part in a Wine prefix of its own
# below build-windows/.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
linux=${LINUX_BUILD_DIR:-$top/build}
windows=${BUILD_DIR:-$top/build-windows}
"$top/scripts/install-deps"
"$top/scripts/install-deps" --windows

if [ ! -f "$linux/build.ninja" ]; then
  cmake -S "$top" -B "$linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$linux" -j "$(nproc)" --target brontel-sim kavlo-cli
BUILD_DIR=$windows "$top/scripts/build" --windows
"$top/scripts/package-windows" --from "$windows" >/dev/null

status=0
echo "== the test programs of the layers, under Wine"
export WINEPREFIX=$windows/wine-tests WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w
(cd "$windows" && ctest --output-on-failure -j "$(nproc)") || status=1
wineserver -k 2>/dev/null || true
unset WINEPREFIX

echo "== kavlo-cli.exe against brontel-sim on COM7"
"$top/tests/windows/wine_e2e.sh" "$windows/bin" "$linux/bin" "$windows/wine-e2e" || status=1
echo "== the installer, silently"
version=$(sed -n 's/^project(Brontel VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
"$top/tests/windows/installer_test.sh" "$windows/brontel-kavlo-cli-$version-setup.exe" \
  "$windows/wine-installer" || status=1
exit $status
