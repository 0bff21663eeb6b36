/*
 * Converts single RGB, CMYK and XYZ colours to Lab through Little CMS transforms. Each call
 * fetches the handles anew, from the installed provider with built-in ones filling the RGB and XYZ
 * gaps, and hands one pixel to a common step that gives no value when the transform is missing.
 */
#include "evaluationcore/ReferenceColourTransforms.h"

#include <lcms2.h>

#include <mutex>

namespace ReferenceColourTransforms {

namespace {

std::mutex providerMutex;
std::function<Handles()> currentProvider;

// Built once when no provider is installed; kept for the life of the process.
Handles builtInHandles()
{
    // The language runs this initializer once even when several threads arrive together, so it
    // needs no lock.
    static const Handles handles = [] {
        Handles h;
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHPROFILE xyz = cmsCreateXYZProfile();
        if (srgb && lab)
            h.rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        if (xyz && lab)
            h.xyzToLab = cmsCreateTransform(xyz, TYPE_XYZ_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        // A finished transform no longer needs its profiles. Lab serves both transforms, so
        // closing waits until both are made.
        for (cmsHPROFILE p : {srgb, lab, xyz})
            if (p)
                cmsCloseProfile(p);
        return h;
    }();
    return handles;
}

Handles handles()
{
    std::function<Handles()> provider;
    {
        // Only the copy is made under the lock. Calling the provider while holding it would
        // deadlock if the provider called setProvider.
        std::lock_guard lock(providerMutex);
        provider = currentProvider;
    }
    if (!provider)
        return builtInHandles();
    // Conversions the provider lacks (not built yet) fall back to the built-in profiles.
    Handles h = provider();
    const Handles builtIn = builtInHandles();
    if (!h.rgbToLab)
        h.rgbToLab = builtIn.rgbToLab;
    if (!h.xyzToLab)
        h.xyzToLab = builtIn.xyzToLab;
    return h;
}

template <typename In>
std::optional<LabValue> apply(void* transform, const In* input)
{
    if (!transform)
        return std::nullopt;
    LabValue lab{};
    cmsDoTransform(static_cast<cmsHTRANSFORM>(transform), input, lab.data(), 1);
    return lab;
}

} // namespace

void setProvider(std::function<Handles()> provider)
{
    std::lock_guard lock(providerMutex);
    currentProvider = std::move(provider);
}

std::optional<LabValue> rgbToLab(int red, int green, int blue)
{
    // Values belong in 0 to 255; the cast keeps the low eight bits, so 256 would become 0.
    const unsigned char pixel[3] = {static_cast<unsigned char>(red), static_cast<unsigned char>(green),
        static_cast<unsigned char>(blue)};
    return apply(handles().rgbToLab, pixel);
}

std::optional<LabValue> cmykToLab(double c, double m, double y, double k)
{
    const double pixel[4] = {c, m, y, k};
    return apply(handles().cmykToLab, pixel);
}

std::optional<LabValue> xyzToLab(double x, double y, double z)
{
    const cmsCIEXYZ pixel{x, y, z};
    return apply(handles().xyzToLab, &pixel.X);
}

} // namespace ReferenceColourTransforms
