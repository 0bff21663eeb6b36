// Starts a real mosquitto broker on 127.0.0.1 on a free port, with a password file made by
// mosquitto_passwd and no anonymous access, and stops it again. Header-only.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessora::test {

class MosquittoBroker {
public:
    // `accounts`: user name and password pairs the broker accepts.
    explicit MosquittoBroker(const std::vector<std::pair<std::string, std::string>>& accounts)
    {
        char folder[] = "/tmp/tessora-broker-XXXXXX";
        if (!::mkdtemp(folder))
            return;
        folder_ = folder;
        const std::string passwords = folder_ + "/passwords";
        for (std::size_t i = 0; i < accounts.size(); ++i) {
            std::vector<const char*> args = {"mosquitto_passwd", "-b"};
            if (i == 0)
                args.push_back("-c");
            args.insert(args.end(), {passwords.c_str(), accounts[i].first.c_str(), accounts[i].second.c_str(), nullptr});
            if (Run("/usr/bin/mosquitto_passwd", args) != 0)
                return;
        }
        port = FreePort();
        const passwd* me = ::getpwuid(::getuid());
        std::ofstream config(folder_ + "/mosquitto.conf");
        config << "listener " << port << " 127.0.0.1\n"
               << "allow_anonymous false\n"
               << "password_file " << passwords << "\n"
               << "persistence false\n"
               << "log_dest none\n";
        if (me)
            config << "user " << me->pw_name << "\n"; // a broker started as root keeps its rights
        config.close();
        const std::string conf = folder_ + "/mosquitto.conf";
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Bounded wait until the broker accepts connections.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end && !accepting_) {
            accepting_ = Accepts(port);
            if (!accepting_)
                ::poll(nullptr, 0, 10);
        }
    }

    ~MosquittoBroker()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int i = 0;
            for (; i < 300 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
                ::poll(nullptr, 0, 10);
            if (i == 300) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (!folder_.empty()) {
            std::remove((folder_ + "/passwords").c_str());
            std::remove((folder_ + "/mosquitto.conf").c_str());
            ::rmdir(folder_.c_str());
        }
    }

    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    bool Started() const { return accepting_; }

    int port = 0;

private:
    static int Run(const char* program, const std::vector<const char*>& args)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execv(program, const_cast<char* const*>(args.data()));
            ::_exit(127);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    static int FreePort()
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(0);
        socklen_t size = sizeof address;
        int found = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            found = ntohs(address.sin_port);
        if (fd >= 0)
            ::close(fd);
        return found;
    }

    static bool Accepts(int port)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = Loopback(port);
        const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return ok;
    }

    pid_t pid_ = -1;
    bool accepting_ = false;
    std::string folder_;
};

} // namespace tessora::test
