// Starts a real mosquitto broker on 127.0.0.1 on a free port, with a password file made by
// mosquitto_passwd and no anonymous access, and stops it again. Header-only.
// The port is free when chosen but can be taken before the broker binds it (tests run in parallel,
// and every outgoing connection takes a port of the same range): the broker counts as started only
// once its own process holds the listening socket, and one that could not bind is started again on
// another port.
#pragma once

#include "EndsWithTheTest.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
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
        for (int attempt = 0; attempt < 5 && !accepting_; ++attempt)
            accepting_ = Start(passwords);
    }

    ~MosquittoBroker()
    {
        Stop();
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
    // One start on a newly chosen port; true once the broker listens on it.
    bool Start(const std::string& passwords)
    {
        port = FreePort();
        const std::string conf = folder_ + "/mosquitto.conf";
        const passwd* me = ::getpwuid(::getuid());
        std::ofstream config(conf);
        config << "listener " << port << " 127.0.0.1\n"
               << "allow_anonymous false\n"
               << "password_file " << passwords << "\n"
               << "persistence false\n"
               << "log_dest none\n";
        if (me)
            config << "user " << me->pw_name << "\n"; // a broker started as root keeps its rights
        config.close();
        const pid_t test = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0) {
            EndWithTheTest(test);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execl("/usr/sbin/mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (pid_ < 0)
            return false;
        // Bounded wait until the broker listens, or its end (the port was taken).
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (Listens(pid_, port))
                return true;
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            ::poll(nullptr, 0, 10);
        }
        Stop();
        return false;
    }

    void Stop()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        int i = 0;
        for (; i < 300 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            ::poll(nullptr, 0, 10);
        if (i == 300) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    static int Run(const char* program, const std::vector<const char*>& args)
    {
        const pid_t test = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            EndWithTheTest(test);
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

    // Whether process `pid` holds the socket listening on 127.0.0.1:`port` (/proc/net/tcp gives the
    // listening socket's inode, /proc/<pid>/fd the process's sockets).
    static bool Listens(pid_t pid, int port)
    {
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line); // the heading
        char local[16];
        std::snprintf(local, sizeof local, "0100007F:%04X", port);
        std::string inode;
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, node;
            fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> node;
            if (address == local && state == "0A") { // 0A: LISTEN
                inode = node;
                break;
            }
        }
        if (inode.empty())
            return false;
        const std::string socket = "socket:[" + inode + "]";
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        DIR* folder = ::opendir(fds.c_str());
        if (!folder)
            return false;
        bool held = false;
        while (const dirent* entry = ::readdir(folder)) {
            char target[64] = {};
            if (::readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1) > 0 && socket == target) {
                held = true;
                break;
            }
        }
        ::closedir(folder);
        return held;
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

    pid_t pid_ = -1;
    bool accepting_ = false;
    std::string folder_;
};

} // namespace tessora::test
