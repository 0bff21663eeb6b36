// A helper process a test starts (broker, daemon) ends with the test, even a test killed outright.
#include "../../support/EndsWithTheTest.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits for the process's end: a pidfd turns readable when it exits, reaped or not.
bool EndsWithin(pid_t pid, int milliseconds)
{
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0)
        return true; // already gone
    pollfd watch{handle, POLLIN, 0};
    const bool ended = ::poll(&watch, 1, milliseconds) == 1;
    ::close(handle);
    return ended;
}

TEST(HelperProcessEnd, AHelperEndsWhenTheTestThatStartedItIsKilled)
{
    int pipeToTest[2];
    ASSERT_EQ(::pipe(pipeToTest), 0);
    const pid_t test = ::fork(); // stands in for a test that a time-out kills
    ASSERT_GE(test, 0);
    if (test == 0) {
        const pid_t parent = ::getpid();
        const pid_t helper = ::fork();
        if (helper == 0) {
            tessora::test::EndWithTheTest(parent);
            ::execl("/bin/sleep", "sleep", "infinity", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        (void)!::write(pipeToTest[1], &helper, sizeof helper);
        for (;;)
            ::pause();
    }
    ::close(pipeToTest[1]);
    pid_t helper = -1;
    ASSERT_EQ(::read(pipeToTest[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    ::close(pipeToTest[0]);
    ASSERT_GT(helper, 0);
    EXPECT_FALSE(EndsWithin(helper, 0));

    ::kill(test, SIGKILL);
    ::waitpid(test, nullptr, 0);
    const bool ended = EndsWithin(helper, 60000); // generous for a loaded machine
    EXPECT_TRUE(ended) << "the helper still runs after its test was killed";
    if (!ended)
        ::kill(helper, SIGKILL);
}

} // namespace
