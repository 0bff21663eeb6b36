// Exports of the camera images. Nothing thrown inside the image libraries leaves the library:
// it becomes a failed call with its text on the debug handler.
#include "kandrel/camera.h"

#include "api/ExportForms.h"
#include "vision/TargetIdentification.h"
#include "vision/TargetRecognition.h"
#include "vision/VisionText.h"

#include <cstdio>
#include <exception>

using namespace kandrel::vision;

namespace {

// Runs the work at once and returns its result, or 0 if it threw. The exports below have C
// linkage, and their callers may have no means of catching a C++ exception. The device is needed
// only for the debug text.
template <typename Work>
int Guarded(CZudiruvOperations& device, Work&& work)
{
    try {
        // The work runs before this function returns, so the callers' lambdas may capture their
        // parameters by reference.
        return work();
    } catch (const std::exception& e) {
        DebugText(device, std::string("Error: ") + e.what() + "\n");
    } catch (...) {
        DebugText(device, "Error: unexpected failure in the image code\n");
    }
    // Reached only after one of the handlers above. A failure by exception therefore looks like a
    // call that returned 0 itself, and the debug text is what tells them apart.
    return 0;
}

int GetImage(CZudiruvOperations& d, int x, int y, int mode, ZudiruvTarget* target)
{
    return Guarded(d, [&] { return d.GetImage(x, y, mode, target); });
}

int LoadImage(CZudiruvOperations& d, const char* path, ZudiruvTarget* target)
{
    return Guarded(d, [&] { return d.LoadImage(path, target); });
}

// Empties the target's QR text and passes only its image section on to the device. The other
// fields of the target are not touched here.
int ResetImage(CZudiruvOperations& d, ZudiruvTarget* target)
{
    if (!target)
        return 0;
    // Writing the terminator into the first character makes the text empty. It happens before the
    // device call, so the text is gone even if that call reports failure.
    target->Image_QR_Text[0] = 0;
    return d.ResetImage(&target->ImageSection);
}

int Identify(CZudiruvOperations& d, ZudiruvTarget* target, int position)
{
    return Guarded(d, [&] { return d.TargetIdentification(target, position); });
}

int Recognize(CZudiruvOperations& d, ZudiruvTarget* target)
{
    return Guarded(d, [&] { return d.RecognizeTarget(target); });
}

int UseImage(CZudiruvOperations& d, ZudiruvTarget* target)
{
    return Guarded(d, [&] { return d.AutoPositioning_UseImage(target); });
}

// The conversion needs no device. The unnamed parameter is there so that OnDevice and
// OnGlobalInitialised can call this function like the others. The result is 1 whenever all three
// pointers are set, because ImageToTable reports nothing back.
int ImageToDevice(CZudiruvOperations&, const float* point, const double* affine, float* out)
{
    if (!point || !affine || !out)
        return 0;
    ImageToTable(point, affine, out);
    return 1;
}

int DeviceToImage(CZudiruvOperations&, const float* point, const double* affine, float* out)
{
    // The pointer tests stand before TableToImage, so it is called only when all three are set.
    // Unlike the opposite direction, this conversion can refuse, and that too becomes 0.
    return point && affine && out && TableToImage(point, affine, out) ? 1 : 0;
}

// Returns what snprintf returns: the length of the whole name without its terminator, even when
// the buffer was too small. The fixed part has 17 characters, so a folder text of 10 gives 27. A
// buffer of 20 then receives 19 characters and the terminator, and the result is still 27. A
// result of size or more means the name was cut.
int PreviewFileName(CZudiruvOperations& d, char* buffer, int size)
{
    // The size must be positive before the cast below, which would turn a negative number into a
    // huge unsigned one.
    if (!buffer || size <= 0)
        return 0;
    return std::snprintf(buffer, static_cast<std::size_t>(size), "%s/imagePreview.jpg",
                         FieldText(d.paths.s_pZudiruvPath).c_str());
}

int SetWorkingPath(CZudiruvOperations& d, const char* path)
{
    // A null path is copied as an empty text, so the call clears the field instead of failing.
    CopyField(d.camera.WorkingPathTRO, path ? path : "");
    return 1;
}

// The export has no size parameter. The capacity handed to CopyField is that of the device's own
// field, so the caller's buffer must have at least sizeof WorkingPathTRO bytes.
int GetWorkingPath(CZudiruvOperations& d, char* buffer)
{
    if (!buffer)
        return 0;
    CopyField(buffer, sizeof d.camera.WorkingPathTRO, d.WorkingPath());
    return 1;
}

// Recognition outranks positioning: with Use_AutoRecognition 2 and Use_AutoPositioning 1 the
// answer is 1. Positioning alone gives 0, so 0 is a real answer here and not a failure. Neither of
// them, or a null target, gives 2.
int AutoPosType(CZudiruvOperations&, const ZudiruvTarget* target)
{
    if (!target)
        return 2;
    if (target->Use_AutoRecognition == 1 || target->Use_AutoRecognition == 2)
        return 1;
    return target->Use_AutoPositioning == 1 ? 0 : 2;
}

} // namespace

using kandrel::OnDevice;
using kandrel::OnGlobalInitialised;

extern "C" {

// The last int is accepted and ignored. It belongs to the exported signature, so removing it would
// change the call for existing clients.
KANDREL_API int Zudiruv_GetImage(int x, int y, int mode, ZudiruvTarget* target, int)
{
    return OnGlobalInitialised(GetImage, x, y, mode, target);
}
KANDREL_API int Zudiruv_GetImage_d(ZudiruvDevice device, int x, int y, int mode, ZudiruvTarget* target, int)
{
    return OnDevice(device, GetImage, x, y, mode, target);
}
KANDREL_API int Zudiruv_LoadImage(const char* imagePath, ZudiruvTarget* target)
{
    return OnGlobalInitialised(LoadImage, imagePath, target);
}
// The handle is last here but first in Zudiruv_GetImage_d. The position differs from export to
// export in this block, so check each signature before adding a call.
KANDREL_API int Zudiruv_LoadImage_d(const char* imagePath, ZudiruvTarget* target, ZudiruvDevice device)
{
    return OnDevice(device, LoadImage, imagePath, target);
}
KANDREL_API int Zudiruv_ResetImage(ZudiruvTarget* target)
{
    return OnGlobalInitialised(ResetImage, target);
}
KANDREL_API int Zudiruv_ResetImage_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    return OnDevice(device, ResetImage, target);
}
KANDREL_API int Zudiruv_TargetIdentification(ZudiruvTarget* target, int position)
{
    return OnGlobalInitialised(Identify, target, position);
}
KANDREL_API int Zudiruv_TargetIdentification_d(ZudiruvDevice device, ZudiruvTarget* target, int position)
{
    return OnDevice(device, Identify, target, position);
}
// The lookup works on the given text alone and has no device to reach, so the initialisation that
// the global wrapper is named for is requested by hand. The twin below skips it and ignores its
// handle.
KANDREL_API int Zudiruv_ReadParamQrString(const char* text, char* value, const char* key)
{
    kandrel::InitialiseOnDemand();
    return ReadParamQrString(text, value, key);
}
KANDREL_API int Zudiruv_ReadParamQrString_d(ZudiruvDevice, const char* text, char* value, const char* key)
{
    return ReadParamQrString(text, value, key);
}
KANDREL_API int Zudiruv_RecognizeTarget(ZudiruvTarget* target)
{
    return OnGlobalInitialised(Recognize, target);
}
KANDREL_API int Zudiruv_RecognizeTarget_d(ZudiruvDevice device, ZudiruvTarget* target)
{
    return OnDevice(device, Recognize, target);
}
KANDREL_API int Zudiruv_AutoPositioning_UseImage(ZudiruvTarget* target)
{
    return OnGlobalInitialised(UseImage, target);
}
KANDREL_API int Zudiruv_AutoPositioning_UseImage_d(ZudiruvDevice device, ZudiruvTarget* target)
{
    return OnDevice(device, UseImage, target);
}
KANDREL_API int Zudiruv_CoordinatesImageToDevice(const float* point, const double* affine, float* out)
{
    return OnGlobalInitialised(ImageToDevice, point, affine, out);
}
KANDREL_API int Zudiruv_CoordinatesImageToDevice_d(ZudiruvDevice device, const float* point, const double* affine,
                                                   float* out)
{
    return OnDevice(device, ImageToDevice, point, affine, out);
}
KANDREL_API int Zudiruv_CoordinatesDeviceToImage(const float* point, const double* affine, float* out)
{
    return OnGlobalInitialised(DeviceToImage, point, affine, out);
}
KANDREL_API int Zudiruv_CoordinatesDeviceToImage_d(ZudiruvDevice device, const float* point, const double* affine,
                                                   float* out)
{
    return OnDevice(device, DeviceToImage, point, affine, out);
}
KANDREL_API int Zudiruv_GetAPPreviewImageFilename(char* buffer, int size)
{
    return OnGlobalInitialised(PreviewFileName, buffer, size);
}
KANDREL_API int Zudiruv_GetAPPreviewImageFilename_d(ZudiruvDevice device, char* buffer, int size)
{
    return OnDevice(device, PreviewFileName, buffer, size);
}
KANDREL_API int Zudiruv_SetWorkingPathTRO(const char* path)
{
    return OnGlobalInitialised(SetWorkingPath, path);
}
KANDREL_API int Zudiruv_SetWorkingPathTRO_d(ZudiruvDevice device, const char* path)
{
    return OnDevice(device, SetWorkingPath, path);
}
KANDREL_API int Zudiruv_GetWorkingPathTRO(char* buffer)
{
    return OnGlobalInitialised(GetWorkingPath, buffer);
}
KANDREL_API int Zudiruv_GetWorkingPathTRO_d(ZudiruvDevice device, char* buffer)
{
    return OnDevice(device, GetWorkingPath, buffer);
}
KANDREL_API int Zudiruv_GetAutoPosType(ZudiruvTarget* target)
{
    return OnGlobalInitialised(AutoPosType, target);
}
KANDREL_API int Zudiruv_GetAutoPosType_d(ZudiruvDevice device, ZudiruvTarget* target)
{
    // The 3 lies outside the 0, 1 and 2 that AutoPosType returns, so it cannot be mistaken for one
    // of its answers.
    return kandrel::OnDeviceOr(3, device, AutoPosType, target);
}

} // extern "C"
