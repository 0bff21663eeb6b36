#include "evaluation/EvaluationColourTransforms.h"

#include "foundation/ColourTransforms.h"

#include "evaluationcore/ReferenceColourTransforms.h"
#include "evaluationcore/ReferenceFile.h"

#include <mutex>
#include <vector>

namespace EvaluationColourTransforms {

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ReferenceColourTransforms::setProvider([] {
            ColourTransforms::ensureColorTransforms();
            ReferenceColourTransforms::Handles handles;
            handles.rgbToLab = ColourTransforms::rgbToLabTransform;
            handles.cmykToLab = ColourTransforms::cmykToLabTransform;
            handles.xyzToLab = ColourTransforms::xyzToLabTransform;
            return handles;
        });
    });
}

std::optional<QColor> colorFromChannelValues(const ReferenceFile& reference, const QList<int>& toneValues)
{
    const std::optional<LabValue> lab = reference.mixChannelValues(std::vector<int>(toneValues.begin(), toneValues.end()));
    if (!lab)
        return std::nullopt;
    ColourTransforms::ensureColorTransforms();
    if (!ColourTransforms::labToRgbTransform)
        return std::nullopt;
    unsigned char rgb[3] = {0, 0, 0};
    cmsDoTransform(ColourTransforms::labToRgbTransform, lab->data(), rgb, 1);
    return QColor(rgb[0], rgb[1], rgb[2], 255);
}

} // namespace EvaluationColourTransforms
