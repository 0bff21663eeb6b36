"""For a helper process a test starts (a display server, a daemon): passed as `preexec_fn`, it has
the kernel end the helper when the test ends, however the test ends. A test killed outright, as
ctest does on a time-out, would otherwise leave it running and loading the machine."""
import ctypes
import os
import signal

_PR_SET_PDEATHSIG = 1
_libc = ctypes.CDLL(None, use_errno=True)


def end_with_the_test(test=None):
    """Returns the preexec function for a child of this process (`test`: this process's pid)."""
    test = test or os.getpid()

    def preexec():
        _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)
        if os.getppid() != test:  # the test ended before the line above
            os._exit(127)
    return preexec
