#!/usr/bin/env bash
# Every printed character of two builds compared: the dialogue corpus and the
# extra stars through tests/compare/compare.sh (console, pelor.txt, abundance
# file, profiles), then pelor --batch over batch/sample-stars.csv and a seeded
# catalogue of ROWS rows, whole output compared byte for byte (which covers
# every column), and the reports --reports writes for the sample stars and
# the first 2,000 catalogue rows, file by file. OLD is a build of REVISION (default: the merge-base with
# main), NEW the working tree's Release build. Standard error is compared
# without the run summary's timing line (wall time, models per second).
# Usage: bench/samebytes.sh [REVISION] [ROWS] [SEED]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
rev=${1:-$(git -C "$src" merge-base HEAD main)}
rows=${2:-100000}
seed=${3:-23}
old=$("$src/bench/buildrev.sh" "$rev")
cmake -S "$src" -B "$src/build-release" -DCMAKE_BUILD_TYPE=Release -DPELOR_TESTS=OFF >/dev/null
cmake --build "$src/build-release" -j 4 --target pelor >/dev/null
new=$src/build-release/pelor
status=0
sameerr() { cmp -s <(grep -v ' s wall time, ' old.err) <(grep -v ' s wall time, ' new.err); }
bash "$src/tests/compare/compare.sh" "$old" "$new" "$src" || status=1
work=$(mktemp -d /tmp/pelor-samebytes-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/kv" "$work/kv"
cd "$work"
/usr/bin/python3 "$src/bench/gencatalogue.py" "$rows" "$seed" >catalogue.csv
for input in "$src/batch/sample-stars.csv" catalogue.csv; do
    for bin in old new; do
        b=$old; [ $bin = new ] && b=$new
        SOURCE_DATE_EPOCH=1000000000 TZ=UTC "$b" --batch "$input" -j 4 >"$bin.csv" 2>"$bin.err" || true
    done
    if cmp -s old.csv new.csv && sameerr; then
        echo "batch $(basename "$input"): $(($(wc -l <new.csv) - 1)) rows, the same bytes"
    else
        echo "DIFF: batch $(basename "$input")"
        status=1
    fi
done
head -2001 catalogue.csv >head.csv
for input in "$src/batch/sample-stars.csv" head.csv; do
    for bin in old new; do
        b=$old; [ $bin = new ] && b=$new
        rm -rf "reports-$bin"
        SOURCE_DATE_EPOCH=1000000000 TZ=UTC "$b" --batch "$input" --reports "reports-$bin" -j 4 >"$bin.csv" 2>"$bin.err" || true
    done
    if diff -r reports-old reports-new >/dev/null && cmp -s old.csv new.csv && sameerr; then
        echo "batch --reports $(basename "$input"): $(ls reports-new | wc -l) reports, the same bytes"
    else
        echo "DIFF: batch --reports $(basename "$input")"
        status=1
    fi
done
exit $status
