#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The time a whole build takes from nothing, and which parts take it.
#   bench/build_time.sh [--warm] [CMAKE OPTION...]
# Configures and builds the tree into a fresh temporary folder as scripts/build does, with
# every compiler and linker run timed. Cold (the default): ccache off, as on a newcomer's
# machine. --warm: ccache on, so a second run shows a build from a warm cache. Prints the
# wall and CPU times and the CPU share of each part; the folder is removed at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

mode=cold
if [ "${1:-}" = "--warm" ]; then
  mode=warm
  shift
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/runs.log
timed=$work/timed
# Records "user system output" for each run; the output is the argument after -o.
cat > "$timed" <<EOF
#!/usr/bin/env bash
out=?
prev=
for a in "\$@"; do
  [ "\$prev" = "-o" ] && out=\$a
  prev=\$a
done
exec /usr/bin/time -a -o "$log" -f "%U %S \$out" "\$@"
EOF
chmod +x "$timed"

launcher=$timed
if [ "$mode" = warm ]; then
  launcher="$timed;ccache"
else
  export CCACHE_DISABLE=1
fi

cd "$work"
/usr/bin/time -o configure.time -f "%e %U %S" \
  cmake -S "$top" -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher" "-DCMAKE_CXX_LINKER_LAUNCHER=$timed" "$@" >/dev/null
/usr/bin/time -o build.time -f "%e %U %S" cmake --build build -j "$(nproc)" >build.log

read -r cwall cuser csys < configure.time
read -r bwall buser bsys < build.time
echo "$mode build, $(nproc) jobs, load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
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
