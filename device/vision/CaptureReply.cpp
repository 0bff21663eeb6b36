/*
 * Splits the reply to a capture command into the fields of the target's image section.
 * ReadCalibrationPart takes the text between "CP=" and "GI=", ReadImagePart the text from "GI=" to
 * the carriage return. Both walk a shrinking view of their part, value by value, with a flag that
 * tells when the last value has been handed out. Fields are written as they are read, so a
 * malformed reply leaves the earlier ones filled and the caller has to discard them.
 */
#include "vision/CaptureReply.h"

#include "vision/VisionText.h"

#include <cstdint>
#include <limits>

namespace kandrel::vision {

namespace {

constexpr int kCalibrationValues = 3;
constexpr int kMarkerValues = 8;
constexpr int kPerspectiveValues = 9;
constexpr int kAffineValues = 6;

// The part after `key` up to `end` (or the reply's end); empty optional when `key` is missing.
std::optional<std::string_view> Part(std::string_view reply, std::string_view key, std::string_view end)
{
    const std::size_t at = reply.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view part = reply.substr(at + key.size());
    const std::size_t stop = part.find(end);
    return stop == std::string_view::npos ? part : part.substr(0, stop);
}

std::string_view TrimLineEnds(std::string_view text)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

// The next comma-separated value; none when the part has run out.
std::optional<std::string_view> Take(std::string_view& part, bool& exhausted)
{
    if (exhausted)
        return std::nullopt;
    // The last value has no comma after it and NextToken leaves it in place, so the flag is what
    // stops it from being read again: "7,8" gives "7", then "8", then none.
    if (part.find(',') == std::string_view::npos)
        exhausted = true;
    return NextToken(part, ',');
}

template <typename Read>
bool TakeNumber(std::string_view& part, bool& exhausted, Read read)
{
    const auto token = Take(part, exhausted);
    return token && read(*token);
}

} // namespace

// Without a delimiter the whole text is returned and not consumed; a caller that loops must detect
// the end itself.
std::string_view NextToken(std::string_view& text, char delimiter)
{
    const std::size_t at = text.find(delimiter);
    if (at == std::string_view::npos)
        return text;
    const std::string_view token = text.substr(0, at);
    text.remove_prefix(at + 1);
    return token;
}

// Returns -1 for a missing or unreadable value, else a grade from 1 to 4; GetImage reports
// undetected table markers from 2 upwards.
int ReadCalibrationPart(std::string_view reply, ZudiruvImageSection& s)
{
    auto part = Part(reply, "CP=", "GI=");
    if (!part)
        return 4;
    std::string_view rest = *part;
    bool exhausted = false;
    std::int32_t* fields[kCalibrationValues] = {&s.calibrationStatus, &s.calibrationValue, &s.calibrationCode};
    for (std::int32_t* field : fields) {
        const bool ok = TakeNumber(rest, exhausted, [&](std::string_view t) {
            const auto v = ReadInteger(t);
            if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
                return false;
            *field = static_cast<std::int32_t>(*v);
            return true;
        });
        if (!ok)
            return -1;
    }
    // Such a reply is graded before the markers are read, so it need not hold any; the points and
    // the text stay as they were.
    if (s.calibrationCode < 1)
        return 4;
    for (int i = 0; i < kMarkerValues; ++i) {
        const bool ok = TakeNumber(rest, exhausted, [&](std::string_view t) {
            const auto v = ReadInteger(t);
            // Within this range each integer converts to float exactly.
            if (!v || *v < -1000000 || *v > 1000000)
                return false;
            s.calibrationPoints[i] = static_cast<float>(*v);
            return true;
        });
        if (!ok)
            return -1;
    }
    // When the eighth marker was the last value, the view still holds that number, which must not
    // be stored as text. Otherwise all that remains is the text, commas included.
    CopyField(s.calibrationText, exhausted ? std::string_view() : TrimLineEnds(rest));
    // The grade runs against the status: 2 is the best and gives 1, while 0 gives 3.
    switch (s.calibrationStatus) {
    case 2: return 1;
    case 1: return 2;
    case 0: return 3;
    default: return 4;
    }
}

ImagePart ReadImagePart(std::string_view reply, int mode, ZudiruvImageSection& s)
{
    auto part = Part(reply, "GI=", "\r");
    if (!part)
        return ImagePart::Missing;
    std::string_view rest = *part;
    bool exhausted = false;
    auto real = [&](double& out) {
        return TakeNumber(rest, exhausted, [&](std::string_view t) {
            const auto v = ReadReal(t);
            if (v)
                out = *v;
            return v.has_value();
        });
    };
    auto size = [&](std::uint32_t& out) {
        return TakeNumber(rest, exhausted, [&](std::string_view t) {
            const auto v = ReadInteger(t);
            if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max())
                return false;
            out = static_cast<std::uint32_t>(*v);
            return true;
        });
    };
    // With this skipped value, mode 1 needs 19 values (1 + 1 + 9 + 2 + 6) and other modes need 8
    // (1 + 1 + 6); further values are ignored.
    if (!Take(rest, exhausted)) // the first value is not used
        return ImagePart::Malformed;
    bool ok = real(s.resolution);
    if (mode == 1) {
        for (int i = 0; ok && i < kPerspectiveValues; ++i)
            ok = real(s.perspectiveTrans[i]);
        ok = ok && size(s.imageWidth) && size(s.imageHeight);
    }
    // Two rows of three: AutoPositioning_UseImage computes a table x from values 0 to 2 and a
    // table y from 3 to 5.
    for (int i = 0; ok && i < kAffineValues; ++i)
        ok = real(s.affineTrans[i]);
    return ok ? ImagePart::Read : ImagePart::Malformed;
}

} // namespace kandrel::vision
