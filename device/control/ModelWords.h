// Model-word tests of the measuring, calibration and table code. The model table module takes
// these over when it lands (move them there and keep the names); until then they live here.
#pragma once

#include <cstring>
#include <initializer_list>

namespace kandrel {

// Case-sensitive substring test of the model text.
inline bool ModelHas(const char* model, const char* word)
{
    return model && word && std::strstr(model, word) != nullptr;
}

inline bool ModelHasAny(const char* model, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (ModelHas(model, w))
            return true;
    return false;
}

// The handheld unit.
inline bool IsHandheldModel(const char* model) { return ModelHas(model, "nox"); }
// Table models that take their patch positions from the corner map.
inline bool IsCornerMapTableModel(const char* model) { return ModelHasAny(model, {"T40", "QMX", "Pivra", "PIVRA-VQ"}); }
// Table models with a transmission path of their own and the operator key before auto-positioning.
inline bool IsT40Family(const char* model) { return ModelHasAny(model, {"T40", "Pivra", "PIVRA-VQ"}); }
// Units whose readings can saturate and be re-exposed at half the integration time.
inline bool SaturationRepairModel(const char* model) { return ModelHasAny(model, {"Pvq ", "vq spectral unit"}); }

} // namespace kandrel
