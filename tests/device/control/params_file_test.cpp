// The parameter load against a scripted instrument: the local parameter file, its checksum-cached
// reuse, the offline load of the same section and the instrument clock rule.
#include "ScriptedExchange.h"
#include "../DeviceIdentity.h"

#include "object/ZudiruvOperations.h"
#include "control/ParameterFile.h"
#include "control/ParameterLoad.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the "\r\n" pairs that the tests search for. A file that cannot be opened
// yields an empty string.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every "<ini_...>" tag line is closed by its own "</ini_...>" line, innermost first.
bool TagsBalance(const std::string& text)
{
    std::vector<std::string> open;
    for (const std::string& line : kandrel::ParameterLinesOf(text)) {
        if (line.rfind("</ini_", 0) == 0) {
            // Turns "</ini_version>" back into "<ini_version>" to compare it with the innermost
            // open tag. The empty check must come first, because back() on an empty vector is
            // undefined.
            if (open.empty() || open.back() != "<" + line.substr(2))
                return false;
            open.pop_back();
        } else if (line.rfind("<ini_", 0) == 0) {
            open.push_back(line);
        }
    }
    // A tag left open fails the check, but text without tags passes, so callers also look for
    // expected content.
    return open.empty();
}

// Gives each test its own folder and a scripted instrument whose replies a test can copy and
// alter.
class ParameterLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id plus test name keeps parallel runs out of each other's files.
        folder = fs::temp_directory_path() / ("kandrel-params-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an aborted run, because an existing parameter file changes what a
        // load does.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Replies are keyed by command. The first CRC_SEND line is the checksum that decides
        // whether stored blocks are reused. GT returns a fixed past time, far more than 29 minutes
        // from the real clock, so AST needs a reply too.
        exchange.replies = {
            {"GV", {"Zudiruv nox ver: 5.80"}},
            {"GSN", {"GSN=SN4711"}},
            {"GMN", {"GMN=MN0815"}},
            {"C3", {"R0"}},
            {"GT", {"GT=12:00:00 14.11.2023"}},
            {"CRC_SEND", {"AB12C", "OK"}},
            {"C1", {"V1=250", "V8=2", "V16=0", "V19=1", "V23=1", "V57=2", "V93=SN4711", "OK"}},
            {"C7", {"V110=2", "V111=8", "V203=1", "OK"}},
            {"X3", {"X3 table", "RW380=0.9", "RW390=0.91", "RW780=0.95", "OK"}},
            {"X4", {"X4 table", "TW380=1.0", "OK"}},
            {"X5=0", {"1=321", "OK"}},
            {"X5", {"BP380_0=0.001", "BP390_1=0.002", "OK"}},
            {"AST", {"OK"}},
        };
    }
    void TearDown() override { fs::remove_all(folder); }

    // Devices made within one test share the folder, and so the parameter file, which is how a
    // later load finds what an earlier one wrote.
    std::unique_ptr<CZudiruvOperations> NoxDevice()
    {
        auto d = std::make_unique<CZudiruvOperations>(nullptr);
        std::snprintf(d->Protocol.VersionLine, sizeof d->Protocol.VersionLine, "Zudiruv nox ver: 5.80");
        std::snprintf(d->paths.s_pZudiruvPath, sizeof d->paths.s_pZudiruvPath, "%s", folder.c_str());
        tessora::test::Identify(*d, {.model = "Zudiruv nox ver: 5.80", .firmware = 580, .modelCode = 50});
        return d;
    }

    fs::path folder;
    ScriptedExchange exchange;
};

TEST_F(ParameterLoadTest, FirstLoadWritesTheSectionAndSecondReusesIt)
{
    auto d = NoxDevice();
    ASSERT_GT(kandrel::LoadParametersFromInstrument(*d, exchange), 0);
    EXPECT_EQ(exchange.Count("C1"), 1);
    EXPECT_STREQ(d->identity.s_pSerialNumber2, "SN4711");
    EXPECT_STREQ(d->identity.s_pModulNumber, "MN0815");
    EXPECT_EQ(d->measuring.s_nIntTime, 250);
    EXPECT_EQ(d->measuring.s_nMeasuringApertureMax, 8);
    EXPECT_EQ(d->measuring.MeasuringMode, 1);
    EXPECT_EQ(d->measuring.s_ZudiruvData.White_Standard[39], 0.91);
    EXPECT_EQ(d->Protocol.BpChecksum, 321);
    // BP390_1 belongs to row (390 - 380) / 10 = 1, column 1.
    EXPECT_EQ(d->Protocol.BpCoefficients[1][1], 0.002);

    const std::string file = ReadAll(folder / "Zudiruv_ini.txt");
    EXPECT_TRUE(TagsBalance(file)) << file;
    EXPECT_NE(file.find("<ini_section_MN0815_c1>\r\nV1=250\r\n"), std::string::npos);
    // White values are written with a leading blank and six decimals, so the reader has to accept
    // that blank when the section is reused.
    EXPECT_NE(file.find("RW390= 0.910000"), std::string::npos);
    EXPECT_NE(file.find("<ini_section_MN0815_crc>\r\nAB12C\r\n"), std::string::npos);
    EXPECT_NE(file.find("ComputerPort: COM"), std::string::npos);

    // A second session with an unchanged checksum takes the blocks from the file.
    auto again = NoxDevice();
    // The copy also carries the log of sent commands. Without clearing it, the C1 from the first
    // load would still be counted.
    ScriptedExchange second = exchange;
    second.sent.clear();
    ASSERT_GT(kandrel::LoadParametersFromInstrument(*again, second), 0);
    EXPECT_EQ(second.Count("C1"), 0);
    EXPECT_EQ(second.Count("C7"), 0);
    // C1 was not sent and this device is new, so 250 can only have come from the file.
    EXPECT_EQ(again->measuring.s_nIntTime, 250);
    EXPECT_EQ(again->measuring.s_ZudiruvData.White_Standard[78], 0.95);
    EXPECT_TRUE(TagsBalance(ReadAll(folder / "Zudiruv_ini.txt")));

    // A changed checksum reads everything again.
    ScriptedExchange third = exchange;
    third.sent.clear();
    // Differs from the stored AB12C, which is enough to make the load ask for C1 again.
    third.replies["CRC_SEND"] = {"ZZ999", "OK"};
    auto third_device = NoxDevice();
    ASSERT_GT(kandrel::LoadParametersFromInstrument(*third_device, third), 0);
    EXPECT_EQ(third.Count("C1"), 1);
}

TEST_F(ParameterLoadTest, OtherSectionsSurviveOnlyInAWellFormedFile)
{
    const std::string other = "<ini_section_OTHER>\r\n<ini_section_OTHER_header>\r\nSN=1\r\n</ini_section_OTHER_header>\r\n"
                              "</ini_section_OTHER>\r\n";
    {
        // The inner scope closes the stream, so the text is on disk before the load reads it.
        std::ofstream out(folder / "Zudiruv_ini.txt", std::ios::binary);
        out << "<ini_version>\r\n3\r\n</ini_version>\r\n" << other;
    }
    auto d = NoxDevice();
    ASSERT_GT(kandrel::LoadParametersFromInstrument(*d, exchange), 0);
    std::string file = ReadAll(folder / "Zudiruv_ini.txt");
    EXPECT_NE(file.find("<ini_section_OTHER_header>"), std::string::npos);
    // rfind with position 0 matches only at the start, so this checks that the version block still
    // leads the file.
    EXPECT_EQ(file.rfind("<ini_version>\r\n3\r\n", 0), 0u);
    EXPECT_TRUE(TagsBalance(file));

    {
        // Opening for output truncates, so the MN0815 section from the first load is gone as well.
        std::ofstream out(folder / "Zudiruv_ini.txt", std::ios::binary);
        out << "<ini_version>\r\n3\r\n</ini_version>\r\n<ini_section_OTHER>\r\n"; // never closed
    }
    auto broken = NoxDevice();
    ASSERT_GT(kandrel::LoadParametersFromInstrument(*broken, exchange), 0);
    file = ReadAll(folder / "Zudiruv_ini.txt");
    // With unbalanced tags the foreign section is dropped rather than copied, and the rewritten
    // file balances again.
    EXPECT_EQ(file.find("OTHER"), std::string::npos);
    EXPECT_TRUE(TagsBalance(file));
}

TEST_F(ParameterLoadTest, OfflineLoadReadsTheSection)
{
    auto d = NoxDevice();
    ASSERT_GT(kandrel::LoadParametersFromInstrument(*d, exchange), 0);

    // Gets no identity, only a module number and a file path, so the model, firmware 580 and model
    // code 50 checked below must come from the section.
    auto offline = std::make_unique<CZudiruvOperations>(nullptr);
    std::snprintf(offline->parameters.ParamModuleNumber, sizeof offline->parameters.ParamModuleNumber, "MN0815");
    std::snprintf(offline->parameters.ParamFilePath, sizeof offline->parameters.ParamFilePath, "%s", (folder / "Zudiruv_ini.txt").c_str());
    ASSERT_GT(kandrel::LoadParametersOffline(*offline), 0);
    EXPECT_STREQ(offline->identity.s_pModel, "Zudiruv nox ver: 5.80");
    EXPECT_EQ(offline->Protocol.nFirmwareVersion, 580);
    EXPECT_EQ(offline->Protocol.nModelCode, 50);
    EXPECT_STREQ(offline->identity.s_pSerialNumber2, "SN4711");
    EXPECT_EQ(offline->measuring.s_nIntTime, 250);
    EXPECT_EQ(offline->measuring.MeasuringMode, 1);
    EXPECT_EQ(offline->measuring.s_ZudiruvData.White_Standard[38], 0.9);
    EXPECT_EQ(offline->Protocol.BpCoefficients[0][0], 0.001);

    // An unknown module in an existing file gives 0, and so does a missing file, instead of the
    // positive result of a successful load.
    std::snprintf(offline->parameters.ParamModuleNumber, sizeof offline->parameters.ParamModuleNumber, "UNKNOWN");
    EXPECT_EQ(kandrel::LoadParametersOffline(*offline), 0);
    std::snprintf(offline->parameters.ParamFilePath, sizeof offline->parameters.ParamFilePath, "%s", (folder / "missing.txt").c_str());
    EXPECT_EQ(kandrel::LoadParametersOffline(*offline), 0);
}

TEST(InstrumentClock, SetOnlyBeyondTwentyNineMinutes)
{
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so month 10 is November. With tm_isdst at -1,
    // mktime works out daylight saving itself, and noon is local time in whatever zone the test
    // runs.
    local.tm_year = 2023 - 1900;
    local.tm_mon = 10;
    local.tm_mday = 14;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    const std::time_t noon = std::mktime(&local);
    std::string command;
    // A difference of 29 minutes is tolerated in both directions, while 30 minutes either way
    // produces a command. That command carries the computer's time, 12:00:00, not the
    // instrument's.
    EXPECT_FALSE(kandrel::InstrumentClockCommand("GT=12:29:00 14.11.2023", noon, command));
    EXPECT_FALSE(kandrel::InstrumentClockCommand("GT=11:31:00 14.11.2023", noon, command));
    EXPECT_TRUE(kandrel::InstrumentClockCommand("GT=12:30:00 14.11.2023", noon, command));
    EXPECT_EQ(command, "AST=12:00:00 14.11.2023\r");
    EXPECT_TRUE(kandrel::InstrumentClockCommand("GT=11:30:00 14.11.2023", noon, command));
    // A reply without the equals sign, or without seconds and date, yields no command, so an
    // unreadable time never sets the clock.
    EXPECT_FALSE(kandrel::InstrumentClockCommand("GT 11:30:00", noon, command));
    EXPECT_FALSE(kandrel::InstrumentClockCommand("GT=11:30", noon, command));
}

} // namespace
