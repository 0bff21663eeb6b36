// The device library computes colours, and names them in its file headers, under its session's
// illuminant and observer: a job's own are put there before its readings are taken or written.
#pragma once

struct ZudiruvTarget;

// Sets the session's (and the instrument's) illuminant and observer to the record's where they differ.
void applyJobColourConditions(const ZudiruvTarget& target);
