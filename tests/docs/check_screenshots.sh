#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Takes the help documents' pictures into a temporary folder and checks that each one shows
# a whole window: a sensible size and more than a blank area.
#   check_screenshots.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
for tool in Xvfb xdotool import identify; do
  command -v $tool >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
out=$(mktemp -d "${TMPDIR:-/tmp}/pictures.XXXXXX")
trap 'rm -rf "$out"' EXIT
BUILD_DIR=$build_dir "$source_dir/scripts/screenshots" "$out"
status=0
for name in editor loader tester chanfix; do
  picture=$out/$name.png
  if [ ! -s "$picture" ]; then
    echo "$name.png was not made" >&2
    status=1
    continue
  fi
  read -r width height colours < <(identify -format '%w %h %k\n' "$picture")
  echo "$name.png: ${width}x${height}, $colours colours"
  if [ "$width" -lt 300 ] || [ "$height" -lt 200 ] || [ "$colours" -lt 16 ]; then
    echo "$name.png does not show a whole window" >&2
    status=1
  fi
done
exit $status
