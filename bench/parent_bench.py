#!/usr/bin/env python3
"""The batch's parent process at -j WORKERS: its own CPU time (all its
threads, read from /proc/PID/stat every 10 ms as the run goes, the last
reading before it ends) per row, split into user and system time, beside the run's wall time; then the wall
time of `pelor -j WORKERS` against the GNU parallel recipe of the README
(`parallel --pipe --header : --block 1M --keep-order -j WORKERS pelor
--batch - -j 1`), in turns, optionally while LOAD busy processes (each
ended after the measurement) share the machine; both outputs compared.

Usage: parent_bench.py PELOR CATALOGUE [WORKERS] [ROUNDS] [LOAD]"""
import os
import signal
import subprocess
import sys
import time

pelor, catalogue = sys.argv[1], sys.argv[2]
workers = int(sys.argv[3]) if len(sys.argv) > 3 else 8
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
load = int(sys.argv[5]) if len(sys.argv) > 5 else 0
tick = os.sysconf("SC_CLK_TCK")
with open(catalogue) as f:
    rows = sum(1 for _ in f) - 1


def parentcpu():
    start = time.time()
    p = subprocess.Popen([pelor, "--batch", catalogue, "-j", str(workers)],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    user = system = 0
    while p.poll() is None:
        try:
            with open(f"/proc/{p.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            user, system = int(fields[11]), int(fields[12])  # utime, stime of the process's threads
        except (OSError, IndexError):
            pass
        time.sleep(0.01)
    return user / tick, system / tick, time.time() - start


def timed(command, out):
    start = time.time()
    subprocess.run(command, shell=True, stdout=open(out, "wb"), stderr=subprocess.DEVNULL, check=False)
    return time.time() - start


# Each busy loop in a session of its own, so that the whole of it (timeout
# and the shell under it) is ended afterwards, not timeout alone.
busy = [subprocess.Popen(["timeout", "600", "sh", "-c", "while :; do :; done"], start_new_session=True)
        for _ in range(load)]
try:
    with open("/proc/loadavg") as f:
        print(f"{rows} rows, -j {workers}, {load} busy processes, load average {f.read().split()[0]}")
    for r in range(rounds):
        user, system, wall = parentcpu()
        cpu = user + system
        print(f"parent CPU {cpu:.2f} s = {cpu * 1e6 / rows:.2f} us a row ({rows / cpu if cpu else 0:,.0f} rows/s; "
              f"user {user * 1e6 / rows:.2f}, system {system * 1e6 / rows:.2f}), run wall {wall:.2f} s")
    recipe = (f"parallel --pipe --header : --block 1M --keep-order -j {workers} {pelor} --batch - -j 1 "
              f"<{catalogue} | awk 'NR == 1 || $0 != h {{ print }} NR == 1 {{ h = $0 }}'")
    for r in range(rounds):
        own = timed(f"{pelor} --batch {catalogue} -j {workers}", "own.csv")
        other = timed(recipe, "parallel.csv")
        same = open("own.csv", "rb").read() == open("parallel.csv", "rb").read()
        print(f"wall: pelor -j {workers} {own:.2f} s, GNU parallel {other:.2f} s, ratio {own / other:.2f}, "
              f"{'same bytes' if same else 'OUTPUTS DIFFER'}")
finally:
    for b in busy:
        os.killpg(b.pid, signal.SIGKILL)
        b.wait()
    os.remove("own.csv") if os.path.exists("own.csv") else None
    os.remove("parallel.csv") if os.path.exists("parallel.csv") else None
