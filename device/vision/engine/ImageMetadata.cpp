/*
 * Takes the camera calibration out of an image: the EXIF user comment is read as text, the text is
 * parsed as JSON, and the JSON fields are checked and copied into the image section. The three
 * public functions are separate stages that a caller runs in that order, each reporting failure by
 * returning false. The small helpers look up one key at a time and put the key's name into the
 * error, so the first bad field ends the work and is the one reported.
 */
#include "vision/ImageMetadata.h"

#include <json/json.h>
#include <libexif/exif-data.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace kandrel::vision {

namespace {

constexpr unsigned kCommentPrefix = 8; // character code of the EXIF comment ("ASCII\0\0\0")
constexpr int kJsonDepth = 20;

// Writes `out` only on success. A parent that is not an object is treated like a missing key, and
// infinities and NaN are refused so that they cannot reach the matrices.
bool Number(const Json::Value& object, const char* key, double& out, std::string& error)
{
    const Json::Value* v = object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
    if (!v || !v->isNumeric() || !std::isfinite(v->asDouble())) {
        error = std::string("\"") + key + "\" is missing or not a number";
        return false;
    }
    out = v->asDouble();
    return true;
}

const Json::Value* Object(const Json::Value& parent, const char* key, std::string& error)
{
    const Json::Value* v = parent.isObject() ? parent.find(key, key + std::strlen(key)) : nullptr;
    if (!v || !v->isObject()) {
        error = std::string("\"") + key + "\" is missing or not an object";
        return nullptr;
    }
    return v;
}

// Fills `out` in the order of `keys` and stops at the first bad one, by which time the earlier
// elements have been written.
bool Matrix(const Json::Value& object, const char* const* keys, int count, double* out, std::string& error)
{
    for (int i = 0; i < count; ++i)
        if (!Number(object, keys[i], out[i], error))
            return false;
    return true;
}

// A value such as 3.0 counts as whole. The isInt64 test comes before the conversion because a
// larger unsigned number, such as 9223372036854775808, is integral too but has no 64-bit signed
// value.
bool Integer(const Json::Value& object, const char* key, long long min, long long max, long long& out, std::string& error)
{
    const Json::Value* v = object.isObject() ? object.find(key, key + std::strlen(key)) : nullptr;
    if (!v || !v->isIntegral() || (v->isInt64() ? v->asInt64() < min || v->asInt64() > max : true)) {
        error = std::string("\"") + key + "\" is missing or not a whole number in range";
        return false;
    }
    out = v->asInt64();
    return true;
}

} // namespace

// The result tells whether the image has any EXIF entry, not whether a comment was found: a
// missing or too short comment gives true with an empty `comment`.
bool readImageExifComment(const std::vector<std::uint8_t>& bytes, std::string& comment)
{
    comment.clear();
    if (bytes.empty())
        return false;
    std::unique_ptr<ExifData, void (*)(ExifData*)> exif(
        exif_data_new_from_data(bytes.data(), static_cast<unsigned>(bytes.size())), exif_data_unref);
    if (!exif)
        return false;
    // libexif can hand back a data object without entries, so a non-null pointer is not enough.
    bool any = false;
    for (ExifContent* content : exif->ifd)
        any = any || (content && content->count > 0);
    if (!any)
        return false;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_USER_COMMENT);
    if (!entry || !entry->data || entry->size <= kCommentPrefix)
        return true;
    const char* text = reinterpret_cast<const char*>(entry->data) + kCommentPrefix;
    // EXIF text need not end in a zero byte, so the search is bounded: an entry of 20 bytes gives
    // at most 12 characters, fewer if a zero comes first.
    comment.assign(text, strnlen(text, entry->size - kCommentPrefix));
    return true;
}

bool parseJsonText(const std::string& text, Json::Value& value, std::string& error)
{
    Json::CharReaderBuilder builder;
    builder["stackLimit"] = kJsonDepth;
    builder["rejectDupKeys"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // JsonCpp throws, rather than returning false, when the nesting exceeds the stack limit.
    try {
        if (reader->parse(text.data(), text.data() + text.size(), &value, &error))
            return true;
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty())
        error = "not JSON";
    return false;
}

// Fields are stored as they pass their checks, so after false the section may hold a mix of new
// and old values. The calibration code and the image mode are written last, once everything else
// was accepted.
bool ApplyImageMetadata(const Json::Value& root, ZudiruvImageSection& s, std::string& error)
{
    static const char* const perspective[] = {"00", "01", "02", "10", "11", "12", "20", "21", "22"};
    static const char* const affine[] = {"00", "01", "02", "10", "11", "12"};
    const Json::Value* img = Object(root, "img", error);
    if (!img || !Number(*img, "resolution", s.resolution, error))
        return false;
    long long step = 0;
    if (!Integer(*img, "image_step", 0, 1000, step, error))
        return false;
    if (step != 1 && step != 3) {
        error = "\"image_step\" is neither 1 nor 3";
        return false;
    }
    // Only step 1 needs the perspective matrix and the image size; with step 3 those section
    // fields keep what they held.
    if (step == 1) {
        const Json::Value* p = Object(*img, "perspectiveTrans", error);
        const Json::Value* size = p ? Object(*img, "imageSize", error) : nullptr;
        long long w = 0;
        long long h = 0;
        if (!size || !Matrix(*p, perspective, 9, s.perspectiveTrans, error)
            || !Integer(*size, "w", 0, std::numeric_limits<std::uint32_t>::max(), w, error)
            || !Integer(*size, "h", 0, std::numeric_limits<std::uint32_t>::max(), h, error))
            return false;
        s.imageWidth = static_cast<std::uint32_t>(w);
        s.imageHeight = static_cast<std::uint32_t>(h);
    }
    const Json::Value* a = Object(*img, "affineTrans", error);
    if (!a || !Matrix(*a, affine, 6, s.affineTrans, error))
        return false;
    const Json::Value* calibration = Object(*img, "calibration_points", error);
    long long code = 0;
    if (!calibration
        || !Integer(*calibration, "code", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                    code, error))
        return false;
    const Json::Value* coordinates = Object(*calibration, "coordinates", error);
    if (!coordinates)
        return false;
    for (int i = 0; i < 4; ++i) {
        const std::string key = std::to_string(i);
        const Json::Value* point = Object(*coordinates, key.c_str(), error);
        double x = 0;
        double y = 0;
        if (!point || !Number(*point, "x", x, error) || !Number(*point, "y", y, error))
            return false;
        // Points are keyed "0" to "3" and stored as x, y pairs, so point 2 lands at indexes 4 and
        // 5.
        s.calibrationPoints[2 * i] = static_cast<float>(x);
        s.calibrationPoints[2 * i + 1] = static_cast<float>(y);
    }
    s.calibrationCode = static_cast<std::int32_t>(code);
    s.imageMode = step == 1 ? 1 : 2;
    return true;
}

} // namespace kandrel::vision
