#!/usr/bin/env bash
# Replays every dialogue of the fuzz corpus through the pelor binary in a
# scratch working folder: each must end with status 0 within the time limit,
# print exactly its expected console text (expected/NAME.out) and, where it
# writes a report, leave exactly expected/NAME.pelor.txt; and (where strace
# is available) touch no file outside its working folder other than the
# system's shared libraries and time-zone data. Inputs kept in crashes/ are
# replayed for their status and files only.
# Usage: replay.sh PELOR_BINARY SOURCE_DIR [--make-missing]
#   --make-missing writes the expected files a corpus input lacks (never
#   replacing one); read them against the quoted texts before committing.
# Exit status 0 when all is well, 1 on a failure, 77 (skipped) when every
# dialogue ended well but strace is missing, so the file check was not made.
set -u
bin=$(realpath "$1")
src=$2
makemissing=0
[ "${3:-}" = --make-missing ] && makemissing=1
expected=$src/tests/fuzz/expected
fail=0
count=0
havestrace=0
command -v strace >/dev/null 2>&1 && havestrace=1

# compare NAME PRODUCED EXPECTED: byte comparison of one output with its file.
compare() {
    local name=$1 produced=$2 want=$3
    if [ ! -e "$want" ]; then
        if [ $makemissing = 1 ]; then
            cp "$produced" "$want"
            echo "made: ${want#"$src"/}"
        else
            echo "FAIL: $name has no expected file: add ${want#"$src"/} (replay.sh BIN SRC --make-missing writes it)"
            fail=1
        fi
    elif ! cmp -s "$produced" "$want"; then
        echo "FAIL: $name: output differs from ${want#"$src"/}:"
        diff "$want" "$produced" | head -n 20
        fail=1
    fi
}

for input in "$src"/tests/fuzz/corpus/* "$src"/tests/fuzz/crashes/*; do
    [ -f "$input" ] || continue
    count=$((count + 1))
    name=$(basename "$input")
    stem=${name%.txt}
    work=$(mktemp -d /tmp/pelor-replay-XXXXXX)
    cp -r "$src/kv" "$work/kv"
    if [ $havestrace = 1 ]; then
        (cd "$work" && SOURCE_DATE_EPOCH=1000000000 TZ=UTC timeout 20 \
            strace -f -qq -s 4096 -e trace=%file -o "$work.trace" "$bin" <"$input" >"$work.out" 2>/dev/null)
    else
        (cd "$work" && SOURCE_DATE_EPOCH=1000000000 TZ=UTC timeout 20 "$bin" <"$input" >"$work.out" 2>/dev/null)
    fi
    rc=$?
    if [ $rc -ne 0 ]; then
        echo "FAIL: $name ended with status $rc"
        fail=1
    fi
    if [ "$(dirname "$input")" = "$src/tests/fuzz/corpus" ]; then
        compare "$name" "$work.out" "$expected/$stem.out"
        if [ -e "$work/pelor.txt" ]; then
            compare "$name" "$work/pelor.txt" "$expected/$stem.pelor.txt"
        elif [ -e "$expected/$stem.pelor.txt" ]; then
            echo "FAIL: $name wrote no pelor.txt, but ${expected#"$src"/}/$stem.pelor.txt expects one"
            fail=1
        fi
    fi
    if [ $havestrace = 1 ]; then
        # File names the program itself opened, relative or absolute.
        outside=$(grep -o '"[^"]*"' "$work.trace" | tr -d '"' | sort -u |
            grep -v -E '^(kv|kv/.*|(pelor\.txt|pelor-profiles\.(csv|svg))(\.tmp-[A-Za-z0-9]{6})?|\.|)$' |
            grep -v -E '^(/etc/ld\.so\.(cache|preload)|/lib|/usr/lib|/lib64|/usr/share/zoneinfo|/etc/localtime|/proc/self/(exe|cmdline|environ|maps|status|auxv))' |
            grep -v -F "$bin")
        if [ -n "$outside" ]; then
            echo "FAIL: $name touched files outside its folder:"
            echo "$outside"
            fail=1
        fi
        rm -f "$work.trace"
    fi
    rm -rf "$work" "$work.out"
done
# Every expected file belongs to a corpus input.
for want in "$expected"/*; do
    [ -f "$want" ] || continue
    case $want in
        *.pelor.txt) stem=$(basename "$want" .pelor.txt) ;;
        *.out) stem=$(basename "$want" .out) ;;
        *) continue ;;
    esac
    if [ ! -f "$src/tests/fuzz/corpus/$stem.txt" ]; then
        echo "FAIL: ${want#"$src"/} has no dialogue tests/fuzz/corpus/$stem.txt"
        fail=1
    fi
done
echo "replayed $count dialogues (strace: $havestrace)"
[ $count -gt 0 ] || fail=1
if [ $fail = 0 ] && [ $havestrace = 0 ]; then
    echo "skipped: strace not found, the files each dialogue touches were not checked"
    exit 77
fi
exit $fail
