// Key values of a target's QR text ("JN=job%PN=3").
#pragma once

namespace kandrel::vision {

// Capacity of the caller's value buffer of ReadParamQrString, terminator included.
inline constexpr int kQrValueCapacity = 4298;

// Copies the value after `key` up to the next "%" into `out` (at most kQrValueCapacity bytes with
// the terminator); 1 when the key occurs, else 0 with `out` untouched.
int ReadParamQrString(const char* text, char* out, const char* key);

} // namespace kandrel::vision
