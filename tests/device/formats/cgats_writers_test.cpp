// The CGATS writers, checked through Little CMS's independent IT8 reader.
#include "cgats_support.h"
#include "../DeviceIdentity.h"

#include "formats/CgatsHeader.h"
#include "formats/CgatsText.h"

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>

using namespace cgats_test;

namespace {

using Writer = std::function<int(CZudiruvOperations&, ZudiruvTarget*, const char*)>;

struct WriterCase {
    const char* Name;
    Writer Write;
    std::vector<std::string> FirstFields; // the first fields, in order
    int FieldCount;
    bool ColumnOrder;
};

std::vector<WriterCase> AllWriters()
{
    using D = CZudiruvOperations;
    return {
        {"Spectral", [](D& d, ZudiruvTarget* t, const char* p) { return d.SaveTarget_Spectral(t, p, 1); }, {"SAMPLE_ID", "SAMPLE_NAME", "SPECTRAL_380", "SPECTRAL_390"}, 43, false},
        {"Lab", [](D& d, ZudiruvTarget* t, const char* p) { return d.SaveTarget_Lab(t, p, 1); }, {"SAMPLE_ID", "SAMPLE_NAME", "LAB_L", "LAB_A", "LAB_B"}, 5, false},
        {"XYZ", [](D& d, ZudiruvTarget* t, const char* p) { return d.SaveTarget_XYZ(t, p, 1); }, {"SAMPLE_ID", "SAMPLE_NAME", "XYZ_X", "XYZ_Y", "XYZ_Z"}, 5, false},
        {"Density", [](D& d, ZudiruvTarget* t, const char* p) { return d.SaveTarget_Density(t, p, 1); }, {"SAMPLE_ID", "SAMPLE_NAME", "D_RED", "D_GREEN", "D_BLUE", "D_VIS"}, 6, false},
        {"Spectral1", &D::SaveTarget_Spectral1, {"SampleID", "SAMPLE_NAME", "nm380"}, 38, true},
        {"Lab1", &D::SaveTarget_Lab1, {"SAMPLE_ID", "SAMPLE_NAME", "LAB_L"}, 5, true},
        {"XYZ1", &D::SaveTarget_XYZ1, {"SAMPLE_ID", "SAMPLE_NAME", "XYZ_X"}, 5, true},
        {"Density1", &D::SaveTarget_Density1, {"SampleID", "SAMPLE_NAME", "D_RED"}, 6, true},
        {"Spectral2", &D::SaveTarget_Spectral2, {"SampleID", "SAMPLE_NAME", "nm380"}, 38, true},
        {"Lab2", &D::SaveTarget_Lab2, {"SAMPLE_ID", "SAMPLE_NAME", "LAB_L"}, 5, true},
        {"XYZ2", &D::SaveTarget_XYZ2, {"SAMPLE_ID", "SAMPLE_NAME", "XYZ_X"}, 5, true},
        {"Density2", &D::SaveTarget_Density2, {"SampleID", "SAMPLE_NAME", "D_RED"}, 6, true},
        {"ADC", &D::SaveTarget_ADC, {"SAMPLE_ID", "SAMPLE_NAME", "ADC_0", "ADC_1"}, 258, false},
        {"Dark", &D::SaveTarget_Dark, {"SAMPLE_ID", "SAMPLE_NAME", "DARK_0"}, 258, false},
        {"White", &D::SaveTarget_White, {"SAMPLE_ID", "SAMPLE_NAME", "ADC_WHITE_38", "ADC_WHITE_39"}, 43, false},
        {"ADCWhite", &D::SaveTarget_ADCWhite, {"SAMPLE_ID", "SAMPLE_NAME", "ADC_WHITE_0"}, 258, false},
        {"ADC10", &D::SaveTarget_ADC10, {"SAMPLE_ID", "SAMPLE_NAME", "ADC10_38"}, 43, false},
    };
}

class CgatsWriters : public ::testing::Test {
protected:
    std::unique_ptr<CZudiruvOperations> Device = MakeDevice();
    std::filesystem::path Dir = TempDir();
};

TEST_F(CgatsWriters, EveryWriterLoadsInLittleCmsWithItsSetsFieldsAndRowLength)
{
    auto target = MakeTarget(*Device, 3, 2, 2);
    for (const WriterCase& w : AllWriters()) {
        SCOPED_TRACE(w.Name);
        const auto file = Dir / (std::string(w.Name) + ".txt");
        ASSERT_EQ(w.Write(*Device, &target->t, file.c_str()), 1);
        const It8Dump dump = DumpIt8(file);
        ASSERT_TRUE(dump.Loaded);
        EXPECT_EQ(dump.Sets, 12);
        ASSERT_EQ(static_cast<int>(dump.Fields.size()), w.FieldCount);
        for (size_t k = 0; k < w.FirstFields.size(); ++k)
            EXPECT_EQ(dump.Fields[k], w.FirstFields[k]);
        EXPECT_EQ(dump.Property("LGOROWLENGTH"), w.ColumnOrder ? "2" : "3");
        EXPECT_EQ(dump.Property("NUMBER_OF_FIELDS"), std::to_string(w.FieldCount));
        ASSERT_EQ(dump.Rows.size(), 12u);
        for (const auto& row : dump.Rows)
            EXPECT_EQ(static_cast<int>(row.size()), w.FieldCount);
    }
}

TEST_F(CgatsWriters, RowAndColumnOrdersPlaceEveryPatch)
{
    auto target = MakeTarget(*Device, 3, 2, 2);
    struct Order {
        Writer Write;
        std::vector<std::string> Ids, Names;
        std::vector<int> Patches; // patch numbers in file order, from L*
    };
    const std::vector<Order> orders = {
        {[](CZudiruvOperations& d, ZudiruvTarget* t, const char* p) { return d.SaveTarget_Lab(t, p, 1); },
            {"1", "2", "3", "4"}, {"A1", "A2", "A3", "B1"}, {0, 1, 2, 3}},
        {[](CZudiruvOperations& d, ZudiruvTarget* t, const char* p) { return d.SaveTarget_Lab(t, p, 0); },
            {"3", "2", "1", "6"}, {"A3", "A2", "A1", "B3"}, {2, 1, 0, 5}},
        {&CZudiruvOperations::SaveTarget_Lab1, {"1", "2", "3", "4"}, {"A1", "A2", "B1", "B2"}, {0, 3, 1, 4}},
        {&CZudiruvOperations::SaveTarget_Lab2, {"5", "6", "3", "4"}, {"C1", "C2", "B1", "B2"}, {2, 5, 1, 4}},
    };
    for (size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        const auto file = Dir / ("order" + std::to_string(k) + ".txt");
        ASSERT_EQ(orders[k].Write(*Device, &target->t, file.c_str()), 1);
        const It8Dump dump = DumpIt8(file);
        ASSERT_GE(dump.Rows.size(), 4u);
        for (size_t r = 0; r < 4; ++r) {
            EXPECT_EQ(dump.Rows[r][0], orders[k].Ids[r]);
            EXPECT_EQ(dump.Rows[r][1], orders[k].Names[r]);
            EXPECT_DOUBLE_EQ(std::stod(dump.Rows[r][2]), orders[k].Patches[r]);
        }
    }
    // Page 2 continues the ids and the group names.
    const auto file = Dir / "pages.txt";
    ASSERT_EQ(Device->SaveTarget_Lab(&target->t, file.c_str(), 1), 1);
    const It8Dump dump = DumpIt8(file);
    EXPECT_EQ(dump.Rows[6][0], "7");
    EXPECT_EQ(dump.Rows[6][1], "C1");
}

TEST_F(CgatsWriters, NumberOfPatchesLimitsTheRows)
{
    auto target = MakeTarget(*Device, 3, 2, 1);
    target->t.Number_of_Patches = 4;
    const auto file = Dir / "four.txt";
    ASSERT_EQ(Device->SaveTarget_Spectral(&target->t, file.c_str(), 1), 1);
    const It8Dump dump = DumpIt8(file);
    EXPECT_EQ(dump.Sets, 4);
    ASSERT_EQ(dump.Rows.size(), 4u);
    EXPECT_EQ(dump.Rows[3][1], "B1");
    EXPECT_DOUBLE_EQ(std::stod(dump.Rows[3][2]), 0.26); // patch 3 at 380 nm
    EXPECT_NE(ReadFile(file).find("4\tB1\t0.260000\t0.261000\t"), std::string::npos);
}

TEST_F(CgatsWriters, ValueFormatsAndDensityStandards)
{
    auto target = MakeTarget(*Device, 3, 2, 1);
    const auto file = Dir / "values.txt";
    ASSERT_EQ(Device->SaveTarget_Lab(&target->t, file.c_str(), 1), 1);
    EXPECT_NE(ReadFile(file).find("2\tA2\t1.000\t1.250\t-1.000\t\r\n"), std::string::npos);

    target->t.Density = 1; // Status M
    ASSERT_EQ(Device->SaveTarget_Density(&target->t, file.c_str(), 1), 1);
    std::string text = ReadFile(file);
    EXPECT_NE(text.find("2\tA2\t10.100\t11.100\t12.100\t0.010\t\r\n"), std::string::npos);
    EXPECT_NE(text.find("DensityStd=ANSI M\tWhiteBase=Abs\tFilter=No\"\r\nFILTER_STATUS       \"ANSI M\"\r\n"), std::string::npos);

    target->t.Density = 7;
    target->t.Measurement_Condition = 2;
    ASSERT_EQ(Device->SaveTarget_Density(&target->t, file.c_str(), 1), 1);
    text = ReadFile(file);
    EXPECT_NE(text.find("2\tA2\t0.000\t0.000\t0.000\t0.000\t\r\n"), std::string::npos);
    EXPECT_NE(text.find("DensityStd= \tWhiteBase=Abs\tFilter=UV-Cut\""), std::string::npos);
    EXPECT_NE(text.find("FILTER_STATUS       \" \"\r\n"), std::string::npos);

    ASSERT_EQ(Device->SaveTarget_ADCWhite(&target->t, file.c_str()), 1);
    EXPECT_NE(ReadFile(file).find("1\tA1\t-1\t-1\t"), std::string::npos);
    ASSERT_EQ(Device->SaveTarget_White(&target->t, file.c_str()), 1);
    EXPECT_NE(ReadFile(file).find("1\tA1\t1000\t1001\t"), std::string::npos);
}

TEST_F(CgatsWriters, NamedSamplesCarryTheirNamesAndDates)
{
    auto target = MakeTarget(*Device, 2, 1, 1);
    target->t.Named_Samples = 1;
    std::snprintf(target->Patch(1, 0, 0).Sample_Name, 20, "Paper white");
    std::snprintf(target->Patch(1, 0, 1).Sample_Name, 20, "Cyan\t100");
    target->Patch(1, 0, 0).Measure_Time = 0;
    target->Patch(1, 0, 1).Measure_Time = -1;
    const auto file = Dir / "named.txt";
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(Device->SaveTarget_Lab(&target->t, file.c_str(), 1), 1);
    const It8Dump dump = DumpIt8(file);
    ASSERT_TRUE(dump.Loaded);
    ASSERT_EQ(dump.Fields.size(), 6u);
    EXPECT_EQ(dump.Fields[5], "DATE_MEASURED");
    ASSERT_EQ(dump.Rows.size(), 2u);
    EXPECT_EQ(dump.Rows[0][1], "Paper white") << "a blank stays in the quoted name";
    EXPECT_EQ(dump.Rows[1][1], "Cyan_100");
    // The date starts like a number but is none: quoted, Little CMS reads it whole.
    EXPECT_EQ(dump.Rows[0][5], kandrel::FormatIsoLocal(0));
    EXPECT_TRUE(dump.Rows[1][5] == kandrel::FormatIsoLocal(before) || dump.Rows[1][5] == kandrel::FormatIsoLocal(before + 1))
        << dump.Rows[1][5];
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("\t\"Paper white\"\t0.000\t0.250\t0.000\t\"" + kandrel::FormatIsoLocal(0) + "\"\t\r\n"), std::string::npos);
    // The column variants have no date column.
    ASSERT_EQ(Device->SaveTarget_Lab1(&target->t, file.c_str()), 1);
    EXPECT_EQ(DumpIt8(file).Fields.size(), 5u);
}

TEST_F(CgatsWriters, HeaderStoresCreatedOnceAndPiecesTheJobText)
{
    auto target = MakeTarget(*Device, 3, 2, 1);
    target->t.Created_Text[0] = '\0';
    const auto first = Dir / "first.txt";
    const auto second = Dir / "second.txt";
    ASSERT_EQ(Device->SaveTarget_Lab(&target->t, first.c_str(), 1), 1);
    const std::string created = target->t.Created_Text;
    EXPECT_FALSE(created.empty());
    ASSERT_EQ(Device->SaveTarget_XYZ(&target->t, second.c_str(), 1), 1);
    EXPECT_EQ(DumpIt8(first).Property("CREATED"), created);
    EXPECT_EQ(DumpIt8(second).Property("CREATED"), created);
    EXPECT_EQ(target->t.Created_Text, created);

    // Empty: one empty piece. An item of 250 characters without a comma is cut after 200.
    EXPECT_NE(ReadFile(first).find("QUENVARI_INFO_1     \"\"\r\n"), std::string::npos);
    std::string job(250, 'x');
    job += ",tail,";
    std::snprintf(target->t.Job_Text, sizeof target->t.Job_Text, "%s", job.c_str());
    std::string out;
    kandrel::AppendJobTextPieces(out, target->t);
    EXPECT_EQ(out, "QUENVARI_INFO_1     \"" + std::string(200, 'x') + "\"\r\nQUENVARI_INFO_2     \"" + std::string(50, 'x')
            + ",tail,\"\r\n");
    // Thirty pieces at most: pieces of 101 characters fill thirty lines from a full field.
    std::string many;
    for (int k = 0; k < 30; ++k)
        many += std::string(100, 'a' + k % 26) + ",";
    std::snprintf(target->t.Job_Text, sizeof target->t.Job_Text, "%s", many.c_str());
    out.clear();
    kandrel::AppendJobTextPieces(out, target->t);
    EXPECT_NE(out.find("QUENVARI_INFO_30 "), std::string::npos);
    EXPECT_EQ(out.find("QUENVARI_INFO_31"), std::string::npos);
}

TEST_F(CgatsWriters, SetInstrumentInfoDescribesTheUnit)
{
    ZudiruvTarget t{};
    t.Aperture_mm = 6.0;
    t.Measurement_Condition = 2;
    Device->measuring.s_nIntTime = 120;
    std::snprintf(Device->identity.s_pSerialNumber, 50, "S1");
    std::snprintf(Device->identity.s_pSerialNumber2, 50, "S2");
    std::snprintf(Device->identity.s_pModulNumber, 50, "MN7");
    struct Case { const char* Model; int Mode; int Condition; const char* Instrument; const char* Info; };
    const Case cases[] = {
        {"Zudiruv XY", 1, 2, "Zudiruv XY,SN=S2,MN=MN7,S1", "Mode=Reflection,Aperture=6,IntegrationTime=120"},
        {"Zudiruv nox", 0, 2, "Zudiruv nox,SN=S2,MN=MN7,S1", "Mode=Transmission,Measurement Condition=M2,Aperture=6,IntegrationTime=120"},
        // A network unit adds its units' versions to its model, serial and module.
        {"Pvq 2", 1, 5, "Pvq 2,SN=S2,MN=MN7,version text", "Mode=Reflection,Measurement Condition=Custom,Aperture=6,IntegrationTime=120"},
    };
    std::snprintf(Device->identity.s_pInstrumentVersion, sizeof Device->identity.s_pInstrumentVersion, "version text");
    for (const Case& c : cases) {
        tessora::test::Identify(*Device, {.model = c.Model});
        Device->measuring.MeasuringMode = c.Mode;
        t.Measurement_Condition = c.Condition;
        EXPECT_EQ(Device->SetInstrumentInfo(&t), 1);
        EXPECT_STREQ(t.Instrument_Info, c.Instrument);
        EXPECT_STREQ(t.Info_0, c.Info);
    }
    // A unit that tells no serial number of its own (firmware before 4.00) is named by its
    // parameter block's.
    Device->identity.s_pSerialNumber2[0] = '\0';
    Device->identity.s_pModulNumber[0] = '\0';
    tessora::test::Identify(*Device, {.model = "Zudiruv T50 RT ver: 3.19"});
    EXPECT_EQ(Device->SetInstrumentInfo(&t), 1);
    EXPECT_STREQ(t.Instrument_Info, "Zudiruv T50 RT ver: 3.19,SN=S1,MN=,S1");
}

// CGATS strings have no escape: a double quote inside the instrument text (it comes from the unit
// or from a read file) would end the string early and the file would no longer load.
TEST_F(CgatsWriters, QuoteInTheInstrumentTextKeepsTheFileReadable)
{
    auto target = MakeTarget(*Device, 3, 2, 1);
    std::snprintf(target->t.Instrument_Info, sizeof target->t.Instrument_Info, "Zudiruv \"QMX\",SN=1");
    tessora::test::Identify(*Device, {.model = "Zudiruv \"QMX\""});
    const std::pair<const char*, Writer> writers[] = {
        {"Lab", [](CZudiruvOperations& d, ZudiruvTarget* t, const char* p) { return d.SaveTarget_Lab(t, p, 1); }},
        {"Spectral1", &CZudiruvOperations::SaveTarget_Spectral1},
        {"GmgColor", &CZudiruvOperations::SaveTarget_GmgColor},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const auto file = Dir / (std::string(name) + "-quote.txt");
        ASSERT_EQ(write(*Device, &target->t, file.c_str()), 1);
        const It8Dump dump = DumpIt8(file);
        ASSERT_TRUE(dump.Loaded);
        EXPECT_EQ(dump.Property("INSTRUMENTATION"), "Zudiruv 'QMX',SN=1");
        EXPECT_EQ(dump.Rows.size(), 6u);
    }
}

TEST_F(CgatsWriters, OpacityAveragesTheSegmentsOfALine)
{
    auto target = MakeTarget(*Device, 20, 1, 1);
    target->t.Target_Size_X = 200;
    // Visual density: low, then a step up by more than three times at column 12.
    for (int k = 0; k < 20; ++k) {
        ZudiruvData& d = target->Patch(1, 0, k);
        d.Density_Vis = k < 12 ? 0.1 : 1.0;
        d.Density_A[0] = d.Density_A[1] = d.Density_A[2] = d.Density_Vis;
    }
    const auto file = Dir / "opacity.txt";
    ASSERT_EQ(Device->SaveTarget_Opacity(&target->t, file.c_str()), 1);
    const It8Dump dump = DumpIt8(file);
    ASSERT_TRUE(dump.Loaded);
    ASSERT_EQ(dump.Sets, static_cast<int>(dump.Rows.size()));
    ASSERT_GE(dump.Rows.size(), 1u);
    EXPECT_EQ(dump.Rows[0][0], "1");
    EXPECT_EQ(dump.Rows[0][1].rfind("head_1-", 0), 0u);
    EXPECT_EQ(dump.Rows[0][1].substr(dump.Rows[0][1].size() - 2), "mm");
    // Lines of six patches or fewer give nothing: a file of no rows, which Little CMS reads only
    // without a data section.
    auto shortLine = MakeTarget(*Device, 6, 1, 1);
    ASSERT_EQ(Device->SaveTarget_Opacity(&shortLine->t, file.c_str()), 1);
    EXPECT_TRUE(ReadFile(file).ends_with("NUMBER_OF_SETS      0\r\nLGOROWLENGTH        6\r\n\r\n\r\n")) << ReadFile(file);
    const It8Dump empty = DumpIt8(file);
    EXPECT_TRUE(empty.Loaded);
    EXPECT_EQ(empty.Sets, 0);
}

TEST_F(CgatsWriters, TargetWithoutRowsIsRefused)
{
    ZudiruvTarget empty{};
    empty.Patches_X = empty.Patches_Y = empty.Number_of_Pages = 1;
    const auto file = Dir / "none.txt";
    for (const WriterCase& w : AllWriters()) {
        Device->run.nLastError = 0;
        EXPECT_EQ(w.Write(*Device, &empty, file.c_str()), 0) << w.Name;
        EXPECT_EQ(Device->run.nLastError, 0x1302) << w.Name;
    }
    EXPECT_EQ(Device->SaveTarget_Opacity(&empty, file.c_str()), 0);
    EXPECT_EQ(Device->SaveTarget_Lab(nullptr, file.c_str(), 1), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(CgatsWriters, UncreatableFileReportsAndLeavesTheTarget)
{
    auto target = MakeTarget(*Device, 3, 2, 1);
    target->t.Created_Text[0] = '\0';
    const auto file = Dir / "missing-folder" / "x.txt";
    EXPECT_EQ(Device->SaveTarget_Spectral(&target->t, file.c_str(), 1), 0);
    EXPECT_EQ(Device->run.nLastError, 0x1102);
    EXPECT_STREQ(target->t.Created_Text, "");
}

TEST_F(CgatsWriters, FailedWriteReturnsZeroAndKeepsTheOldFile)
{
    auto target = MakeTarget(*Device, 3, 2, 2);
    const auto file = Dir / "old.txt";
    WriteFile(file, "old contents");
    // A file-size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const int result = Device->SaveTarget_ADC(&target->t, file.c_str());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Device->run.nLastError, 0x1102);
    EXPECT_EQ(ReadFile(file), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir), {}), 1); // no temporary left
}

// The data cells of a CGATS file as its text writes them, a quoted cell without its quotes.
std::vector<std::vector<std::string>> WrittenRows(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    const std::size_t begin = text.find("\r\nBEGIN_DATA\r\n");
    const std::size_t end = text.find("END_DATA\r\n", begin + 1);
    if (begin == std::string::npos || end == std::string::npos)
        return rows;
    std::istringstream lines(text.substr(begin + 14, end - begin - 14));
    std::string line;
    while (std::getline(lines, line, '\n')) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> cells;
        std::istringstream row(line);
        std::string cell;
        while (std::getline(row, cell, '\t'))
            cells.push_back(cell.size() >= 2 && cell.front() == '"' && cell.back() == '"' ? cell.substr(1, cell.size() - 2) : cell);
        rows.push_back(cells);
    }
    return rows;
}

// A cell read as written: the same text, or the same number (Little CMS prints numbers its own way).
bool SameCell(const std::string& read, const std::string& written)
{
    if (read == written)
        return true;
    char* readEnd = nullptr;
    char* writtenEnd = nullptr;
    const double a = std::strtod(read.c_str(), &readEnd);
    const double b = std::strtod(written.c_str(), &writtenEnd);
    return !read.empty() && !written.empty() && *readEnd == '\0' && *writtenEnd == '\0' && std::abs(a - b) < 1e-9;
}

// Every file Little CMS reads with every cell as the file writes it: names of later lines that start
// with a digit ("2A1"), stored names that are numbers, empty or not ASCII, the measuring dates, and
// a job's text for the first line with blanks, quotes or Cyrillic letters in it.
TEST_F(CgatsWriters, LittleCmsReadsEveryCellAsWrittenWhateverTheTexts)
{
    struct CustomCase {
        const char* Text;
        const char* FirstLine;  // the file type Little CMS reads
        const char* KeywordLine; // the CUSTOM_TEXT it reads, or nullptr for none
    };
    const CustomCase customs[] = {
        {"", nullptr, nullptr},
        {"CGATS.17", "CGATS.17", nullptr},
        {"Measured in room 2", "Measured_in_room_2", "Measured in room 2"},
        {"alert(2) \"quoted\" =1+1", "alert(2)_quoted_=1+1", "alert(2) 'quoted' =1+1"},
        {"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0 1", "1", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0 1"},
        {"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0", "CGATS.17", "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB1\xD0\xB0"},
    };
    const char* const stored[] = {"Spot 1", "186", "", "\xD0\xAD\xD1\x82\xD0\xB0\xD0\xBB\xD0\xBE\xD0\xBD", "2A1"};
    std::vector<WriterCase> writers = AllWriters();
    writers.push_back({"Opacity", &CZudiruvOperations::SaveTarget_Opacity, {"SAMPLE_ID", "SAMPLE_NAME", "D_RED"}, 6, false});
    for (const int named : {0, 1}) {
        // Two pages of 30 lines: the names of page 2 run from "2E1" to "3H3".
        auto target = MakeTarget(*Device, 3, 30, 2);
        target->t.Named_Samples = named;
        target->t.Target_Size_X = 300;
        int n = 0;
        for (int page = 1; page <= 2; ++page)
            for (int line = 0; line < 30; ++line)
                for (int position = 0; position < 3; ++position, ++n) {
                    ZudiruvData& d = target->Patch(page, line, position);
                    std::snprintf(d.Sample_Name, sizeof d.Sample_Name, "%s", stored[n % std::size(stored)]);
                    d.Measure_Time = 1797249600 + 3600 * n;
                    d.Density_Vis = position == 0 || line % 2 ? 0.1 : 1.0; // segments for the opacity file
                }
        for (const CustomCase& custom : customs) {
            std::snprintf(target->t.CustomTextInOutputFile, sizeof target->t.CustomTextInOutputFile, "%s", custom.Text);
            for (const WriterCase& w : writers) {
                SCOPED_TRACE(std::string(w.Name) + " named " + std::to_string(named) + " text '" + custom.Text + "'");
                const auto file = Dir / (std::string(w.Name) + ".txt");
                ASSERT_EQ(w.Write(*Device, &target->t, file.c_str()), 1);
                const It8Dump dump = DumpIt8(file);
                ASSERT_TRUE(dump.Loaded);
                // The raw-data dumps have a header of their own, without the job's text.
                const std::string name = w.Name;
                const bool rawDump = name.rfind("ADC", 0) == 0 || name == "Dark" || name == "White";
                if (custom.FirstLine && !rawDump) {
                    EXPECT_EQ(dump.Sheet, custom.FirstLine);
                }
                EXPECT_EQ(dump.Property("CUSTOM_TEXT"), custom.KeywordLine && !rawDump ? custom.KeywordLine : "<missing>");
                const auto written = WrittenRows(ReadFile(file));
                ASSERT_EQ(dump.Rows.size(), written.size());
                ASSERT_EQ(static_cast<int>(dump.Rows.size()), dump.Sets);
                for (std::size_t r = 0; r < written.size(); ++r) {
                    ASSERT_EQ(dump.Rows[r].size(), dump.Fields.size()) << "row " << r;
                    ASSERT_EQ(written[r].size(), dump.Fields.size()) << "row " << r;
                    for (std::size_t c = 0; c < dump.Fields.size(); ++c)
                        ASSERT_TRUE(SameCell(dump.Rows[r][c], written[r][c]))
                            << "row " << r << " " << dump.Fields[c] << ": " << dump.Rows[r][c] << " read, " << written[r][c] << " written";
                }
                if (std::string(w.Name) == "Lab") {
                    ASSERT_EQ(dump.Rows.size(), 180u);
                    EXPECT_EQ(dump.Rows[179][1], named ? "2A1" : "3H3");
                    if (named) {
                        EXPECT_EQ(dump.Fields.back(), "DATE_MEASURED");
                        EXPECT_EQ(dump.Rows[1][1], "186");
                        EXPECT_EQ(dump.Rows[2][1], "Sample_3");
                        EXPECT_EQ(dump.Rows[7][5], kandrel::FormatIsoLocal(1797249600 + 3600 * 7));
                    }
                }
                // The density files name the conditions as keywords as the others do.
                EXPECT_EQ(dump.Property("ILLUMINANT"), "D50");
                EXPECT_EQ(dump.Property("OBSERVER"), "2");
            }
        }
    }
}

} // namespace
