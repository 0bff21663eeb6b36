// What a command-line run left undone although it ends well, told to its caller.
#pragma once

class QString;

// "NOTE<tab><text>" on a line of its own on the standard error (the standard output carries the
// run's result alone: nothing, or its ERROR line), and the text in the message log.
void writeRunNote(const QString& text);
