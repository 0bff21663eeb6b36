// Ends the event loop normally when the session asks the program to terminate (SIGTERM, SIGINT,
// SIGHUP), so that shutdown runs in order and the exit code is logged.
#pragma once

void quitOnTerminationSignals();
