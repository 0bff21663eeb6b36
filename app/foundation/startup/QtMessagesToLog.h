// In a command-line run the standard error is the caller's: it gets the program's own NOTE lines,
// not Qt's warnings and debug output. Those go to the MessageLog; a fatal one, which ends the
// program, goes to the standard error as well, as the reason the run ended.
#pragma once

void routeQtMessagesToLog();
