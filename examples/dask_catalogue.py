#!/usr/bin/env python3
"""Models a catalogue's CSV partition files over a Dask cluster and writes
the results as partitioned CSV (one file per partition), then joins them
back into one frame.

Usage: /usr/bin/python3 examples/dask_catalogue.py [--scheduler tcp://HOST:PORT]
           'PARTS*.csv[.gz]' OUTDIR
Without --scheduler a cluster of two worker processes is started on this
machine (127.0.0.1) for the run. Every worker needs the module on its
PYTHONPATH and a data folder (PELOR_KV, or its installed share/pelor/kv).
"""
import argparse
import glob
import os

import pandas as pd
from dask.distributed import Client, LocalCluster

import pelor.dask


def run(client, pattern, outdir):
    stars = pelor.dask.read_csv(pattern)
    results = pelor.dask.model(stars)
    os.makedirs(outdir, exist_ok=True)
    # One CSV per partition, written by the workers; numbers in the
    # shortest form that reads back as the same double.
    results.to_csv(os.path.join(outdir, "part-*.csv"), index=False)
    files = sorted(glob.glob(os.path.join(outdir, "part-*.csv")),
                   key=lambda p: int(os.path.basename(p)[5:-4]))
    joined = pd.concat([pd.read_csv(f, float_precision="round_trip") for f in files], ignore_index=True)
    print("%d rows in %d partitions, %d modelled, %d refused; results in %s" % (
        len(joined), len(files), (joined["status"] == "ok").sum(), (joined["status"] == "refused").sum(),
        outdir))
    return joined


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--scheduler", help="the address of a running scheduler")
    parser.add_argument("pattern")
    parser.add_argument("outdir")
    args = parser.parse_args()
    if args.scheduler:
        with Client(args.scheduler, timeout=60) as client:
            run(client, args.pattern, args.outdir)
        return
    with LocalCluster(n_workers=2, threads_per_worker=1, host="127.0.0.1", dashboard_address=None,
                      processes=True) as cluster, Client(cluster, timeout=60) as client:
        run(client, args.pattern, args.outdir)


if __name__ == "__main__":
    main()
