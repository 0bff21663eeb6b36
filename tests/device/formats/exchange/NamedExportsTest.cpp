// The save and merge exports with their names as values give the files the record-named exports
// give, and leave the record's name fields alone.
#include "ExchangeFixture.h"

#include "object/Library.h"

#include <cstring>
#include <filesystem>

// C linkage leaves the parameter types out of the symbol name, so the linker cannot notice a
// signature that differs from the definition in NamedExportsFromC.c; change both together.
extern "C" int SaveNamedFromC(ZudiruvTarget* target, const char* output, const char* reference, int alsoLab,
    ZudiruvDevice device);
// A null device selects the plain export and any other the one ending in _d, as for the save
// above.
extern "C" int MergeNamedFromC(const char* folder, const char* reference, const char* output, const char* profile,
    char* ciePath, size_t capacity, ZudiruvDevice device);

using namespace exchange_test;

namespace {

// The plain exports work on the global instance: the test's device stands in for it.
class AsGlobalDevice {
public:
    // The device is borrowed, not owned, and must outlive this object.
    explicit AsGlobalDevice(CZudiruvOperations* device) : saved(GlobalDeviceInstance) { GlobalDeviceInstance = device; }
    // Restoring in the destructor covers the early return of a failed ASSERT too, so later tests
    // don't find a pointer to a destroyed device.
    ~AsGlobalDevice() { GlobalDeviceInstance = saved; }

private:
    CZudiruvOperations* saved;
};

// Names the record-named exports would read; the named ones must not.
void PutDecoyNames(ZudiruvTarget& t)
{
    // The C helper passes "txt", so an extension taken from the record would show up as .csv files
    // in the listing.
    std::strcpy(t.Output_File_Name, "/nonexistent/decoy");
    std::strcpy(t.Output_File_Name_Ext, "csv");
    std::strcpy(t.Reference_File_Name, "/nonexistent/decoy.ref");
    std::strcpy(t.Profile_File_Name, "/nonexistent/decoy.dfp");
}

// Gives each way of saving its own subfolder, so that both can use the base name "chart" and be
// compared by listing.
class NamedExportsTest : public ExchangeTest {
protected:
    // Returns bare file names without the folder, which lets the sets of two subfolders compare
    // equal. The folder must exist, or the iterator throws.
    std::set<std::string> FilesIn(const std::string& sub) const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder / sub))
            names.insert(entry.path().filename().string());
        return names;
    }

    // Turns on all five kinds of export; a test that wants fewer clears flags afterwards. The name
    // fields are left as they are, so decoys put in earlier survive a second call.
    void Prepare(TestTarget& target, const char* layout, int threeConditions)
    {
        FillMeasurement(target);
        std::strcpy(target->File_Format, layout);
        target->Save_Spectral = target->Save_Lab = target->Save_XYZ = target->Save_Density = target->Save_CxF = 1;
        target->Three_Conditions = threeConditions;
    }

    std::string reference;

    void SetUp() override
    {
        ExchangeTest::SetUp();
        std::filesystem::create_directories(folder / "byRecord");
        std::filesystem::create_directories(folder / "byValue");
        reference = Path("chart.ref.txt");
        // Six rows match the charts of 3 columns, 2 lines and 1 page used below.
        Write(reference, CmykReference(6));
    }
};

// Two equally filled records go through the two ways of saving, and the resulting file names are
// compared. The record saved by value carries decoy names throughout, so a read of them or a write
// to them shows.
TEST_F(NamedExportsTest, ASaveByValueWritesTheFilesOfTheSaveByRecordAndLeavesItsNames)
{
    const struct {
        const char* layout;
        int threeConditions;
    } cases[] = {
        {"QUENVARI - Horizontal (default)", 0},
        {"QUENVARI - Horizontal (default)", 1},
        {"PrismaProfiler QUENVARI - Horizontal (default)", 0},
        {"Onyx", 0},
        {"Roland VersaWorks", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + (c.threeConditions ? ", three conditions" : ""));
        // The layouts write different sets of files, so leftovers of the case before would spoil
        // the listings.
        for (const char* sub : {"byRecord", "byValue"}) {
            std::filesystem::remove_all(folder / sub);
            std::filesystem::create_directories(folder / sub);
        }
        TestTarget byRecord(3, 2, 1);
        Prepare(byRecord, c.layout, c.threeConditions);
        std::strcpy(byRecord->Output_File_Name, Path("byRecord/chart").c_str());
        std::strcpy(byRecord->Output_File_Name_Ext, "txt");
        std::strcpy(byRecord->Reference_File_Name, reference.c_str());
        ASSERT_EQ(device->SaveTarget(byRecord.get()), 1);

        TestTarget byValue(3, 2, 1);
        Prepare(byValue, c.layout, c.threeConditions);
        PutDecoyNames(*byValue.get());
        // Taken after the decoys and before the save, so it holds the exact bytes the name fields
        // must still have afterwards.
        const ZudiruvTarget before = *byValue.get();
        EXPECT_EQ(SaveNamedFromC(byValue.get(), Path("byValue/chart").c_str(), reference.c_str(), 0, device.get()), 1);
        EXPECT_EQ(FilesIn("byValue"), FilesIn("byRecord"));
        EXPECT_EQ(Read(Path("byValue/chart.lab.txt")).size(), Read(Path("byRecord/chart.lab.txt")).size());
        // Compares the whole array, including the bytes behind the terminator, so a field
        // overwritten and then restored as a string can still be caught.
        EXPECT_EQ(std::memcmp(byValue->Output_File_Name, before.Output_File_Name, sizeof before.Output_File_Name), 0);
        EXPECT_EQ(std::memcmp(byValue->Output_File_Name_Ext, before.Output_File_Name_Ext, sizeof before.Output_File_Name_Ext), 0);
        EXPECT_EQ(std::memcmp(byValue->Reference_File_Name, before.Reference_File_Name, sizeof before.Reference_File_Name), 0);
        EXPECT_EQ(byValue->Save_CxF, 1);
    }
}

TEST_F(NamedExportsTest, ThePlainSaveByValueWorksOnTheGlobalDeviceAndNeedsANameAndARecord)
{
    TestTarget target(3, 2, 1);
    Prepare(target, "Onyx", 0);
    PutDecoyNames(*target.get());
    {
        // The scope ends the replacement before the last save of this test, which passes its
        // device explicitly.
        const AsGlobalDevice global(device.get());
        EXPECT_EQ(SaveNamedFromC(target.get(), Path("byValue/chart").c_str(), nullptr, 0, nullptr), 1);
        EXPECT_EQ(SaveNamedFromC(target.get(), nullptr, nullptr, 0, nullptr), 0);
        EXPECT_EQ(SaveNamedFromC(nullptr, Path("byValue/other").c_str(), nullptr, 0, nullptr), 0);
    }
    // Three names from the one accepted call: the two refused calls, one without a name and one
    // without a record, must add nothing, "other" included.
    EXPECT_EQ(FilesIn("byValue"), (std::set<std::string>{"chart.txt", "chart.Spec", "chart_Lab.txt"}));
    // A layout that reads a reference finds none when none is given.
    Prepare(target, "PrismaProfiler QUENVARI - Horizontal (default)", 0);
    EXPECT_EQ(SaveNamedFromC(target.get(), Path("byValue/prisma").c_str(), nullptr, 0, device.get()), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("byValue/prisma.prisma.txt")));
}

// A Lab export asked for by value is written as the layout writes it, without the record asking
// for it; the record's flag stays as it was.
TEST_F(NamedExportsTest, ALabExportAskedForByValueIsWrittenInTheRecordsLayout)
{
    // Three conditions put _M0, _M1 or _M2 behind the base name, so two kinds of file become six.
    // Onyx leaves out the chart.txt it writes when all flags are on.
    const struct {
        const char* layout;
        int threeConditions;
        std::set<std::string> files;
    } cases[] = {
        {"QUENVARI - Horizontal (default)", 0, {"chart.lab.txt", "chart.spd.txt"}},
        {"QUENVARI - Horizontal (default)", 1, {"chart_M0.lab.txt", "chart_M0.spd.txt", "chart_M1.lab.txt",
                                                "chart_M1.spd.txt", "chart_M2.lab.txt", "chart_M2.spd.txt"}},
        {"Onyx", 0, {"chart.Spec", "chart_Lab.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        std::filesystem::remove_all(folder / "byValue");
        std::filesystem::create_directories(folder / "byValue");
        TestTarget target(3, 2, 1);
        Prepare(target, c.layout, c.threeConditions);
        // Save_Spectral stays on, which accounts for the spectral file beside the Lab file; the
        // Lab file itself can come from the argument alone.
        target->Save_Lab = target->Save_Density = target->Save_XYZ = target->Save_CxF = 0;
        EXPECT_EQ(SaveNamedFromC(target.get(), Path("byValue/chart").c_str(), nullptr, 1, device.get()), 1);
        EXPECT_EQ(FilesIn("byValue"), c.files);
        EXPECT_EQ(target->Save_Lab, 0);
    }
}

// The merge by value needs no record: the same two files as the merge by record, the ".CIE" path
// handed back (cut to the room given), and nothing without an output name or a device.
TEST_F(NamedExportsTest, AMergeByValueWritesTheFilesOfTheMergeByRecord)
{
    TestTarget target(3, 2, 1);
    Prepare(target, "QUENVARI - Horizontal (default)", 0);
    target->Save_CxF = 0;
    std::strcpy(target->Output_File_Name, Path("byRecord/chart").c_str());
    std::strcpy(target->Output_File_Name_Ext, "txt");
    std::strcpy(target->Reference_File_Name, reference.c_str());
    ASSERT_EQ(device->SaveTarget(target.get()), 1);
    ASSERT_EQ(device->MergeProfileData(target.get(), Path("byRecord").c_str()), 1);
    // The merge by record hands its ".CIE" path back in the record's profile name. The copy is
    // kept to show at the end that the merge by value leaves that field alone.
    const std::string recordsCie = target->Profile_File_Name;
    EXPECT_EQ(recordsCie, Path("byRecord/chart.CIE"));

    // The record still names the files in byRecord, so finding these in byValue depends on the
    // arguments.
    ASSERT_EQ(SaveNamedFromC(target.get(), Path("byValue/chart").c_str(), reference.c_str(), 0, device.get()), 1);
    // Starts with a dummy text, so a merge that hands back no path fails the comparison.
    char ciePath[300] = "x";
    // With a profile name given, the merged text goes to chart.dfp, whereas the merge by record
    // put the same text in chart.txt.
    EXPECT_EQ(MergeNamedFromC(Path("byValue").c_str(), reference.c_str(), Path("byValue/chart").c_str(),
                  Path("byValue/chart.dfp").c_str(), ciePath, sizeof ciePath, device.get()), 1);
    EXPECT_STREQ(ciePath, Path("byValue/chart.CIE").c_str());
    EXPECT_EQ(Read(Path("byValue/chart.CIE")), Read(Path("byRecord/chart.CIE")));
    EXPECT_EQ(Read(Path("byValue/chart.dfp")), Read(Path("byRecord/chart.txt")));
    EXPECT_EQ(std::string(target->Profile_File_Name), recordsCie) << "the record is not the merge's";

    // Room for four characters and the terminator, which is what the cut path is compared with.
    char shortPath[5] = "x";
    {
        const AsGlobalDevice global(device.get());
        // The bare name "chart" is looked up in the folder given, and without a profile name the
        // merged text goes to chart.txt there.
        EXPECT_EQ(MergeNamedFromC(Path("byValue").c_str(), reference.c_str(), "chart", nullptr, shortPath,
                      sizeof shortPath, nullptr), 1);
        EXPECT_EQ(std::string(shortPath), Path("byValue/chart.CIE").substr(0, 4));
        // Reuses the buffer that now holds four characters of the last path, so the check below
        // proves that a failure empties it.
        EXPECT_EQ(MergeNamedFromC(Path("byValue").c_str(), reference.c_str(), nullptr, nullptr, shortPath,
                      sizeof shortPath, nullptr), 0);
    }
    EXPECT_STREQ(shortPath, "") << "a failed merge names no file";
    EXPECT_EQ(Read(Path("byValue/chart.txt")), Read(Path("byRecord/chart.txt")));
    // Also shows that a caller who doesn't want the path may pass a null buffer with no capacity.
    EXPECT_EQ(MergeNamedFromC(Path("byValue").c_str(), Path("missing.ref").c_str(), "chart", nullptr, nullptr, 0,
                  device.get()), 0);
}

// Every dot of a measurement's name belongs to it: only a text export's extension is split off the
// output name, and the merge reads and writes the files of that whole name.
TEST_F(NamedExportsTest, ADottedOutputNameNamesEveryFileByTheWholeName)
{
    using Files = std::set<std::string>;
    // "txt" and "csv" count as extensions, in capitals too, and are kept as typed: A.B.TXT gives
    // A.B.lab.TXT. The ends ".1" and ".v2" stay in the name, and "txt" from the C helper is added.
    const struct {
        const char* output;
        Files files;
    } cases[] = {
        {"Run.1-2026121800270000", {"Run.1-2026121800270000.lab.txt", "Run.1-2026121800270000.spd.txt",
                                    "Run.1-2026121800270000.cxf"}},
        {"Run.1", {"Run.1.lab.txt", "Run.1.spd.txt", "Run.1.cxf"}},
        {"A.B.TXT", {"A.B.lab.TXT", "A.B.spd.TXT", "A.B.cxf"}},
        {"A.B.csv", {"A.B.lab.csv", "A.B.spd.csv", "A.B.cxf"}},
        {"J.v2", {"J.v2.lab.txt", "J.v2.spd.txt", "J.v2.cxf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        std::filesystem::remove_all(folder / "byValue");
        std::filesystem::create_directories(folder / "byValue");
        TestTarget target(3, 2, 1);
        Prepare(target, "QUENVARI - Horizontal (default)", 0);
        target->Save_Density = target->Save_XYZ = 0;
        const std::string output = Path("byValue/") + c.output;
        EXPECT_EQ(SaveNamedFromC(target.get(), output.c_str(), reference.c_str(), 0, device.get()), 1);
        EXPECT_EQ(FilesIn("byValue"), c.files);
    }

    // Two measurements of one dotted job: each merge reads its own Lab export.
    std::filesystem::remove_all(folder / "byValue");
    // The last case above left its J.v2 files here, and the listing after the loop must hold the
    // two measurements alone.
    std::filesystem::create_directories(folder / "byValue");
    std::string merged[2];
    // The names Run.1-0 and Run.1-1 differ behind their dot. Cut there, both would become "Run"
    // and the second measurement would replace the first.
    for (int n = 0; n < 2; ++n) {
        TestTarget target(3, 2, 1);
        Prepare(target, "QUENVARI - Horizontal (default)", 0);
        target->Save_Density = target->Save_XYZ = target->Save_Spectral = target->Save_CxF = 0;
        // Lowers L* by 0 for the first measurement and by 10 for the second, so their merged files
        // must differ. Pages count from 1 here, lines and positions from 0.
        for (int line = 0; line < 2; ++line)
            for (int position = 0; position < 3; ++position)
                target.Patch(1, line, position).Lab_L -= 10.0 * n;
        const std::string output = Path("byValue/Run.1-") + std::to_string(n);
        ASSERT_EQ(SaveNamedFromC(target.get(), output.c_str(), reference.c_str(), 0, device.get()), 1);
        char ciePath[300] = "";
        EXPECT_EQ(MergeNamedFromC(Path("byValue").c_str(), reference.c_str(), output.c_str(), nullptr, ciePath,
                      sizeof ciePath, device.get()), 1);
        EXPECT_EQ(std::string(ciePath), output + ".CIE");
        merged[n] = Read(output + ".CIE");
    }
    // Three files for each measurement: the Lab export from the save, then the merged text and the
    // ".CIE" file from the merge.
    EXPECT_EQ(FilesIn("byValue"), (Files{"Run.1-0.lab.txt", "Run.1-0.txt", "Run.1-0.CIE", "Run.1-1.lab.txt",
                                         "Run.1-1.txt", "Run.1-1.CIE"}));
    // Equal texts would mean that both merges had read the same Lab export.
    EXPECT_NE(merged[0], merged[1]);
}

} // namespace
