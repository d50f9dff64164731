#!/usr/bin/env python3
"""Runs each well-measured star of bench/stars.tsv through menu entry 2 of the
real pelor binary, with the observations given there, and tables PELOR's
luminosity, mass, radius and central temperature against the measured values.

Usage: bench/credibility.py [PELOR_BINARY]   (prints a Markdown table)
"""
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)


def dialogue(star):
    """The console answers of one model run, then leave the program."""
    answers = ["2", "1", star["distance_ly"], star["name"], star["structure"], star["V"]]
    if star["input"] == "T":
        answers += ["1", star["teff_K"]]
    else:
        answers += ["2", star["letter"], star["subtype"], star["class_answer"]]
    answers += [star["chemistry"], "1", "18"]
    return "\n".join(answers) + "\n"


def grab(pattern, text):
    found = re.search(pattern, text)
    return float(found.group(1)) if found else float("nan")


def model(binary, star):
    work = tempfile.mkdtemp(prefix="pelor-cred-")
    try:
        shutil.copytree(os.path.join(SOURCE, "kv"), os.path.join(work, "kv"))
        run = subprocess.run([binary], input=dialogue(star), capture_output=True, text=True,
                             cwd=work, env=dict(os.environ, SOURCE_DATE_EPOCH="0", TZ="UTC"),
                             timeout=60)
        out = run.stdout
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return {
        "L": grab(r"L/Lsun = (\S+), with bolometric correction", out),
        "M": grab(r"M/Msun = (\S+) , x = \S+  best mass-lum fit with BC", out),
        "R": grab(r"R/Rsun = (\S+) with bolometric corrections", out),
        "Tc": grab(r"Tcentral = (\S+) deg Kelvin", out),
    }


def cell(computed, measured):
    if measured in ("", "-"):
        return "%.3g | - | -" % computed
    m = float(measured)
    return "%.3g | %.3g | %.2f" % (computed, m, computed / m)


def main():
    binary = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(SOURCE, "build", "pelor")
    with open(os.path.join(HERE, "stars.tsv")) as f:
        rows = [line for line in f if not line.startswith("#")]
    stars = list(csv.DictReader(rows, delimiter="\t"))
    print("| star | n | L PELOR | L measured | ratio | M PELOR | M measured | ratio "
          "| R PELOR | R measured | ratio | Tc PELOR | Tc measured | ratio |")
    print("|---|---|" + "---|" * 12)
    for star in stars:
        got = model(binary, star)
        n = "3" if star["structure"] == "0" else "1.5"
        print("| %s | %s | %s | %s | %s | %s |" % (
            star["name"].replace("_", " "), n,
            cell(got["L"], star["luminosity_lsun"]), cell(got["M"], star["mass_msun"]),
            cell(got["R"], star["radius_rsun"]), cell(got["Tc"], star["central_T_K"])))


if __name__ == "__main__":
    main()
