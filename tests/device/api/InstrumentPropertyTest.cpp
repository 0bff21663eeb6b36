// The instrument's property bits as a C client reads them after opening a session with each kind
// of unit: the camera of a pvq platform, and its sensing unit when attached.
#include "../../support/SimulatorFixture.h"

#include <gtest/gtest.h>

#include <array>

extern "C" int InstrumentPropertiesFromC(int tcpPort, int answers[5]);

TEST(InstrumentProperty, MasksAnswerAsTheUnitIsBuilt)
{
    const struct {
        const char* persona;
        std::array<int, 5> answers; // masks 0, 1 (camera), 2 (sensing unit), 3, then a null device
    } cases[] = {
        {"qmx-pvq", {1, 1, 1, 1, 0}},
        {"qmx-pvq-nosensing", {1, 1, 0, 0, 0}},
        {"pivra-vq", {1, 0, 0, 0, 0}},
        {"qmx", {1, 0, 0, 0, 0}},
        {"t100", {1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        tessora::test::SimulatorProcess sim(c.persona);
        ASSERT_TRUE(sim.Started()) << c.persona;
        std::array<int, 5> answers{};
        ASSERT_EQ(InstrumentPropertiesFromC(sim.tcpPort, answers.data()), 0) << c.persona;
        EXPECT_EQ(answers, c.answers) << c.persona;
    }
}
