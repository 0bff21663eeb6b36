// Deep copies of target records and the black-point adaptation of a measurement: every spectrum is
// stretched so that the darkest value of the whole measurement (from 430 nm up) becomes 0 while the
// brightest keeps its place, and the colour values are computed again from the new spectra.
#pragma once

#include <QString>

struct ZudiruvTarget;

// target_out becomes a copy of target_in with rows of its own (target_out's rows, if any, are the
// caller's to release first). 1 on success, 0 when the rows cannot be made.
int CopyTarget(const ZudiruvTarget* target_in, ZudiruvTarget* target_out);

// targetOut becomes the adapted copy of target, which is only read: its output name gets "_bpa"
// before the suffix and its instrument information the entry "Quenvari_BlackPointAdaptation=On,".
// 1 on success; 0 when the copy cannot be made or a text does not fit its field (then error says
// which, and targetOut holds no rows).
int QuenvariBlackPointAdaptation(const ZudiruvTarget* target, ZudiruvTarget* targetOut, QString* error = nullptr);

// The output name of the adapted record for a source output name: "_bpa" before the suffix.
QString blackPointOutputName(const QString& outputName);
