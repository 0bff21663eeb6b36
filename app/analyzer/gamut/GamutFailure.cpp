#include "gamut/GamutFailure.h"

void gamutFail(const char* message, int number)
{
    // The messages are constants of our own; the one with a count takes it as its only argument.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::fprintf(stderr, message, number);
#pragma GCC diagnostic pop
    std::fputc('\n', stderr);
    throw GamutFailure{};
}
