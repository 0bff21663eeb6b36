// The native measurement file: exact size, byte-identical re-save, a python3 struct reading of the
// header and patches, old versions, update-only loads, and truncated or hostile files.
#include "EvaluationTestSupport.h"

#include "evaluationcore/NativeMeasurementFile.h"

#include <cstring>

using evaltest::TempDir;
namespace nmf = NativeMeasurementFile;

namespace {

const std::string header = nmf::headerText("Quenvari Tessora\t4.7.19 WIN", "Kandrel64 version: 5.45", "Notice.");

// Confirmation callback for load: it raises the version to 2, so the file is read as a current
// one, and agrees only if load reports the file as complete.
bool acceptAll(bool complete, const std::string&, int& version)
{
    version = 2;
    return complete;
}

// Each value follows from the patch index, so a misplaced record shows up: patch 57 gets L 57, a
// -28.5, the name "P57" and the time 1057.
void fill(evaltest::Target& target)
{
    for (int i = 0; i < target.record.Number_of_Patches; ++i) {
        ZudiruvData& p = target.patch(i);
        p.Lab_L = i;
        p.Lab_a = -i * 0.5;
        p.Spectrum[0] = 0.01 * i;
        std::snprintf(p.Sample_Name, sizeof p.Sample_Name, "P%d", i);
        p.Measure_Time = 1000 + i;
    }
    std::strcpy(target.record.File_Format, "QUENVARI - Horizontal (default)");
}

} // namespace

TEST(NativeMeasurementFile, TwoPagesSaveToTheExactSizeAndResaveIdentically)
{
    TempDir dir;
    evaltest::Target target(10, 5, 2);
    fill(target);
    const std::string first = dir.file("first.bin");
    ASSERT_TRUE(nmf::save(first, target.record, header));
    // The patches begin at byte 22688 and take 15120 bytes each, so 100 of them end at 1534688,
    // the length that the python reading prints as well.
    EXPECT_EQ(std::filesystem::file_size(first), 22688u + 100u * 15120u);
    EXPECT_NE(target.record.Created_Text[0], '\0'); // stamped on save

    // Starts as a single patch, so load has to replace the row table with one for the file's 100
    // patches.
    evaltest::Target loaded(1, 1, 1);
    ASSERT_EQ(nmf::load(first, loaded.record, false, acceptAll), nmf::LoadResult::Loaded);
    EXPECT_EQ(loaded.record.Number_of_Pages, 2);
    EXPECT_DOUBLE_EQ(loaded.patch(99).Lab_L, 99);
    EXPECT_STREQ(loaded.patch(57).Sample_Name, "P57");

    const std::string second = dir.file("second.bin");
    ASSERT_TRUE(nmf::save(second, loaded.record, header));
    // The records' address slots differ between processes and loads; everything else is identical.
    std::string a = evaltest::readAll(first), b = evaltest::readAll(second);
    ASSERT_EQ(a.size(), b.size());
    // The slots are 8-byte pointers written as they stand in memory. Their offsets count from the
    // start of the record, which lies RecordOffset bytes into the file.
    for (std::size_t slot : {offsetof(ZudiruvTarget, Row_Table), offsetof(ZudiruvTarget, Heap), offsetof(ZudiruvTarget, Patch_Positions)}) {
        std::memset(a.data() + nmf::RecordOffset + slot, 0, 8);
        std::memset(b.data() + nmf::RecordOffset + slot, 0, 8);
    }
    // Created_Text lies within the compared bytes, so the second save has to write the same stamp.
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing two strings of 1.5 MB.
    EXPECT_TRUE(a == b);

    // A third save of the loaded record after clearing its slots the same way: byte-identical.
    evaltest::Target again(1, 1, 1);
    ASSERT_EQ(nmf::load(second, again.record, false, acceptAll), nmf::LoadResult::Loaded);
    const std::string third = dir.file("third.bin");
    ASSERT_TRUE(nmf::save(third, again.record, header));
    std::string c = evaltest::readAll(third);
    // The slots in b were cleared above, so only c needs it here.
    for (std::size_t slot : {offsetof(ZudiruvTarget, Row_Table), offsetof(ZudiruvTarget, Heap), offsetof(ZudiruvTarget, Patch_Positions)})
        std::memset(c.data() + nmf::RecordOffset + slot, 0, 8);
    EXPECT_TRUE(b == c);

    // An independent reading with python3's struct module.
    const std::string script = R"(python3 -c "
import struct,sys
d=open(sys.argv[1],'rb').read()
h=d[:2000].split(b'\0')[0].decode('latin-1').split('\r\n')
x,y,n,p=struct.unpack_from('<4i',d,2000+32)
rec=lambda i: 22688+i*15120
L=struct.unpack_from('<d',d,rec(73)+48)[0]
name=d[rec(73)+7872:rec(73)+7892].split(b'\0')[0].decode()
print(h[0]+'|'+h[2]+'|%d %d %d %d|%g|%s|%d'%(x,y,n,p,L,name,len(d)))
" )";
    // The script ends with a blank, so the path can be appended as its argument. It checks patch
    // 73, which lies on page 2 and starts at byte 22688 + 73 * 15120 = 1126448. The four integers
    // print as columns, rows, patches and pages, hence "10 5 100 2".
    const std::string out = evaltest::run(script + first);
    EXPECT_EQ(out, "Quenvari Tessora\t4.7.19 WIN|Zudiruvdata Version: 2|10 5 100 2|73|P73|1534688\n");
}

TEST(NativeMeasurementFile, HeaderLinesParse)
{
    // The "(b)" between the version and the system word must end up in neither of them.
    const nmf::HeaderInfo info = nmf::parseHeader(nmf::headerText("Quenvari Tessora\t4.7.19 (b) WIN", "Kandrel64 version: 5.45", "x"));
    EXPECT_EQ(info.programVersion, "4.7.19");
    EXPECT_EQ(info.osWord, "WIN");
    EXPECT_EQ(info.deviceLibraryVersion, "5.45");
    EXPECT_EQ(info.fileVersion, 2);
    // With no system word after it, the version is taken as the last word of the line and the
    // program version stays empty. A second line without a colon is used whole, and a third line
    // without a version leaves fileVersion unset.
    const nmf::HeaderInfo old = nmf::parseHeader("Quenvari Tessora\t4.1.0\r\nno colon\r\nline three\r\n");
    EXPECT_EQ(old.programVersion, "");
    EXPECT_EQ(old.osWord, "4.1.0");
    EXPECT_EQ(old.deviceLibraryVersion, "no colon"); // the line feed after CR goes
    EXPECT_FALSE(old.fileVersion);
}

TEST(NativeMeasurementFile, EmptyLayoutAndOldVersions)
{
    TempDir dir;
    // Never initialised and never freed: with all counts zero there is no row table, and the file
    // ends where the patches would begin.
    ZudiruvTarget empty{};
    ASSERT_TRUE(nmf::save(dir.file("empty.bin"), empty, header));
    EXPECT_EQ(std::filesystem::file_size(dir.file("empty.bin")), 22688u);

    evaltest::Target target(2, 2, 1);
    fill(target);
    // Set to 0 so that the 1 expected after loading must come from load and not from the file.
    target.record.Save_CxF = 0;
    const std::string old = nmf::headerText("Quenvari Tessora\t4.1.0 WIN", "Kandrel64 version: 5.0", "n", 1);
    // Cutting the header before "Zudiruvdata" removes the version line, which makes the file look
    // older than versioned ones.
    ASSERT_TRUE(nmf::save(dir.file("old.bin"), target.record, old.substr(0, old.find("Zudiruvdata"))));
    evaltest::Target loaded(1, 1, 1);
    int seen = -1;
    // The callback notes the version and leaves it unchanged, so load goes on with 0. acceptAll
    // would raise it to 2 and hide the handling of old files.
    ASSERT_EQ(nmf::load(dir.file("old.bin"), loaded.record, false,
                  [&](bool, const std::string&, int& version) { seen = version; return true; }),
        nmf::LoadResult::Loaded);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(loaded.record.Save_CxF, 1);
    // fill named this patch "P1"; at version 0 the stored name is not taken over.
    EXPECT_STREQ(loaded.patch(1).Sample_Name, "");
    EXPECT_GT(loaded.patch(1).Measure_Time, 1000);
}

TEST(NativeMeasurementFile, UpdateOnlyFillsTheCommonGrid)
{
    TempDir dir;
    // Both targets have 3 columns and 2 rows a page, but the file has two pages and the record
    // three, so rows 4 and 5 have no counterpart in the file.
    evaltest::Target two(3, 2, 2);
    fill(two);
    ASSERT_TRUE(nmf::save(dir.file("two.bin"), two.record, header));
    evaltest::Target three(3, 2, 3);
    three.patch(4, 1).Lab_L = -7; // page 3
    std::strcpy(three.record.File_Format, "mine");
    ASSERT_EQ(nmf::load(dir.file("two.bin"), three.record, true, acceptAll), nmf::LoadResult::Loaded);
    // Row 2, column 1 is index 2 * 3 + 1 = 7 in the file, and fill set L to the index. Row 4 keeps
    // its -7 because the file ends at row 3.
    EXPECT_DOUBLE_EQ(three.patch(2, 1).Lab_L, 7);
    EXPECT_DOUBLE_EQ(three.patch(4, 1).Lab_L, -7);
    EXPECT_STREQ(three.record.File_Format, "mine");
    EXPECT_STREQ(three.record.Instrument_Info, "") << "a file that names no instrument leaves the record's texts";

    // The patches come with the instrument that measured them: a resumed measurement whose last
    // page was measured before names it in every file saved afterwards.
    std::strcpy(two.record.Instrument_Info, "Zudiruv T50 RT ver: 3.19,SN=SN000001");
    std::strcpy(two.record.Info_0, "Mode=Reflection,Aperture=6,IntegrationTime=120");
    ASSERT_TRUE(nmf::save(dir.file("named.bin"), two.record, header));
    ASSERT_EQ(nmf::load(dir.file("named.bin"), three.record, true, acceptAll), nmf::LoadResult::Loaded);
    EXPECT_STREQ(three.record.Instrument_Info, "Zudiruv T50 RT ver: 3.19,SN=SN000001");
    EXPECT_STREQ(three.record.Info_0, "Mode=Reflection,Aperture=6,IntegrationTime=120");
    // The file carries the text that fill gave it, yet an update takes over only the instrument's
    // texts and leaves the format alone.
    EXPECT_STREQ(three.record.File_Format, "mine");

    // A file with a wider grid: each record lands at its own row and column.
    evaltest::Target narrow(2, 2, 1);
    ASSERT_EQ(nmf::load(dir.file("two.bin"), narrow.record, true, acceptAll), nmf::LoadResult::Loaded);
    // Row 1 begins at index 3 in the file's grid of 3 columns. Counting on in the narrow grid of 2
    // would wrongly bring index 2 here.
    EXPECT_DOUBLE_EQ(narrow.patch(1, 0).Lab_L, 3);
    EXPECT_DOUBLE_EQ(narrow.patch(1, 1).Lab_L, 4);
}

TEST(NativeMeasurementFile, TruncatedAndHostileFilesFailCleanly)
{
    TempDir dir;
    evaltest::Target target(4, 3, 1);
    fill(target);
    ASSERT_TRUE(nmf::save(dir.file("good.bin"), target.record, header));
    const std::string good = evaltest::readAll(dir.file("good.bin"));

    evaltest::Target into(1, 1, 1);
    // A marker value: it must survive every failed load, so load may change the record only once
    // the file has proved good.
    into.patch(0).Lab_L = 42;
    // Agrees to everything, even a file reported as incomplete, so a Truncated result below comes
    // from load itself and not from a refusal.
    auto attempt = [&](const std::string& bytes) {
        return nmf::load(dir.write("bad.bin", bytes), into.record, false, [](bool, const std::string&, int& v) {
            v = 2;
            return true;
        });
    };
    // The three cuts fall in different parts: one byte short in the last patch, inside the
    // 2000-byte header, and 100 bytes into the record.
    EXPECT_EQ(attempt(good.substr(0, good.size() - 1)), nmf::LoadResult::Truncated);
    EXPECT_EQ(attempt(good.substr(0, 1500)), nmf::LoadResult::Truncated);
    EXPECT_EQ(attempt(good.substr(0, 2000 + 100)), nmf::LoadResult::Truncated);
    std::string huge = good;
    // With the 3 rows left as they are, columns * rows * pages is about 1.4e19, beyond even a
    // signed 64-bit integer. The size check must not be fooled by a wrapped product.
    const int32_t big = 0x7fffffff;
    std::memcpy(huge.data() + nmf::RecordOffset + offsetof(ZudiruvTarget, Patches_X), &big, 4);
    std::memcpy(huge.data() + nmf::RecordOffset + offsetof(ZudiruvTarget, Number_of_Pages), &big, 4);
    EXPECT_EQ(attempt(huge), nmf::LoadResult::Truncated);
    // The target is untouched by every failure above.
    EXPECT_DOUBLE_EQ(into.patch(0).Lab_L, 42);

    // Texts without terminators and stale address slots.
    std::string hostile = good;
    // Fills the text to its last byte. The lengths of 299, 399 and 19 expected below mean that
    // load puts a terminator in the final byte of each.
    std::memset(hostile.data() + nmf::RecordOffset + offsetof(ZudiruvTarget, File_Format), 'A', 300);
    std::memset(hostile.data() + nmf::RecordOffset + offsetof(ZudiruvTarget, Substrate_Zudiruv), 'B', 400);
    std::memset(hostile.data() + nmf::RecordOffset + offsetof(ZudiruvTarget, Patch_Positions), 0x41, 8);
    std::memset(hostile.data() + nmf::PatchOffset + offsetof(ZudiruvData, Sample_Name), 'C', 20);
    ASSERT_EQ(attempt(hostile), nmf::LoadResult::Loaded);
    EXPECT_EQ(std::strlen(into.record.File_Format), 299u);
    EXPECT_EQ(std::strlen(into.record.Substrate_Zudiruv), 399u);
    // The address stored in the file means nothing in this process, so load must not keep it.
    EXPECT_NE(reinterpret_cast<std::uintptr_t>(into.record.Patch_Positions), 0x4141414141414141u);
    EXPECT_EQ(std::strlen(into.patch(0).Sample_Name), 19u);

    // A missing file and a refusal by the callback have results of their own, apart from
    // Truncated.
    EXPECT_EQ(nmf::load(dir.file("missing.bin"), into.record, false, acceptAll), nmf::LoadResult::CannotOpen);
    EXPECT_EQ(nmf::load(dir.file("good.bin"), into.record, false, [](bool, const std::string&, int&) { return false; }),
        nmf::LoadResult::Declined);
}
