// How a unit page lets go of its worker (explorer transfer, screenshot import) when the page goes.
#pragma once

class GThread;

// A running worker is asked to cancel through the device library's cancel flag and waited for
// within `boundMs`; the flag is cleared once it has ended. One that outlasts the bound is left to
// end on its own and deletes itself then, so closing a page never hangs on a slow unit. An ended
// worker is deleted at once.
void releaseUnitWorker(GThread* worker, int boundMs);
