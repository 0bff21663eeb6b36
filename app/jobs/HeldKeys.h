// The keys the keyboard holds down at this moment, as the X server knows them. Key events alone
// cannot tell: the server repeats a held key as a release and a press, and Qt marks such a pair as
// an auto-repeat only when the two carry one time stamp and arrive together, which a busy server
// or client does not keep to.
#pragma once

#include <QtGlobal>

#include <bitset>

namespace HeldKeys {

// The held keys by their X key code (QKeyEvent::nativeScanCode); none where the display is not X.
using KeyCodes = std::bitset<256>;
KeyCodes now();

} // namespace HeldKeys
