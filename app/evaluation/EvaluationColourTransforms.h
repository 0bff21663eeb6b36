// Hands the program's process-wide Little CMS transforms (with the embedded output CMYK profile) to
// the evaluation core's reference readers, and gives the display colour of a channel mix.
#pragma once

#include <QColor>
#include <QList>

#include <optional>

class ReferenceFile;

namespace EvaluationColourTransforms {

// Idempotent; the program's transforms are read afresh on every conversion.
void install();

// The colour of a mix of tone values (one per channel, in channelLab order) through the attached
// Lab-to-spectral estimator; none without one.
std::optional<QColor> colorFromChannelValues(const ReferenceFile& reference, const QList<int>& toneValues);

} // namespace EvaluationColourTransforms
