// Reference data and measurements as the report library reads them, checked against Little CMS's
// own IT8 reader, and the placement of measured rows by chart layout.
#include "ReportFixture.h"
#include "kandrel/target.h"
#include "reference/ReferenceFile.h"
#include "report/MeasurementPlacement.h"
#include "vltcore/ChartLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

using kandrelvlt::MeasurementPlacement;
using kandrelvlt::ReferenceFile;

namespace {

const std::string Fixtures = TESSORA_SOURCE_DIR "/tests/fixtures/reportlib/";

// Taken before and after a load, the two results show whether the reader changed a byte.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The L*a*b* of every set as Little CMS's reader prints them for a file it reads unaided.
std::vector<std::array<double, 3>> labByIt8dump(const std::string& path, int firstLabColumn)
{
    // Stays empty if the tool cannot be started or prints no rows; the caller's check for 6 rows
    // then stops the test.
    std::vector<std::array<double, 3>> rows;
    FILE* pipe = ::popen((std::string(IT8DUMP) + " '" + path + "'").c_str(), "r");
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        if (std::strncmp(line, "row ", 4) != 0)
            continue;
        // Skips the four characters of "row "; the tab-separated cells after it are counted from
        // 0, and firstLabColumn is such an index.
        std::istringstream fields(line + 4);
        std::vector<std::string> cells;
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        // at() throws on a row with too few cells and stod on one that is not a number, so a
        // changed dump format fails the test instead of yielding wrong values.
        rows.push_back({std::stod(cells.at(firstLabColumn)), std::stod(cells.at(firstLabColumn + 1)),
                        std::stod(cells.at(firstLabColumn + 2))});
    }
    if (pipe)
        ::pclose(pipe);
    return rows;
}

} // namespace

TEST(ReferenceInput, CgatsFilesLoadAsLittleCmsReadsThem)
{
    // One dump serves as the truth for all four fixtures, which hold the same six L*a*b* colours
    // in different file forms.
    const auto truth = labByIt8dump(Fixtures + "cmy-without-k.txt", 4);
    ASSERT_EQ(truth.size(), 6u);
    struct Case {
        const char* file;
        bool hasCmyk;
        int extraChannels;
        const char* name2; // name of the second row
    } cases[] = {
        {"quoted-header.txt", true, 0, "cyan"},
        {"wrapped-lines.txt", true, 0, "cyan"},
        {"four-colour-columns.txt", true, 1, ""},
        {"cmy-without-k.txt", false, 0, ""},
    };
    for (const Case& c : cases) {
        ReferenceFile file;
        ASSERT_TRUE(file.load(Fixtures + c.file)) << c.file;
        ASSERT_EQ(file.rowCount(), 6) << c.file;
        EXPECT_EQ(file.rowLength(), 3) << c.file;
        EXPECT_EQ(file.hasCmyk(), c.hasCmyk) << c.file;
        EXPECT_EQ(file.extraChannelCount(), c.extraChannels) << c.file;
        EXPECT_EQ(file.rowAt(1).displayName(), c.name2) << c.file;
        // Row numbers count from 1 while rowAt counts from 0.
        EXPECT_EQ(file.rowAt(1).number, 2) << c.file;
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_DOUBLE_EQ(file.rowAt(i).lab[j], truth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) << c.file;
    }

    ReferenceFile fourColour;
    ASSERT_TRUE(fourColour.load(Fixtures + "four-colour-columns.txt"));
    EXPECT_EQ(fourColour.rowAt(3).y, 100.0) << "4CLR_3 is yellow";
    EXPECT_TRUE(fourColour.rowAt(3).isCmySolid());

    ReferenceFile noBlack;
    ASSERT_TRUE(noBlack.load(Fixtures + "cmy-without-k.txt"));
    // Without a black column the device values count as absent and are NaN, not 0. Zeros would
    // make an unknown patch look like unprinted paper, so the checks that follow expect none of
    // the classes to apply.
    EXPECT_TRUE(std::isnan(noBlack.rowAt(0).c));
    EXPECT_FALSE(noBlack.rowAt(0).isPaper());
    EXPECT_FALSE(noBlack.rowAt(1).isCmySolid());
    EXPECT_FALSE(noBlack.rowAt(1).isBoundaryColor());

    ReferenceFile quoted;
    ASSERT_TRUE(quoted.load(Fixtures + "quoted-header.txt"));
    EXPECT_TRUE(quoted.rowAt(0).isPaper());
    EXPECT_TRUE(quoted.rowAt(5).isBlackPoint());
    EXPECT_TRUE(quoted.rowAt(4).isGrayBalancePatch());
}

TEST(ReferenceInput, InputsAreNeverChangedAlsoWhenReadOnly)
{
    char pattern[] = "/tmp/kandrelvlt-ro-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"quoted-header.txt", "wrapped-lines.txt", "measurement.cxf"}) {
        const std::string path = folder + "/" + name;
        // Works on copies, because the permissions are changed below.
        std::filesystem::copy_file(Fixtures + name, path);
        ::chmod(path.c_str(), 0444);
        files.emplace_back(path, readBytes(path));
    }
    ::chmod(folder.c_str(), 0555);
    // Files and folder are both read-only here, so a reader that opens its input for writing or
    // puts a helper file beside it fails to load. Permissions do not bind the root user, so the
    // bytes and the number of files are compared as well.
    for (const auto& [path, before] : files) {
        ReferenceFile file;
        const bool loaded = path.ends_with(".cxf") ? file.loadCxf(path, "Onyx") : file.load(path);
        EXPECT_TRUE(loaded) << path;
        EXPECT_EQ(readBytes(path), before) << path;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 3) << "no temporary file beside them";
    ::chmod(folder.c_str(), 0755);
    // Needs the write permission restored just above, since entries cannot be removed from a
    // read-only folder.
    std::filesystem::remove_all(folder);

    // The folder has been removed by now, so neither path can exist.
    ReferenceFile missing;
    EXPECT_FALSE(missing.load(folder + "/gone.txt"));
    EXPECT_FALSE(missing.loadCxf(folder + "/gone.cxf", "Onyx"));
}

TEST(ReferenceInput, CxfRowsFollowTheLayoutAndTheObjectType)
{
    // The layout name sets how many spectral values a row keeps: 41 for the QUENVARI name, 36 for
    // Onyx and also for a blank name.
    struct Case {
        const char* layout;
        std::size_t spectral;
    } cases[] = {{"QUENVARI - Horizontal (default)", 41}, {"Onyx", 36}, {" ", 36}};
    for (const Case& c : cases) {
        ReferenceFile file;
        ASSERT_TRUE(file.loadCxf(Fixtures + "measurement.cxf", c.layout));
        ASSERT_EQ(file.rowCount(), 6) << "TargetPatch is read, Patch skipped";
        EXPECT_EQ(file.rowAt(0).spectrum().size(), c.spectral) << c.layout;
        EXPECT_EQ(file.rowAt(1).displayName(), "A2");
        EXPECT_EQ(file.rowAt(2).number, 3);
        // Checks name and value together: if the fourth row is not A4, 0.0 is compared with 89.8
        // and fails.
        EXPECT_DOUBLE_EQ(file.rowAt(3).displayName() == "A4" ? file.rowAt(3).lab[0] : 0.0, 89.8);
        // Index 35 is the last of 36 values, so it exists for each layout. The patch's spectrum
        // starts at 0.05 and rises by 0.01 per value: 0.05 + 35 * 0.01 = 0.40.
        EXPECT_DOUBLE_EQ(file.rowAt(0).spectrum()[35], 0.05 + 0.35);
        // The CGATS fixtures above, also of six rows, answer 3 here.
        EXPECT_EQ(file.rowLength(), 1);
    }

    // Every value is followed by a blank; without the last blank the last number is not read.
    const tessora::test::VltFolder vlt;
    // count is how many numbers are expected to be read: 3 with the final blank, 2 without it.
    for (const auto& [spectrum, count] : {std::pair{"0.1 0.2 0.3 ", 3}, std::pair{"0.1 0.2 0.3", 2}}) {
        const std::string path = vlt.write(
            "m.cxf", std::string("<?xml version=\"1.0\"?>\n<cc:CxF><cc:Resources><cc:ObjectCollection>"
                                 "<cc:Object ObjectType=\"Target\"><cc:ColorValues><cc:ReflectanceSpectrum>") +
                         spectrum + "</cc:ReflectanceSpectrum></cc:ColorValues></cc:Object></cc:ObjectCollection></cc:Resources></cc:CxF>");
        ReferenceFile file;
        ASSERT_TRUE(file.loadCxf(path, "Onyx"));
        const auto& values = file.rowAt(0).spectrum();
        // For three values this compares 0.3 with 0.1 * 3, which differ in the last bit of a
        // double; EXPECT_DOUBLE_EQ allows for that.
        EXPECT_DOUBLE_EQ(values[static_cast<std::size_t>(count) - 1], 0.1 * count) << spectrum;
        // The row has 36 entries however few numbers the file gives, so this index is valid and an
        // entry that was not read is 0.
        EXPECT_EQ(values[static_cast<std::size_t>(count)], 0.0) << spectrum;
    }
}

// A line longer than any real reference's (a DESCRIPTOR of a megabyte) refuses the file before
// the parser copies it around.
TEST(ReferenceInput, ALineLongerThanAnyRealOneRefusesTheCgatsFile)
{
    const tessora::test::VltFolder vlt;
    const std::string good = readBytes(Fixtures + "quoted-header.txt");
    std::string huge = good;
    // 18 is the length of "Offset reference A"; the new text has 1,048,576 characters on one line.
    huge.replace(huge.find("Offset reference A"), 18, "\"" + std::string(1u << 20, 'D') + "\"");
    ReferenceFile accepted;
    // The unchanged file loads from the same folder, so the refusal below is due to the long line.
    EXPECT_TRUE(accepted.load(vlt.write("VLTReferences/good.txt", good)));
    ReferenceFile refused;
    EXPECT_FALSE(refused.load(vlt.write("VLTReferences/huge.txt", huge)));
}

// A measurement of more target objects than the chart has patches is refused once its objects
// outnumber them, without reading the rest: here the rest never ends before the reader is gone.
TEST(ReferenceInput, ACxfOfMoreTargetsThanPatchesIsRefusedBeforeItIsReadWhole)
{
    char pattern[] = "/tmp/kandrelvlt-fifo-XXXXXX";
    const std::string folder = ::mkdtemp(pattern);
    const std::string path = folder + "/m.cxf";
    // A FIFO shows no size and no end while its writer holds it open, so a reader that wants the
    // whole input first would have to take everything offered.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN);
    // 256 MiB, far more than pipe buffers hold. The writer can therefore finish only if the reader
    // keeps reading.
    constexpr long long Offered = 256LL << 20;
    std::atomic<long long> written{0};
    std::thread writer([&] {
        // Opening a FIFO for writing waits until loadCxf opens it for reading, so this has to
        // happen in a thread of its own.
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        std::string text = "<?xml version=\"1.0\"?>\n<cc:CxF xmlns:cc=\"http://colorexchangeformat.com/CxF3-core\">"
                           "<cc:Resources><cc:ObjectCollection>\n";
        const std::string object = "<cc:Object ObjectType=\"Target\" Name=\"P\" Id=\"A\"><cc:ColorValues><cc:ColorCIELab>"
                                   "<cc:L>50</cc:L><cc:A>0</cc:A><cc:B>0</cc:B></cc:ColorCIELab></cc:ColorValues></cc:Object>\n";
        // At 64 KiB the buffer holds hundreds of objects, so its first pass already exceeds the
        // six allowed. That the loop later repeats the XML header with it does not matter.
        while (text.size() < (64u << 10))
            text += object;
        while (written < Offered) {
            // Once the reader has closed its end, write returns -1 and the loop stops. This needs
            // SIGPIPE to be ignored, as set above; by default the signal would end the test
            // program.
            const ssize_t n = ::write(fd, text.data(), text.size());
            if (n <= 0)
                break;
            written += n;
        }
        ::close(fd);
    });
    ReferenceFile file;
    EXPECT_FALSE(file.loadCxf(path, "QUENVARI - Horizontal (default)", 6));
    // Waiting for the thread makes the byte count final before it is compared.
    writer.join();
    EXPECT_LT(written.load(), Offered) << "the reader read on after the seventh target";
    std::filesystem::remove_all(folder);

    // Within the chart's patches the file reads as ever.
    ReferenceFile six;
    ASSERT_TRUE(six.loadCxf(Fixtures + "measurement.cxf", "Onyx", 6));
    EXPECT_EQ(six.rowCount(), 6);
    ReferenceFile five;
    // The limit includes its own number: the six targets pass with 6, and with 5 the file is
    // refused rather than cut to five rows.
    EXPECT_FALSE(five.loadCxf(Fixtures + "measurement.cxf", "Onyx", 5));
}

namespace {

// A measured file of n rows whose L* is the row's position, page/column/row numbers as given.
std::string cgatsWithLocations(const std::vector<std::array<int, 3>>& pxy)
{
    // The three numbers of an entry are written in the order PAGE, LOC_X, LOC_Y. L* starts at 1,
    // so that 0 is left to mark a patch nothing was placed on.
    std::string text = "CGATS.17\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nPAGE LOC_X LOC_Y LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n";
    text += "NUMBER_OF_SETS " + std::to_string(pxy.size()) + "\nBEGIN_DATA\n";
    for (std::size_t i = 0; i < pxy.size(); ++i)
        text += std::to_string(pxy[i][0]) + " " + std::to_string(pxy[i][1]) + " " + std::to_string(pxy[i][2]) + " " +
                std::to_string(i + 1) + " 0 0\n";
    return text + "END_DATA\n";
}

// Holds the sizes of a chart and frees its tables at the end. The constructor makes no Row_Table,
// so at() may be used only after a placement or Zudiruv_InitTarget has made one.
struct Target {
    ZudiruvTarget t{};
    Target(int columns, int rows, int pages, int patches)
    {
        t.Patches_X = columns;
        t.Patches_Y = rows;
        t.Number_of_Pages = pages;
        t.Number_of_Patches = patches;
    }
    ~Target() { Zudiruv_FreeTarget(&t); }
    // L* at (page, y, x): the measured row number, 0 where nothing was written.
    double at(int page, int y, int x) const { return t.Row_Table[y + page * t.Patches_Y][x].Lab_L; }
};

} // namespace

TEST(MeasurementPlacementTable, RowsLandWhereTheLayoutPutsThem)
{
    const tessora::test::VltFolder vlt;
    // The positions show the order of the layouts. On 3 columns by 2 rows, "right left" puts row 1
    // at x = 2 and starts the next line with row 4; the vertical layouts put row 2 below row 1.
    // With 2 patches on a page, Onyx puts row 3 first on page 1.
    struct Case {
        const char* layout;
        int columns, rows, pages;
        int fileRows;
        std::vector<std::array<int, 3>> where; // page, y, x of measured rows 1, 2, ...
    } cases[] = {
        {"QUENVARI - Horizontal (right left)", 3, 2, 1, 6, {{0, 0, 2}, {0, 0, 1}, {0, 0, 0}, {0, 1, 2}, {0, 1, 1}, {0, 1, 0}}},
        {"QUENVARI - Vertical (left - right), ProfileMaker Reference File", 3, 2, 1, 6,
         {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}, {0, 0, 2}, {0, 1, 2}}},
        {"QUENVARI - Vertical (right - left)", 3, 2, 1, 6, {{0, 0, 2}, {0, 1, 2}, {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 1, 0}}},
        {"Onyx", 2, 1, 2, 4, {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}}},
        {"MonacoPROFILER", 2, 2, 1, 4, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}}},
        // A name no routine knows is placed row by row from the left.
        {" ", 2, 2, 1, 4, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 1}}},
        {"PrismaProfiler QUENVARI - Horizontal (default)", 2, 1, 1, 2, {{0, 0, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        Target target(c.columns, c.rows, c.pages, c.fileRows);
        ReferenceFile measured;
        // The location columns of the file are all 0, so the expected positions can come from the
        // layout name alone.
        ASSERT_TRUE(measured.load(vlt.write("m.txt", cgatsWithLocations(std::vector<std::array<int, 3>>(
                                                          static_cast<std::size_t>(c.fileRows), {0, 0, 0})))));
        MeasurementPlacement placement(target.t, measured);
        EXPECT_TRUE(placement.place(c.layout));
        for (std::size_t i = 0; i < c.where.size(); ++i)
            EXPECT_EQ(target.at(c.where[i][0], c.where[i][1], c.where[i][2]), static_cast<double>(i + 1))
                << c.layout << " row " << i;
        EXPECT_EQ(target.t.Row_Table[0][0].Measured, 1);
    }
}

TEST(MeasurementPlacementTable, SurplusRowsAndRowNumbers)
{
    const tessora::test::VltFolder vlt;
    {
        // More rows than one page holds: the rest is not visited.
        Target target(2, 1, 1, 5);
        ReferenceFile measured;
        ASSERT_TRUE(measured.load(vlt.write("m.txt", cgatsWithLocations(std::vector<std::array<int, 3>>(5, {0, 0, 0})))));
        // Rows 3 to 5 have no patch to go to and must not write past the two that exist.
        MeasurementPlacement(target.t, measured).place("Onyx");
        EXPECT_EQ(target.at(0, 0, 0), 1.0);
        EXPECT_EQ(target.at(0, 0, 1), 2.0);
    }
    {
        // Rows without a location land at (0, 0, 0), the last one written wins; numbers below -1,
        // outside the grid or beyond the pages address no patch.
        Target target(3, 2, 1, 6);
        ReferenceFile measured;
        // Row 1 goes to x = 2, y = 1. In rows 2 and 4 a -1 counts as 0, so both land on the first
        // patch and L* 4 replaces 2. Row 3 has x = -5, row 5 has x = 3 on a chart of 3 columns and
        // row 6 has y = -5; these three are dropped.
        ASSERT_TRUE(measured.load(vlt.write("m.txt", cgatsWithLocations({{0, 2, 1}, {-1, 0, 0}, {0, -5, 1}, {0, 0, -1}, {0, 3, 0}, {0, 1, -5}}))));
        // This layout places rows by the location columns of the file instead of by their order.
        MeasurementPlacement(target.t, measured).place("Agfa ColorTune");
        EXPECT_EQ(target.at(0, 1, 2), 1.0);
        EXPECT_EQ(target.at(0, 0, 0), 4.0);
        // The remaining patches must still hold 0, which shows that the dropped rows were not
        // written elsewhere.
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                if (!(y == 1 && x == 2) && !(y == 0 && x == 0)) {
                    EXPECT_EQ(target.at(0, y, x), 0.0) << y << "," << x;
                }
            }
        }
    }
}

TEST(MeasurementPlacementTable, SpectraByLayoutName)
{
    Target quenvari(3, 2, 1, 6);
    Target other(3, 2, 1, 6);
    for (auto* target : {&quenvari, &other}) {
        // The table is made before the placement so that a marker can be put into it. That the
        // marker survives in one target shows that place keeps an existing table.
        ASSERT_EQ(Zudiruv_InitTarget(&target->t), 1);
        // -7 cannot come from the fixture; it marks the 41st spectral value, the last one that
        // only the QUENVARI layout fills.
        target->t.Row_Table[0][0].d[ZUDIRUV_INDEX_SPECTRUM + 40] = -7.0;
    }
    ReferenceFile q, o;
    ASSERT_TRUE(q.loadCxf(Fixtures + "measurement.cxf", "QUENVARI - Horizontal (default)"));
    ASSERT_TRUE(o.loadCxf(Fixtures + "measurement.cxf", "Onyx"));
    MeasurementPlacement(quenvari.t, q).place("QUENVARI - Horizontal (default)");
    MeasurementPlacement(other.t, o).place("Onyx");
    // 0.05 + 40 * 0.01, the last of 41 values.
    EXPECT_DOUBLE_EQ(quenvari.t.Row_Table[0][0].d[ZUDIRUV_INDEX_SPECTRUM + 40], 0.45);
    EXPECT_DOUBLE_EQ(other.t.Row_Table[0][0].d[ZUDIRUV_INDEX_SPECTRUM + 40], -7.0) << "beyond 36 values the record keeps its own";
    EXPECT_DOUBLE_EQ(other.t.Row_Table[0][0].d[ZUDIRUV_INDEX_SPECTRUM + 35], 0.40);
}

TEST(ChartLayoutPositions, PositionsAndRowMajorIndexes)
{
    int x = 7, y = 7;
    // With no columns there is no position: the call answers false and leaves x and y alone.
    EXPECT_FALSE(vltcore::layoutPosition(0, 2, "default", 0, x, y));
    EXPECT_EQ(x, 7);
    ASSERT_TRUE(vltcore::layoutPosition(4, 2, "QUENVARI - Horizontal (right left)", 0, x, y));
    // Four columns counted from the right: 4 - 1 - 0 = 3.
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
    ASSERT_TRUE(vltcore::layoutPosition(3, 2, "QUENVARI - Vertical (right - left)", 3, x, y));
    // Index 3 in columns of 2 patches is the second patch of the second column. Counted from the
    // right that is x = 3 - 1 - 1 = 1, with y = 1.
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    // Onyx runs down the columns. Index 1 is x = 0, y = 1, which is 1 * 3 + 0 = 3 in row-major
    // order; index 2 is x = 1, y = 0, which is 1.
    const int expected[] = {0, 3, 1, 4, 2, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(vltcore::layoutRowMajorIndex(3, 2, "Onyx", i), expected[i]);
        EXPECT_EQ(vltcore::layoutRowMajorIndex(3, 2, "MonacoPROFILER", i), i);
    }

    ReferenceFile file;
    ASSERT_TRUE(file.load(Fixtures + "quoted-header.txt"));
    // Comparing addresses shows that the row inside the file is returned, not a copy, so the
    // pointer must not outlive the file.
    EXPECT_EQ(file.rowForPatch(false, 5, "default"), &file.rowAt(5));
    EXPECT_EQ(file.rowForPatch(false, 6, "default"), nullptr) << "beyond the last row";
    // The file's row length is 3, so patch 1 maps to row 3, as in the list of expected indexes
    // above.
    EXPECT_EQ(file.rowForPatch(true, 1, "Onyx"), &file.rowAt(3));
    // From right to left in rows of 3, the first patch is x = 2.
    EXPECT_EQ(file.rowForPatch(false, 0, "QUENVARI - Horizontal (right left)"), &file.rowAt(2));
}

TEST(PatchClasses, BoundaryColoursAndGreys)
{
    auto v = [](double c, double m, double y, double k) { return vltcore::PatchDeviceValues{c, m, y, k, 0, 0, 0, false}; };
    // Among these cases 39.6 of one ink still passes and 30 does not. Cyan with magenta at 70
    // passes, but adding full black to a solid pair, or a third solid colour, takes a patch off
    // the boundary.
    struct Case {
        vltcore::PatchDeviceValues values;
        bool boundary;
    } cases[] = {
        {v(0, 0, 0, 0), true},      {v(100, 0, 0, 100), true}, {v(39.6, 0, 0, 0), true}, {v(70, 70, 0, 0), true},
        {v(0, 40, 40, 0), true},    {v(40, 0, 100, 0), true},  {v(30, 0, 0, 0), false},  {v(100, 100, 100, 0), false},
        {v(100, 100, 0, 100), false}, {v(20, 10, 0, 0), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vltcore::isBoundaryColor(c.values), c.boundary) << c.values.c << "/" << c.values.m << "/" << c.values.y << "/" << c.values.k;
    EXPECT_TRUE(vltcore::isG7Gray(v(50, 40, 40, 0)));
    // Two points more magenta than yellow are enough to fail.
    EXPECT_FALSE(vltcore::isG7Gray(v(50, 42, 40, 0)));
    EXPECT_TRUE(vltcore::isSpecialGray(v(25.7, 19.2, 19.9, 0.4)));
    // 254.6 is accepted as full white. The last field says whether the RGB values count: without
    // it, even 255 in all three channels is not paper.
    EXPECT_TRUE(vltcore::isRgbPaper({0, 0, 0, 0, 254.6, 255, 255, true}));
    EXPECT_FALSE(vltcore::isRgbPaper({0, 0, 0, 0, 255, 255, 255, false}));
}
