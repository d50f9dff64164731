#!/usr/bin/env bash
# Whole-process benchmark: pipes N consecutive model runs (menu entry 2, the
# Sun by its temperature) and then entry 18 into one pelor process, for
# N = 1, 10, 100, 1000, and prints the CPU time per model and the peak
# resident memory. Also times the start-up to the first menu.
# Usage: bench/batch.sh [PELOR_BINARY]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$src/build-release/pelor}" 2>/dev/null || echo "${1:-$src/build-release/pelor}")
if [ ! -x "$bin" ]; then
    cmake -S "$src" -B "$src/build-release" -DCMAKE_BUILD_TYPE=Release -DPELOR_TESTS=OFF >/dev/null
    cmake --build "$src/build-release" -j "$(nproc)" --target pelor >/dev/null
fi
work=$(mktemp -d /tmp/pelor-batch-XXXXXX)
cp -r "$src/kv" "$work/kv"
cd "$work"
run='2\n1\n1.581395349e-5\nSun\n0\n-26.74\n1\n5770\n5\n1\n'
printf '%-6s %14s %14s %12s\n' N "cpu s total" "ms per model" "peak RSS kB"
TIMEFORMAT='%3U %3S'
for n in 1 10 100 1000; do
    : >input.txt
    for i in $(seq 1 $n); do printf "$run" >>input.txt; done
    printf '18\n' >>input.txt
    # CPU time from the shell's own clock (microseconds), memory from time(1)
    cpu=$({ time "$bin" <input.txt >/dev/null 2>&1; } 2>&1)
    /usr/bin/time -f '%M' -o rss.txt "$bin" <input.txt >/dev/null
    read -r user sys <<<"$cpu"
    read -r rss <rss.txt
    awk -v u="$user" -v s="$sys" -v n="$n" -v m="$rss" \
        'BEGIN { printf "%-6d %14.3f %14.4f %12d\n", n, u + s, (u + s) * 1000 / n, m }'
done
# Start-up to the first menu: 200 starts given no input, each ending at
# the first prompt; wall-clock time per start.
t0=$(date +%s%N)
for i in $(seq 1 200); do "$bin" </dev/null >/dev/null 2>&1; done
t1=$(date +%s%N)
echo "start-up to the first menu: $(( (t1 - t0) / 200000 )) us per start (mean of 200, wall clock)"
cd /
rm -rf "$work"
