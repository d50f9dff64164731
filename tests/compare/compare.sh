#!/usr/bin/env bash
# Byte comparison of two pelor binaries over the fuzz corpus dialogues and
# the extra star dialogues beside this script: for each input, runs both in
# scratch folders (a copy of kv/, fixed SOURCE_DATE_EPOCH and TZ) with and
# without --profiles, and compares standard output, standard error, the exit
# status, pelor.txt, the profile files and kv/abundan.txt.
# Usage: compare.sh OLD_BINARY NEW_BINARY [SOURCE_DIR]
# Prints one line per difference and "N inputs compared, M differ"; exit 1
# when anything differs.
set -u
old=$(realpath "$1")
new=$(realpath "$2")
src=$(realpath "${3:-$(dirname "$0")/../..}")
differ=0
count=0
runone() {  # binary input folder option...
    local bin=$1 input=$2 dir=$3
    shift 3
    mkdir -p "$dir"
    cp -r "$src/kv" "$dir/kv"
    (cd "$dir" && SOURCE_DATE_EPOCH=1000000000 TZ=UTC timeout 60 "$bin" "$@" <"$input" >stdout.txt 2>stderr.txt
     echo $? >status.txt)
}
for input in "$src"/tests/fuzz/corpus/* "$src"/tests/compare/stars/*; do
    [ -f "$input" ] || continue
    for opt in "" "--profiles"; do
        count=$((count + 1))
        work=$(mktemp -d /tmp/pelor-compare-XXXXXX)
        runone "$old" "$input" "$work/old" $opt
        runone "$new" "$input" "$work/new" $opt
        for f in stdout.txt stderr.txt status.txt pelor.txt kv/abundan.txt pelor-profiles.csv pelor-profiles.svg; do
            if [ -e "$work/old/$f" ] || [ -e "$work/new/$f" ]; then
                if ! cmp -s "$work/old/$f" "$work/new/$f"; then
                    echo "DIFF: $(basename "$input") ${opt:-(no option)}: $f"
                    differ=$((differ + 1))
                fi
            fi
        done
        rm -rf "$work"
    done
done
echo "$count inputs compared, $differ files differ"
[ $differ -eq 0 ]
