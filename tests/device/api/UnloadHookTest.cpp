// A client ends with exit(1) while its instrument session is open (tests/device/api/unload_client.c):
// the library closes the session from its unload hook, after the client's exit handlers have torn
// its state down. The hook calls none of the client's callbacks, and an instrument that no longer
// answers does not hold the process's end.
#include "../../support/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using tessora::test::SimulatorProcess;
using Clock = std::chrono::steady_clock;

// The instrument's "V154" command waits this long for its answer; a bounded close ends well before.
constexpr auto kCommandTimeout = std::chrono::seconds(20);

// The client process with its stdin and stdout.
class Client {
public:
    Client(int port, const std::string& folder)
    {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        const std::string portText = std::to_string(port);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::execl(UNLOAD_CLIENT, UNLOAD_CLIENT, portText.c_str(), folder.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }

    ~Client()
    {
        if (pid_ > 0 && !ended_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (int fd : {stdin_, stdout_})
            if (fd >= 0)
                ::close(fd);
    }

    // What the client wrote up to the end of a line, or until it ended or `bound` passed.
    std::string ReadLine(std::chrono::milliseconds bound)
    {
        std::string line;
        const auto end = Clock::now() + bound;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{stdout_, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return line;
            char c = 0;
            if (::read(stdout_, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    // Everything the client wrote until it closed its output (it has ended by then).
    std::string ReadRest()
    {
        std::string text;
        char buffer[512];
        for (ssize_t n; (n = ::read(stdout_, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    void Leave() { [[maybe_unused]] ssize_t n = ::write(stdin_, "\n", 1); }

    // The wait status once the client ended, or -1 when it did not end within `bound`.
    int WaitForEnd(std::chrono::seconds bound)
    {
        const auto end = Clock::now() + bound;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > end)
                return -1;
            ::poll(nullptr, 0, 10);
        }
        ended_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    bool ended_ = false;
};

struct LinkCase {
    const char* name;
    int signal;     // done to the simulator before the client leaves; 0 leaves it answering
    bool hearsClose; // the instrument receives the close (a frozen one reads it once it runs again)
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class UnloadHook : public ::testing::TestWithParam<LinkCase> {};

TEST_P(UnloadHook, EndsWithTheClientsStatusWithoutCallingItBack)
{
    // A network unit that measures several conditions at once: closing its session sends "V154=0".
    SimulatorProcess sim("qmx-pvq");
    ASSERT_TRUE(sim.Started());
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kandrel-unload-" + std::to_string(sim.tcpPort));
    std::filesystem::create_directories(folder);

    {
        Client client(sim.tcpPort, folder.string());
        ASSERT_EQ(client.ReadLine(std::chrono::seconds(120)), "connected");
        const std::size_t commandsBefore = sim.Commands().size();
        if (GetParam().signal) {
            ASSERT_EQ(::kill(sim.Pid(), GetParam().signal), 0);
        }

        const auto left = Clock::now();
        client.Leave();
        const int status = client.WaitForEnd(std::chrono::seconds(180));
        const auto took = Clock::now() - left;
        if (GetParam().signal == SIGSTOP)
            ::kill(sim.Pid(), SIGCONT);
        ASSERT_NE(status, -1) << "the client did not end";
        const std::string output = client.ReadRest();
        EXPECT_EQ(output.find("callback after exit"), std::string::npos) << output;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << output;
        EXPECT_EQ(WEXITSTATUS(status), 1) << output;
        EXPECT_LT(took, kCommandTimeout);

        if (GetParam().hearsClose) {
            const auto closes = [&] {
                const std::vector<std::string> all = sim.Commands();
                return std::count(all.begin() + static_cast<std::ptrdiff_t>(std::min(commandsBefore, all.size())),
                                  all.end(), std::string(R"(V154=0\r)"));
            };
            EXPECT_TRUE(sim.WaitForTranscript([&](const auto&) { return closes() > 0; }));
            // Said once: a close that gets no answer is not repeated.
            EXPECT_EQ(closes(), 1) << ::testing::PrintToString(sim.Commands());
        }
    }
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(LostLinks, UnloadHook,
                         ::testing::Values(LinkCase{"answering", 0, true}, LinkCase{"killed", SIGKILL, false},
                                           LinkCase{"frozen", SIGSTOP, true}));

} // namespace
