// How the hull gives up: the message goes to stderr where it happens, the exception unwinds to
// buildSurface, which leaves no surface behind.
#pragma once

#include <cstdio>
#include <new>
#include <utility>

struct GamutFailure {};

// Writes the message and throws.
[[noreturn]] void gamutFail(const char* message, int number = 0);

// Runs an allocation; a failure ends the build with that allocation's message.
template <class F>
auto gamutAllocate(const char* message, F&& allocate, int number = 0) -> decltype(allocate())
{
    try {
        return std::forward<F>(allocate)();
    } catch (const std::bad_alloc&) {
        gamutFail(message, number);
    }
}
