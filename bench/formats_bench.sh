#!/usr/bin/env bash
# The cost of the input and output formats: one seeded synthetic catalogue
# (bench/gencatalogue.py) run on one worker as plain CSV, gzip-compressed
# CSV, ECSV (a '#' header above it), gzip-compressed ECSV, and with ECSV
# output; prints the CPU seconds of each (best of REPEAT runs), the CPU per
# model and the difference from plain CSV in and out, and checks that the
# CSV outputs are the same bytes and the ECSV output the same rows.
# Usage: bench/formats_bench.sh [PELOR_BINARY] [ROWS] [REPEAT]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$src/build-release/pelor}
rows=${2:-20000}
repeat=${3:-3}
if [ ! -x "$bin" ]; then
    cmake -S "$src" -B "$src/build-release" -DCMAKE_BUILD_TYPE=Release -DPELOR_TESTS=OFF >/dev/null
    cmake --build "$src/build-release" -j 4 --target pelor >/dev/null
fi
bin=$(realpath "$bin")
work=$(mktemp -d /tmp/pelor-formatsbench-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/kv" "$work/kv"
cd "$work"
/usr/bin/python3 "$src/bench/gencatalogue.py" "$rows" 42 >stars.csv
{
    printf '# %%ECSV 1.0\n# ---\n# delimiter: %s\n# datatype:\n' "','"
    head -1 stars.csv | tr ',' '\n' | sed 's/.*/# - {name: &, datatype: string}/'
    printf '# schema: astropy-2.0\n'
    cat stars.csv
} >stars.ecsv
gzip -kf stars.csv
gzip -kf stars.ecsv

# best CPU seconds (user + system) of $repeat runs: cpu INPUT OUTPUT [OPTION...]
cpu() {
    local input=$1 output=$2 best=""
    shift 2
    for _ in $(seq "$repeat"); do
        /usr/bin/time -f '%U %S' -o time.txt "$bin" --batch "$input" -j 1 --out "$output" "$@" || true
        t=$(awk '{ printf "%.3f", $1 + $2 }' time.txt)
        if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$t; fi
    done
    echo "$best"
}

base=$(cpu stars.csv out-plain.csv)
printf '%-28s %8s %12s %8s\n' case "cpu s" "ms / model" "vs CSV"
report() {
    awk -v c="$1" -v t="$2" -v b="$base" -v n="$rows" \
        'BEGIN { printf "%-28s %8.3f %12.4f %+7.1f%%\n", c, t, 1000 * t / n, 100 * (t - b) / b }'
}
report "CSV in, CSV out" "$base"
report "gzip CSV in" "$(cpu stars.csv.gz out-gz.csv)"
report "ECSV in" "$(cpu stars.ecsv out-ecsv.csv)"
report "gzip ECSV in, ECSV out" "$(cpu stars.ecsv.gz out-gz.ecsv)"
report "CSV in, ECSV out" "$(cpu stars.csv out-plain.ecsv)"
for f in out-gz.csv out-ecsv.csv; do
    cmp -s out-plain.csv "$f" || echo "$f differs from out-plain.csv"
done
grep -v '^#' out-plain.ecsv | sed 's/,True\b/,1/g; s/,False\b/,0/g' | cmp -s - out-plain.csv ||
    echo "the ECSV rows differ from the CSV's beyond True/False"
