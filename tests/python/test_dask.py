"""A Dask cluster as on several machines, on the loopback address: a
scheduler and two workers started as separate processes with the dask
command, a few thousand rows modelled through them, and the joined result
equal to one pelor --batch run field for field."""
import os
import signal
import socket
import subprocess
import sys
import time
import unittest

import pelor
import pelor.dask
from support import Scratch, catalogue, expect_same, main


def freeport():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster(unittest.TestCase):
    def setUp(self):
        self.scratch = Scratch()
        self.procs = []
        self.addCleanup(self.stop)

    def start(self, *args, env=None):
        log = open(os.path.join(self.scratch.path, "log-%d.txt" % len(self.procs)), "w")
        p = subprocess.Popen(["/usr/bin/dask", *args], stdin=subprocess.DEVNULL, stdout=log,
                             stderr=subprocess.STDOUT, env=env, cwd=self.scratch.path,
                             start_new_session=True)
        log.close()
        self.procs.append(p)
        return p

    def stop(self):
        for p in self.procs:
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        deadline = time.time() + 20
        for p in self.procs:
            try:
                p.wait(timeout=max(1, deadline - time.time()))
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait(timeout=10)
        self.scratch.close()

    def test_two_workers_equal_one_batch_run(self):
        from dask.distributed import Client, get_task_stream
        text = catalogue(3000, 5)
        lines = text.splitlines(keepends=True)
        header, rows = lines[0], lines[1:]
        parts = [rows[k::4] for k in range(4)]
        ordered = [r for part in parts for r in part]
        for k, part in enumerate(parts):
            self.scratch.file("part-%d.csv" % k, header + "".join(part))
        whole = self.scratch.file("whole.csv", header + "".join(ordered))
        want, _ = self.scratch.batch(whole)

        port = freeport()
        address = "tcp://127.0.0.1:%d" % port
        env = dict(os.environ, PELOR_KV=self.scratch.kv)
        self.start("scheduler", "--host", "127.0.0.1", "--port", str(port), "--no-dashboard",
                   "--idle-timeout", "600s", env=env)
        for _ in range(2):
            self.start("worker", address, "--host", "127.0.0.1", "--nworkers", "1", "--nthreads", "1",
                       "--no-dashboard", "--death-timeout", "60s", "--local-directory",
                       self.scratch.path, env=env)
        with Client(address, timeout=60) as client:
            client.wait_for_workers(2, timeout=120)
            stars = pelor.dask.read_csv(os.path.join(self.scratch.path, "part-*.csv"))
            with get_task_stream(client) as tasks:
                frame = pelor.dask.model(stars).compute(timeout=600)
            workers = {t["worker"] for t in tasks.data}
        self.assertEqual(len(workers), 2, "both workers modelled partitions")
        expect_same(self, frame.reset_index(drop=True), want)


if __name__ == "__main__":
    main()
