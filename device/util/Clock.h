// The one clock and sleep interface of the device library. Every deadline and every pause of the
// library goes through it, so a test can run the clock faster than real time and check the
// instrument time-outs (3 to 600 s) without waiting for them.
#pragma once

#include <cstdint>

namespace kandrel {

class Clock {
public:
    // Whole seconds of a monotonic clock; deadlines are compared in these.
    static std::int64_t nowSeconds();
    // Milliseconds of the same clock.
    static std::int64_t nowMs();
    // Pauses for `ms` milliseconds; 0 only yields the processor.
    static void sleepMs(int ms);
    // Real milliseconds a blocking system wait of `ms` clock milliseconds may last.
    static int realMs(int ms);

    // Tests only: the clock runs `factor` times faster than real time (1 = real time, the
    // product's only setting).
    static void setScaleForTests(double factor);
    static double scale();
};

} // namespace kandrel
