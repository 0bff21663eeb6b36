// What a process's leftovers in a shared folder are known by: its process id means something only on
// the machine, in the boot and in the process-id space where it ran. A folder on a file server, a
// synced folder or one mounted into two containers is written by processes whose ids mean nothing
// here, so the files a process names as its own (a writer's temporary file, a save's mark) carry
// this tag beside the id, and only leftovers of this tag are ever judged by their process id.
//
// The tag is a digest of the host name, the kernel's boot id and the process-id namespace: another
// machine, a reboot, or a container with its own process ids gives another tag. 16 hex digits.
//
// Header-only: the writer every deliverable writes through (AtomicFileWriter) names its temporary
// files with it, and the program's sweep of killed saves reads it back.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <limits.h>
#include <unistd.h>

namespace kandrel {

namespace process_origin_detail {

inline std::string FirstLine(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

inline std::string LinkText(const char* path)
{
    char text[256];
    const ssize_t size = ::readlink(path, text, sizeof text - 1);
    return size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

inline std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

inline std::string Digest(const std::string& text)
{
    // FNV-1a: short, stable across builds and compilers (std::hash is neither promised).
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

} // namespace process_origin_detail

// The same for every process of one machine, boot and process-id space; taken once per process, so
// that a renamed host never disowns what this process wrote.
inline const std::string& ProcessOriginTag()
{
    static const std::string tag = [] {
        using namespace process_origin_detail;
        return Digest(HostName() + '\n' + FirstLine("/proc/sys/kernel/random/boot_id") + '\n' + LinkText("/proc/self/ns/pid"));
    }();
    return tag;
}

} // namespace kandrel
