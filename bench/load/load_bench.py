#!/usr/bin/python3
"""Whole-process load figures: each program and its baseline started in turn, paired in one run.

    load_bench.py library <client> <bare client> [--runs N]
        exec to exit of a C client that loads the device library and asks its version, against
        the same client without the library; its peak resident memory as the client reports it,
        and its CPU time and page faults.

    load_bench.py window <Tessora> <bare window> <map_watch> [--runs N]
        exec to the X map event of the program's main window ("Quenvari Tessora", not the
        loading window), against a bare Qt Widgets window, on an X server of the bench's own
        (1366x768). Both start with no instrument, under one temporary HOME that a first,
        unmeasured start of each fills, as a user's data folder is filled. Memory is the peak
        resident memory up to the map event (VmHWM), read while map_watch holds the program
        stopped at the map; each process is then ended with SIGTERM.
        With --jobs N the data folder holds N chart jobs besides (written after the first start),
        as a folder in use does: the first page makes a button for each.
        Beside the totals it prints where the time goes, stage by stage, from what the X server
        tells map_watch: exec to the program's first X window (the loader, the static
        initialisers, main() up to Qt's connection to the display in the application object),
        from there to the creation of the titled window's own X window (everything the program
        builds before it shows the window: translators, the device library, the window's form and
        first page), and from there to its map (showing: polish, layout, the first expose).

Prints the median wall time and the median peak resident memory of each, and the difference.
"""
import argparse
import os
import pathlib
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "support"))
import xvfb  # noqa: E402

MAIN_WINDOW_TITLE = "Quenvari Tessora"
BARE_WINDOW_TITLE = "Bare window"


def spawn(command, env):
    # posix_spawn starts the child without a copy of this interpreter, so the child's peak memory
    # is the program's own.
    return os.posix_spawn(command[0], command, env,
                          file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                        (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])


def run_once(command):
    """Wall seconds (exec to exit) and peak resident kilobytes of one run of `command` (the
    "VmHWM:" line it writes to stderr), and its CPU seconds and page faults, which a loaded machine
    inflates less than the wall time."""
    readable, writable = os.pipe()
    start = time.perf_counter()
    pid = os.posix_spawn(command[0], command, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_DUP2, writable, 2),
                                       (os.POSIX_SPAWN_CLOSE, readable)])
    _, status, usage = os.wait4(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(writable)
    with os.fdopen(readable) as errors:
        peak = [int(line.split()[1]) for line in errors if line.startswith("VmHWM:")]
    if os.waitstatus_to_exitcode(status) != 0 or not peak:
        raise SystemExit("%s failed" % command[0])
    return elapsed, peak[0], usage.ru_utime + usage.ru_stime, usage.ru_minflt + usage.ru_majflt


def peak_resident_kb(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise SystemExit("no VmHWM for %d" % pid)


def cpu_seconds(pid):
    """Time on a processor so far (seconds) of the process's first thread (the GUI thread) and of
    all its threads, from the scheduler's own accounting: a loaded machine inflates it less than
    the wall time."""
    def on_cpu(path):
        try:
            with open(path) as stat:
                return int(stat.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            return 0.0  # a thread that has just ended
    tasks = os.listdir("/proc/%d/task" % pid)
    return on_cpu("/proc/%d/schedstat" % pid), sum(on_cpu("/proc/%d/task/%s/schedstat" % (pid, t)) for t in tasks)


def run_until_mapped(command, title, watcher, env):
    """Wall seconds from exec to the map of the window titled `title`, the peak resident kilobytes
    up to then, and the stages of the way there (seconds from exec): the program's first X window
    made (Qt connected to the display, in the application object's construction), the titled
    window made (its widgets built, it is being shown), and mapped; and the processor time of the
    GUI thread and of all threads up to then."""
    watch = subprocess.Popen([watcher, title, "60"], stdout=subprocess.PIPE, env=env, text=True)
    if watch.stdout.readline().strip() != "ready":
        raise SystemExit("map_watch did not start")
    start = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    pid = spawn(command, env)
    mapped = watch.stdout.readline().split()
    watch.wait()
    rss = peak_resident_kb(pid) if mapped else 0
    cpu = cpu_seconds(pid) if mapped else (0.0, 0.0)
    # map_watch stopped the program at the map: it ends in order once it runs again.
    os.kill(pid, signal.SIGTERM)
    os.kill(pid, signal.SIGCONT)
    os.wait4(pid, 0)
    if not mapped:
        raise SystemExit("%s: no window titled %r was mapped" % (command[0], title))
    map_time, first_window, own_window = ((int(t) - start) / 1e9 for t in mapped)
    return (map_time, rss, {"connected to the display": first_window, "window made": own_window,
                            "mapped": map_time}, cpu)


def paired(program, baseline, runs):
    ours, theirs = [], []
    for _ in range(runs):
        ours.append(program())
        theirs.append(baseline())
    return ours, theirs


def report(name, ours, theirs):
    wall = statistics.median(r[0] for r in ours) * 1000
    base_wall = statistics.median(r[0] for r in theirs) * 1000
    rss = statistics.median(r[1] for r in ours) / 1024
    base_rss = statistics.median(r[1] for r in theirs) / 1024
    print("%-28s %8.1f ms %8.1f MB" % (name, wall, rss))
    print("%-28s %8.1f ms %8.1f MB" % ("baseline", base_wall, base_rss))
    print("%-28s %+8.1f ms %+8.1f MB   (x%.2f time, x%.2f memory)"
          % ("difference", wall - base_wall, rss - base_rss, wall / base_wall, rss / base_rss))


def stage_lengths(stamps):
    """The length of each stage (seconds), from the times since exec at which each ends."""
    lengths, before = {}, 0.0
    for stage, at in stamps.items():
        lengths[stage] = at - before
        before = at
    return lengths


def report_stages(ours, theirs):
    """Median length of each stage of the way to the map, the program beside the baseline."""
    print("%-40s %10s %10s %10s" % ("stage (median of its length)", "program", "baseline", "difference"))
    stages = list(ours[0][2])
    for stage in stages:
        length = statistics.median(stage_lengths(r[2])[stage] for r in ours) * 1000
        base = statistics.median(stage_lengths(r[2])[stage] for r in theirs) * 1000
        print("%-40s %7.1f ms %7.1f ms %+7.1f ms" % (STAGE_NAMES[stage], length, base, length - base))
    for index, name in enumerate(("processor time to the map, GUI thread", "processor time to the map, all")):
        cpu = statistics.median(r[3][index] for r in ours) * 1000
        base = statistics.median(r[3][index] for r in theirs) * 1000
        print("%-40s %7.1f ms %7.1f ms %+7.1f ms" % (name, cpu, base, cpu - base))


# What each stage holds, by the event that ends it.
STAGE_NAMES = {
    "connected to the display": "exec -> connected to the display",
    "window made": "connected -> main window made (built)",
    "mapped": "made -> mapped (shown)",
}


# A chart job as the program reads it, named by the bench.
CHART_JOB = """<Job>
 <Type>eChartJob</Type>
 <JobName>{name}</JobName>
 <ZudiruvTarget>Zudiruv_xy_version=4
File_Format=QUENVARI - Horizontal (default)
Patches_X=6
Patches_Y=2
Number_of_Patches=12
Number_of_Pages=1
MR
Illuminant=D50
</ZudiruvTarget>
</Job>
"""


def write_chart_jobs(home, count):
    folders = list(pathlib.Path(home).glob("**/Quenvari/Tessora/Chart/Template"))
    if len(folders) != 1:
        sys.exit("the first start made no single chart jobs folder under %s" % home)
    for n in range(count):
        name = "Job%03d" % (n + 1)
        (folders[0] / (name + ".xml")).write_text(CHART_JOB.format(name=name), encoding="latin-1")


def window_bench(o):
    with tempfile.TemporaryDirectory() as home, xvfb.own_display("1366x768x24") as display:
        env = dict(os.environ, HOME=home, DISPLAY=display)
        for key in ("QT_QPA_PLATFORM", "XDG_CONFIG_HOME", "XDG_DATA_HOME"):
            env.pop(key, None)

        def program():
            return run_until_mapped([o.program], MAIN_WINDOW_TITLE, o.watcher, env)

        def baseline():
            return run_until_mapped([o.baseline], BARE_WINDOW_TITLE, o.watcher, env)

        program(), baseline()
        if o.jobs:
            write_chart_jobs(home, o.jobs)
            program()
        ours, theirs = paired(program, baseline, o.runs)
    if o.verbose:
        for (t, m, *_), (bt, bm, *_) in zip(ours, theirs):
            print("  %7.1f ms %6.1f MB   %7.1f ms %6.1f MB" % (t * 1000, m / 1024, bt * 1000, bm / 1024))
    report("Tessora's main window", ours, theirs)
    report_stages(ours, theirs)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["library", "window"])
    parser.add_argument("program")
    parser.add_argument("baseline")
    parser.add_argument("watcher", nargs="?", help="map_watch (window only)")
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--verbose", action="store_true", help="print every pair")
    parser.add_argument("--jobs", type=int, default=0, help="chart jobs in the data folder (window only)")
    o = parser.parse_args()
    if o.kind == "window":
        if not o.watcher:
            parser.error("window needs map_watch")
        window_bench(o)
        return
    ours, theirs = paired(lambda: run_once([o.program]), lambda: run_once([o.baseline]), o.runs)
    report("client with the library", [r[:2] for r in ours], [r[:2] for r in theirs])
    cpu, base_cpu = (statistics.median(r[2] for r in runs) * 1000 for runs in (ours, theirs))
    faults, base_faults = (statistics.median(r[3] for r in runs) for runs in (ours, theirs))
    print("%-28s %+8.1f ms CPU (%.1f against %.1f), %+d page faults (%d against %d)"
          % ("", cpu - base_cpu, cpu, base_cpu, faults - base_faults, faults, base_faults))


if __name__ == "__main__":
    main()
