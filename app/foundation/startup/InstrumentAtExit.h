// Qt ends the program by itself when its display goes ("The X11 connection broke", then exit(1)):
// the main window's orderly close never runs, and the device library would close the instrument
// from its unload hook, after the program's static objects are gone. An exit handler closes the
// instrument before that, with the program's callbacks taken off the libraries first and handlers of
// its own hearing the close, which keep the library's reports off the standard error; those go once
// the link is closed.
#pragma once

// Registers the exit handler (once). Call after the device library is initialised and the
// application object exists, so that the handler runs before Qt's own exit-time clean-up.
void closeInstrumentAtExit();

// The instrument was closed in order (the main window's end): the handler has nothing left to do.
void instrumentClosedInOrder();
