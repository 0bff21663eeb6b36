/*
 * Opens the colour profiles, derives the transforms from them and keeps both in global handles
 * until they are released. The common set is built as a whole under a mutex, with an atomic flag
 * that lets later callers skip the lock; the multi-colour transforms are added one by one on
 * request. A handle may stay null after a build, so a caller tests it before use, as rgbToLab()
 * does.
 */
#include "foundation/ColourTransforms.h"

#include <QFile>

#include <atomic>
#include <mutex>

namespace ColourTransforms {

cmsHPROFILE srgbProfile = nullptr;
cmsHPROFILE labProfile = nullptr;
cmsHPROFILE xyzProfile = nullptr;
cmsHPROFILE outputCmykProfile = nullptr;
cmsHPROFILE rommRgbProfile = nullptr;
std::array<cmsHPROFILE, 4> outputCmykSProfile{};

cmsHTRANSFORM rgbToLabTransform = nullptr;
cmsHTRANSFORM cmykToLabTransform = nullptr;
cmsHTRANSFORM xyzToLabTransform = nullptr;
cmsHTRANSFORM labToRgbTransform = nullptr;
cmsHTRANSFORM xyzToRgbTransform = nullptr;
cmsHTRANSFORM cmykToRgbTransform = nullptr;
cmsHTRANSFORM rgbToRommTransform = nullptr;
std::array<cmsHTRANSFORM, 4> outputCmykSTransform{};

namespace {

std::mutex buildMutex;
std::atomic<bool> built{false};

cmsHPROFILE openResourceProfile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    // Little CMS copies the block when it opens a profile for reading, so data may go out of scope
    // here.
    return cmsOpenProfileFromMem(data.constData(), static_cast<cmsUInt32Number>(data.size()));
}

cmsHTRANSFORM build(cmsHPROFILE from, cmsUInt32Number fromFormat, cmsHPROFILE to, cmsUInt32Number toFormat)
{
    // A missing profile costs only the transforms that need it: without the output CMYK profile
    // the two CMYK transforms stay null and the other five are still built.
    if (!from || !to)
        return nullptr;
    return cmsCreateTransform(from, fromFormat, to, toFormat, INTENT_RELATIVE_COLORIMETRIC, 0);
}

template <typename Handle, typename Release>
void release(Handle& handle, Release fn)
{
    if (handle)
        fn(handle);
    handle = nullptr;
}

// Under buildMutex.
void buildAll()
{
    outputCmykProfile = openResourceProfile(QStringLiteral(":/Profiles/OutputCMYK.icc"));
    rommRgbProfile = openResourceProfile(QStringLiteral(":/Profiles/ISO22028-2_ROMM-RGB.icc"));
    srgbProfile = cmsCreate_sRGBProfile();
    labProfile = cmsCreateLab4Profile(nullptr);
    xyzProfile = cmsCreateXYZProfile();

    rgbToLabTransform = build(srgbProfile, TYPE_RGB_8, labProfile, TYPE_Lab_DBL);
    cmykToLabTransform = build(outputCmykProfile, TYPE_CMYK_DBL, labProfile, TYPE_Lab_DBL);
    xyzToLabTransform = build(xyzProfile, TYPE_XYZ_DBL, labProfile, TYPE_Lab_DBL);
    labToRgbTransform = build(labProfile, TYPE_Lab_DBL, srgbProfile, TYPE_RGB_8);
    xyzToRgbTransform = build(xyzProfile, TYPE_XYZ_DBL, srgbProfile, TYPE_RGB_8);
    cmykToRgbTransform = build(outputCmykProfile, TYPE_CMYK_DBL, srgbProfile, TYPE_RGB_8);
    rgbToRommTransform = build(srgbProfile, TYPE_RGB_8, rommRgbProfile, TYPE_RGB_8);
    // Set last, so that whoever sees the flag without taking the lock also sees the handles
    // written before it. It is set even when a handle stayed null; nothing is tried again until a
    // release.
    built = true;
}

} // namespace

void createColorTransforms()
{
    const std::lock_guard<std::mutex> lock(buildMutex);
    buildAll();
}

void ensureColorTransforms()
{
    if (built)
        return;
    const std::lock_guard<std::mutex> lock(buildMutex);
    // Two first users may race: the second finds them built.
    if (!built)
        buildAll();
}

void loadOutputCmykProfile(int n)
{
    static const cmsUInt32Number formats[] = {TYPE_CMYK5_8, TYPE_CMYK6_8, TYPE_CMYK7_8, TYPE_CMYK8_8};
    // Tests the range before indexing. n counts the colorants above four: n = 1 uses slot 0 and
    // the 5-colorant format, n = 4 uses slot 3 and the 8-colorant one.
    if (n < 1 || n > 4 || outputCmykSTransform[n - 1])
        return;
    // Needed first because srgbProfile, the target of the transform below, comes from the common
    // build.
    ensureColorTransforms();
    cmsHPROFILE& profile = outputCmykSProfile[n - 1];
    if (!profile)
        profile = openResourceProfile(QStringLiteral(":/Profiles/OutputCMYKS%1.icc").arg(n));
    outputCmykSTransform[n - 1] = build(profile, formats[n - 1], srgbProfile, TYPE_RGB_8);
}

void releaseColorTransforms()
{
    const std::lock_guard<std::mutex> lock(buildMutex);
    // With the flag down, the next ensureColorTransforms() builds the set anew. Transforms run
    // outside this mutex, so none may be in progress when the handles are deleted.
    built = false;
    for (cmsHTRANSFORM* t : {&rgbToLabTransform, &cmykToLabTransform, &xyzToLabTransform, &labToRgbTransform,
                             &xyzToRgbTransform, &cmykToRgbTransform, &rgbToRommTransform})
        release(*t, cmsDeleteTransform);
    for (cmsHPROFILE* p : {&srgbProfile, &rommRgbProfile, &labProfile, &xyzProfile, &outputCmykProfile})
        release(*p, cmsCloseProfile);
    for (cmsHPROFILE& p : outputCmykSProfile)
        release(p, cmsCloseProfile);
    for (cmsHTRANSFORM& t : outputCmykSTransform)
        release(t, cmsDeleteTransform);
}

namespace {

// Truncates toward zero and keeps the low 8 bits; values no int can hold give 0.
unsigned char lowByte(double value)
{
    // Written as a negated range test so that NaN, which fails every comparison, also gives 0.
    // Inside the range 300.7 becomes 300 and then 44, and -1.5 becomes -1 and then 255.
    if (!(value > -2147483648.0 && value < 2147483648.0))
        return 0;
    return static_cast<unsigned char>(static_cast<int>(value) & 0xFF);
}

} // namespace

Lab rgbToLab(double r, double g, double b)
{
    const unsigned char rgb[3] = {lowByte(r), lowByte(g), lowByte(b)};
    Lab lab{0.0, 0.0, 0.0};
    ensureColorTransforms();
    // Without the transform the result stays 0, 0, 0, which a caller cannot tell from black.
    if (rgbToLabTransform) {
        double out[3];
        cmsDoTransform(rgbToLabTransform, rgb, out, 1);
        lab = {out[0], out[1], out[2]};
    }
    return lab;
}

} // namespace ColourTransforms

