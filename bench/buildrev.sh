#!/usr/bin/env bash
# Builds pelor (Release, no tests) at a git revision in a scratch worktree
# and prints the binary's path; the worktree stays for reuse under /tmp.
# Usage: bench/buildrev.sh REVISION
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
rev=$(git -C "$src" rev-parse --short "$1")
dir=/tmp/pelor-rev-$rev
if [ ! -x "$dir/build/pelor" ]; then
    [ -d "$dir" ] || git -C "$src" worktree add --detach "$dir" "$rev" >/dev/null 2>&1
    cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=Release -DPELOR_TESTS=OFF >/dev/null
    cmake --build "$dir/build" -j 4 --target pelor >/dev/null
fi
echo "$dir/build/pelor"
