#!/usr/bin/python3
"""A command-line chart run (the simulator's pvq unit, the one-page chart of 10 x 5 patches) on a
measurements folder that another machine, a second container or an older version of the program
writes too:

  others   the folder holds what their saves left (a save's mark, its empty reserved ".bin", its
           exports, its writers' temporary files): of another machine (a tag that is not this
           one's) and of an older version (a process id alone, of no process here). The run ends
           with 0, stores its measurement, and every one of those files keeps its bytes.
  pipes    named pipes and links to a pipe lie in the folder under the names of save marks (an
           older version's and this machine's, of a process that is gone). The run ends with 0
           within its bound (a reader that opens a pipe waits for a writer for ever), and the
           pipes and links are still there; a writer's temporary file of this machine's gone
           process beside them is removed (the tag the test computes is the program's).

usage: command_line_shared_folder.py <Tessora> <simulator> others|pipes
"""
import os
import pathlib
import socket
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_cut_run as cut  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)

OTHER_MACHINE = "0123456789abcdef"


def this_machine():
    """The tag the program gives the files of its processes here: FNV-1a (64 bits) of the host name,
    the boot id and the process-id namespace, in 16 hex digits."""
    boot_id = pathlib.Path("/proc/sys/kernel/random/boot_id").read_text().splitlines()[0]
    text = "%s\n%s\n%s" % (socket.gethostname(), boot_id, os.readlink("/proc/self/ns/pid"))
    digest = 14695981039346656037
    for byte in text.encode():
        digest = ((digest ^ byte) * 1099511628211) % (1 << 64)
    return "%016x" % digest


def gone_process():
    """The id of a process that has ended."""
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


def lay_others(folder, gone):
    """What saves of another machine and of an older version left: {name: bytes}."""
    other = "%s-%d" % (OTHER_MACHINE, gone)
    laid = {
        ".unfinished-save-%s-0" % other: b"F\nbin\nF\n1 2.3\n",
        "F.bin": b"",
        "F.lab.txt": b"lines of another machine\n",
        "F.cxf.part%s-1" % other: b"half a file",
        "currentMeasurement.bin.part%s-2" % other: b"another machine's backup",
        ".unfinished-save-%d-0" % gone: b"O\nbin\nO\n",
        "O.bin": b"",
        "O.lab.txt": b"lines of an older version\n",
        "O.cxf.part%d-1" % gone: b"half a file",
    }
    for name, data in laid.items():
        (folder / name).write_bytes(data)
    return laid


def lay_pipes(folder, outside, gone):
    """Pipes and links to a pipe named as marks: their names."""
    pipe = outside / "pipe"
    os.mkfifo(pipe)
    names = []
    for i, owner in enumerate(["%d" % gone, "%s-%d" % (this_machine(), gone)]):
        fifo = ".unfinished-save-%s-%d" % (owner, 2 * i)
        os.mkfifo(folder / fifo)
        link = ".unfinished-save-%s-%d" % (owner, 2 * i + 1)
        os.symlink(pipe, folder / link)
        names += [fifo, link]
    return names


def main():
    program, simulator, mode = sys.argv[1:4]
    with cut.road_job(simulator) as (job, ports, env, data, log):
        folder = data / "Chart" / "Measurements"
        folder.mkdir(parents=True, exist_ok=True)
        gone = gone_process()
        if mode == "others":
            laid = lay_others(folder, gone)
        else:
            outside = data / "outside"
            outside.mkdir()
            names = lay_pipes(folder, outside, gone)
            own_leftover = folder / ("X.lab.txt.part%s-%d-9" % (this_machine(), gone))
            own_leftover.write_bytes(b"half a file")
        problems, stored, err, _ = cut.whole_run(program, job, ports, env, data, log)
        if stored is None:
            problems.append("nothing stored (standard error %r)" % err[-500:])
        if mode == "others":
            for name, data_laid in laid.items():
                path = folder / name
                if not path.exists():
                    problems.append("%s is gone" % name)
                elif path.read_bytes() != data_laid:
                    problems.append("%s changed" % name)
            aside = folder / "AbortedMeasurements"
            if aside.exists():
                problems.append("set aside: %s" % sorted(p.name for p in aside.iterdir()))
        else:
            for name in names:
                if not os.path.lexists(folder / name):
                    problems.append("%s is gone" % name)
            if own_leftover.exists():
                problems.append("this machine's leftover %s stayed" % own_leftover.name)
        return bench.verdict(problems, "the run beside %s ended with 0 and left them as they were" % mode,
                             lambda: "files: %s" % sorted(p.name for p in folder.iterdir()))


if __name__ == "__main__":
    sys.exit(main())
