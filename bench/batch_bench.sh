#!/usr/bin/env bash
# Batch-mode benchmark: a seeded synthetic catalogue (bench/gencatalogue.py)
# of 1,000, 10,000 and 100,000 rows through pelor --batch on one worker and
# on all cores; prints models per second (wall clock), CPU seconds and the
# peak resident memory, and checks that both outputs are the same bytes.
# Usage: bench/batch_bench.sh [PELOR_BINARY] [ROWS...]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$src/build-release/pelor}
shift || true
sizes=${*:-1000 10000 100000}
if [ ! -x "$bin" ]; then
    cmake -S "$src" -B "$src/build-release" -DCMAKE_BUILD_TYPE=Release -DPELOR_TESTS=OFF >/dev/null
    cmake --build "$src/build-release" -j 8 --target pelor >/dev/null
fi
bin=$(realpath "$bin")
cores=$(nproc)
work=$(mktemp -d /tmp/pelor-batchbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/kv" "$work/kv"
cd "$work"
printf '%-8s %-7s %10s %10s %12s %12s\n' rows workers "wall s" "cpu s" "models/s" "peak RSS kB"
for n in $sizes; do
    python3 "$src/bench/gencatalogue.py" "$n" 42 >stars.csv
    for j in 1 "$cores"; do
        /usr/bin/time -f '%e %U %S %M' -o time.txt "$bin" --batch stars.csv -j "$j" >"out-$j.csv" || true
        read -r wall user sys rss <time.txt
        awk -v n="$n" -v j="$j" -v w="$wall" -v u="$user" -v s="$sys" -v m="$rss" \
            'BEGIN { printf "%-8d %-7d %10.2f %10.2f %12.0f %12d\n", n, j, w, u + s, n / w, m }'
    done
    cmp -s out-1.csv "out-$cores.csv" || echo "outputs of -j 1 and -j $cores differ for $n rows"
done
