#!/usr/bin/python3
"""Whole-process load figures: each program and its baseline started in turn, paired in one run.

    load_bench.py library <client> <bare client> [--runs N]
        exec to exit of a C client that loads the device library and asks its version, against
        the same client without the library.

Prints the median wall time and the median peak resident memory of each, and the difference.
"""
import argparse
import os
import resource
import statistics
import time


def run_once(command):
    """Wall seconds and peak resident kilobytes of one run of `command`."""
    # posix_spawn starts the child without a copy of this interpreter, so the child's peak memory
    # is the program's own.
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit("%s failed" % command[0])
    return elapsed, usage.ru_maxrss


def paired(program, baseline, runs):
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(run_once(program))
        theirs.append(run_once(baseline))
    return ours, theirs


def report(name, ours, theirs):
    wall = statistics.median(t for t, _ in ours) * 1000
    base_wall = statistics.median(t for t, _ in theirs) * 1000
    rss = statistics.median(m for _, m in ours) / 1024
    base_rss = statistics.median(m for _, m in theirs) / 1024
    print("%-28s %8.1f ms %8.1f MB" % (name, wall, rss))
    print("%-28s %8.1f ms %8.1f MB" % ("baseline", base_wall, base_rss))
    print("%-28s %+8.1f ms %+8.1f MB   (x%.2f time, x%.2f memory)"
          % ("difference", wall - base_wall, rss - base_rss, wall / base_wall, rss / base_rss))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["library"])
    parser.add_argument("program")
    parser.add_argument("baseline")
    parser.add_argument("--runs", type=int, default=21)
    o = parser.parse_args()
    ours, theirs = paired([o.program], [o.baseline], o.runs)
    report("client with the library", ours, theirs)


if __name__ == "__main__":
    main()
