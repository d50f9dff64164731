#!/usr/bin/env bash
# Benchmark of the batch's Monte Carlo: a seeded synthetic catalogue
# (bench/gencatalogue.py) with a V error of 0.02 mag and a temperature error
# of 50 K on every row, through pelor --batch --samples N on one worker;
# prints the stars modelled per second, models per second, CPU seconds and the peak
# resident memory for each catalogue size, so that memory can be seen flat.
# Usage: bench/samples_bench.sh [PELOR_BINARY] [SAMPLES] [ROWS...]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$src/build-release/pelor}
samples=${2:-100}
shift 2 || shift $# || true
sizes=${*:-500 2000}
if [ ! -x "$bin" ]; then
    cmake -S "$src" -B "$src/build-release" -DCMAKE_BUILD_TYPE=Release -DPELOR_TESTS=OFF >/dev/null
    cmake --build "$src/build-release" -j 8 --target pelor >/dev/null
fi
bin=$(realpath "$bin")
work=$(mktemp -d /tmp/pelor-samplesbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/kv" "$work/kv"
cd "$work"
printf '%-7s %-7s %-7s %10s %10s %10s %12s %12s\n' rows modelled samples "wall s" "cpu s" "stars/s" "models/s" "peak RSS kB"
for n in $sizes; do
    /usr/bin/python3 "$src/bench/gencatalogue.py" "$n" 42 |
        awk 'NR == 1 { print $0 ",vmag_error,teff_error"; next } { print $0 ",0.02,50" }' >stars.csv
    /usr/bin/time -f '%e %U %S %M' -o time.txt "$bin" --batch stars.csv -j 1 --samples "$samples" \
        >out.csv 2>err.txt || true
    read -r wall user sys rss <time.txt
    # Stars modelled (refused rows cost nothing) and the models they took.
    read -r ok models < <(/usr/bin/python3 -c '
import csv, sys
rows = [r for r in csv.DictReader(open(sys.argv[1])) if r["status"] == "ok"]
print(len(rows), sum(1 + int(r["samples_used"]) + int(r["samples_refused"]) for r in rows))' out.csv)
    awk -v n="$n" -v ok="$ok" -v mo="$models" -v k="$samples" -v w="$wall" -v u="$user" -v s="$sys" -v m="$rss" \
        'BEGIN { printf "%-7d %-7d %-7d %10.2f %10.2f %10.1f %12.0f %12d\n", n, ok, k, w, u + s, ok / w, mo / w, m }'
done
