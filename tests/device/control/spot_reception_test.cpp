// Reception and decoding of measurement data blocks, byte by byte, with blocks and readings made
// by the simulator's own encoders and sensor model (python, written apart from the library).
#include "TestDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The process id keeps test programs running at the same time out of each other's files. Within
// one process a tag gives the same path again, so a file has to be read and removed before the
// next call writes under that tag.
std::string TempPath(const char* tag)
{
    return std::string("/tmp/kandrel_spot_") + std::to_string(::getpid()) + "_" + tag;
}

// Runs the simulator's block tool with `input` on its standard input; returns its standard output.
std::string BlockTool(const std::string& arguments, const std::string& input)
{
    const std::string in = TempPath("in.txt");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // shell opens the file as the tool's input.
    std::ofstream(in) << input;
    const std::string command = "PYTHONPATH=" TESSORA_SOURCE_DIR "/simulator /usr/bin/python3 -m kandrelsim.blocktool " +
                                arguments + " < " + in;
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    std::remove(in.c_str());
    return output;
}

template <typename T>
std::string Numbers(const std::vector<T>& values)
{
    std::ostringstream s;
    for (const T& v : values)
        s << v << ' ';
    return s.str();
}

std::string EncodeBlock(const std::string& kind, int modelCode, const std::vector<std::uint32_t>& counts, bool badCrc = false)
{
    // The tool writes the block to this file; its standard output is ignored here. If the file
    // cannot be read, the result is an empty string.
    const std::string out = TempPath("block.bin");
    BlockTool("encode " + kind + " " + std::to_string(modelCode) + " " + out + (badCrc ? " bad" : ""), Numbers(counts));
    std::ifstream f(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(out.c_str());
    return bytes;
}

// Model code 50 gets the T50 name and every other code the T100 name. The identification comes
// first, then the wavelength scale for the same code, and the spectral cache is reset once the
// scale is in place.
std::unique_ptr<CZudiruvOperations> Receiver(int modelCode, int firmware = 695)
{
    auto d = MakeTestDevice();
    tessora::test::Identify(*d, {.model = modelCode == 50 ? "Zudiruv T50" : "Zudiruv T100",
                                 .firmware = firmware,
                                 .modelCode = modelCode});
    d->measuring.s_ZudiruvData.Slope_Factor = 1.0;
    d->corrections.s_nStraylightOn = 0;
    SetSimulatedWavelengthScale(*d, modelCode);
    d->Protocol.ResetSpectralCache();
    return d;
}

struct Fed {
    int decoded = 0;      // steps whose decoder returned 1
    int lastResult = 0;
};

// What QueryMeasure does per received byte, without a link.
Fed Feed(CZudiruvOperations& d, const std::string& bytes)
{
    Fed fed;
    CMeasuringProtocol& p = d.Protocol;
    for (unsigned char b : bytes) {
        // bBinaryMode is read again for each byte, so a switch made while a block is coming in
        // counts from the next byte on.
        const int result = p.ActOnLineCode(p.AcceptReceivedByte(b, p.bBinaryMode));
        if (result != 0) {
            fed.lastResult = result;
            fed.decoded += result == 1;
        }
    }
    return fed;
}

// Neighbouring pixels differ by 97, so a decoder that slips by a pixel shows at once. Ramp(1000)
// runs from 1000 to 1000 + 97 * 255 = 25735.
std::vector<std::uint32_t> Ramp(std::uint32_t base)
{
    std::vector<std::uint32_t> counts(ZUDIRUV_PIXELS);
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        counts[p] = base + 97u * static_cast<std::uint32_t>(p);
    return counts;
}

// ASSERT_EQ returns from this function alone: the first wrong pixel is reported and the calling
// test goes on.
void ExpectRawCounts(const CZudiruvOperations& d, const std::vector<std::uint32_t>& counts, const std::string& what)
{
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        ASSERT_EQ(d.measuring.s_ZudiruvData.Raw_Counts[p], counts[p]) << what << " pixel " << p;
}

struct KindCase {
    const char* kind;
    int modelCode;
};

class BlockKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(BlockKinds, DecodeToTheSentCounts)
{
    const KindCase c = GetParam();
    auto d = Receiver(c.modelCode);
    const auto counts = Ramp(1000);
    const Fed fed = Feed(*d, EncodeBlock(c.kind, c.modelCode, counts));
    EXPECT_EQ(fed.decoded, 1);
    ExpectRawCounts(*d, counts, c.kind);
    EXPECT_EQ(d->measuring.s_ZudiruvData.Multi_Condition, 0);
}

class BinaryBlockKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(BinaryBlockKinds, BadCrcBlockIsDroppedAndTheNextAccepted)
{
    const KindCase c = GetParam();
    auto d = Receiver(c.modelCode);
    const auto stale = Ramp(5000), good = Ramp(2000);
    // Both blocks go in as one stream, so the receiver has to be ready for a new block right after
    // it drops the first.
    const Fed fed = Feed(*d, EncodeBlock(c.kind, c.modelCode, stale, true) + EncodeBlock(c.kind, c.modelCode, good));
    EXPECT_EQ(fed.decoded, 1);
    EXPECT_EQ(d->Protocol.nReceiveErrorCount, 1);
    ExpectRawCounts(*d, good, c.kind);
}

// The model code is part of the name because SB is listed for two models and googletest requires
// unique names: SB_1000 and SB_50.
std::string KindName(const ::testing::TestParamInfo<KindCase>& info)
{
    return std::string(info.param.kind) + "_" + std::to_string(info.param.modelCode);
}

const auto kBinaryKinds = ::testing::Values(KindCase{"SB", 1000}, KindCase{"SB", 50}, KindCase{"TB", 1000},
                                            KindCase{"SEA", 1000}, KindCase{"SEA2", 1000});
INSTANTIATE_TEST_SUITE_P(Kinds, BinaryBlockKinds, kBinaryKinds, KindName);
// Text blocks carry no CRC.
INSTANTIATE_TEST_SUITE_P(Kinds, BlockKinds, ::testing::Values(KindCase{"text", 1000}, KindCase{"SB", 1000},
                                                              KindCase{"SB", 50}, KindCase{"TB", 1000},
                                                              KindCase{"SEA", 1000}, KindCase{"SEA2", 1000}),
                         KindName);

// The block has the same wrong CRC that gets it dropped at firmware 695, the default of Receiver.
// At firmware 211 it is decoded and no receive error is counted.
TEST(BlockReception, OldFirmwareChecksNoCrc)
{
    auto d = Receiver(1000, 211);
    const auto counts = Ramp(3000);
    EXPECT_EQ(Feed(*d, EncodeBlock("SB", 1000, counts, true)).decoded, 1);
    EXPECT_EQ(d->Protocol.nReceiveErrorCount, 0);
    ExpectRawCounts(*d, counts, "SB without CRC check");
}

// The words lie low byte first. On model 1000 the top bit marks a valid value: 0x1234 without it
// reads as 0, and 0x9234 reads as 0x1234 with the bit removed. On model 50 the same 0x1234 is
// taken as it stands. GetRawValue returns 1 even for the word that reads as 0.
TEST(BlockReception, ValidBitOfTableModelWords)
{
    auto d = Receiver(1000);
    d->Protocol.DataBlock[0] = 0x34;
    d->Protocol.DataBlock[1] = 0x12;
    d->Protocol.DataBlock[2] = 0x34;
    d->Protocol.DataBlock[3] = 0x92;
    // Starts at 1 so that the 0 expected next must have been written by the call.
    std::uint32_t v = 1;
    EXPECT_EQ(d->Protocol.GetRawValue(1, 0, &v), 1);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(d->Protocol.GetRawValue(1, 1, &v), 1);
    EXPECT_EQ(v, 0x1234u);
    tessora::test::Identify(*d, {.modelCode = 50});
    d->Protocol.DataBlock[0] = 0x34;
    d->Protocol.DataBlock[1] = 0x12;
    EXPECT_EQ(d->Protocol.GetRawValue(1, 0, &v), 1);
    EXPECT_EQ(v, 0x1234u);
}

// The changed character does not get the block refused. It counts as decoded and leaves 0 in all
// pixels, so a decoder result of 1 does not by itself promise usable counts.
TEST(BlockReception, SeaBlockWithUnknownSlotsDecodesToZero)
{
    auto d = Receiver(1000);
    std::string block = EncodeBlock("SEA", 1000, Ramp(1000));
    block[3] = 'Q'; // first slot character no longer the fixed one; the second is not either
    EXPECT_EQ(Feed(*d, block).decoded, 1);
    ExpectRawCounts(*d, std::vector<std::uint32_t>(ZUDIRUV_PIXELS, 0), "unknown slots");
}

// Pixel 0 is 700 in the good block and 100 in the short one, so counts taken over before the
// length is known would show in the record.
TEST(BlockReception, ShortTextBlockIsRefusedAndLeavesTheRecord)
{
    auto d = Receiver(1000);
    const auto before = Ramp(700);
    Feed(*d, EncodeBlock("text", 1000, before));
    std::vector<std::uint32_t> shortCounts = Ramp(100);
    shortCounts.pop_back(); // 255 value lines
    const Fed fed = Feed(*d, EncodeBlock("text", 1000, shortCounts));
    EXPECT_EQ(fed.decoded, 0);
    ExpectRawCounts(*d, before, "record after a short block");
}

TEST(BlockReception, MultiConditionBlockMergesTheSecondExposure)
{
    auto d = Receiver(1000);
    std::vector<std::uint32_t> m1 = Ramp(1000), m2 = Ramp(1000);
    for (int p = 20; p < 60; ++p)
        m2[p] = m1[p] - 400; // the M2 exposure reads lower over its range
    for (int p = 0; p < ZUDIRUV_PIXELS; ++p)
        d->measuring.s_ZudiruvData.White_Counts_M1[p] = 30000 + p;
    const std::string out = TempPath("ub.bin");
    std::vector<std::uint32_t> both = m1;
    both.insert(both.end(), m2.begin(), m2.end());
    BlockTool("encode UB 1000 " + out + " 20 60 0.5", Numbers(both));
    std::ifstream f(out, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::remove(out.c_str());

    const Fed fed = Feed(*d, bytes);
    EXPECT_EQ(fed.decoded, 1);
    // 296 is the 256 pixels of the first exposure plus the 40 pixels of the range, whose end 60 is
    // not included.
    EXPECT_EQ(d->Protocol.WordCount, 296);
    EXPECT_EQ(d->Protocol.HeaderValue, 7);
    const ZudiruvData& r = d->measuring.s_ZudiruvData;
    EXPECT_EQ(r.Multi_Condition, 1);
    EXPECT_EQ(r.Counts_Condition, 1);
    EXPECT_EQ(r.M2_Pixel_Range, 20 * 256 + 60);
    EXPECT_EQ(r.M2_Factor_x1000, 500);
    // At pixel 30 the first exposure has 3910 and the second 3510, so the merged count is 400 *
    // 0.5 + 3510 = 3710.
    EXPECT_EQ(r.M0_Counts[30], m1[30] - 200) << "(f - s) * factor + s";
    EXPECT_EQ(r.M0_Counts[70], m1[70]);
    EXPECT_EQ(r.M2_Counts[30], m2[30]);
    // The white counts stored for M1 have become the white in use, matching the M1 counts in the
    // record.
    EXPECT_EQ(r.White_Counts[5], 30005u);
    ExpectRawCounts(*d, m1, "M1 as the raw counts");
}

// A reading of a known spectrum, through a white calibration, gives the spectrum's colour.
TEST(BlockReception, KnownSpectrumComesBackWithinDeltaE)
{
    std::vector<double> white(41, 0.95), sample(41);
    for (int k = 0; k < 41; ++k) {
        const double nm = 380.0 + 10.0 * k;
        // A warm colour, smooth on the scale of the sensor bandwidth (which blurs steeper edges).
        sample[k] = 0.25 + 0.4 * (nm - 380.0) / 400.0 + 0.05 * std::sin((nm - 380.0) / 100.0);
    }
    // The tool's last argument switches the lamp: 0 gives the dark reading, 1 the lit one.
    const auto reading = [](const std::vector<double>& spectrum, bool lamp) {
        std::istringstream s(BlockTool(std::string("reading 1000 300 2.1 -0.0006 100 ") + (lamp ? "1" : "0"),
                                       Numbers(spectrum)));
        std::vector<std::uint32_t> counts;
        for (std::uint32_t v = 0; s >> v;)
            counts.push_back(v);
        return counts;
    };
    const auto dark = reading(white, false), whiteCounts = reading(white, true), sampleCounts = reading(sample, true);
    ASSERT_EQ(sampleCounts.size(), 256u);

    for (const char* kind : {"text", "SB", "TB", "SEA"}) {
        auto d = Receiver(1000);
        ZudiruvData& r = d->measuring.s_ZudiruvData;
        for (int i = 0; i < ZUDIRUV_BANDS; ++i)
            r.White_Standard[i] = 0.95;
        std::copy(dark.begin(), dark.end(), r.Dark_Counts);
        // Saveref finds the white reading in Raw_Counts, so it has to run before the sample block
        // overwrites them. The dark counts are in place by then too.
        std::copy(whiteCounts.begin(), whiteCounts.end(), r.Raw_Counts);
        d->Protocol.Saveref();

        ASSERT_EQ(Feed(*d, EncodeBlock(kind, 1000, sampleCounts)).decoded, 1) << kind;
        // Feeding the block is enough to get the colour: no separate calculation is called between
        // the last byte and these values.
        const double L = r.Lab_L, a = r.Lab_a, b = r.Lab_b;

        // The truth comes from the library's own colour calculation, fed with the true spectrum
        // directly, so the distance shows what the way through the counts adds.
        auto truth = Receiver(1000);
        std::copy(sample.begin(), sample.end(), truth->measuring.s_ZudiruvData.Spectrum);
        truth->CalculateColorVal(0, 0);
        const ZudiruvData& t = truth->measuring.s_ZudiruvData;
        const double dE = std::sqrt((L - t.Lab_L) * (L - t.Lab_L) + (a - t.Lab_a) * (a - t.Lab_a) +
                                    (b - t.Lab_b) * (b - t.Lab_b));
        EXPECT_LT(dE, 0.05) << kind << ": L*a*b* " << L << " " << a << " " << b << " truth " << t.Lab_L << " "
                            << t.Lab_a << " " << t.Lab_b;
    }
}

} // namespace
