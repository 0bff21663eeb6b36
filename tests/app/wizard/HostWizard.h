// A wizard of pages the test makes: the page alone, or the page between a "Jobs" and an "After"
// page, so that Next on the first page enters it as in the program.
#pragma once

#include "TestWizard.h"

#include <functional>
#include <utility>
#include <vector>

class HostWizard : public GBaseWizard {
public:
    using MakeStep = std::function<GBaseStep*(GBaseWizard*)>;
    struct Page {
        MakeStep make;
        quint16 modes = AllModes;
    };

    // The pages in order; a rebuild keeps the first.
    HostWizard(QWidget* mainWindow, const QString& title, std::vector<Page> pages)
        : GBaseWizard(mainWindow, title)
        , pages(std::move(pages))
    {
        createSteps(false);
    }
    // The page alone.
    HostWizard(QWidget* mainWindow, MakeStep make)
        : HostWizard(mainWindow, QStringLiteral("Chart wizard"), {{std::move(make)}})
    {
    }

    // "Jobs", the page, "After", then pages shown in no mode (reached only through the page).
    static std::vector<Page> betweenDummies(MakeStep make, const std::vector<MakeStep>& hidden = {})
    {
        std::vector<Page> list{
            {[](GBaseWizard* w) { return new DummyStep(QStringLiteral("Jobs"), w); }},
            {std::move(make)},
            {[](GBaseWizard* w) { return new DummyStep(QStringLiteral("After"), w); }},
        };
        for (const MakeStep& page : hidden)
            list.push_back({page, 0});
        return list;
    }

    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

protected:
    void createSteps(bool keepFirst) override
    {
        for (std::size_t i = keepFirst ? 1 : 0; i < pages.size(); ++i)
            addStep(pages[i].make(this), pages[i].modes);
    }

private:
    std::vector<Page> pages;
};
