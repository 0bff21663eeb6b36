"""The bundled simulator as a process of a test: started on free ports, ended with the block."""
import contextlib
import subprocess


@contextlib.contextmanager
def running(simulator, persona="qmx-pvq"):
    """Runs `simulator` as the persona and yields its ports by name ("tcp", "control", ...)."""
    sim = subprocess.Popen(["/usr/bin/python3", simulator, "--port", "0", "--persona", persona],
                           stdout=subprocess.PIPE, text=True)
    try:
        words = sim.stdout.readline().split()
        assert words and words[0] == "READY", words
        yield dict(w.split("=", 1) for w in words[1:])
    finally:
        sim.kill()
        sim.wait()
