#!/usr/bin/env python3
"""Seeded synthetic result table for the HR diagram benchmark.

Writes N rows with the columns pelor --hr-from draws (name, class, status,
flags, L_Lsun, Teff_K) to standard output, cheaply: a main sequence with
scatter, giants, supergiants and white dwarfs, one row in a thousand
flagged, one in a hundred refused. No star is modelled; this is only input
for the diagram. The same seed gives the same rows.

Usage: bench/hrtable.py N [SEED] >results.csv
"""
import sys

import numpy as np

CLASSES = np.array(["V", "III", "I", "VII", ""])


def main():
    n = int(sys.argv[1])
    rng = np.random.default_rng(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = sys.stdout
    out.write("name,class,status,flags,L_Lsun,Teff_K\n")
    chunk = 200_000
    for start in range(0, n, chunk):
        m = min(chunk, n - start)
        c = rng.integers(0, 5, m)
        logt = 3.45 + rng.random(m) * 0.8
        logl = 6.5 * (logt - 3.76) + (rng.random(m) - 0.5) * 0.6
        giant = c == 1
        logt[giant] = 3.55 + rng.random(giant.sum()) * 0.2
        logl[giant] = 1.0 + rng.random(giant.sum()) * 2.0
        logl[c == 2] = 3.5 + rng.random((c == 2).sum()) * 2.0
        logl[c == 3] = -4.0 + rng.random((c == 3).sum()) * 2.0
        rows = np.arange(start, start + m)
        status = np.where(rows % 100 == 7, "refused", "ok")
        flags = np.where(rows % 1000 == 0, "not_main_sequence", "")
        lum = np.char.mod("%.17g", 10.0 ** logl)
        teff = np.char.mod("%.17g", 10.0 ** logt)
        lum[status == "refused"] = ""
        teff[status == "refused"] = ""
        names = np.char.add("Star ", rows.astype(str))
        lines = [",".join(r) for r in zip(names, CLASSES[c], status, flags, lum, teff)]
        out.write("\n".join(lines))
        out.write("\n")


if __name__ == "__main__":
    main()
