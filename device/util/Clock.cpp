/*
 * Computes clock time from one anchor: the real time elapsed since the anchor, multiplied by the
 * factor, is added to the clock time stored there. The two wait functions divide by the same
 * factor, so pauses shrink as readings speed up.
 */
#include "util/Clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace kandrel {
namespace {

using Steady = std::chrono::steady_clock;

// Scaled time is anchored at the moment the scale last changed, so a change never makes the
// clock run backwards.
struct Anchor {
    Steady::time_point real = Steady::now();
    double virtualMs = 0.0;
    double factor = 1.0;
};

Anchor& anchor()
{
    static Anchor a;
    return a;
}

double virtualNowMs()
{
    const Anchor& a = anchor();
    const double realElapsed = std::chrono::duration<double, std::milli>(Steady::now() - a.real).count();
    return a.virtualMs + realElapsed * a.factor;
}

} // namespace

std::int64_t Clock::nowMs()
{
    return static_cast<std::int64_t>(virtualNowMs());
}

std::int64_t Clock::nowSeconds()
{
    return static_cast<std::int64_t>(virtualNowMs() / 1000.0);
}

void Clock::sleepMs(int ms)
{
    if (ms <= 0) {
        std::this_thread::yield();
        return;
    }
    // At factor 10 a pause of 50 clock milliseconds sleeps 5 real ones.
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / anchor().factor));
}

int Clock::realMs(int ms)
{
    if (ms <= 0)
        return 0;
    // Rounded up to at least 1, so a positive wait never becomes 0: 5 ms at factor 100 gives 0.05,
    // hence 1.
    return std::max(1, static_cast<int>(std::ceil(ms / anchor().factor)));
}

void Clock::setScaleForTests(double factor)
{
    Anchor& a = anchor();
    // Read under the old factor, before the anchor moves.
    const double now = virtualNowMs();
    a.real = Steady::now();
    a.virtualMs = now;
    a.factor = factor > 0.0 ? factor : 1.0;
}

double Clock::scale()
{
    return anchor().factor;
}

} // namespace kandrel
