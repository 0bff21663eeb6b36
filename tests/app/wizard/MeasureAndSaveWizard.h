// A wizard of the pages a measurement's save road passes: the measuring page, which holds the
// measured record, a save page of the workflow and, where the workflow has one, a page after it.
// Without a main window it has no pages (as the job dialog's wizard, where the dialog holds the page).
#pragma once

#include "TestWizard.h"

#include "chart/measuring/GStepMeasureTarget.h"

#include <functional>
#include <utility>

template <typename Files, typename Measure = GStepMeasureTarget>
class MeasureAndSaveWizard : public GBaseWizard {
public:
    using MakePage = std::function<GBaseStep*(GBaseWizard*)>;

    MeasureAndSaveWizard(QWidget* mainWindow, const QString& title, MakePage after = {})
        : GBaseWizard(mainWindow, title)
        , makeAfter(std::move(after))
    {
        createSteps(false);
    }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

    Measure* measure = nullptr;
    Files* files = nullptr;
    GBaseStep* after = nullptr;

protected:
    void createSteps(bool) override
    {
        if (!host())
            return;
        addStep(measure = new Measure(this), AllModes);
        addStep(files = new Files(this), AllModes);
        if (makeAfter)
            addStep(after = makeAfter(this), AllModes);
    }

private:
    MakePage makeAfter;
};
