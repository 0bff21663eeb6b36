// The handheld-file reader and the spectral CGATS reader.
#include "cgats_support.h"

#include "object/Library.h"
#include "formats/NoxFileReader.h"
#include "kandrel/formats.h"
#include "../../support/ResidentMemory.h"

#include <lcms2.h>

#include <cstring>

using namespace cgats_test;

namespace {

// Feeds handheld measurement files and spectral CGATS files to the device and checks the patches,
// job fields and error numbers that come out. The handheld tests build a text, which Parse writes
// to a file and reads into the shared target. HandheldFile makes files whose values SpectrumText
// can produce again for comparison. The spectral tests read one spectrum from a file written by
// Little CMS or by hand. Device and target live as long as the test, so a second parse meets what
// the first one left.
class CgatsReaders : public ::testing::Test {
protected:
    std::unique_ptr<CZudiruvOperations> Device = MakeDevice();
    std::filesystem::path Dir = TempDir();
    Target Read;

    int Parse(const std::string& text)
    {
        WriteFile(Dir / "unit.txt", text);
        return Device->ParseNoxFile(&Read.t, (Dir / "unit.txt").c_str());
    }
};

// Both ends are included, so 380 to 780 gives 41 names. Each ends in a tab, so the list can be
// followed by a line end or by more fields.
std::string SpectralFields(int first, int last)
{
    std::string fields;
    for (int nm = first; nm <= last; nm += 10)
        fields += "SPECTRAL_" + std::to_string(nm) + "\t";
    return fields;
}

// Counts up by 1 from the start value. The tab after the last number means that text appended by a
// caller forms a new value and does not extend that number.
std::string Values(double start, int count)
{
    std::string values;
    for (int k = 0; k < count; ++k)
        values += std::to_string(start + k) + "\t";
    return values;
}

TEST_F(CgatsReaders, ShuffledSampleIdsLandOnTheirPatches)
{
    auto target = MakeTarget(*Device, 3, 2, 1);
    // The reader takes the geometry from the job text in the file's header, so the text has to
    // agree with the 3 by 2 target made above.
    std::snprintf(target->t.Job_Text, sizeof target->t.Job_Text, "Zudiruv_xy_version=2,Patches_X=3,Patches_Y=2,Number_of_Patches=6,");
    const auto written = Dir / "written.txt";
    ASSERT_EQ(Device->SaveTarget_Spectral(&target->t, written.c_str(), 1), 1);
    // Reverse the data rows, as a unit may list them.
    std::string text = ReadFile(written);
    // 12 is the length of BEGIN_DATA with its CR LF. Searching with the line end included also
    // skips BEGIN_DATA_FORMAT, which begins with the same letters.
    const size_t begin = text.find("BEGIN_DATA\r\n") + 12;
    const size_t end = text.find("END_DATA\r\n");
    std::vector<std::string> rows;
    std::istringstream in(text.substr(begin, end - begin));
    // getline removes the LF and leaves the CR in the row, so adding the LF again restores the
    // original line end. Inserting at the front reverses the order.
    for (std::string row; std::getline(in, row);)
        rows.insert(rows.begin(), row + "\n");
    std::string shuffled = text.substr(0, begin);
    for (const auto& row : rows)
        shuffled += row;
    shuffled += text.substr(end);

    ASSERT_EQ(Parse(shuffled), 1);
    EXPECT_EQ(Read.t.Patches_X, 3);
    EXPECT_EQ(Read.t.Patches_Y, 2);
    EXPECT_EQ(Read.t.Number_of_Patches, 6);
    EXPECT_STREQ(Read.t.Created_Text, "March 4, 2024  09:07");
    EXPECT_STREQ(Read.t.Created_Iso, "2024-03-04T09:07:00");
    // The job text has to come back whole, even though the file's header carries it as quoted info
    // lines.
    EXPECT_EQ(std::string(Read.t.Job_Text), "Zudiruv_xy_version=2,Patches_X=3,Patches_Y=2,Number_of_Patches=6,");
    // Patches are compared by place. A reader that filled them in file order would put the last
    // patch's spectrum first and fail here.
    for (int line = 0; line < 2; ++line)
        for (int position = 0; position < 3; ++position)
            for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                ASSERT_NEAR(Read.Patch(1, line, position).Spectrum[k], target->Patch(1, line, position).Spectrum[k], 1e-6);
}

// The text of band k (380 nm + 10 k) of patch n in the file below.
std::string SpectrumText(int n, int k)
{
    // For n = 1 and k = 2 the remainder is 59, which gives 0.02 + 0.9 * 0.59 = 0.551. The results
    // range from 0.02 to 0.911, so they are plausible reflectances above zero.
    return std::to_string(0.02 + 0.9 * ((n * 37 + k * 11) % 100) / 100.0);
}

// A handheld file of columns x lines patches with 380-780 nm spectra, every patch its own.
std::string HandheldFile(int columns, int lines)
{
    std::string text = "QUENVARI_INFO_1 \"Patches_X=" + std::to_string(columns) + ",Patches_Y=" + std::to_string(lines)
        + ",\"\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID\t" + SpectralFields(380, 780) + "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n";
    for (int n = 0; n < columns * lines; ++n) {
        // Sample ids count from 1, while n counts from 0.
        text += std::to_string(n + 1);
        for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
            text += "\t" + SpectrumText(n, k);
        text += "\r\n";
    }
    return text + "END_DATA\r\n";
}

TEST_F(CgatsReaders, PatchesHoldExactlyTheirComputedRecordAndTheDeviceRecordStays)
{
    const std::string text = HandheldFile(3, 2);
    // The first parse allocates the rows, so that there is memory to fill with junk before the
    // second one.
    ASSERT_EQ(Parse(text), 1);
    // Whatever the rows held before (a reading over the same geometry keeps the rows' bytes) and
    // whatever the device's own record holds, each patch ends as the colour maths leave a fresh
    // record with its spectrum, and the device's record keeps its values.
    for (int line = 0; line < 2; ++line)
        for (int position = 0; position < 3; ++position)
            std::memset(&Read.Patch(1, line, position), 0x5a, sizeof(ZudiruvData));
    // A pattern different from that of the rows would show whether bytes of the device's record
    // had found their way into a patch.
    std::memset(&Device->measuring.s_ZudiruvData, 0x3c, sizeof(ZudiruvData));
    Device->measuring.s_ZudiruvData.Slope_Factor = 1.0; // a reading sets it, here to its default
    // The copy is taken after the slope factor is set, because the comparison below covers each
    // byte of the record.
    const auto deviceRecord = std::make_unique<ZudiruvData>(Device->measuring.s_ZudiruvData);
    ASSERT_EQ(Parse(text), 1);
    EXPECT_EQ(std::memcmp(&Device->measuring.s_ZudiruvData, deviceRecord.get(), sizeof(ZudiruvData)), 0);

    for (int line = 0; line < 2; ++line)
        for (int position = 0; position < 3; ++position) {
            const ZudiruvData& patch = Read.Patch(1, line, position);
            auto expected = std::make_unique<ZudiruvData>();
            const int n = line * 3 + position;
            // Bands outside the spectrum take the value at its nearer end, which the clamp
            // reproduces. The numbers come from the same decimal text as in the file, so they can
            // match to the last bit.
            for (int band = 0; band < ZUDIRUV_BANDS; ++band)
                expected->Bands[band] = std::stod(
                    SpectrumText(n, std::clamp(band - ZUDIRUV_SPECTRUM_FIRST_BAND, 0, ZUDIRUV_SPECTRUM_COUNT - 1)));
            ASSERT_EQ(Device->CalculateColorValOf(*expected, 3, 0), 1);
            // Two records without any result would also compare equal, so a computed value has to
            // be present.
            EXPECT_GT(patch.Lab_L, 0.0);
            // Comparing raw bytes includes fields that the reader does not fill, so junk left in
            // the rows would be found.
            EXPECT_EQ(std::memcmp(&patch, expected.get(), sizeof(ZudiruvData)), 0) << line << "," << position;
        }

    // A failing row leaves the device's record as it was too.
    ASSERT_EQ(Parse(text.substr(0, text.size() - 30) + "x\r\nEND_DATA\r\n"), 0);
    // The 30 characters cut off are END_DATA with its line end (10), the line end of the last row
    // (2) and its last two values with their tabs (2 x 9). The x therefore sticks to the value
    // before them and makes the row invalid.
    EXPECT_EQ(std::memcmp(&Device->measuring.s_ZudiruvData, deviceRecord.get(), sizeof(ZudiruvData)), 0);
}

TEST_F(CgatsReaders, AFileCommitsOnlyThePagesOfThePatchesFilledFields)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps its own allocator";
#endif
    // A patch read from a file fills its colour values, spectrum and densities: about 2.8 of the
    // 3.7 pages of its record. Writing whole records commits every page.
    constexpr int kColumns = 300, kLines = 10;
    const std::string text = HandheldFile(kColumns, kLines);
    // The text is built before this point, so its memory does not count towards the parse.
    const long before = test_support::ResidentBytes();
    ASSERT_EQ(Parse(text), 1);
    const long committed = test_support::ResidentBytes() - before;
    const long records = static_cast<long>(kColumns) * kLines * sizeof(ZudiruvData);
    // At 2.8 of 3.7 pages about 76 percent of the records would be committed, so a limit of 90
    // percent leaves room for other allocations and still catches whole records being written.
    EXPECT_LT(committed, records * 9 / 10) << committed << " of " << records << " bytes of records";
    // The last patch must have its densities, so the low figure cannot come from rows that were
    // not filled.
    EXPECT_GT(Read.Patch(1, kLines - 1, kColumns - 1).Density_I[0], 0.0);
}

TEST_F(CgatsReaders, RowsWithoutIdsFillInOrderAndBandsAreExtended)
{
    const std::string head = "QUENVARI_INFO_0     \"Mode=Reflection\"\r\nQUENVARI_INFO_1     \"Patches_X=2,Patches_Y=1,\"\r\n"
                             "BEGIN_DATA_FORMAT\r\nSAMPLE_NAME\t" + SpectralFields(400, 700) + "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n";
    // There are three rows for two patches. The rows carry no ids and fill the patches in order,
    // and the third one is dropped without failing the file.
    ASSERT_EQ(Parse(head + "A1\t" + Values(1, 31) + "\r\nA2\t" + Values(100, 31) + "\r\nA3\t" + Values(500, 31)
                  + "\r\nEND_DATA\r\nILLUMINANT \"D65\"\r\nOBSERVER \"10\"\r\n"),
        1);
    EXPECT_STREQ(Read.t.Info_0, "Mode=Reflection");
    const ZudiruvData& a1 = Read.Patch(1, 0, 0);
    EXPECT_EQ(a1.Bands[0], 1.0);   // below 400 nm: the 400 nm value
    // The index is the wavelength divided by 10, so band 40 belongs to 400 nm and band 70 to 700
    // nm. The 31 values from 1 to 31 fill that range.
    EXPECT_EQ(a1.Bands[40], 1.0);
    EXPECT_EQ(a1.Bands[70], 31.0);
    EXPECT_EQ(a1.Bands[79], 31.0); // above 700 nm: the 700 nm value
    // The second row starts with 100 at 400 nm, so 410 nm holds 101.
    EXPECT_EQ(Read.Patch(1, 0, 1).Bands[41], 101.0);
    // Illuminant and observer reach the target and the device.
    EXPECT_EQ(Read.t.Illuminant, 2);
    // Both keywords stand after END_DATA, so the reader has to go on past the data section.
    EXPECT_EQ(Device->conditions.s_nIlluminant, 2);
    EXPECT_EQ(Read.t.Observer, 1);
    EXPECT_EQ(Device->conditions.s_nObserver, 1);
}

TEST_F(CgatsReaders, BandLimitsIdsOutsideAndSingleBand)
{
    // A 2 by 2 target has the ids 1 to 4. That makes 0 and 5 the nearest ids outside it.
    const std::string geometry = "QUENVARI_INFO_1 \"Patches_X=2,Patches_Y=2,\"\r\n";
    // Up to 800 nm: the band of 800 nm is beyond the record and ignored.
    ASSERT_EQ(Parse(geometry + "BEGIN_DATA_FORMAT\r\nSAMPLE_ID\t" + SpectralFields(700, 800)
                  + "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n0\t" + Values(9, 11) + "\r\n5\t" + Values(9, 11) + "\r\n4\t"
                  + Values(1, 11) + "\r\nEND_DATA\r\n"),
        1);
    EXPECT_EQ(Read.Patch(1, 1, 1).Bands[70], 1.0);
    EXPECT_EQ(Read.Patch(1, 1, 1).Bands[79], 10.0);
    EXPECT_EQ(Read.Patch(1, 0, 0).Bands[70], 0.0); // id 0 and id 5 were skipped
    // A first band beyond the record or below it stores nothing out of range.
    for (const char* fields : {"SPECTRAL_900\tSPECTRAL_910\t", "SPECTRAL_-10\tSPECTRAL_0\tSPECTRAL_10\t"}) {
        ASSERT_EQ(Parse(geometry + "BEGIN_DATA_FORMAT\r\n" + fields + "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n7\t8\t9\r\nEND_DATA\r\n"), 1) << fields;
    }
    EXPECT_EQ(Read.Patch(1, 0, 0).Bands[0], 8.0); // the value of band -1 is dropped
    EXPECT_EQ(Read.Patch(1, 0, 0).Bands[1], 9.0);
    // The fields -10, 0 and 10 nm stand for bands -1, 0 and 1, and the row holds 7, 8 and 9. The
    // last value stored, 9, is carried on to the upper end.
    EXPECT_EQ(Read.Patch(1, 0, 0).Bands[79], 9.0);
    // A single spectral field reads nothing.
    ASSERT_EQ(Parse(geometry + "BEGIN_DATA_FORMAT\r\nSPECTRAL_380\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n0.5\r\nEND_DATA\r\n"), 1);
    // The 0.5 in the row must not arrive, because one field alone gives no step between bands.
    EXPECT_EQ(Read.Patch(1, 0, 0).Spectrum[0], 0.0);
}

TEST_F(CgatsReaders, InfoItemsRebuildTheJobAndNeverNameFiles)
{
    ASSERT_EQ(Parse("QUENVARI_INFO_1 \"Patches_X=9,\"\r\n"
                    "QUENVARI_INFO_0 \"x\"\r\n"
                    "QUENVARI_INFO_1 \"Patches_X=4,File_Format=QUENVARI - Vertical (left - right), ProfileMaker Reference File,\"\r\n"
                    "QUENVARI_INFO_2 \"Output_File_Name=/etc/evil,output_file_name_ext=../x, version 2,\"\r\n"),
        1);
    // The info line numbered 0 comes between two lines numbered 1, and the job has to follow the
    // later one: 4 columns, not 9.
    EXPECT_EQ(Read.t.Patches_X, 4);
    // The format's own value contains a comma, so splitting the items at each comma would cut it
    // after the bracket.
    EXPECT_STREQ(Read.t.File_Format, "QUENVARI - Vertical (left - right), ProfileMaker Reference File");
    // A measurement file must not decide where output is written, so the path it gives is not
    // taken over.
    EXPECT_STREQ(Read.t.Output_File_Name, "");
    // rfind with position 0 tests how the text begins: the later geometry leads it, not the
    // earlier Patches_X=9.
    EXPECT_EQ(std::string(Read.t.Job_Text).rfind("Patches_X=4,", 0), 0u);
    // The geometry read is allocated even without data.
    EXPECT_EQ(Read.t.Alloc_Columns, 4);
    EXPECT_NE(Read.t.Row_Table, nullptr);
}

TEST_F(CgatsReaders, MissingFiles)
{
    // As for job files, the name none.txt and a null path mean that there is no file: the result
    // is 1, and the target has one patch.
    EXPECT_EQ(Device->ParseNoxFile(&Read.t, (Dir / "none.txt").c_str()), 1);
    EXPECT_EQ(Read.t.Patches_X, 1);
    EXPECT_EQ(Read.t.Number_of_Patches, 1);
    EXPECT_EQ(Device->ParseNoxFile(&Read.t, nullptr), 1);
    Device->run.nLastError = 0;
    EXPECT_EQ(Device->ParseNoxFile(&Read.t, (Dir / "absent.txt").c_str()), 0);
    EXPECT_EQ(Device->run.nLastError, 0x1102);
}

TEST_F(CgatsReaders, MalformedHandheldFilesFailCleanly)
{
    // Ends right after BEGIN_DATA, so each case can append the rows it needs. A full row here is
    // an id and 41 values.
    const std::string format = "QUENVARI_INFO_1 \"Patches_X=2,Patches_Y=2,\"\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID\t"
        + SpectralFields(380, 780) + "\r\nEND_DATA_FORMAT\r\nBEGIN_DATA\r\n";
    // Result is what the parse must return; a 0 also demands the error number checked in the loop.
    struct Case { const char* What; std::string Text; int Result; };
    // Ids outside the target are skipped, but an id too large for a number, a short row or a value
    // that is not finite fails the file. 100 x 100 = 10,000 patches are accepted and 100 x 101 =
    // 10,100 are refused. Two sections of 6000 patches each fail if their shapes differ, though
    // 6000 is below that limit, and pass if the shape is the same. The endless line holds 200,000
    // characters without a line end.
    const Case cases[] = {
        {"truncated row", format + "1\t0.5\t0.5", 0},
        {"letters for a value", format + "1\t" + Values(1, 40) + "x\r\n", 0},
        {"infinite value", format + "1\t" + Values(1, 40) + "1e999\r\n", 0},
        {"huge id", format + "99999999999999999999999\t" + Values(1, 41) + "\r\n", 0},
        {"id beyond the target", format + "2147483647\t" + Values(1, 41) + "\r\n", 1},
        {"negative id", format + "-3\t" + Values(1, 41) + "\r\n", 1},
        {"huge geometry", "QUENVARI_INFO_1 \"Patches_X=2000000000,Patches_Y=2000000000,Number_of_Pages=2000000000,\"\r\nBEGIN_DATA\r\n", 0},
        {"huge geometry without data", "QUENVARI_INFO_1 \"Patches_X=100000,Patches_Y=100000,\"\r\n", 0},
        {"largest target", "QUENVARI_INFO_1 \"Patches_X=100,Patches_Y=100,\"\r\nBEGIN_DATA\r\n", 1},
        {"one patch more", "QUENVARI_INFO_1 \"Patches_X=100,Patches_Y=101,\"\r\nBEGIN_DATA\r\n", 0},
        {"a header of a few bytes asking for 1.5 GB", "QUENVARI_INFO_1 \"Patches_X=1,Patches_Y=100000,\"\r\nBEGIN_DATA\r\n", 0},
        {"each section a new geometry", "QUENVARI_INFO_1 \"Patches_X=1,Patches_Y=6000,\"\r\nBEGIN_DATA\r\nEND_DATA\r\n"
            "QUENVARI_INFO_1 \"Patches_X=6000,Patches_Y=1,\"\r\nBEGIN_DATA\r\nEND_DATA\r\n", 0},
        {"each section the same geometry", "QUENVARI_INFO_1 \"Patches_X=1,Patches_Y=6000,\"\r\nBEGIN_DATA\r\nEND_DATA\r\n"
            "QUENVARI_INFO_1 \"Patches_X=1,Patches_Y=6000,\"\r\nBEGIN_DATA\r\nEND_DATA\r\n", 1},
        {"no end of data", format + "1\t" + Values(1, 41), 1},
        {"endless line", "BEGIN_DATA_FORMAT\r\n" + std::string(200000, 'S'), 0},
    };
    for (const Case& c : cases) {
        // The device is shared by all cases, so the number of one failure must not carry over to
        // the next.
        Device->run.nLastError = 0;
        EXPECT_EQ(Parse(c.Text), c.Result) << c.What;
        if (c.Result == 0) {
            // The file opened: the error is about what it holds, not an open error.
            EXPECT_EQ(Device->run.nLastError, 0x110C) << c.What;
        }
    }
}

// A file that is no handheld measurement at all fails with words that say so, never as a target of
// one patch.
TEST_F(CgatsReaders, FilesThatAreNoHandheldMeasurementFail)
{
    std::string random(4096, '\0');
    std::uint32_t state = 12345;
    for (char& c : random) {
        // A fixed start value gives the same bytes in each run, so a failure can be repeated. The
        // unsigned product wraps at 32 bits, and the top byte becomes the character.
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    // FF FE is the byte order mark of little-endian UTF-16. The loop below adds a zero byte after
    // each ASCII character to complete the encoding.
    std::string utf16 = "\xff\xfe";
    for (char c : std::string("QUENVARI_INFO_1 \"Patches_X=2,Patches_Y=2,\"\r\nBEGIN_DATA\r\nEND_DATA\r\n"))
        utf16 += std::string{c, '\0'};
    struct Case { const char* What; std::string Text; const char* Words; };
    // The NUL case passes its length, because a string built from the literal alone would end
    // before the NUL. The text with its CR LF has 21 characters, so 22 just includes it.
    const Case cases[] = {
        {"random bytes", random, "binary data"},
        {"UTF-16 text", utf16, "UTF-16"},
        {"a NUL after a good start", std::string("QUENVARI_INFO_0 \"x\"\r\n\0\xff", 22), "binary data"},
        {"text of another kind", "Dear customer,\r\nyour order has shipped.\r\n", "no QUENVARI_INFO"},
        {"empty file", "", "no QUENVARI_INFO"},
    };
    // The handler captures nothing and can use this string only because it is static. It is
    // cleared before each case, so words from an earlier error cannot satisfy the search.
    static std::string reported;
    Device->Protocol.ErrorHandler = [](const char* text) {
        reported = text;
        return 1;
    };
    for (const Case& c : cases) {
        reported.clear();
        Device->run.nLastError = 0;
        EXPECT_EQ(Parse(c.Text), 0) << c.What;
        EXPECT_EQ(Device->run.nLastError, 0x110C) << c.What;
        EXPECT_NE(reported.find(c.Words), std::string::npos) << c.What << ": " << reported;
        EXPECT_EQ(reported.find("Unable to open"), std::string::npos) << c.What << ": " << reported;
    }
}

TEST_F(CgatsReaders, SpectralFileWrittenByLittleCms)
{
    cmsHANDLE it8 = cmsIT8Alloc(nullptr);
    cmsIT8SetSheetType(it8, "CGATS.17");
    // 42 fields are the sample id and the 41 bands from 380 to 780 nm.
    cmsIT8SetPropertyDbl(it8, "NUMBER_OF_FIELDS", 42);
    cmsIT8SetPropertyDbl(it8, "NUMBER_OF_SETS", 1);
    cmsIT8SetDataFormat(it8, 0, "SAMPLE_ID");
    // Column 0 holds the id, so the bands start at column 1.
    for (int nm = 380, k = 1; nm <= 780; nm += 10, ++k)
        cmsIT8SetDataFormat(it8, k, ("SPECTRAL_" + std::to_string(nm)).c_str());
    cmsIT8SetDataRowCol(it8, 0, 0, "1");
    for (int k = 1; k <= 41; ++k)
        cmsIT8SetDataRowColDbl(it8, 0, k, 0.01 * k);
    const auto file = Dir / "lightbox.txt";
    ASSERT_TRUE(cmsIT8SaveToFile(it8, file.c_str()));
    cmsIT8Free(it8);

    ZudiruvTarget t{};
    std::snprintf(t.Light_Box_Illumination, sizeof t.Light_Box_Illumination, "%s", file.c_str());
    ZudiruvData out{};
    // A value set beforehand shows whether the call clears the rest of the record; it has to be 0
    // afterwards.
    out.Lab_L = 5;
    // The plain export works on the global device. It is reset right after the call, since the
    // fixture destroys the device at the end of the test.
    GlobalDeviceInstance = Device.get();
    EXPECT_EQ(Zudiruv_GetLightBoxIllumination(&t, &out), 1);
    GlobalDeviceInstance = nullptr;
    for (int k = 0; k < 41; ++k)
        EXPECT_DOUBLE_EQ(out.Spectrum[k], 0.01 * (k + 1));
    EXPECT_EQ(out.Lab_L, 0.0);
    // The _d form with a null device has to fail.
    EXPECT_EQ(Zudiruv_GetLightBoxIllumination_d(&t, &out, nullptr), 0);
}

TEST_F(CgatsReaders, SpectralFileMissingABandKeepsTheOthers)
{
    // Leaving out 560 nm brings the 41 bands down to 40 fields, and the single row has one value
    // for each.
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 40\nBEGIN_DATA_FORMAT\n";
    for (int nm = 380; nm <= 780; nm += 10)
        if (nm != 560)
            text += "SPECTRAL_" + std::to_string(nm) + " ";
    text += "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\nBEGIN_DATA\n";
    for (int k = 0; k < 40; ++k)
        text += std::to_string(k + 1) + " ";
    text += "\nEND_DATA\n";
    WriteFile(Dir / "substrate.txt", text);
    ZudiruvData out{};
    Device->run.nLastError = 0;
    EXPECT_EQ(Device->ReadSpectralCgats((Dir / "substrate.txt").c_str(), &out), 1);
    // The call succeeds with the bands read so far and still reports the missing one through the
    // error number.
    EXPECT_EQ(Device->run.nLastError, 0x1102);
    EXPECT_EQ(out.Spectrum[0], 1.0);
    // Index 17 is (550 - 380) / 10, and the values count from 1, hence 18.
    EXPECT_EQ(out.Spectrum[17], 18.0); // 550 nm
    EXPECT_EQ(out.Spectrum[18], 0.0);  // 560 nm missing, reading stops
    // 570 nm is in the file with the value 19, but it comes after the gap and is not read.
    EXPECT_EQ(out.Spectrum[19], 0.0);
}

TEST_F(CgatsReaders, UnreadableSpectralFiles)
{
    WriteFile(Dir / "garbage.txt", std::string("\x01\x02 not a CGATS file \"\n\n"));
    WriteFile(Dir / "empty.txt", "");
    // The format is complete but the table has no rows, so there is no spectrum to take.
    WriteFile(Dir / "nodata.txt", "CGATS.17\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nSPECTRAL_380\nEND_DATA_FORMAT\nNUMBER_OF_SETS 0\n");
    // The last name is never written, so a file that cannot be opened and files without a usable
    // spectrum have to give the same result and number.
    for (const char* name : {"garbage.txt", "empty.txt", "nodata.txt", "absent.txt"}) {
        ZudiruvData out{};
        Device->run.nLastError = 0;
        EXPECT_EQ(Device->ReadSpectralCgats((Dir / name).c_str(), &out), 0) << name;
        EXPECT_EQ(Device->run.nLastError, 0x1102) << name;
    }
}

} // namespace
