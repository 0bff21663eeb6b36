// Parking the instrument at the end of a run, against the instrument simulator on a serial pty.
#include "../../support/SimulatorFixture.h"

#include "wizard/InstrumentParking.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "kandrel/library.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

namespace {

using tessora::test::SimulatorProcess;

// Runs `parkInstrument` against a simulator that plays a given instrument model, and checks which
// commands arrive. A test connects with a persona, sets the matching flag in a `WizardInstrument`,
// parks and reads the commands back. `Connect` clears the simulator's record after the session has
// started, so the counts cover the parking alone. Commands are matched by their beginning.
class InstrumentParkingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.Started());
        ::setenv("KANDREL_COM1", sim.ptyPath.c_str(), 1);
        // The environment variable naming the pty is set before the library is initialised and a
        // session opened.
        Zudiruv_InitLibrary_d(1);
    }
    // TearDown runs before the members are destroyed, so the session closes while the simulator
    // still exists.
    void TearDown() override { Zudiruv_Close(); }

    // Opens a session with the persona and forgets what the session start sent.
    void Connect(const std::string& persona)
    {
        ASSERT_EQ(sim.Control("persona " + persona), "ok");
        ASSERT_EQ(Zudiruv_Init(1, 0), 1) << persona;
        ASSERT_EQ(sim.Control("clear"), "ok");
    }

    // Removing the empty texts keeps the order of the rest, which the QMX test compares.
    std::vector<std::string> Commands()
    {
        std::vector<std::string> texts = sim.Commands();
        // Status polls are no part of the parking sequence.
        texts.erase(std::remove_if(texts.begin(), texts.end(), [](const std::string& c) { return c.empty(); }),
                    texts.end());
        return texts;
    }

    SimulatorProcess sim{"nox"};
};

bool Contains(const std::vector<std::string>& all, const std::string& prefix)
{
    // `rfind` from position 0 can match only at the start, which makes it a starts-with test.
    return std::any_of(all.begin(), all.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

TEST_F(InstrumentParkingTest, HandheldUnitShowsItsHomeScreen)
{
    Connect("nox");
    WizardInstrument nox;
    nox.nox = true;
    parkInstrument(nox);
    // The simulator is a process of its own, so the command may arrive after parking returns. The
    // size check keeps `e[2]` within the entry.
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& t) {
        return std::any_of(t.begin(), t.end(), [](const auto& e) { return e.size() > 2 && e[2].rfind("SCREEN_HOME", 0) == 0; });
    }));
    const auto sent = Commands();
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("SCREEN_HOME", 0) == 0; }), 1);
}

TEST_F(InstrumentParkingTest, QmxTableGoesHomeWithItsHeadUp)
{
    Connect("qmx");
    // Starting with the head lowered makes the check below prove that parking raised it.
    setHeadLowered(true);
    WizardInstrument qmx;
    qmx.qmx = true;
    qmx.newReferenceWhiteSwitch = true;
    parkInstrument(qmx);
    EXPECT_FALSE(headLowered());
    ASSERT_TRUE(sim.WaitForTranscript([](const auto& t) {
        return std::any_of(t.begin(), t.end(), [](const auto& e) { return e.size() > 2 && e[2].rfind("P3", 0) == 0; });
    }));
    const auto sent = Commands();
    const auto up = std::find_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("U", 0) == 0; });
    const auto p3 = std::find_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("P3", 0) == 0; });
    ASSERT_NE(up, sent.end());
    EXPECT_LT(up, p3) << "head up before the reference-white switch";
    EXPECT_TRUE(Contains(sent, "V179=")) << "parameter 179 set for the new reference-white switch";
}

TEST_F(InstrumentParkingTest, PivraTableMovesBackWhileItsKeyIsHeld)
{
    Connect("pivra");
    WizardInstrument pivra;
    pivra.pivra = true;
    parkInstrument(pivra);
    auto sent = Commands();
    EXPECT_FALSE(Contains(sent, "RESET")) << "no key, no move";
    EXPECT_TRUE(Contains(sent, "GK"));

    ASSERT_EQ(sim.Control("clear"), "ok");
    // The key stays down from here on, so the second parking never sees it released.
    ASSERT_EQ(sim.Control("key 1"), "ok");
    parkInstrument(pivra);
    sent = Commands();
    // The key never lets go here: the bounded number of rounds, each from the top of the table.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const std::string& c) { return c.rfind("RESET", 0) == 0; }), 11);
    EXPECT_FALSE(Contains(sent, "SCREEN_HOME"));
}

TEST_F(InstrumentParkingTest, OtherModelsAreLeftAlone)
{
    Connect("t100");
    parkInstrument(WizardInstrument{});
    EXPECT_TRUE(Commands().empty());
}

} // namespace
