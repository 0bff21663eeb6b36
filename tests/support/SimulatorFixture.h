// Starts the instrument simulator (simulator/zudiruv-sim) on free ports and a pty, talks to its
// control port and stops it again. Header-only so every test folder can use it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessora::test {

class SimulatorProcess {
public:
    // `port` 0 takes any free TCP port; a test that restarts a unit it killed gives the old one.
    explicit SimulatorProcess(const std::string& persona = "t100", int port = 0)
    {
        const std::string portText = std::to_string(port);
        char folder[] = "/tmp/zudiruv-simtest-XXXXXX";
        if (!::mkdtemp(folder))
            return;
        folder_ = folder;
        usbSocket = folder_ + "/usb.sock";
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        const std::string script = std::string(TESSORA_SOURCE_DIR) + "/simulator/zudiruv-sim";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::execl("/usr/bin/python3", "python3", script.c_str(), "--port", portText.c_str(), "--pty", "--persona",
                    persona.c_str(), "--usb-socket", usbSocket.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        const std::string ready = ReadLine(out[0], 15000);
        ::close(out[0]);
        std::istringstream words(ready);
        std::string word;
        words >> word;
        if (word != "READY")
            return;
        while (words >> word) {
            const auto eq = word.find('=');
            const std::string key = word.substr(0, eq);
            const std::string value = word.substr(eq + 1);
            if (key == "tcp")
                tcpPort = std::atoi(value.c_str());
            else if (key == "control")
                controlPort = std::atoi(value.c_str());
            else if (key == "pty")
                ptyPath = value;
        }
        control_ = Connect(controlPort);
    }

    ~SimulatorProcess()
    {
        if (control_ >= 0) {
            Control("quit");
            ::close(control_);
        }
        if (pid_ > 0) {
            // Bounded wait for the exit, then make sure.
            for (int i = 0; i < 300 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                ::poll(nullptr, 0, 10);
            if (::kill(pid_, 0) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (!folder_.empty()) {
            ::unlink(usbSocket.c_str());
            ::rmdir(folder_.c_str());
        }
    }

    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    bool Started() const { return control_ >= 0 && tcpPort > 0; }
    // The simulator's process, for tests that stop it (SIGSTOP) as a frozen instrument.
    pid_t Pid() const { return pid_; }

    // Sends one control line and returns the first answer line.
    std::string Control(const std::string& line)
    {
        const std::string text = line + "\n";
        if (::send(control_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size()))
            return {};
        return ReadLine(control_, 5000);
    }

    // The next answer line of a control command that answers several ("transcript", "fslist").
    std::string ReadControlLine() { return ReadLine(control_, 5000); }

    void Inject(const std::string& fault, int count = 1, int argument = 0)
    {
        EXPECT_EQ(Control("inject " + fault + " " + std::to_string(count) + " " + std::to_string(argument)), "ok");
    }

    // Every recorded event as its tab-separated fields.
    std::vector<std::vector<std::string>> Transcript()
    {
        std::vector<std::vector<std::string>> entries;
        for (std::string line = Control("transcript"); line != "." && !line.empty(); line = ReadLine(control_, 5000)) {
            std::vector<std::string> fields;
            std::istringstream in(line);
            for (std::string field; std::getline(in, field, '\t');)
                fields.push_back(field);
            entries.push_back(fields);
        }
        return entries;
    }

    // The last `count` entries, a line each: what a failed test shows of the simulator's side.
    std::string TranscriptTail(std::size_t count = 40)
    {
        const auto entries = Transcript();
        std::string tail;
        for (std::size_t i = entries.size() > count ? entries.size() - count : 0; i < entries.size(); ++i) {
            for (const auto& field : entries[i])
                tail += field + ' ';
            tail += '\n';
        }
        return tail;
    }

    // Entries of one kind ("cmd", "frame", "ack", "nak", "nak-sent", ...).
    std::vector<std::vector<std::string>> Entries(const std::string& kind)
    {
        std::vector<std::vector<std::string>> found;
        for (auto& e : Transcript())
            if (!e.empty() && e[0] == kind)
                found.push_back(e);
        return found;
    }

    // Texts of the commands the simulator received, in order, as the transcript shows them.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> texts;
        for (auto& e : Entries("cmd"))
            if (e.size() > 2)
                texts.push_back(e[2]);
        return texts;
    }

    // Waits (bounded) until `done` holds for the transcript; the simulator records asynchronously.
    // The bound is generous: a loaded machine or a sanitizer build only makes the event come late.
    bool WaitForTranscript(const std::function<bool(const std::vector<std::vector<std::string>>&)>& done,
                           int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        do {
            if (done(Transcript()))
                return true;
            ::poll(nullptr, 0, 10);
        } while (std::chrono::steady_clock::now() < end);
        return false;
    }

    int tcpPort = 0;
    int controlPort = 0;
    std::string ptyPath;
    std::string usbSocket;

private:
    static int Connect(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            if (fd >= 0)
                ::close(fd);
            return -1;
        }
        return fd;
    }

    static std::string ReadLine(int fd, int timeoutMs)
    {
        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return line;
            char c = 0;
            if (::read(fd, &c, 1) != 1 || c == '\n')
                return line;
            line += c;
        }
    }

    pid_t pid_ = -1;
    int control_ = -1;
    std::string folder_;
};

// A simulator on a TCP port below the range the kernel hands out by itself (32768 and up), for a
// test that kills the unit and starts it again on its port: a port from that range may be taken in
// between by another program's connection or listener on a busy machine. A port another test holds
// is passed over.
inline std::unique_ptr<SimulatorProcess> simulatorOnAPortOfItsOwn(const std::string& persona)
{
    std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> ports(20000, 32000);
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto sim = std::make_unique<SimulatorProcess>(persona, ports(pick));
        if (sim->Started())
            return sim;
    }
    return std::make_unique<SimulatorProcess>(persona);
}

} // namespace tessora::test
