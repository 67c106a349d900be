#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The time a whole build takes from nothing, and which parts take it.
#   bench/build_time.sh [--warm] [CMAKE OPTION...]
# Configures and builds the tree into an empty folder as scripts/build does, with every
# compiler and linker run timed. Cold (the default): ccache is on but reads nothing and stores
# everything, as on a newcomer's machine whose cache is still empty. --warm: the same folder
# built again from nothing with the cache a cold run left, as after a fresh checkout or a
# switch of branches. Prints the wall and CPU times and the CPU share of each part.
# BUILD_DIR names the folder (default: a fixed one in the temporary folder, so that a warm
# run sees the same paths as the cold one and ccache can hit); it is emptied first, and only
# if it is empty or a build folder. The default folder is removed at the end; a named one is
# kept (scripts/test can go on from it).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

mode=cold
if [ "${1:-}" = "--warm" ]; then
  mode=warm
  shift
fi

build=${BUILD_DIR:-${TMPDIR:-/tmp}/brontel-build-time}
if [ -e "$build" ] && [ -n "$(ls -A "$build")" ] && [ ! -f "$build/CMakeCache.txt" ]; then
  echo "$build is neither empty nor a build folder; not touching it" >&2
  exit 2
fi
rm -rf "$build"
mkdir -p "$build"

work=$(mktemp -d)
if [ -n "${BUILD_DIR:-}" ]; then
  trap 'rm -rf "$work"' EXIT
else
  trap 'rm -rf "$work" "$build"' EXIT
fi
log=$work/runs.log
timed=$work/timed
# Records "user system output" for each run; the output is the argument after -o.
cat > "$timed" <<EOF2
#!/usr/bin/env bash
out=?
prev=
for a in "\$@"; do
  [ "\$prev" = "-o" ] && out=\$a
  prev=\$a
done
exec /usr/bin/time -a -o "$log" -f "%U %S \$out" "\$@"
EOF2
chmod +x "$timed"

# As scripts/build: ccache with the relaxations the precompiled headers need.
launcher="$timed;env;CCACHE_SLOPPINESS=pch_defines,time_macros;ccache"
if [ "$mode" = cold ]; then
  export CCACHE_RECACHE=1
fi

load_before=$(cut -d" " -f1-3 /proc/loadavg)
cd "$work"
/usr/bin/time -o configure.time -f "%e %U %S" \
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_LINKER_LAUNCHER=$timed" "$@" >/dev/null
/usr/bin/time -o build.time -f "%e %U %S" cmake --build "$build" -j "$(nproc)" >build.log

read -r cwall cuser csys < configure.time
read -r bwall buser bsys < build.time
echo "$mode build, $(nproc) jobs, load average before: $load_before"
printf 'configure: wall %.0f s, CPU %.0f s\n' "$cwall" "$(echo "$cuser + $csys" | bc)"
printf 'build:     wall %.0f s, CPU %.0f s\n' "$bwall" "$(echo "$buser + $bsys" | bc)"
# Parts by what each run makes; the rest of the build's CPU time is moc, test discovery,
# the examples and CMake itself.
awk -v total="$(echo "$buser + $bsys" | bc)" '
  NF < 3 { next }
  {
    t = $1 + $2; o = $3; sub(/.*\/build\//, "", o)
    if (o !~ /\.o$/) part = "linking"
    else if (o ~ /^tests\//) part = "compiling tests"
    else if (o ~ /^bench\//) part = "compiling benchmarks"
    else if (o ~ /^(editor\/ui|loader\/ui|ui_common|companions|docs)\//) part = "compiling window code"
    else part = "compiling the rest (no Qt)"
    sum[part] += t; all += t
  }
  END {
    sum["moc, test discovery, CMake"] = total - all
    for (p in sum) printf "  %6.0f s  %5.1f %%  %s\n", sum[p], 100 * sum[p] / total, p
  }' "$log" | sort -rn

echo "the ten slowest compiler runs (CPU s):"
awk 'NF >= 3 && $3 ~ /\.o$/ { o = $3; sub(/.*CMakeFiles\/[^\/]*\.dir\//, "", o); printf "  %6.1f  %s\n", $1 + $2, o }' \
  "$log" | sort -rn | head -10

# A named folder goes on as scripts/build's: without the timing wrapper, which is removed now.
if [ -n "${BUILD_DIR:-}" ]; then
  cmake -U CMAKE_CXX_COMPILER_LAUNCHER -U CMAKE_CXX_LINKER_LAUNCHER "$build" >/dev/null
fi
