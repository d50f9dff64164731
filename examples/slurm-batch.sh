#!/usr/bin/env bash
# A Slurm job array over a catalogue's partition files (Gaia's
# GaiaSource_*.csv.gz, say): array index i models the i-th file of the
# pattern, in the shell's sorted order, with one pelor --batch on the
# task's cores, into results/NAME.csv. Run it from a folder with kv/
# (pelor --init-data .), where the catalogue's paths are valid:
#
#   n=$(ls gaia/GaiaSource_*.csv.gz | wc -l)
#   sbatch --array=0-$((n - 1)) examples/slurm-batch.sh 'gaia/GaiaSource_*.csv.gz' results
#   awk 'FNR == 1 && NR != 1 { next } { print }' results/*.csv >results.csv   # header once
#
# PELOR names the program (default: pelor on the PATH). Refused rows are
# rows of the output (the batch's status 1), not a failed task.
#SBATCH --job-name=pelor
#SBATCH --cpus-per-task=8
#SBATCH --output=pelor-%A_%a.log
set -u

pattern=${1:?usage: slurm-batch.sh 'PATTERN' [RESULTS]}
results=${2:-results}
index=${SLURM_ARRAY_TASK_ID:?run as a Slurm array job (sbatch --array=0-N)}
pelor=${PELOR:-pelor}

# shellcheck disable=SC2206 # the pattern is meant to be expanded here
files=($pattern)
if [ "$index" -ge "${#files[@]}" ] || [ ! -f "${files[$index]}" ]; then
    echo "slurm-batch.sh: no file $index for $pattern" >&2
    exit 2
fi
file=${files[$index]}
name=$(basename "$file")
name=${name%.gz}
name=${name%.csv}
mkdir -p "$results" || exit 2

case $file in
    *.gz) gzip -dc -- "$file" | "$pelor" --batch - --out "$results/$name.csv" -j "${SLURM_CPUS_PER_TASK:-1}"
          status=${PIPESTATUS[1]}
          [ "${PIPESTATUS[0]}" -eq 0 ] || status=2 ;;
    *)    "$pelor" --batch "$file" --out "$results/$name.csv" -j "${SLURM_CPUS_PER_TASK:-1}"
          status=$? ;;
esac
[ "$status" -le 1 ] && exit 0
exit "$status"
