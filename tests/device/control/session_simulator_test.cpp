// Connecting, identifying and setting up instruments of every model family against the simulator.
#include "../link/LinkTestDevice.h"
#include "../../support/SimulatorFixture.h"
#include "link/FtdiLibrary.h"

#include "kandrel/calibration.h"
#include "kandrel/devices.h"
#include "kandrel/errors.h"
#include "kandrel/measure.h"
#include "kandrel/session.h"
#include "kandrel/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using tessora::test::DebugLog;
using tessora::test::LinkTestDevice;
using tessora::test::SimulatorProcess;

namespace {

// Gives each test its own simulator process and a device whose files go to the simulator's folder.
// Tests pick a persona first, then either call Identify for a bare link or set the TCP address and
// call Init for a full session, and finally compare the transcript with what should have been
// sent.
class SessionAgainstSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        // The folder is the socket's path up to its last slash. The device keeps Zudiruv_ini.txt
        // there, which the tests read back and delete.
        folder = sim.usbSocket.substr(0, sim.usbSocket.rfind('/'));
        std::snprintf(device->paths.s_pZudiruvPath, sizeof device->paths.s_pZudiruvPath, "%s", folder.c_str());
    }
    void TearDown() override
    {
        // The results are not checked, since a test that opens no session may leave no file to
        // remove.
        std::remove((folder + "/Zudiruv_ini.txt").c_str());
        std::remove((folder + "/Zudiruv_Data.txt").c_str());
    }

    ZudiruvDevice Handle() { return &*device; }

    void UsePersona(const std::string& name) { ASSERT_EQ(sim.Control("persona " + name), "ok"); }

    // Connects over TCP and identifies the instrument without opening a session.
    void Identify(const std::string& persona)
    {
        // The persona has to be in place before the connection, because IdentifyModel takes the
        // model from what the simulator answers.
        UsePersona(persona);
        ASSERT_TRUE(device.ConnectTcp(sim.tcpPort, 0));
        ASSERT_GT(device.protocol().IdentifyModel(), 0);
        // The identification ends with a lone line end it does not wait for; let it arrive first.
        ASSERT_TRUE(sim.WaitForTranscript([](const auto& t) {
            // An entry has its kind in e[0] and its text in e[2]. The transcript writes a carriage
            // return as a backslash and an r, hence the doubled backslash in this and the later
            // comparisons.
            return std::any_of(t.begin(), t.end(), [](const auto& e) { return e[0] == "cmd" && e[2] == "\\r"; });
        }));
        // From here on the transcript holds only what the test itself causes, so tests can compare
        // the whole command list exactly.
        ASSERT_EQ(sim.Control("clear"), "ok");
    }

    // Commands the simulator received, as texts.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> texts;
        for (auto& e : sim.Entries("cmd"))
            texts.push_back(e[2]);
        return texts;
    }

    bool Received(const std::string& prefix)
    {
        const auto all = Commands();
        // The prefix must stand at the start of a command. "AST=" thus matches whatever value
        // follows, while "C1\\r" includes the line end and matches no longer command that merely
        // begins with C1.
        return std::any_of(all.begin(), all.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }

    SimulatorProcess sim;
    LinkTestDevice device;
    std::string folder;
};

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps carriage returns as they are in the file. A file that cannot be opened
    // gives an empty string, not a failure.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// ---- identification of every family ----

TEST_F(SessionAgainstSimulator, EveryPersonaIdentifiesAsItsFamily)
{
    struct Row {
        const char* persona;
        int found; // result of the probe
        const char* model;
        int code, firmware, transmission, reflection, table, extrapolate;
    };
    // The firmware number is normally the version in hundredths, 6.95 giving 695. Two rows differ:
    // t100-old reports 1.95 but counts as 100, and the boot manager names no version but gets 205.
    // Extrapolation is on for nox and vq, which have no table commands, yet off for the unknown
    // model, which has none either.
    const Row rows[] = {
        {"t100", 1, "Zudiruv T100 ver: 6.95", 1000, 695, 1, 1, 1, 0},
        {"t100-old", 1, "Zudiruv T100 ver: 1.95", 1000, 100, 1, 1, 1, 0},
        {"t50-old", 1, "Zudiruv T50 ver: 3.18", 50, 318, 0, 1, 1, 0},
        {"t50", 1, "Zudiruv T50 RT ver: 3.19", 50, 319, 1, 1, 1, 0},
        {"t40", 1, "Zudiruv T40 ver: 4.19", 50, 419, 0, 1, 1, 0},
        {"pivra", 1, "Zudiruv Pivra ver: 3.72", 50, 372, 0, 1, 1, 0},
        {"pivra-t", 1, "Zudiruv Pivra T ver: 6.10", 50, 610, 1, 0, 1, 0},
        {"pivra-vq", 1, "Zudiruv PIVRA-VQ RT ver: 6.95", 50, 695, 1, 1, 1, 0},
        {"qmx", 1, "Zudiruv QMX ver: 6.10", 50, 610, 0, 1, 1, 0},
        {"qmx-pvq", 1, "Zudiruv QMX Pvq ver: 6.82", 50, 682, 0, 1, 1, 0},
        {"nox", 1, "Zudiruv nox ver: 5.80", 50, 580, 0, 1, 0, 1},
        {"vq", 1, "Zudiruv vq spectral unit ver: 6.95", 50, 695, 0, 1, 0, 1},
        {"boot", 1, "Zudiruv Boot Manager", 0, 205, 1, 1, 1, 0},
        {"unknown", 1, "Zudiruv X9 ver: 3.00", 1000, 300, 1, 1, 0, 0},
        {"qmx-pvq-nounit", 0, nullptr, 0, 0, 0, 0, 0, 0},
        {"qmx-pvq-detached", 0, "ERROR", 0, 0, 1, 1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.persona);
        UsePersona(row.persona);
        // A fresh device for each row keeps the mode flags and model text of one persona from
        // passing as the result of the next.
        LinkTestDevice probe;
        probe->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", sim.tcpPort);
        EXPECT_EQ(probe->GetInstrument(0, 0), row.found);
        EXPECT_EQ(probe->Protocol.hSocket, -1) << "the probe closes the link again";
        EXPECT_EQ(probe->run.nLastError, 0) << "a TCP probe reports nothing";
        // Without an expected model the row ends here, so its remaining columns are placeholders
        // that are not compared.
        if (!row.model)
            continue;
        EXPECT_STREQ(probe->identity.s_pModel, row.model);
        EXPECT_EQ(probe.protocol().nModelCode, row.code);
        EXPECT_EQ(probe.protocol().nFirmwareVersion, row.firmware);
        EXPECT_EQ(Zudiruv_FirmwareVersion_d(&*probe), row.firmware);
        EXPECT_EQ(Zudiruv_GetModel_d(&*probe), row.code);
        EXPECT_EQ(probe->measuring.s_bT_Mode, row.transmission);
        EXPECT_EQ(probe->measuring.s_bR_Mode, row.reflection);
        EXPECT_EQ(probe.protocol().bTableCommands, row.table);
        EXPECT_EQ(probe->corrections.s_Extrapolate, row.extrapolate);
    }
}

TEST_F(SessionAgainstSimulator, MeasuringHeadMovesExceptOnModelCode50)
{
    Identify("t100");
    Zudiruv_MH_Down_d(5, Handle());
    Zudiruv_MH_Up_d(1, Handle());
    Zudiruv_MH_Up_d(0, Handle());
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& t) { return t.size() >= 3; }));
    // The argument of the up command is inverted on the wire: Up(1) sends U0 and Up(0) sends U1,
    // whereas Down(5) passes its number on as D5.
    EXPECT_EQ(Commands(), (std::vector<std::string>{"D5\\r", "U0\\r", "U1\\r"}));
    EXPECT_EQ(Zudiruv_FirmwareVersion(), 695) << "the plain forms work on the global instance";
    EXPECT_EQ(Zudiruv_GetModel(), 1000);

    // Only the library's idea of the model changes; the simulator still plays the t100 and would
    // record a head command. The silence below is therefore the library's own decision.
    device.Identify({.modelCode = 50});
    ASSERT_EQ(sim.Control("clear"), "ok");
    Zudiruv_MH_Down_d(5, Handle());
    Zudiruv_MH_Up(1);
    // A sent command would be in the transcript: each waits for its reply.
    EXPECT_TRUE(Commands().empty());
}

TEST_F(SessionAgainstSimulator, UnitVersionsOfAModularUnit)
{
    Identify("qmx-pvq");
    const auto& units = device.protocol().UnitVersions;
    EXPECT_EQ(units.at(0), 682);
    EXPECT_EQ(units.at(1), 695);
    EXPECT_EQ(units.at(2), -1) << "a unit line without a version leaves the unit missing";
    EXPECT_EQ(units.at(3), 102);

    // Of units 0 to 3 only unit 2 is missing. Reflection, mode 1, passes the check without it,
    // while transmission, mode 0, fails and leaves 0x120E.
    device->measuring.MeasuringMode = 1;
    EXPECT_EQ(device->CheckUnitsAttached(), 1);
    device->measuring.MeasuringMode = 0;
    EXPECT_EQ(device->CheckUnitsAttached(), 0);
    EXPECT_EQ(device->run.nLastError, 0x120E);
}

// ---- the baud-rate probe behind the stand-in USB driver ----

class UsbProbe : public SessionAgainstSimulator {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the record path and the environment below are built
        // from its simulator's socket. The environment in turn must be complete before the driver
        // library is loaded.
        SessionAgainstSimulator::SetUp();
        record = sim.usbSocket + ".record";
        ::setenv("KANDREL_FTD2XX", TESSORA_BINARY_DIR "/simulator/libftd2xx.so", 1);
        ::setenv("KANDREL_SIMFTDI_SOCKET", sim.usbSocket.c_str(), 1);
        ::setenv("KANDREL_SIMFTDI_RECORD", record.c_str(), 1);
        ::setenv("KANDREL_SIMFTDI_DEVICES", "Zudiruv T100", 1);
        ::unsetenv("KANDREL_SIMFTDI_VERSION");
        ASSERT_EQ(kandrel::LoadFtdiLibrary(), 0);
        // The library was loaded by hand just above, so its version is also entered into the
        // device by hand.
        device.protocol().nUsbLibraryVersion = kandrel::FtdiLibraryVersion();
        // Rates that find nothing cost two seconds each, and the right rate gives a loaded machine's
        // simulator a real second per try to answer (at 200x a busy ASan run missed it, and 5x left
        // 0.4 s).
        kandrel::Clock::setScaleForTests(2.0);
    }
    void TearDown() override
    {
        ::unsetenv("KANDREL_SIMFTDI_LINE_RATE");
        ::unlink(record.c_str());
        // The line rate is cleared above because each probe test sets its own. The base part runs
        // last, as it does the clean-up that all tests share.
        SessionAgainstSimulator::TearDown();
    }

    std::vector<std::string> AnnouncedRates()
    {
        // The rates are read from the debug log in the order they were tried, one line per try, so
        // the list shows both the sequence and where the probe stopped.
        std::vector<std::string> lines;
        std::istringstream in(DebugLog());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("Baudrate: ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    std::string record;
};

TEST_F(UsbProbe, FindsTheInstrumentAt921600)
{
    UsePersona("t100-usb");
    ::setenv("KANDREL_SIMFTDI_LINE_RATE", "921600", 1);
    // The first rate tried already answers, so exactly one rate is announced. A second line would
    // mean that the probe went on after its success.
    EXPECT_EQ(Zudiruv_GetInstrument(0, 0), 1);
    EXPECT_EQ(Zudiruv_Get_ActualBaudRate(), 921600);
    EXPECT_STREQ(device->identity.s_pModel, "Zudiruv T100 ver: 6.95");
    EXPECT_EQ(AnnouncedRates(), std::vector<std::string>{"Baudrate: 921600"});
    EXPECT_EQ(device.protocol().hFtdi, nullptr) << "the probe closes the port again";
}

TEST_F(UsbProbe, TriesTheRatesInTheirOrderAndDropsFlowControlAt9600)
{
    UsePersona("t100-9600");
    ::setenv("KANDREL_SIMFTDI_LINE_RATE", "9600", 1);
    EXPECT_EQ(Zudiruv_GetInstrument(0, 0), 1);
    EXPECT_EQ(Zudiruv_Get_ActualBaudRate(), 9600);
    const std::vector<std::string> expected = {"Baudrate: 921600", "Baudrate: 1250000", "Baudrate: 57600",
                                               "Baudrate: 9600"};
    EXPECT_EQ(AnnouncedRates(), expected);
    // The two lines are searched for as one text: flow control must be switched off directly after
    // the rate is set to 9600, with nothing recorded between them.
    EXPECT_NE(ReadFile(record).find("device 0 baud 9600\ndevice 0 flow 0x0000\n"), std::string::npos)
        << ReadFile(record);
}

TEST_F(UsbProbe, NothingAtAnyRateFindsNothing)
{
    ::setenv("KANDREL_SIMFTDI_LINE_RATE", "115200", 1);
    EXPECT_EQ(Zudiruv_GetInstrument(0, 0), 0);
    // The line runs at 115200 and no try gets an answer, so the probe goes through its whole list
    // of six rates before it gives up.
    EXPECT_EQ(AnnouncedRates().size(), 6u);
    EXPECT_EQ(device->run.nLastError, 0) << "the probe is quiet";
}

// ---- session start and the local parameter file ----

namespace {

// Every "<ini_x>" line is closed by its "</ini_x>" line, innermost first.
bool TagsBalance(const std::string& text)
{
    // Opening lines are kept as a stack. For a closing line the innermost one is rebuilt:
    // "<ini_x>" loses its first character and gains "</", which gives "</ini_x>". Carriage returns
    // are dropped first, because the file is read in binary.
    std::vector<std::string> open;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
        if (line.rfind("</ini_", 0) == 0) {
            if (open.empty() || "</" + open.back().substr(1) != line)
                return false;
            open.pop_back();
        } else if (line.rfind("<ini_", 0) == 0) {
            open.push_back(line);
        }
    }
    // A tag left open also fails. A text without tags passes, so the caller has to look for the
    // expected section separately.
    return open.empty();
}

} // namespace

TEST_F(SessionAgainstSimulator, SecondInitWithAnUnchangedChecksumReadsTheFile)
{
    UsePersona("nox");
    device->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", sim.tcpPort);
    ASSERT_EQ(device->Init(0, 0), 1);
    // There is no parameter file yet, so the first start has to fetch the list with C1 and write
    // the file.
    EXPECT_TRUE(Received("C1\\r"));
    EXPECT_STREQ(device->identity.s_pModulNumber, "MN005080");
    EXPECT_STREQ(device->identity.s_pSerialNumber2, "SN000001");
    const std::string file = ReadFile(folder + "/Zudiruv_ini.txt");
    EXPECT_TRUE(TagsBalance(file)) << file;
    // The section name contains the module number checked above, which ties the stored parameters
    // to this one instrument.
    EXPECT_NE(file.find("<ini_section_MN005080_c1>"), std::string::npos);
    const int integration = device->measuring.s_nIntTime;
    EXPECT_EQ(integration, 1500);
    EXPECT_EQ(device->Close(), 1);

    ASSERT_EQ(sim.Control("clear"), "ok");
    // With the value wiped and no C1 sent, the 1500 expected below can only have come from the
    // file.
    device->measuring.s_nIntTime = 0;
    ASSERT_EQ(device->Init(0, 0), 1);
    EXPECT_TRUE(Received("CRC_SEND\\r"));
    EXPECT_FALSE(Received("C1\\r")) << ::testing::PrintToString(Commands());
    EXPECT_EQ(device->measuring.s_nIntTime, integration) << "taken from the file";
    EXPECT_TRUE(TagsBalance(ReadFile(folder + "/Zudiruv_ini.txt")));

    // A changed parameter changes the instrument's checksum: the next start reads it again.
    EXPECT_EQ(device->SetParameter(2, 11), 1);
    ASSERT_EQ(sim.Control("clear"), "ok");
    ASSERT_EQ(device->Init(0, 0), 1);
    EXPECT_TRUE(Received("C1\\r"));
    EXPECT_EQ(device->parameters.s_nLampWarmUp, 11);
}

// A session that started without its parameter list or its white standard still opens, but yields
// no colours: calibrating and measuring fail with a report that names the missing block.
TEST_F(SessionAgainstSimulator, NoColoursWithoutParametersOrWhiteStandard)
{
    const struct {
        const char* refused;
        const char* named;
    } rows[] = {{"C1", "C1 (instrument parameters)"}, {"X3", "X3 (white standard)"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.refused);
        UsePersona("t50");
        ASSERT_EQ(sim.Control("firmware 325"), "ok");
        ASSERT_EQ(sim.Control(std::string("refuse ") + row.refused + " 2"), "ok");
        // A parameter file from the round before could supply the values without C1 being asked,
        // and the refusal would then go unnoticed.
        std::remove((folder + "/Zudiruv_ini.txt").c_str());
        LinkTestDevice session;
        std::snprintf(session->paths.s_pZudiruvPath, sizeof session->paths.s_pZudiruvPath, "%s", folder.c_str());
        session->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", sim.tcpPort);
        ASSERT_EQ(session->Init(0, 0), 1) << "the session itself still opens";
        // The refused block may already have left an error during Init. Clearing it makes sure
        // that the code checked below was set by the calibration.
        session->run.nLastError = 0;
        // The handler captures nothing and can reach the text only because it is static. It
        // therefore outlives each round and is emptied before use.
        static std::string reported;
        reported.clear();
        Zudiruv_SetErrorHandler_d([](const char* text) { reported += text; return 0; }, &*session);
        EXPECT_EQ(Zudiruv_Calibrate_d(&*session), 0);
        EXPECT_EQ(session->run.nLastError, 0x1203);
        EXPECT_NE(reported.find(row.named), std::string::npos) << reported;
        EXPECT_EQ(Zudiruv_Measure_d(1, &*session), 0);
        session->Close();
        ASSERT_EQ(sim.Control("clear"), "ok");
    }
}

TEST_F(SessionAgainstSimulator, InstrumentClockIsSetOnlyBeyondTwentyNineMinutes)
{
    UsePersona("nox");
    device->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", sim.tcpPort);
    // One second either side of the limit stays clear of the second ticking between the two clocks.
    for (const auto& [offset, set] : std::vector<std::pair<int, bool>>{{1739, false}, {-1739, false}, {1800, true}, {-1800, true}}) {
        SCOPED_TRACE(offset);
        ASSERT_EQ(sim.Control("clock " + std::to_string(offset)), "ok");
        ASSERT_EQ(sim.Control("clear"), "ok");
        ASSERT_EQ(device->Init(0, 0), 1);
        EXPECT_TRUE(Received("GT\\r"));
        // This checks both ways: the set command must appear beyond the limit and must be absent
        // within it.
        EXPECT_EQ(Received("AST="), set);
    }
}

TEST_F(SessionAgainstSimulator, BootManagerOpensASessionWithoutParameters)
{
    UsePersona("boot");
    device->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", sim.tcpPort);
    ASSERT_EQ(device->Init(0, 0), 1);
    EXPECT_EQ(device.protocol().bSessionOpen, 1);
    EXPECT_FALSE(Received("C1\\r"));
    EXPECT_EQ(device->GetInstrument(0, 0), 1) << "a probe during a session sends nothing";
}

// ---- parameters, conditions and aperture ----

TEST_F(SessionAgainstSimulator, SetParameterConversions)
{
    struct Row {
        const char* persona;
        int number, value, result;
        const char* sent; // nullptr: nothing sent
    };
    // The same value 10 goes out as 581 on t100-old but unchanged on t100. For parameter 85,
    // t100-204 returns 1 although nothing is sent, so the result alone does not show that a
    // command went out; the transcript has to be compared too.
    const Row rows[] = {
        {"t100-old", 1, 10, 1, "V1=581\\r"},   // firmware 1.95 of the 1000-code table: scaled, raised to 40
        {"t100-old", 1, 490, 1, "V1=6003\\r"},
        {"t100", 1, 10, 1, "V1=10\\r"},
        {"t100-204", 85, 1, 1, nullptr},       // parameters 80 to 89 do not exist there
        {"nox", 85, 1, 1, "V85=1\\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.persona) + " V" + std::to_string(row.number));
        Identify(row.persona);
        EXPECT_EQ(Zudiruv_SetParameter(row.number, row.value), row.result);
        const auto sent = Commands();
        if (row.sent)
            EXPECT_EQ(sent, std::vector<std::string>{row.sent});
        else
            EXPECT_TRUE(sent.empty()) << ::testing::PrintToString(sent);
        // The link is closed so that the next row connects anew and identifies its own persona.
        device->CloseTcpConnection();
    }
}

TEST_F(SessionAgainstSimulator, MeasurementConditionCommands)
{
    Identify("nox");
    EXPECT_EQ(Zudiruv_SetMeasurementCondition_d(Handle(), 2), 1);
    // A condition of 7 is not refused but sent as 1, and 1 is what is read back. Reading it back
    // sends nothing, as the command list holds just the two settings.
    EXPECT_EQ(Zudiruv_SetMeasurementCondition_d(Handle(), 7), 1);
    EXPECT_EQ(Zudiruv_GetMeasurementCondition_d(Handle()), 1);
    EXPECT_EQ(Commands(), (std::vector<std::string>{"SMC=2\\r", "SMC=1\\r"}));
    device->CloseTcpConnection();

    Identify("t100");
    EXPECT_EQ(Zudiruv_SetMeasurementCondition_d(Handle(), 2), 1);
    EXPECT_TRUE(Commands().empty()) << "a table without conditions is not asked";
}

TEST_F(SessionAgainstSimulator, ApertureIsChangedOnlyWhenItDiffers)
{
    Identify("t100"); // apertures 2, 6 and 8 mm; 8 mm in place
    EXPECT_DOUBLE_EQ(Zudiruv_GetAperture_d(Handle()), 8.0);
    ASSERT_EQ(sim.Control("clear"), "ok");
    // The aperture of 8 mm is already in place, so the call asks with GA and stops there without
    // sending V79.
    EXPECT_EQ(Zudiruv_SetAperture_d(8, Handle()), 1);
    EXPECT_EQ(Commands(), std::vector<std::string>{"GA\\r"});
    EXPECT_EQ(Zudiruv_SetAperture_d(6, Handle()), 1);
    EXPECT_TRUE(Received("V79=6\\r"));
    EXPECT_DOUBLE_EQ(Zudiruv_GetAperture_d(Handle()), 6.0);
    // The error is still 0 after the successful change, so the 0x1306 below belongs to the refused
    // 5 mm, which is none of the three sizes.
    EXPECT_EQ(device->run.nLastError, 0);
    EXPECT_EQ(Zudiruv_SetAperture_d(5, Handle()), 1) << "the command went through";
    EXPECT_EQ(device->run.nLastError, 0x1306) << "but the instrument refused the size";
    device->CloseTcpConnection();

    Identify("nox-old");
    // Here the missing feature gives 0, unlike the measurement condition on a t100, which gives 1
    // without sending anything.
    EXPECT_EQ(Zudiruv_SetAperture_d(6, Handle()), 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(SessionAgainstSimulator, ModeSwitchReloadsParametersOrReportsTheRefusal)
{
    // The t50 persona can measure in both modes, so the switch can be followed there and back.
    UsePersona("t50");
    device->linkSettings.ConnectionInfo->SetTcpAddress("127.0.0.1", sim.tcpPort);
    ASSERT_EQ(device->Init(0, 0), 1);
    EXPECT_EQ(device->measuring.MeasuringMode, 1);
    EXPECT_EQ(Zudiruv_SetTransmission_d(0, Handle()), 1);
    EXPECT_EQ(device->measuring.MeasuringMode, 0) << "the reload reads the new mode";
    EXPECT_EQ(Zudiruv_SetReflection_d(0, Handle()), 1);
    EXPECT_EQ(device->measuring.MeasuringMode, 1);
    device->Close();

    UsePersona("t40"); // reflection only
    // The TCP address set for the first persona still holds after Close, so Init connects again
    // and finds the t40.
    ASSERT_EQ(device->Init(0, 0), 1);
    EXPECT_EQ(Zudiruv_SetTransmission_d(0, Handle()), 0);
    EXPECT_EQ(device->run.nLastError, 0x1304);
    // A refused switch must leave the mode at reflection, or the device would no longer agree with
    // the instrument.
    EXPECT_EQ(device->measuring.MeasuringMode, 1);
}
