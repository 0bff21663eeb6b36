// The calibration-data file read back by python3 configparser and by the library, and the SPD files.
#include "TestDevice.h"
#include "SimulatedTableUnit.h"
#include "../../support/SimulatorFixture.h"
#include "control/CalibrationDataFile.h"
#include "kandrel/calibration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks that calibration data and measurement records survive the way to disk and back.
// Calibration goes into a text file with one section per instrument, which is read again by
// Python's configparser and by a second library object; records go into binary slot files. Both
// the section and the slot file are named after the instrument's s_pSerialNumber2 and
// s_pModulNumber, so a test sets these before it writes or loads. Most tests use a device without
// a connection, while the last one measures on the simulator and then breaks the link. Each test
// works in its own temporary folder, removed when the test ends.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/kandrel_calXXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    // Also runs when an ASSERT leaves the test early, since that is an ordinary return.
    ~TempFolder() { fs::remove_all(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Gives a device without a connection whose data folder is the given one. ABC and M1 appear in the
// section and file names, as in CalibrationData_ABC_M1; 67001234 shows up only in the
// INSTRUMENTATION value.
std::unique_ptr<CZudiruvOperations> Instrument(const std::string& folder)
{
    auto d = MakeTestDevice();
    tessora::test::Identify(*d, {.model = "Zudiruv T100"});
    std::snprintf(d->identity.s_pSerialNumber, sizeof d->identity.s_pSerialNumber, "67001234");
    std::snprintf(d->identity.s_pSerialNumber2, sizeof d->identity.s_pSerialNumber2, "ABC");
    std::snprintf(d->identity.s_pModulNumber, sizeof d->identity.s_pModulNumber, "M1");
    std::snprintf(d->paths.s_pZudiruvPath, sizeof d->paths.s_pZudiruvPath, "%s", folder.c_str());
    return d;
}

// section -> key -> value as configparser reads the file.
std::map<std::string, std::map<std::string, std::string>> ReadWithConfigParser(const std::string& file)
{
    // The path is put between single quotes for the shell, so it must not contain one itself.
    const std::string command =
        "/usr/bin/python3 " TESSORA_SOURCE_DIR "/tests/device/util/read_ini.py '" + file + "'";
    std::map<std::string, std::map<std::string, std::string>> sections;
    FILE* pipe = ::popen(command.c_str(), "r");
    // The empty map makes the callers' check for the section fail.
    if (!pipe)
        return sections;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        // Splits at the first two bars only: "S|R_IntTime|120" gives section S, key R_IntTime and
        // value 120, and a further bar would stay in the value.
        const auto bar1 = text.find('|'), bar2 = text.find('|', bar1 + 1);
        sections[text.substr(0, bar1)][text.substr(bar1 + 1, bar2 - bar1 - 1)] = text.substr(bar2 + 1);
    }
    // pclose returns the script's exit status. A failure marks the test as failed but still
    // returns the lines read so far.
    EXPECT_EQ(::pclose(pipe), 0) << "configparser refused " << file;
    return sections;
}

// Three of the four curves change with the wavelength, so a shifted band shows up in the values.
// The arrays are indexed by nm / 10: 380 nm is element 38 and 780 nm is element 78.
void FillCalibration(CZudiruvOperations& d)
{
    auto& p = d.Protocol;
    p.nCalRIntTime = 120;
    p.nCalTIntTime = 340;
    for (int nm = 380; nm <= 780; nm += 10) {
        p.CalRW[nm / 10] = 0.9 + nm / 100000.0;
        p.CalRBW[nm / 10] = 20000.0 + nm;
        p.CalTW[nm / 10] = 0.98;
        p.CalTBW[nm / 10] = 30000.0 + 2 * nm;
    }
}

TEST(CalibrationDataFile, ConfigParserReadsFortyOneFloatsPerBlock)
{
    TempFolder folder;
    auto d = Instrument(folder.path());
    FillCalibration(*d);
    // Another instrument's section in the same file is kept.
    {
        std::ofstream other(folder.path() + "/Zudiruv_Data.txt", std::ios::binary);
        other << "[CalibrationData_XYZ_M9]\r\nSection_Initialized=1\r\n";
    }
    // Without a file name the instrument's own Zudiruv_Data.txt is chosen, the one that already
    // holds the other section.
    const std::string file = kandrel::CalibrationFileForWriting(*d, nullptr);
    const std::string section = kandrel::CalibrationSection(*d);
    EXPECT_EQ(section, "CalibrationData_ABC_M1");
    // The section is started first and the halves are added to it; false writes the reflection
    // half and true the transmission half.
    ASSERT_TRUE(kandrel::StartCalibrationSection(*d, file, section));
    ASSERT_TRUE(kandrel::WriteCalibrationHalf(*d, file, section, false));
    ASSERT_TRUE(kandrel::WriteCalibrationHalf(*d, file, section, true));

    auto sections = ReadWithConfigParser(file);
    ASSERT_EQ(sections.count(section), 1u);
    EXPECT_EQ(sections["CalibrationData_XYZ_M9"]["Section_Initialized"], "1");
    auto& keys = sections[section];
    EXPECT_EQ(keys["Section_Initialized"], "1");
    EXPECT_EQ(keys["R_IntTime"], "120");
    EXPECT_EQ(keys["T_IntTime"], "340");
    // The quotation marks belong to the value, as configparser does not strip them.
    EXPECT_EQ(keys["INSTRUMENTATION"], "\"Zudiruv T100,SN=ABC,MN=M1,67001234\"");
    // FillCalibration gives 0.9 + 380 / 100000 = 0.9038 here, and 20000 + 780 = 20780 below.
    EXPECT_EQ(keys["RW380"], "0.9038");
    EXPECT_EQ(keys["RBW780"], "20780");
    for (const char* prefix : {"RW", "RBW", "TW", "TBW"}) {
        int count = 0;
        for (const auto& [key, value] : keys) {
            // Keeps only the prefix followed by three characters, such as RW380, so that other
            // keys with the same beginning are not counted.
            if (key.rfind(prefix, 0) != 0 || key.size() != std::string(prefix).size() + 3)
                continue;
            ++count;
            std::size_t used = 0;
            EXPECT_NO_THROW((void)std::stod(value, &used)) << key;
            // std::stod stops at the first character it cannot use: "0,98" would give 0 with one
            // character used out of four, and fail here.
            EXPECT_EQ(used, value.size()) << key << "=" << value;
        }
        EXPECT_EQ(count, 41) << prefix;
    }
}

TEST(CalibrationDataFile, LibraryReadsBackWhatItWrote)
{
    TempFolder folder;
    auto writer = Instrument(folder.path());
    FillCalibration(*writer);
    const std::string file = kandrel::CalibrationFileForWriting(*writer, nullptr);
    const std::string section = kandrel::CalibrationSection(*writer);
    ASSERT_TRUE(kandrel::StartCalibrationSection(*writer, file, section));
    ASSERT_TRUE(kandrel::WriteCalibrationHalf(*writer, file, section, false));

    // A second object on the same folder, so the values it holds can only come from the file or
    // from defaults.
    auto reader = Instrument(folder.path());
    ASSERT_TRUE(reader->LoadCalibrationData());
    const auto& p = reader->Protocol;
    EXPECT_EQ(p.bCalSectionInitialized, 1);
    EXPECT_EQ(p.nCalRIntTime, 120);
    EXPECT_EQ(p.nCalTIntTime, 0) << "a missing transmission half reads as its defaults";
    // Band 550 was written from 0.9 + 0.0055 = 0.9055; the tolerance is half a unit of the fourth
    // decimal.
    EXPECT_NEAR(p.CalRW[55], writer->Protocol.CalRW[55], 5e-5);
    EXPECT_DOUBLE_EQ(p.CalRBW[60], 20600.0);
    EXPECT_DOUBLE_EQ(p.CalTW[60], 1.0);
    EXPECT_DOUBLE_EQ(p.CalTBW[60], 50000.0);
}

TEST(CalibrationDataFile, MissingSectionLeavesTheCreationValues)
{
    TempFolder folder;
    auto d = Instrument(folder.path());
    {
        std::ofstream other(folder.path() + "/Zudiruv_Data.txt", std::ios::binary);
        other << "[CalibrationData_XYZ_M9]\r\nSection_Initialized=1\r\nR_IntTime=5\r\n";
    }
    // Loading succeeds even without a section for this instrument; bCalSectionInitialized is what
    // tells the two cases apart.
    ASSERT_TRUE(d->LoadCalibrationData());
    EXPECT_EQ(d->Protocol.bCalSectionInitialized, 0);
    EXPECT_DOUBLE_EQ(d->Protocol.CalRBW[40], 50000.0);
    EXPECT_DOUBLE_EQ(d->Protocol.CalRW[40], 1.0);
    // The 5 in the file belongs to the other instrument and must not be picked up.
    EXPECT_EQ(d->Protocol.nCalRIntTime, 1);
}

TEST(SpdFiles, SlotFileHoldsTheWholeRecord)
{
    TempFolder folder;
    auto d = Instrument(folder.path());
    d->measuring.s_ZudiruvData.Lab_L = 42.5;
    d->measuring.s_ZudiruvData.Raw_Counts[17] = 12345;
    ASSERT_EQ(Zudiruv_SaveZudiruvdata_d(d.get(), 7), 1);
    // The slot number is written with two digits, so slot 7 becomes 07.
    const std::string path = folder.path() + "/SPD02_ABC_M1_07.BIN";
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 15120u);

    // Emptied so that the values checked below can only come from the file.
    d->measuring.s_ZudiruvData = ZudiruvData{};
    ASSERT_EQ(Zudiruv_LoadZudiruvdata_d(d.get(), 7), 1);
    EXPECT_EQ(d->measuring.s_ZudiruvData.Lab_L, 42.5);
    EXPECT_EQ(d->measuring.s_ZudiruvData.Raw_Counts[17], 12345u);
}

TEST(SpdFiles, ShortOrMissingFileLeavesTheRecord)
{
    TempFolder folder;
    auto d = Instrument(folder.path());
    {
        std::ofstream shortFile(folder.path() + "/SPD02_ABC_M1_03.BIN", std::ios::binary);
        // If any of these bytes reached the start of the record or the whole of it were
        // overwritten, the load would not be the clean refusal expected: the result must be 0 and
        // Lab_L must stay 11.0.
        shortFile << std::string(1000, '\x7f');
    }
    d->measuring.s_ZudiruvData.Lab_L = 11.0;
    EXPECT_EQ(Zudiruv_LoadZudiruvdata_d(d.get(), 3), 0);
    EXPECT_EQ(Zudiruv_LoadZudiruvdata_d(d.get(), 4), 0);
    EXPECT_EQ(d->measuring.s_ZudiruvData.Lab_L, 11.0);
    EXPECT_EQ(Zudiruv_LoadZudiruvdata_d(nullptr, 3), 0);
}

TEST(SpdFiles, InstrumentNamesCannotLeaveTheDataFolder)
{
    TempFolder folder;
    auto d = Instrument(folder.path());
    // This text becomes part of the slot's file name, where a slash would point to another folder.
    // The save has to be refused before any file is created.
    std::snprintf(d->identity.s_pSerialNumber2, sizeof d->identity.s_pSerialNumber2, "../x");
    EXPECT_EQ(Zudiruv_SaveZudiruvdata_d(d.get(), 1), 0);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Calibration data measured on the simulated t100 (reflection white and open beam), then the current
// record saved to a slot.
TEST(CalibrationDataFile, MeasuredOnTheInstrumentReadsBackWithConfigParser)
{
    tessora::test::SimulatorProcess sim("t100");
    ASSERT_TRUE(sim.Started());
    tessora::test::LinkTestDevice device;
    ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 695));
    TempFolder folder;
    tessora::test::SetUpTableUnit(device, "Zudiruv T100", 1000);
    std::snprintf(device->identity.s_pSerialNumber2, sizeof device->identity.s_pSerialNumber2, "SN000001");
    std::snprintf(device->identity.s_pModulNumber, sizeof device->identity.s_pModulNumber, "MN000001");
    std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.path().c_str());
    device->measuring.MeasuringMode = 1;
    device->measuring.s_bR_Mode = 1;
    device->measuring.s_bT_Mode = 1;
    device->table.s_nXYTableWhiteRefXT = 200;
    device->table.s_nXYTableWhiteRefYT = 200;
    // Switched on beforehand, so the checks after each call show that the setting is left on,
    // after a failure as well.
    device->linkSettings.s_nEnableEvents = 1;

    const std::string file = folder.path() + "/Zudiruv_Data.txt";
    ASSERT_EQ(Zudiruv_GetCalibrationData_d(file.c_str(), &*device), 1);
    EXPECT_EQ(device->linkSettings.s_nEnableEvents, 1);
    auto sections = ReadWithConfigParser(file);
    ASSERT_EQ(sections.count("CalibrationData_SN000001_MN000001"), 1u);
    auto& keys = sections["CalibrationData_SN000001_MN000001"];
    EXPECT_EQ(keys["Section_Initialized"], "1");
    EXPECT_GT(std::stoi(keys["R_IntTime"]), 0);
    EXPECT_GT(std::stoi(keys["T_IntTime"]), 0);
    for (const char* prefix : {"RW", "RBW", "TW", "TBW"}) {
        for (int nm = 380; nm <= 780; nm += 10) {
            const std::string key = prefix + std::to_string(nm);
            ASSERT_EQ(keys.count(key), 1u) << key;
            std::size_t used = 0;
            const double value = std::stod(keys[key], &used);
            EXPECT_EQ(used, keys[key].size()) << key << "=" << keys[key];
            EXPECT_GE(value, 0.0) << key;
        }
    }
    EXPECT_GT(std::stod(keys["RBW550"]), 100.0) << "a measured white signal, not the defaults";
    // The lower limit above would also let the default of 50000 through, so the default is ruled
    // out by its text.
    EXPECT_NE(keys["RBW550"], "50000");

    ASSERT_EQ(Zudiruv_SaveZudiruvdata_d(&*device, 7), 1);
    const std::string spd = folder.path() + "/SPD02_SN000001_MN000001_07.BIN";
    ASSERT_TRUE(fs::exists(spd));
    EXPECT_EQ(fs::file_size(spd), 15120u);

    // A link lost during the white reading, and then no link at all: nothing is written, the file
    // keeps its section as it was.
    const std::string before = FileText(file);
    // Makes the simulator drop the connection when it gets to the M0 command.
    ASSERT_EQ(sim.Control("hangupat M0"), "ok");
    EXPECT_EQ(Zudiruv_GetCalibrationData_d(file.c_str(), &*device), 0);
    EXPECT_EQ(FileText(file), before);
    EXPECT_EQ(device->linkSettings.s_nEnableEvents, 1);
    // The calls that follow are meant to start without a link, so the test stops here if the port
    // is still open.
    ASSERT_EQ(device.protocol().bPortClosed, 1);
    EXPECT_EQ(Zudiruv_GetCalibrationData_d(file.c_str(), &*device), 0);
    EXPECT_EQ(FileText(file), before);
    // With a file that does not exist yet, the call has to fail without leaving an empty one
    // behind.
    EXPECT_EQ(Zudiruv_GetCalibrationData_d((folder.path() + "/other.txt").c_str(), &*device), 0);
    EXPECT_FALSE(fs::exists(folder.path() + "/other.txt"));
}

} // namespace
