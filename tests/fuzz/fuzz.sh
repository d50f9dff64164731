#!/usr/bin/env bash
# Fuzzes the whole program through standard input with AFL++ for a set time:
# builds an instrumented pelor in build-afl/, runs it in a scratch working
# folder holding a copy of kv/, seeded with the dialogues of corpus/.
# Findings land in build-afl/findings; copy each crashing or hanging input
# into tests/fuzz/crashes/ so the replay test keeps it.
# Usage: tests/fuzz/fuzz.sh [SECONDS] [JOBS]   (needs the Debian package afl++)
set -eu
seconds=${1:-3600}
jobs=${2:-1}
src=$(cd "$(dirname "$0")/../.." && pwd)
build="$src/build-afl"
command -v afl-fuzz >/dev/null || { echo "afl-fuzz not found: apt-get install afl++"; exit 1; }
cxx=afl-clang-fast++
command -v $cxx >/dev/null && command -v clang++ >/dev/null || cxx=afl-g++-fast
CXX=$cxx cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELOR_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pelor >/dev/null
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1
export SOURCE_DATE_EPOCH=1000000000 TZ=UTC
pids=""
for n in $(seq 1 "$jobs"); do
    # each instance in a working folder of its own
    work="$build/work-$n"
    rm -rf "$work"
    mkdir -p "$work"
    cp -r "$src/kv" "$work/kv"
    role="-S f$n"
    [ "$n" = 1 ] && role="-M f1"
    (cd "$work" && exec afl-fuzz -i "$src/tests/fuzz/corpus" -o "$build/findings" $role -V "$seconds" -t 2000 \
        -- "$build/pelor" >"$build/afl-$n.log" 2>&1) &
    pids="$pids $!"
done
wait $pids || true
for n in $(seq 1 "$jobs"); do
    name=f$n
    echo "$name: $(ls "$build/findings/$name/crashes" 2>/dev/null | grep -vc README) crashes," \
         "$(ls "$build/findings/$name/hangs" 2>/dev/null | wc -l) hangs"
done
