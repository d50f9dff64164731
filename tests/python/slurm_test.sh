#!/usr/bin/env bash
# The Slurm job array's per-index command, run without a cluster: array
# indexes 0 and 1 over a gzip-compressed and a plain partition file, the
# results joined with the header once, equal to one batch run on both.
# Usage: slurm_test.sh PELOR_BINARY SOURCE_DIR
set -u
pelor=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cp -r "$src/kv" "$dir/kv"
cd "$dir" || exit 1
/usr/bin/python3 "$src/bench/gencatalogue.py" 400 9 >all.csv || exit 1
mkdir parts
{ head -1 all.csv; sed -n '2,201p' all.csv; } | gzip >parts/part-0.csv.gz
{ head -1 all.csv; sed -n '202,$p' all.csv; } >parts/part-1.csv
for i in 0 1; do
    SLURM_ARRAY_TASK_ID=$i SLURM_CPUS_PER_TASK=2 PELOR=$pelor \
        bash "$src/examples/slurm-batch.sh" 'parts/part-*' results || { echo "index $i failed"; exit 1; }
done
[ -f results/part-0.csv ] && [ -f results/part-1.csv ] || { echo "missing results: $(ls results)"; exit 1; }
awk 'FNR == 1 && NR != 1 { next } { print }' results/*.csv >joined.csv
"$pelor" --batch all.csv --out one.csv -j 1
[ $? -le 1 ] || { echo "the one run failed"; exit 1; }
[ "$(wc -l <one.csv)" -eq 401 ] || { echo "one.csv has $(wc -l <one.csv) lines"; exit 1; }
cmp joined.csv one.csv || { echo "the joined results differ from one run"; exit 1; }
# An index beyond the files is an error, not an empty result.
if SLURM_ARRAY_TASK_ID=2 PELOR=$pelor bash "$src/examples/slurm-batch.sh" 'parts/part-*' results 2>/dev/null; then
    echo "index 2 of two files did not fail"; exit 1
fi
echo "slurm array: joined results equal one run"
