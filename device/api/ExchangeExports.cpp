/*
 * Passes target saving and profile merging from the C interface on to a device object, turning
 * optional null texts of the named calls into empty ones. Shorter forms fill in defaults and call
 * a longer one, so named saves end in Zudiruv_SaveTargetPaired_d and named merges in
 * Zudiruv_MergeChartProfileData_d. Plain forms use whatever GlobalDeviceInstance holds at the time
 * of the call. Result texts go back through CopyOut, cut to the client's buffer. The reference
 * check at the end needs no device.
 */
#include "kandrel/exchange.h"

#include "formats/ProfileReference.h"
#include "object/Library.h"
#include "object/ZudiruvOperations.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The cast checks nothing at run time, so the handle must really point to a CZudiruvOperations;
// callers test it for null first.
CZudiruvOperations* Device(ZudiruvDevice device)
{
    return static_cast<CZudiruvOperations*>(device);
}

// A string_view must not be built from a null pointer, hence the test. The view points into the
// client's string and is good just as long as that string lives.
std::string_view Text(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

// Copies `text` into a client's buffer, cut to its capacity less one; none when there is no buffer.
void CopyOut(const std::string& text, char* buffer, size_t capacity)
{
    // A capacity of 0 has to leave here, because `capacity - 1` below would wrap round to a huge
    // number.
    if (!buffer || capacity == 0)
        return;
    // One byte is kept for the closing zero: with a capacity of 8, a text of 12 characters is cut
    // to 7.
    const size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace

extern "C" KANDREL_API int Zudiruv_SaveTarget(ZudiruvTarget* target)
{
    return Zudiruv_SaveTarget_d(target, GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_SaveTarget_d(ZudiruvTarget* target, ZudiruvDevice device)
{
    return device && target ? Device(device)->SaveTarget(target) : 0;
}

extern "C" KANDREL_API int Zudiruv_MergeProfileData(ZudiruvTarget* target, const char* folder)
{
    return Zudiruv_MergeProfileData_d(target, folder, GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_MergeProfileData_d(ZudiruvTarget* target, const char* folder, ZudiruvDevice device)
{
    // `folder` goes on as given, null included; the named merge below turns a null folder into an
    // empty text instead.
    return device && target ? Device(device)->MergeProfileData(target, folder) : 0;
}

extern "C" KANDREL_API int Zudiruv_SaveTargetNamed(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab)
{
    return Zudiruv_SaveTargetNamed_d(target, output, extension, reference, alsoLab, GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_SaveTargetNamed_d(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab, ZudiruvDevice device)
{
    // The null pairing layout becomes an empty text in the paired form, which does the checks for
    // both.
    return Zudiruv_SaveTargetPaired_d(target, output, extension, reference, alsoLab, nullptr, device);
}

extern "C" KANDREL_API int Zudiruv_SaveTargetPaired(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab, const char* pairingLayout)
{
    return Zudiruv_SaveTargetPaired_d(target, output, extension, reference, alsoLab, pairingLayout, GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_SaveTargetPaired_d(ZudiruvTarget* target, const char* output, const char* extension,
    const char* reference, int alsoLab, const char* pairingLayout, ZudiruvDevice device)
{
    // The output name is the one text that must be given; extension, reference and pairing layout
    // may be null.
    if (!device || !target || !output)
        return 0;
    // Just the value 1 asks for the Lab output; 2 or -1 count as no.
    return Device(device)->SaveTargetNamed(target,
        {output, Text(extension), Text(reference), alsoLab == 1, Text(pairingLayout)});
}

extern "C" KANDREL_API int Zudiruv_MergeProfileDataNamed(const char* folder, const char* reference, const char* output,
    const char* profile, char* ciePath, size_t capacity)
{
    return Zudiruv_MergeProfileDataNamed_d(folder, reference, output, profile, ciePath, capacity, GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_MergeProfileDataNamed_d(const char* folder, const char* reference,
    const char* output, const char* profile, char* ciePath, size_t capacity, ZudiruvDevice device)
{
    // A merge without a chart is the chart form with a null chart, so both share one set of
    // checks.
    return Zudiruv_MergeChartProfileData_d(nullptr, folder, reference, output, profile, ciePath, capacity, device);
}

extern "C" KANDREL_API int Zudiruv_MergeChartProfileData(const ZudiruvTarget* chart, const char* folder,
    const char* reference, const char* output, const char* profile, char* ciePath, size_t capacity)
{
    return Zudiruv_MergeChartProfileData_d(chart, folder, reference, output, profile, ciePath, capacity,
        GlobalDeviceInstance);
}

extern "C" KANDREL_API int Zudiruv_MergeChartProfileData_d(const ZudiruvTarget* chart, const char* folder,
    const char* reference, const char* output, const char* profile, char* ciePath, size_t capacity, ZudiruvDevice device)
{
    // The buffer is emptied before the checks, so the client finds an empty string there after an
    // early return or a failed merge.
    if (ciePath && capacity > 0)
        ciePath[0] = '\0';
    if (!device || !output)
        return 0;
    CZudiruvOperations::MergedFiles written;
    const int merged =
        Device(device)->MergeProfileFiles(Text(folder), Text(reference), output, Text(profile), written, chart);
    // The path is handed out only after a merge with a nonzero result.
    if (merged)
        CopyOut(written.ciePath, ciePath, capacity);
    return merged;
}

extern "C" KANDREL_API int Zudiruv_CheckProfileReference(const char* reference, char* fault, size_t capacity)
{
    std::string why;
    const int taken = kandrel::CheckProfileReference(reference ? reference : "", why);
    // The reason is copied for each result other than 1; a result of 1 leaves an empty string in
    // the buffer.
    CopyOut(taken == 1 ? std::string() : why, fault, capacity);
    return taken;
}
