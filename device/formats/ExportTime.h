// Time texts of export files.
#pragma once

#include <ctime>
#include <string>

namespace kandrel {

// "%s %d, %d  %02d:%02d": English month name, day, year, two blanks, hours and minutes (local time).
std::string FormatCreatedText(std::time_t time);

// Local time as "%Y-%m-%dT%H:%M:%S".
std::string FormatIsoLocal(std::time_t time);

} // namespace kandrel
