#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the shell examples of a Markdown document as a new user would type them: the blocks
# marked with <!-- tested --> (or <!-- tested in the clone -->, run from the folder of the
# clone) one after another in one shell, on a fresh account (an empty home folder, a plain
# environment) and from an empty working folder. Any command that fails fails the test.
#   markdown_examples.sh BIN_DIR SOURCE_DIR DOCUMENT.md
set -euo pipefail
bin=$1
source_dir=$2
document=$3

root=$(mktemp -d "${TMPDIR:-/tmp}/examples.XXXXXX")
trap 'rm -rf "$root"' EXIT
home=$root/home
work=$root/work
# The clone as a user has it after building: the examples, and the programs in build/bin.
clone=$root/clone
mkdir -p "$home" "$work" "$clone/build" "$root/tmp"
ln -s "$source_dir/examples" "$clone/examples"
ln -s "$bin" "$clone/build/bin"

session=$root/session.sh
{
  echo 'set -euo pipefail'
  # Whatever an example left running ends with the session.
  echo 'trap '\''kill $(jobs -p) 2>/dev/null || true; wait'\'' EXIT'
  echo 'PS4="+ example: "; set -x'
  awk -v clone="$clone" '
    /^<!-- tested( in the clone)? -->$/ { marked = 1; inClone = ($0 ~ /in the clone/); next }
    marked && /^```/ && !inBlock {
      inBlock = 1
      if (inClone) { printf "cd %s\n", clone }
      next
    }
    inBlock && /^```$/ { inBlock = 0; marked = 0; blocks++; next }
    inBlock { print; next }
    { marked = 0 }
    END { if (blocks == 0) exit 1 }
  ' "$document" || { echo "$document: no block marked <!-- tested -->" >&2; exit 1; }
} > "$session"

# A document that does not put the programs on the PATH itself expects them there, as the
# README's first steps or an install leave them.
path=/usr/local/bin:/usr/bin:/bin
grep -q '^<!-- tested in the clone -->$' "$document" || path=$clone/build/bin:$path

cd "$work"
status=0
env -i HOME="$home" PATH="$path" LANG=C.UTF-8 TMPDIR="$root/tmp" \
  TERM=dumb bash "$session" < /dev/null || status=$?
if [ $status -ne 0 ]; then
  echo "$document: an example failed (exit status $status); the session was:" >&2
  cat -n "$session" >&2
fi
exit $status
