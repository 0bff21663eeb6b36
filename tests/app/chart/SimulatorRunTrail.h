// What a page run on the instrument simulator leaves to check: the commands the simulator received
// and the posted events the page saw.
#pragma once

#include "foundation/GEvent.h"
#include "support/SimulatorFixture.h"

#include <QEvent>
#include <QObject>

#include <algorithm>
#include <string>
#include <vector>

// The commands the simulator received, without their line ends (the transcript writes them escaped)
// and without the ";" that ends the library's moves.
inline std::vector<std::string> receivedCommands(tessora::test::SimulatorProcess& sim)
{
    std::vector<std::string> texts;
    for (std::string c : sim.Commands()) {
        for (bool trimmed = true; trimmed;) {
            trimmed = false;
            for (const std::string end : {"\\r", "\\n", "\r", "\n", ";"})
                if (c.size() >= end.size() && c.compare(c.size() - end.size(), end.size(), end) == 0) {
                    c.erase(c.size() - end.size());
                    trimmed = true;
                }
        }
        texts.push_back(c);
    }
    return texts;
}

// Records the sub-types the page receives, in order.
class SubTypeRecorder : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (GEvent::isGEvent(event))
            subTypes.push_back(static_cast<GEvent*>(event)->subType);
        return false;
    }
    bool saw(int subType) const { return std::find(subTypes.begin(), subTypes.end(), subType) != subTypes.end(); }
    std::vector<int> subTypes;
};
