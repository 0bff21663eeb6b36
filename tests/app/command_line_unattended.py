#!/usr/bin/python3
"""Command-line chart runs that meet a box or the one step that waits for a person, nobody at the screen:

  no_instrument  the job names an address where no instrument answers: the program's warning that it cannot
                 find the instrument is answered by the run itself, which ends with exit code 1 and one
                 ERROR line naming the job and that warning
  waiting_page   a chart of two pages on the simulator's unit: the first page is measured, then the run
                 waits for the second sheet and says so on a NOTE line of its standard error naming page 2;
                 nothing on its standard output until SIGTERM ends it with 1 and its ERROR line
  identification a run by "-targetidentification" on the pvq unit: the run answers the box asking for the
                 sheet with OK, the camera finds the job by the QR code on the sheet, and the job's chart (the
                 shipped chart as printed, 10 x 5 patches) is measured and stored; exit code 0, nothing on
                 the standard output, each patch where the print has it
  boot_manager   a chart job on a unit found in its boot manager (over USB): the run answers the question
                 whether to update the firmware now with No and ends by itself with 1 and one ERROR line
                 naming the job and the boot manager; nothing measured
  boot_manager_tcp the same unit over the network (its address given as "IP:"): the same question, the same
                 ending

Every box answered is found in the message log with the answer given. Every wait is on an event (the
program's end, a line of its standard error), within bounds wide enough for a loaded machine.

usage: command_line_unattended.py <Tessora> <simulator> no_instrument|waiting_page|identification|boot_manager|
       boot_manager_tcp [<stand-in USB driver>]
"""
import glob
import os
import pathlib
import queue
import signal
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import command_line_cut_run as cut  # noqa: E402
import command_line_run as run  # noqa: E402
import command_line_bench as bench  # noqa: E402  (tests/support, on the path command_line_run sets)

TWO_PAGES = run.CHART_JOB.replace("Number_of_Patches=50\n", "Number_of_Patches=100\n").replace(
    "Number_of_Pages=1\n", "Number_of_Pages=2\n")


def free_port():
    """A loopback port nobody listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def no_instrument_problems(program, ports, env, home):
    job = pathlib.Path(home, "C.xml")
    job.write_text(run.CHART_JOB)
    code, printed = run.run_program(program, ["IP:127.0.0.1:%d" % free_port(), str(job)], env, run.ENDING_BOUND)
    return bench.one_error_line(code, printed, [str(job), "Unable to find the instrument"])


def waiting_page_problems(program, ports, env, home):
    job = pathlib.Path(home, "C.xml")
    job.write_text(TWO_PAGES)
    started = subprocess.Popen([program, "IP:127.0.0.1:" + ports["tcp"], str(job)], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, errors="replace")
    said = queue.Queue()
    reader = threading.Thread(target=lambda: [said.put(line) for line in started.stderr] + [said.put(None)], daemon=True)
    reader.start()
    problems, note = [], None
    try:
        deadline = time.monotonic() + run.MEASURING_BOUND
        while note is None:
            try:
                line = said.get(timeout=max(0.1, deadline - time.monotonic()))
            except queue.Empty:
                problems.append("no NOTE line within %d s" % run.MEASURING_BOUND)
                break
            if line is None:
                problems.append("ended (exit code %s) before it said it waits" % started.wait())
                break
            if line.startswith("NOTE\t") and "page 2" in line:
                note = line
        if note is None:
            return problems
        if started.poll() is not None:
            return problems + ["ended with %s after its NOTE line, not waiting" % started.returncode]
        started.send_signal(signal.SIGTERM)
        printed = started.stdout.read()
        code = started.wait(timeout=run.ENDING_BOUND)
        if code != 1 or printed.count("ERROR\t") != 1 or "SIGTERM" not in printed:
            problems.append("after SIGTERM: exit code %s, standard output %r" % (code, printed))
    finally:
        if started.poll() is None:
            started.kill()
            started.wait()
    return problems


def answered(data, kind, answer, text):
    """Problems unless the message log says the run answered the box of that kind and text so."""
    wanted = 'The command-line run answered the %s box "Tessora" with %s: %s' % (kind, answer, text)
    return [] if wanted in bench.message_log(data) else ["the message log does not hold %r" % wanted]


def identification_problems(program, ports, env, home):
    data = bench.data_folder(home)
    control = int(ports["control"])
    spectra = os.path.join(home, "printed.txt")
    subprocess.run(["/usr/bin/python3", str(run.SOURCE / "resources" / "charts" / "make_shipped_charts.py"),
                    "--spectra", run.SHIPPED_CHART, spectra], check=True)
    # Its first five rows, where the job's chart says.
    assert run.control(control, "chart 3000 500 1000 500 1000 1500 10 5 1 " + spectra) == "ok"
    sheet = os.path.join(home, "sheet.jpg")
    subprocess.run(["/usr/bin/python3", str(run.SOURCE / "tests" / "support" / "camera_images.py"), "qr", sheet,
                    "JN=Job1%PN=1", "1"], check=True)
    assert run.control(control, "camera_image " + sheet) == "ok"
    jobs = data / "Chart" / "Template"
    jobs.mkdir(parents=True)
    (jobs / "Job1.xml").write_text(run.CHART_JOB.replace("<JobName>C</JobName>", "<JobName>Job1</JobName>"))
    code, printed = run.run_program(program, ["-targetidentification", "IP:127.0.0.1:" + ports["tcp"]], env,
                                    run.MEASURING_BOUND)
    # A run without a job file keeps no measurement log: its lines go to the message log, each after its time.
    said = "\n".join(line.split(" - ", 1)[-1] for line in bench.message_log(data).splitlines())
    problems = run.stored_run_problems("chart", code, said, data, "Job1")
    if printed:
        problems.append("standard output %r" % printed)
    problems += answered(data, "information", "Ok", "Please insert target and click Ok.")
    labs = glob.glob(str(data / "Chart" / "Measurements" / "Job1-*.lab.txt"))
    if len(labs) == 1:
        problems += run.printed_chart_problems(run.lab_rows(pathlib.Path(labs[0])))
    return problems


def boot_manager_problems(program, ports, env, home, link="Port:0"):
    data = bench.data_folder(home)
    job = pathlib.Path(home, "C.xml")
    job.write_text(run.CHART_JOB)
    code, printed = run.run_program(program, [link, str(job)], env, run.ENDING_BOUND)
    problems = bench.one_error_line(code, printed, [str(job), "boot manager"])
    problems += answered(data, "question", "No", "Your instrument needs a Firmware Update. Would you like to do "
                         "this now? The process will take approx. 10 minutes.")
    measured = glob.glob(str(data / "Chart" / "Measurements" / "*"))
    if measured:
        problems.append("files stored: %s" % measured)
    return problems


def boot_manager_tcp_problems(program, ports, env, home):
    return boot_manager_problems(program, ports, env, home, "IP:127.0.0.1:" + ports["tcp"])


# The unit each run meets.
PERSONAS = {"no_instrument": "qmx", "waiting_page": "qmx", "identification": "qmx-pvq", "boot_manager": "boot",
            "boot_manager_tcp": "boot"}


def main():
    program, simulator, mode = sys.argv[1:4]
    with bench.bench(simulator, PERSONAS[mode]) as place:
        env = dict(place.env)
        if mode == "boot_manager":
            env.update(KANDREL_FTD2XX=sys.argv[4], KANDREL_SIMFTDI_SOCKET=place.ports["usb"],
                       KANDREL_SIMFTDI_DEVICES="Zudiruv Instrument")
        elif mode not in ("identification", "boot_manager_tcp"):
            assert run.control(place.control, "chart 3000 500 1000 500 1000 1500 10 5 1") == "ok"
        check = {"no_instrument": no_instrument_problems, "waiting_page": waiting_page_problems,
                 "identification": identification_problems, "boot_manager": boot_manager_problems,
                 "boot_manager_tcp": boot_manager_tcp_problems}[mode]
        problems = check(program, place.ports, env, place.home)
    return bench.verdict(problems, "the %s run ended as it should" % mode)


if __name__ == "__main__":
    sys.exit(main())
