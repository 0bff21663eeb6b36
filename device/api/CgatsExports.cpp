// The exported CGATS writers and readers: the plain form works on the global device instance, the
// _d twin on the device given last (0 for none).
#include "kandrel/formats.h"

#include "object/Library.h"
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"

#include <string>

namespace {

// Only converts the pointer and does not look the handle up among the registered devices. A null
// handle stays null, which the tests in the exports below rely on.
CZudiruvOperations* Device(ZudiruvDevice device)
{
    return static_cast<CZudiruvOperations*>(device);
}

// The standard writers' exports write each line left to right.
constexpr int kLeftToRight = 1;

} // namespace

// Defines the plain export and its _d twin from one line. Call is pasted behind "device->", so it
// must be a complete method call, and it may use the names target and path because both generated
// functions declare them. SaveTarget_Lab, for example, yields Zudiruv_SaveTarget_Lab and
// Zudiruv_SaveTarget_Lab_d. The global pointer is read once into a local, so the test and the call
// see the same value. Without a device the result is 0, and nothing is initialised on the way.
#define KANDREL_TARGET_PATH_EXPORT(Name, Call)                                                            \
    extern "C" KANDREL_API int Zudiruv_##Name(ZudiruvTarget* target, const char* path)                   \
    {                                                                                                     \
        CZudiruvOperations* device = GlobalDeviceInstance;                                                \
        return device ? device->Call : 0;                                                                 \
    }                                                                                                     \
    extern "C" KANDREL_API int Zudiruv_##Name##_d(ZudiruvTarget* target, const char* path, ZudiruvDevice d) \
    {                                                                                                     \
        CZudiruvOperations* device = Device(d);                                                           \
        return device ? device->Call : 0;                                                                 \
    }

// The first four writers take the line direction as a third argument, the others only target and
// path. Writing out the whole call lets one macro serve both shapes.
KANDREL_TARGET_PATH_EXPORT(SaveTarget_Spectral, SaveTarget_Spectral(target, path, kLeftToRight))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_Lab, SaveTarget_Lab(target, path, kLeftToRight))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_XYZ, SaveTarget_XYZ(target, path, kLeftToRight))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_Density, SaveTarget_Density(target, path, kLeftToRight))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_Spectral1, SaveTarget_Spectral1(target, path))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_Lab1, SaveTarget_Lab1(target, path))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_XYZ1, SaveTarget_XYZ1(target, path))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_ADC, SaveTarget_ADC(target, path))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_Dark, SaveTarget_Dark(target, path))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_White, SaveTarget_White(target, path))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_ADCWhite, SaveTarget_ADCWhite(target, path))
KANDREL_TARGET_PATH_EXPORT(SaveTarget_ADC10, SaveTarget_ADC10(target, path))
KANDREL_TARGET_PATH_EXPORT(ParseNoxFile, ParseNoxFile(target, path))

extern "C" KANDREL_API int Zudiruv_SaveTarget_Density1(ZudiruvTarget* target, int /*unused*/, const char* path)
{
    // Written by hand because the exported signature has an extra int between target and path,
    // which the macro cannot produce. The number is not passed on.
    CZudiruvOperations* device = GlobalDeviceInstance;
    return device ? device->SaveTarget_Density1(target, path) : 0;
}

extern "C" KANDREL_API int Zudiruv_SaveTarget_Density1_d(ZudiruvTarget* target, int /*unused*/, const char* path,
    ZudiruvDevice d)
{
    CZudiruvOperations* device = Device(d);
    return device ? device->SaveTarget_Density1(target, path) : 0;
}

// Variant 2 has no twin.
extern "C" KANDREL_API int Zudiruv_SaveTarget_Spectral2(ZudiruvTarget* target, const char* path)
{
    // Reads the global pointer as it stands; if it is null the call returns 0 and creates no
    // device.
    CZudiruvOperations* device = GlobalDeviceInstance;
    return device ? device->SaveTarget_Spectral2(target, path) : 0;
}

extern "C" KANDREL_API int Zudiruv_SaveTarget_Lab2(ZudiruvTarget* target, const char* path)
{
    CZudiruvOperations* device = GlobalDeviceInstance;
    return device ? device->SaveTarget_Lab2(target, path) : 0;
}

extern "C" KANDREL_API int Zudiruv_SaveTarget_XYZ2(ZudiruvTarget* target, const char* path)
{
    CZudiruvOperations* device = GlobalDeviceInstance;
    return device ? device->SaveTarget_XYZ2(target, path) : 0;
}

// Carries the same ignored int as the Density1 exports, so the path is the third argument and not
// the second as in the three functions above.
extern "C" KANDREL_API int Zudiruv_SaveTarget_Density2(ZudiruvTarget* target, int /*unused*/, const char* path)
{
    CZudiruvOperations* device = GlobalDeviceInstance;
    return device ? device->SaveTarget_Density2(target, path) : 0;
}

extern "C" KANDREL_API int Zudiruv_SetInstrumentInfo(ZudiruvTarget* target)
{
    CZudiruvOperations* device = GlobalDeviceInstance;
    return device ? device->SetInstrumentInfo(target) : 0;
}

extern "C" KANDREL_API int Zudiruv_SetInstrumentInfo_d(ZudiruvTarget* target, ZudiruvDevice d)
{
    CZudiruvOperations* device = Device(d);
    return device ? device->SetInstrumentInfo(target) : 0;
}

namespace {

// Taking the field by reference to an array keeps its length N as part of the type. A plain
// pointer parameter would lose it, and FieldText would no longer receive the array.
template <std::size_t N>
int ReadNamedSpectrum(CZudiruvOperations* device, const char (&path)[N], ZudiruvData* output)
{
    // The temporary string supplies a terminated copy of the field and lives until the full
    // expression ends. The pointer is therefore valid during ReadSpectralCgats and not after it.
    return device ? device->ReadSpectralCgats(std::string(kandrel::FieldText(path)).c_str(), output) : 0;
}

} // namespace

extern "C" KANDREL_API int Zudiruv_GetLightBoxIllumination(ZudiruvTarget* target, ZudiruvData* output)
{
    // The target is tested here because its field is bound in the argument list, before the helper
    // runs. The helper tests the device. The output pointer is passed on untested.
    return target ? ReadNamedSpectrum(GlobalDeviceInstance, target->Light_Box_Illumination, output) : 0;
}

extern "C" KANDREL_API int Zudiruv_GetLightBoxIllumination_d(ZudiruvTarget* target, ZudiruvData* output,
    ZudiruvDevice d)
{
    return target ? ReadNamedSpectrum(Device(d), target->Light_Box_Illumination, output) : 0;
}

extern "C" KANDREL_API int Zudiruv_GetSubstrateZudiruv(ZudiruvTarget* target, ZudiruvData* output)
{
    // Same path as the light box export, with the file name taken from the target's substrate
    // field. A null target or a missing device both give 0.
    return target ? ReadNamedSpectrum(GlobalDeviceInstance, target->Substrate_Zudiruv, output) : 0;
}

extern "C" KANDREL_API int Zudiruv_GetSubstrateZudiruv_d(ZudiruvTarget* target, ZudiruvData* output, ZudiruvDevice d)
{
    return target ? ReadNamedSpectrum(Device(d), target->Substrate_Zudiruv, output) : 0;
}
