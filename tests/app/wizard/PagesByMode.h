// The pages a workflow wizard shows by mode: easy or advanced, a job chosen or not, a one-click run
// or not; a table of cases for each wizard.
#pragma once

#include "TestWizard.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

// The titles of the pages the wizard shows, in order.
inline QStringList shownTitles(const GBaseWizard* wizard)
{
    QStringList titles;
    for (int i = 0; i < wizard->stepCount(); ++i)
        if (wizard->isStepVisible(wizard->stepAt(i)))
            titles << wizard->stepAt(i)->title;
    return titles;
}

struct PagesInMode {
    bool easy;
    bool job;
    bool oneClick;
    QStringList shown;
};

// Each case's mode set on the window and the wizard, and the pages shown then.
inline void expectPagesByMode(TestMainWindow& window, GBaseWizard& wizard, const std::vector<PagesInMode>& cases)
{
    for (const PagesInMode& c : cases) {
        window.easy = c.easy;
        wizard.jobSelected = c.job;
        wizard.oneClickRun = c.oneClick;
        EXPECT_EQ(shownTitles(&wizard), c.shown) << c.easy << c.job << c.oneClick;
    }
}
