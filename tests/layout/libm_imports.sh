#!/usr/bin/env bash
# The program forms exp, log, pow, log10, sin and cos with its own routines
# (state/elementary.h), never the C library's, whose digits depend on the
# processor and differ in the browser build. Fails when the binary imports
# one of them.
# Usage: libm_imports.sh PELOR_BINARY   (skipped, 77, where nm is missing)
set -u
command -v nm >/dev/null || { echo "libm_imports: nm not found" >&2; exit 77; }
found=$(nm -D --undefined-only "$1" | awk '{print $NF}' | sed 's/@.*//' |
        grep -E '^(exp|log|pow|log10|exp2|exp10|log2|expm1|log1p|sin|cos|tan|sincos)$')
if [ -n "$found" ]; then
    echo "pelor imports from the C library: $found" >&2
    exit 1
fi
echo "pelor imports none of exp, log, pow, log10, sin, cos"
