#!/usr/bin/env bash
# Memory check of the built program under valgrind: one whole model run (the
# Sun by temperature, n = 3) and one MR-modeler run (M 1, R 1), each in a
# scratch folder with a copy of kv/. Exits 0 when both are clean, 1 on any
# memory error or definite leak, 77 (skipped) when valgrind is not there.
# Usage: valgrind.sh PELOR_BINARY SOURCE_DIR
set -u

if ! command -v valgrind >/dev/null 2>&1; then
    echo "valgrind is not installed: memory check skipped"
    exit 77
fi

binary=$(realpath "$1")
source=$(realpath "$2")

scratch=$(mktemp -d /tmp/pelor-valgrind-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

failed=0

# check NAME INPUT: one program run under memcheck in its own folder.
check() {
    local name=$1 input=$2
    local dir=$scratch/$name
    mkdir -p "$dir"
    cp -r "$source/kv" "$dir/kv"
    (
        cd "$dir" &&
        printf '%b' "$input" | SOURCE_DATE_EPOCH=1000000000 TZ=UTC \
            valgrind --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
                --log-file=valgrind.log "$binary" >console.txt 2>stderr.txt
    )
    local status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: $name: exit status $status under valgrind"
        cat "$dir/valgrind.log" "$dir/stderr.txt" 2>/dev/null
        failed=1
        return
    fi
    if [ "$(tail -c 6 "$dir/console.txt")" != "Exit." ] || [ ! -s "$dir/pelor.txt" ]; then
        echo "FAIL: $name: the run did not reach its report and the normal exit"
        tail -n 5 "$dir/console.txt"
        failed=1
        return
    fi
    echo "clean: $name ($(grep -m1 'ERROR SUMMARY' "$dir/valgrind.log" | sed 's/^==[0-9]*== //'))"
}

check model_run '2\n1 32.6\nSun\n0\n4.83\n1 5770\n5\n1\n18\n'
check mr_modeler_run '12\n1\n0\n0\n1\n1\n30\nSun\n1.581395349e-5\n8\n0\n18\n'

exit $failed
