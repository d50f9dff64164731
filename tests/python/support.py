"""Shared by the Python tests: the real pelor binary run in a scratch folder
with its own copy of kv/, and a field-by-field comparison of a frame from
the module with the batch's output CSV (numbers by their bit pattern)."""
import csv
import io
import os
import shutil
import subprocess
import tempfile
import unittest

import numpy as np
import pandas as pd

SOURCE = os.environ["PELOR_SOURCE_DIR"]
BINARY = os.environ["PELOR_BINARY"]
SAMPLE = os.path.join(SOURCE, "batch", "sample-stars.csv")


class Scratch:
    """A scratch folder holding a copy of kv/, removed at the end."""

    def __init__(self):
        self.path = tempfile.mkdtemp(prefix="pelor-pytest-")
        shutil.copytree(os.path.join(SOURCE, "kv"), os.path.join(self.path, "kv"))
        self.kv = os.path.join(self.path, "kv")

    def file(self, name, text):
        path = os.path.join(self.path, name)
        mode = "wb" if isinstance(text, bytes) else "w"
        with open(path, mode) as f:
            f.write(text)
        return path

    def batch(self, catalogue, *options):
        """The batch's output for catalogue (a path) as text, and its status."""
        done = subprocess.run([BINARY, "--batch", catalogue, *options], cwd=self.path,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=600)
        return done.stdout.decode("utf-8", "surrogateescape"), done.returncode

    def close(self):
        shutil.rmtree(self.path, ignore_errors=True)


def catalogue(rows, seed):
    """A synthetic catalogue of the benchmark's generator, as text."""
    done = subprocess.run(["/usr/bin/python3", os.path.join(SOURCE, "bench", "gencatalogue.py"),
                           str(rows), str(seed)], capture_output=True, check=True, timeout=120)
    return done.stdout.decode()


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.uint64)


def number(field):
    return float(field) if field != "" else float("nan")


def expect_same(test, frame, batchtext, skip=(), inputs=True):
    """Every column of frame equals the batch's output field for field:
    numbers by their bit pattern, verdicts and counts as the fields 1/0 and
    whole numbers, empty fields as missing values. skip: columns not
    compared; inputs=False leaves the input columns (before status) out."""
    rows = list(csv.reader(io.StringIO(batchtext)))
    header, body = rows[0], rows[1:]
    first = header.index("status") if not inputs else 0
    test.assertEqual(list(frame.columns)[first:], header[first:])
    test.assertEqual(len(frame), len(body))
    for k in range(first, len(header)):
        name = header[k]
        if name in skip:
            continue
        fields = [r[k] for r in body]
        col = frame.iloc[:, k]
        if col.dtype == np.float64:
            want = bits([number(f) for f in fields])
            got = bits(col.to_numpy())
            bad = np.flatnonzero(want != got)
            test.assertEqual(len(bad), 0, "%s differs in rows %s: %r against %r" % (
                name, bad[:5].tolist(), col.to_numpy()[bad[:3]].tolist(), [fields[b] for b in bad[:3]]))
        elif str(col.dtype) in ("boolean", "bool"):
            got = ["" if v is pd.NA else ("1" if v else "0") for v in col.tolist()]
            test.assertEqual(got, fields, name)
        elif str(col.dtype) in ("Int64", "int64"):
            got = ["" if v is pd.NA else str(v) for v in col.tolist()]
            test.assertEqual(got, fields, name)
        else:
            test.assertEqual(["" if v is None else str(v) for v in col.tolist()], fields, name)


def main():
    unittest.main(verbosity=1)
