#pragma once
// For a helper process a test starts (a broker, a daemon, the simulator): called in the child
// between fork and exec, it has the kernel end the child when the test ends, however the test
// ends. A test killed outright, as ctest does on a time-out, would otherwise leave it running,
// holding its port or name and loading the machine, and the next run's helper fails to start.
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace tessora::test {

inline void EndWithTheTest(pid_t test)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != test) // the test ended before the line above
        ::_exit(127);
}

} // namespace tessora::test
