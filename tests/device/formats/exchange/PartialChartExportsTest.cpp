// A chart saved before every patch was read (a handheld unit's chosen line): its unread patches hold
// zeros, which no file may hand a reader as colours. Every file is read back by Little CMS or the
// CxF3 schema.
#include "ExchangeFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

using namespace exchange_test;

namespace {

// 4 x 3 patches on 2 pages; patch 2 (page 1, line 0) and line 1 of page 2 (patches 16 to 19) unread.
constexpr int kColumns = 4, kLines = 3, kPages = 2;
const std::set<int> kUnread = {2, 16, 17, 18, 19};
constexpr int kPatches = kColumns * kLines * kPages;

class PartialChartExportsTest : public ExchangeTest {
protected:
    void Prepare(TestTarget& target, const char* layout)
    {
        FillMeasurement(target);
        for (int n : kUnread)
            Patch(target, n) = ZudiruvData{};
        std::strcpy(target->File_Format, layout);
        std::strcpy(target->Output_File_Name, Path("chart").c_str());
        target->Save_Spectral = target->Save_Lab = target->Save_XYZ = target->Save_Density = target->Save_CxF = 1;
    }

    static ZudiruvData& Patch(TestTarget& target, int n)
    {
        const int perPage = kColumns * kLines;
        return target.Patch(n / perPage + 1, n % perPage / kColumns, n % kColumns);
    }
};

struct Table {
    bool loaded = false;
    int sets = -1;
    std::vector<std::string> fields;
    std::vector<std::vector<double>> rows;
};

Table ReadBack(const std::string& path)
{
    Table table;
    std::istringstream dump(ExchangeTest::Dump(path));
    for (std::string line; std::getline(dump, line);) {
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, '\t');)
            cells.push_back(cell);
        if (cells.empty())
            continue;
        table.loaded = true;
        if (cells[0] == "NUMBER_OF_SETS")
            table.sets = std::stoi(cells.at(1));
        else if (cells[0] == "FIELDS")
            table.fields.assign(cells.begin() + 1, cells.end());
        else if (cells[0] == "ROW") {
            std::vector<double> row;
            for (size_t k = 1; k < cells.size(); ++k)
                row.push_back(cells[k] == "(null)" ? NAN : std::stod(cells[k]));
            table.rows.push_back(row);
        }
    }
    return table;
}

// The running number of the patch a row holds, told by a value FillMeasurement derives from it
// (L* = 95 - 1.25 n, X = 80 - n, the spectrum at 380 nm 0.9 - 0.01 n, the visual density 0.05 + 0.02 n);
// -1 when the row holds none of them.
int PatchOfRow(const Table& table, const std::vector<double>& row)
{
    const std::map<std::string, std::pair<double, double>> values = {
        {"LAB_L", {95.0, -1.25}}, {"XYZ_X", {80.0, -1.0}}, {"SPECTRAL_380", {0.9, -0.01}},
        {"nm380", {0.9, -0.01}}, {"D_VIS", {0.05, 0.02}}};
    for (size_t column = 0; column < table.fields.size() && column < row.size(); ++column)
        if (const auto found = values.find(table.fields[column]); found != values.end()) {
            const auto [start, step] = found->second;
            return static_cast<int>(std::lround((row[column] - start) / step));
        }
    return -1;
}

// Every read patch once, no other row: in particular no row of zeros.
void ExpectTheReadPatchesAlone(const std::string& path)
{
    SCOPED_TRACE(path);
    const Table table = ReadBack(path);
    ASSERT_TRUE(table.loaded) << "Little CMS refuses the file";
    EXPECT_EQ(table.sets, kPatches - static_cast<int>(kUnread.size()));
    std::multiset<int> listed;
    for (const auto& row : table.rows) {
        const int n = PatchOfRow(table, row);
        EXPECT_TRUE(n >= 0 && n < kPatches && !kUnread.count(n)) << "row of patch " << n;
        listed.insert(n);
    }
    std::multiset<int> read;
    for (int n = 0; n < kPatches; ++n)
        if (!kUnread.count(n))
            read.insert(n);
    EXPECT_EQ(listed, read);
}

TEST_F(PartialChartExportsTest, EveryCgatsAndCxfFileListsTheReadPatchesAloneUnderTheirOwnIds)
{
    const struct {
        const char* layout;
        std::vector<std::string> cgats;
        bool cxf;
    } cases[] = {
        {"QUENVARI - Horizontal (default)", {"chart.lab.txt", "chart.xyz.txt", "chart.spd.txt", "chart.den.txt"}, true},
        {"Curve2", {"chart.lab.txt", "chart.xyz.txt", "chart.spd.txt", "chart.den.txt"}, false},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File",
         {"chart.lab.txt", "chart.xyz.txt", "chart.spd.txt", "chart.den.txt"}, true},
        {"QUENVARI - Vertical (right - left)", {"chart.lab.txt", "chart.xyz.txt", "chart.spd.txt", "chart.den.txt"},
         false},
        {"GMG_Color", {"chart.txt"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        for (const auto& name : Files())
            std::filesystem::remove(folder / name);
        TestTarget target(kColumns, kLines, kPages);
        Prepare(target, c.layout);
        ASSERT_EQ(device->SaveTarget(target.get()), 1);
        for (const auto& name : c.cgats)
            ExpectTheReadPatchesAlone(Path(name));
        if (c.cxf) {
            std::string output;
            EXPECT_EQ(Run({XMLLINT_PATH, "--noout", "--schema", TESSORA_SHARED_DIR "/data/schemas/CxF3_Core.xsd",
                           Path("chart.cxf")}, &output), 0) << output;
            EXPECT_EQ(Run({PYTHON_PATH, TESSORA_SOURCE_DIR "/tests/device/formats/exchange/cxf_summary.py",
                           Path("chart.cxf")}, &output), 0) << output;
            EXPECT_NE(output.find("objects=" + std::to_string(kPatches - kUnread.size()) + "\n"), std::string::npos)
                << output;
            EXPECT_EQ(Read(Path("chart.cxf")).find("<cc:L>0.000</cc:L>"), std::string::npos);
        }
    }

    // The maker's row order keeps each patch's own SAMPLE_ID and name, and says how many are left out.
    TestTarget target(kColumns, kLines, kPages);
    Prepare(target, "QUENVARI - Horizontal (default)");
    ASSERT_EQ(device->SaveTarget(target.get()), 1);
    const Table lab = ReadBack(Path("chart.lab.txt"));
    ASSERT_EQ(lab.rows.size(), 19u);
    for (const auto& row : lab.rows)
        EXPECT_EQ(static_cast<int>(row[0]), PatchOfRow(lab, row) + 1);
    const std::string text = Read(Path("chart.lab.txt"));
    EXPECT_NE(text.find("\r\n2\tA2\t"), std::string::npos);
    EXPECT_EQ(text.find("\r\n3\tA3\t"), std::string::npos);
    EXPECT_NE(text.find("\r\n4\tA4\t"), std::string::npos);
    EXPECT_NE(text.find("UNMEASURED_PATCHES  5\r\n"), std::string::npos) << text;
    const std::string cxf = Read(Path("chart.cxf"));
    EXPECT_NE(cxf.find("Id=\"c2\""), std::string::npos);
    EXPECT_EQ(cxf.find("Id=\"c3\""), std::string::npos);
    EXPECT_EQ(cxf.find("Id=\"c17\""), std::string::npos);
}

// Files that tell their patches by their place in a list alone cannot leave a patch out: for a
// partial chart they are not written, the save says so and goes on with its other files.
TEST_F(PartialChartExportsTest, ListsWithoutIdsAreNotWrittenForAPartialChart)
{
    for (const char* layout : {"Onyx", "ColorBurst", "MonacoPROFILER", "ColorGATE", "Roland VersaWorks"}) {
        SCOPED_TRACE(layout);
        for (const auto& name : Files())
            std::filesystem::remove(folder / name);
        TestTarget target(kColumns, kLines, kPages);
        Prepare(target, layout);
        device->run.nLastError = 0;
        EXPECT_EQ(device->SaveTarget(target.get()), 1);
        EXPECT_EQ(device->run.nLastError, 0x1116);
        EXPECT_EQ(Files().count("chart.txt"), 0u);
    }
    // Roland VersaWorks still writes the maker's CGATS files beside it.
    EXPECT_EQ(Files().count("chart.lab.txt"), 1u);
    ExpectTheReadPatchesAlone(Path("chart.lab.txt"));
}

// The profiling file pairs the reference's rows with the patches; with patches left out only the
// names can pair them, and a reference that names them otherwise gives no file rather than a
// wrong one.
TEST_F(PartialChartExportsTest, TheProfilingMergePairsTheReadPatchesByName)
{
    TestTarget target(kColumns, kLines, kPages);
    Prepare(target, "QUENVARI - Horizontal (default)");
    ASSERT_EQ(device->SaveTarget(target.get()), 1);
    const auto reference = [](bool sameNames) {
        std::string text = "CGATS.17\r\nNUMBER_OF_FIELDS\t6\r\nBEGIN_DATA_FORMAT\r\n"
                           "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\r\nEND_DATA_FORMAT\r\n"
                           "NUMBER_OF_SETS\t24\r\nBEGIN_DATA\r\n";
        const char* groups = "ABCDEF";
        for (int n = 0; n < kPatches; ++n)
            text += std::to_string(n + 1) + "\t" + (sameNames ? std::string(1, groups[n / kColumns]) : "P")
                + std::to_string(sameNames ? n % kColumns + 1 : n + 1) + "\t" + std::to_string(n) + "\t0\t0\t0\r\n";
        return text + "END_DATA\r\n";
    };
    std::strcpy(target->Reference_File_Name, Path("chart.ref").c_str());

    Write(Path("chart.ref"), reference(true));
    ASSERT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 1);
    const Table merged = ReadBack(Path("chart.CIE"));
    ASSERT_TRUE(merged.loaded);
    ASSERT_EQ(merged.rows.size(), 19u);
    const auto cyan = std::find(merged.fields.begin(), merged.fields.end(), "CMYK_C") - merged.fields.begin();
    for (const auto& row : merged.rows)
        EXPECT_EQ(static_cast<int>(row.at(static_cast<size_t>(cyan))), PatchOfRow(merged, row));

    std::filesystem::remove(Path("chart.CIE"));
    Write(Path("chart.ref"), reference(false));
    device->run.nLastError = 0;
    EXPECT_EQ(device->MergeProfileData(target.get(), folder.c_str()), 0);
    EXPECT_EQ(device->run.nLastError, 0x110C);
    EXPECT_FALSE(std::filesystem::exists(Path("chart.CIE")));
}

} // namespace
