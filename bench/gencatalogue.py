#!/usr/bin/env python3
"""Seeded synthetic catalogue for the batch benchmark.

Writes N rows of the batch's input CSV to standard output: every spectral
letter, every luminosity class, every chemistry (the four table options,
the abundance table and custom X, Y, CNO), both structures, temperatures
instead of types for a share of the rows, and distances from 1 AU to
10 kpc spread evenly in their logarithm over all five distance columns.
The apparent magnitude follows from a rough absolute magnitude for the
type and class, so most rows are plausible stars. The same seed gives the
same file.

Usage: bench/gencatalogue.py N [SEED] >catalogue.csv
"""
import math
import random
import sys

LETTERS = "OBAFGKM"
CLASSES = ["I", "Ia", "II", "III", "IV", "V", "Vb", "VI", "VII", "ZAMS", ""]
CHEMISTRIES = ["1", "2", "4", "5", "6", "custom", ""]
AU_PER_PC = 206264.8


def absolute_magnitude(rng, letter, sub, lclass):
    """A rough absolute visual magnitude for a type and class."""
    dwarf = {"O": -5.0, "B": -1.5, "A": 1.5, "F": 3.0, "G": 4.8, "K": 6.5, "M": 10.0}[letter]
    dwarf += 0.25 * sub
    offset = {"I": -6.0, "Ia": -7.0, "II": -4.0, "III": -2.0, "IV": -1.0, "VI": 1.5,
              "VII": 9.0, "ZAMS": 0.3}.get(lclass, 0.0)
    return dwarf + offset + rng.gauss(0.0, 0.5)


def main():
    n = int(sys.argv[1])
    rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 1)
    out = sys.stdout
    out.write("name,distance_ly,distance_pc,parallax_arcsec,parallax_mas,distance_au,"
              "vmag,spectral,teff,class,chemistry,x,y,xcno,structure,id\n")
    for k in range(n):
        letter = LETTERS[k % 7]
        sub = rng.choice([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0.5, 2.5, 10])
        lclass = CLASSES[rng.randrange(len(CLASSES))]
        bytemp = rng.random() < 0.2
        # distance from 1 AU to 10 kpc, even in log
        pc = math.exp(rng.uniform(math.log(1.0 / AU_PER_PC), math.log(10000.0)))
        mv = absolute_magnitude(rng, letter, sub, lclass)
        vmag = mv + 5.0 * math.log10(pc) - 5.0
        distance = ["", "", "", "", ""]
        which = k % 5
        if which == 0:
            distance[0] = "%.6g" % (pc * 3.26)
        elif which == 1:
            distance[1] = "%.6g" % pc
        elif which == 2:
            distance[2] = "%.6g" % (1.0 / pc)
        elif which == 3:
            distance[3] = "%.6g" % (1000.0 / pc)
        else:
            distance[4] = "%.6g" % (pc * AU_PER_PC)
        chem = CHEMISTRIES[rng.randrange(len(CHEMISTRIES))]
        x = y = xcno = ""
        if chem == "custom":
            xv = rng.uniform(0.5, 0.78)
            yv = rng.uniform(0.2, 0.99 - xv)
            x, y = "%.4f" % xv, "%.4f" % yv
            xcno = "%.5f" % (rng.uniform(0.1, 0.6) * (1.0 - xv - yv))
        structure = "1.5" if rng.random() < 0.3 else rng.choice(["3", ""])
        if bytemp:
            teff = "%.0f" % rng.uniform(2000.0, 45000.0)
            spectral, lclass = "", ""
        else:
            teff = ""
            spectral = letter + ("%g" % sub)
        out.write("Star_%d,%s,%.3f,%s,%s,%s,%s,%s,%s,%s,%s,%d\n" % (
            k + 1, ",".join(distance), vmag, spectral, teff, lclass, chem, x, y, xcno,
            structure, 900000 + k))


if __name__ == "__main__":
    main()
