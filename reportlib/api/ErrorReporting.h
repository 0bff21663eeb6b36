// The process-wide error and note handlers of the report library.
#pragma once

#include "kandrelvlt/kandrelvlt.h"

namespace kandrelvlt {

// The handler in force; a run takes it when it starts and keeps it to its end.
VltErrorHandler currentErrorHandler();

// Hands the text to the handler, when one is installed; otherwise the text is dropped.
void reportError(VltErrorHandler handler, const char* text);

// The note handler in force; a run takes it when it starts and keeps it to its end.
VltNoteHandler currentNoteHandler();

// Hands the note to the handler, when one is installed; otherwise to stderr, as "Kandrelvlt: " and
// the text on a line of its own.
void reportNote(VltNoteHandler handler, const char* text);

} // namespace kandrelvlt
