/*
 * Walks the faces of a profile's device cube in even steps and turns each sample into Lab through
 * a Little CMS transform. The profile is opened from memory and its channel count picks the pixel
 * format and the number of faces. Profiles and transform sit in unique_ptrs, so every early return
 * releases them.
 */
#include "analyzer/ProfileGamutSamples.h"

#include <lcms2.h>

#include <array>
#include <cmath>
#include <memory>

namespace {

// 26 steps per channel, about 10 apart, that reach full value: white, the primaries and the
// overprints lie on the outline.
constexpr int stepsPerChannel = 26;
// Rounds to the nearest byte: step 1 gives 10 (from 10.2), step 13 gives 133 (from 132.6) and step
// 25 exactly 255.
int stepValue(int step)
{
    return static_cast<int>(std::lround(step * 255.0 / (stepsPerChannel - 1)));
}

struct ProfileCloser {
    void operator()(void* p) const
    {
        if (p)
            cmsCloseProfile(p);
    }
};
struct TransformDeleter {
    void operator()(void* t) const
    {
        if (t)
            cmsDeleteTransform(t);
    }
};

} // namespace

std::optional<std::vector<GamutLab>> profileGamutSamples(const QByteArray& profileBytes)
{
    std::unique_ptr<void, ProfileCloser> profile(
        profileBytes.isEmpty() ? nullptr : cmsOpenProfileFromMem(profileBytes.constData(), static_cast<cmsUInt32Number>(profileBytes.size())));
    std::unique_ptr<void, ProfileCloser> lab(cmsCreateLab4Profile(nullptr));
    if (!profile || !lab)
        return std::nullopt;
    // The multichannel formats used below exist for 1 to 15 channels, so other counts stop here.
    const cmsUInt32Number channels = cmsChannelsOf(cmsGetColorSpace(profile.get()));
    if (channels < 1 || channels > 15)
        return std::nullopt;
    cmsUInt32Number format = 0;
    if (channels == 4)
        format = TYPE_CMYK_8;
    else if (channels == 3)
        format = TYPE_RGB_8;
    else
        format = COLORSPACE_SH(PT_MCH1 + channels - 1) | CHANNELS_SH(channels) | BYTES_SH(1) | DOSWAP_SH(1);
    std::unique_ptr<void, TransformDeleter> transform(
        cmsCreateTransform(profile.get(), format, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    if (!transform)
        return std::nullopt;

    // Each pair of channels spans a face with the other channels at 0 and, for RGB and CMYK, a
    // second face with them at full.
    const int n = static_cast<int>(channels);
    // A face has 26 * 26 = 676 samples: RGB gives 3 pairs * 2 faces = 4056 in all, CMYK 6 * 2
    // faces = 8112. A single channel has no pair and yields an empty list, not nullopt.
    std::vector<int> others{0};
    if (n == 3 || n == 4)
        others.push_back(255);
    std::vector<GamutLab> samples;
    std::array<cmsUInt8Number, 16> pixel{};
    for (int p = 0; p + 1 < n; ++p)
        for (int q = p + 1; q < n; ++q)
            for (int other : others) {
                // Also resets the two channels that the previous face varied.
                pixel.fill(static_cast<cmsUInt8Number>(other));
                for (int i = 0; i < stepsPerChannel; ++i) {
                    pixel[static_cast<std::size_t>(p)] = static_cast<cmsUInt8Number>(stepValue(i));
                    for (int j = 0; j < stepsPerChannel; ++j) {
                        pixel[static_cast<std::size_t>(q)] = static_cast<cmsUInt8Number>(stepValue(j));
                        cmsCIELab out{};
                        cmsDoTransform(transform.get(), pixel.data(), &out, 1);
                        samples.push_back({out.L, out.a, out.b});
                    }
                }
            }
    return samples;
}
