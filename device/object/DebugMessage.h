// Debug texts of the library (command logs, link events, progress lines): they go to a debug-message
// handler only, never along the error chain.
//   DebugMessage(text)            the global instance's handler, when there is one
//   DebugMessage_d(text, device)  the given device's handler
#pragma once

#include "kandrel/errors.h"
