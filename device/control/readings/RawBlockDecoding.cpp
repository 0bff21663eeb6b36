// Decoding of a received block into the 256 raw counts of the current record: text values, plain
// 16-bit words, descrambled words and the multi-condition block with its M1 and M2 exposures.
// A block is taken over only when it is whole, so a short or garbled block leaves the record as it was.
#include "object/ZudiruvOperations.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace {

// Turns a received block into pixel counts in the device's record and then runs CalculateAll on
// it. Both decoders fetch their values one by one through GetRawValue, which uses up the block as
// it reads, and gather them in local arrays. The count arrays of the record are written after the
// last value has arrived.
constexpr int kValueDelivered = 1;
constexpr int kNoValue = 2;
constexpr std::uint32_t kSecondExposureLimit = 60000;

using Counts = std::array<std::uint32_t, ZUDIRUV_PIXELS>;

} // namespace

// Type 0 ignores the index and takes the next text value, so callers must ask in pixel order; the
// other types address a word by index. A value can be fetched once, since it is removed or zeroed.
int CMeasuringProtocol::GetRawValue(int type, int index, std::uint32_t* value)
{
    *value = 0;
    if (type == 0) {
        char* text = TextBlock.data();
        char* cr = std::strchr(text, '\r');
        // A number without its closing carriage return counts as cut off and is not delivered.
        if (!cr)
            return kNoValue;
        *value = static_cast<std::uint32_t>(std::strtoul(text, nullptr, 10));
        std::memmove(text, cr + 1, std::strlen(cr + 1) + 1);
        return kValueDelivered;
    }
    const std::size_t at = 2 * static_cast<std::size_t>(index);
    if (index < 0 || at + 1 >= DataBlock.size())
        return kNoValue;
    std::uint8_t& low = DataBlock[at];
    std::uint8_t& high = DataBlock[at + 1];
    if (type == 1) {
        // Low byte first. With offset words 0x8123 becomes 0x123, and anything below 0x8000
        // becomes 0 instead of wrapping.
        const std::uint32_t w = low + 256u * high;
        *value = !Caps.offsetRawWords ? w : (w >= 0x8000 ? w - 0x8000 : 0);
    } else {
        const RawDecodingState& d = RawDecoding;
        std::uint16_t key = 0;
        bool keyed = true;
        if (d.Slot1 == d.Marker1)
            key = d.Key1;
        else if (d.Slot2 == d.Marker2)
            key = d.Key2;
        else
            keyed = false;
        // The key's high byte goes with the low data byte: bytes 0x34, 0x12 and key 0xABCD give
        // 0x9F and 0xDF, so 0xDF9F. Without a matching key, or from WordCount on, the value is 0
        // but still counts as delivered.
        if (keyed && index < WordCount)
            *value = static_cast<std::uint32_t>((low ^ (key >> 8)) + 256u * (high ^ (key & 0xFF)));
    }
    low = 0;
    high = 0;
    return kValueDelivered;
}

int CMeasuringProtocol::DecodeRawBlock(int type)
{
    ZudiruvData& r = Owner->measuring.s_ZudiruvData;
    r.Multi_Condition = 0;
    Counts counts{};
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        std::uint32_t v = 0;
        if (GetRawValue(type, p, &v) != kValueDelivered)
            return 0;
        // Above the limit the first exposure stands in, scaled by ten over dark: dark 500 and
        // first 7000 give 500 + 6500 * 10 = 65500.
        if (r.Second_Exposure == 1 && v > kSecondExposureLimit)
            v = r.Dark_Counts[p] + (r.First_Exposure_Raw_Counts[p] - r.Dark_Counts[p]) * 10u;
        counts[static_cast<std::size_t>(p)] = v;
    }
    std::memcpy(r.Dark_Corrected_Counts, counts.data(), sizeof r.Dark_Corrected_Counts);
    std::memcpy(r.Raw_Counts, counts.data(), sizeof r.Raw_Counts);
    return CalculateAll();
}

int CMeasuringProtocol::DecodeDualExposureBlock(int type)
{
    ZudiruvData& r = Owner->measuring.s_ZudiruvData;
    r.Multi_Condition = 1;
    const int a = UbFirstPixel, b = UbEndPixel;
    if (!(a <= b && b <= ZUDIRUV_PIXELS))
        return 0;
    Counts m1{}, m2{};
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        if (GetRawValue(type, p, &m1[static_cast<std::size_t>(p)]) != kValueDelivered)
            return 0;
    // Outside a to b the second exposure has no values of its own and repeats M1. The block
    // carries 256 values, then b - a more for the range.
    m2 = m1;
    for (int p = a; p < b; ++p)
        if (GetRawValue(type, ZUDIRUV_PIXELS + (p - a), &m2[static_cast<std::size_t>(p)]) != kValueDelivered)
            return 0;

    std::memcpy(r.M1_Counts, m1.data(), sizeof r.M1_Counts);
    std::memcpy(r.M2_Counts, m2.data(), sizeof r.M2_Counts);
    for (int p = 0; p < a; ++p)
        r.White_Counts_M2[p] = r.White_Counts_M1[p];
    // The block info lives inside the M2 array and is written before the merge reads it.
    r.M2_Pixel_Range = a * 256 + b;
    // Thousandths, cut toward zero: a factor of 0.25 is stored as 250.
    r.M2_Factor_x1000 = static_cast<std::int32_t>(UbFactor * 1000.0f);
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p) {
        const std::uint32_t f = r.M1_Counts[p];
        std::uint32_t merged = f;
        if (p >= a && p < b) {
            const std::uint32_t s = r.M2_Counts[p];
            // M1 1000, M2 800 and factor 0.5 give 200 * 0.5 + 800 = 900. The comparison keeps the
            // unsigned difference from wrapping; otherwise M2 is taken as it is.
            merged = s < f ? static_cast<std::uint32_t>(static_cast<float>(f - s) * UbFactor + static_cast<float>(s)) : s;
        }
        r.M0_Counts[p] = merged;
    }
    // The calculation that follows starts from the M1 counts and M1 white; the merged counts stay
    // in M0_Counts.
    std::memcpy(r.Raw_Counts, r.M1_Counts, sizeof r.Raw_Counts);
    std::memcpy(r.White_Counts, r.White_Counts_M1, sizeof r.White_Counts);
    r.Counts_Condition = 1;
    return CalculateAll();
}
