// A command-line run is started by scripts, schedulers and pipelines that may close its standard
// streams or read only the first line. Neither may change what the run does: a closed stream would
// otherwise lend its number to the next descriptor opened (a socket written to as if it were the
// standard error), and a reader that went would end the program with SIGPIPE.
#pragma once

// Reopens each closed standard stream on /dev/null and ignores SIGPIPE, so that a failed write to
// the standard output or error is only a failed write. First thing in main, before any descriptor
// is opened.
void keepStandardStreamsUsable();
