// The colours of an ICC profile's device space that outline its gamut, as Lab (D50, relative
// colorimetric): the faces of the device cube, 0 to 255 inclusive.
#pragma once

#include "gamut/GamutRecords.h"

#include <QByteArray>

#include <optional>
#include <vector>

// nullopt when no transform to Lab can be made (not a profile, or an unsupported one).
std::optional<std::vector<GamutLab>> profileGamutSamples(const QByteArray& profile);
