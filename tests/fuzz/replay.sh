#!/usr/bin/env bash
# Replays every dialogue of the fuzz corpus through the pelor binary in a
# scratch working folder: each must end with status 0 within the time limit,
# and (where strace is available) touch no file outside its working folder
# other than the system's shared libraries and time-zone data.
# Usage: replay.sh PELOR_BINARY SOURCE_DIR
set -u
bin=$1
src=$2
fail=0
count=0
havestrace=0
command -v strace >/dev/null 2>&1 && havestrace=1
for input in "$src"/tests/fuzz/corpus/* "$src"/tests/fuzz/crashes/*; do
    [ -f "$input" ] || continue
    count=$((count + 1))
    work=$(mktemp -d /tmp/pelor-replay-XXXXXX)
    cp -r "$src/kv" "$work/kv"
    if [ $havestrace = 1 ]; then
        (cd "$work" && SOURCE_DATE_EPOCH=1000000000 TZ=UTC timeout 20 \
            strace -f -qq -s 4096 -e trace=%file -o "$work.trace" "$bin" <"$input" >/dev/null 2>&1)
    else
        (cd "$work" && SOURCE_DATE_EPOCH=1000000000 TZ=UTC timeout 20 "$bin" <"$input" >/dev/null 2>&1)
    fi
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "FAIL: $(basename "$input") ended with status $rc"
        fail=1
    fi
    if [ $havestrace = 1 ]; then
        # File names the program itself opened, relative or absolute.
        outside=$(grep -o '"[^"]*"' "$work.trace" | tr -d '"' | sort -u |
            grep -v -E '^(kv|kv/.*|(pelor\.txt|pelor-profiles\.(csv|svg))(\.tmp-[A-Za-z0-9]{6})?|\.|)$' |
            grep -v -E '^(/etc/ld\.so\.(cache|preload)|/lib|/usr/lib|/lib64|/usr/share/zoneinfo|/etc/localtime|/proc/self/(exe|cmdline|environ|maps|status|auxv))' |
            grep -v -F "$bin")
        if [ -n "$outside" ]; then
            echo "FAIL: $(basename "$input") touched files outside its folder:"
            echo "$outside"
            fail=1
        fi
        rm -f "$work.trace"
    fi
    rm -rf "$work"
done
echo "replayed $count dialogues (strace: $havestrace)"
[ $count -gt 0 ] || fail=1
exit $fail
