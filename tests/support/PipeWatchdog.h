// Turns a hang on a named pipe into a failure: code that opens a pipe for reading waits until a
// writer comes, for ever. Once the bound has passed with the watchdog still alive, it opens each
// pipe for writing (without blocking), which lets such a reader go on, and says so (fired()).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

class PipeWatchdog {
public:
    PipeWatchdog(std::vector<std::string> pipes, std::chrono::seconds bound)
        : pipes(std::move(pipes))
        , thread([this, bound] { watch(bound); })
    {
    }
    ~PipeWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
    PipeWatchdog(const PipeWatchdog&) = delete;
    PipeWatchdog& operator=(const PipeWatchdog&) = delete;

    bool fired() const { return hasFired; }

private:
    void watch(std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (wake.wait_for(lock, bound, [this] { return done; }))
            return;
        hasFired = true;
        while (!done) {
            for (const std::string& pipe : pipes) {
                const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
            }
            wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return done; });
        }
    }

    std::vector<std::string> pipes;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> hasFired{false};
    std::thread thread;
};
