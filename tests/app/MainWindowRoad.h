// A road of a new user through one workflow in the program's own main window under an X server at
// 1366 x 768: the window connected to the simulator over TCP, Next pressed with the mouse, pages
// told apart by their titles, every box answered as a user who wants to go on does, screenshots on
// the way. Header-only.
#pragma once

#include "MainWindowOnSimulator.h"
#include "OnScreenFaults.h"
#include "TestHome.h"

#include "foundation/CommandLine.h"
#include "foundation/PromptService.h"
#include "mainwindow/InstrumentConnection.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "support/SimulatorFixture.h"
#include "wizard/GBaseStep.h"
#include "wizard/JobListWizard.h"

#include <QtTest/QTest>

#include <cstdio>
#include <memory>

class MainWindowRoad : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            std::fprintf(stderr, "box: %s | %s\n", qPrintable(m.text), qPrintable(m.detail));
            messages << m.text;
            return m.buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
        });
    }
    void TearDown() override
    {
        window.reset();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
    }

    // The main window at the top left of the screen, connected to `sim` (bounded wait).
    bool openMainWindow(const tessora::test::SimulatorProcess& sim)
    {
        window = shownMainWindowOnSimulator(sim.tcpPort);
        return window->statusTimer().isActive();
    }

    // As the user clicks: press and release on the button, through the window's event filters.
    void clickNext() { QTest::mouseClick(window->ui.buttonNext, Qt::LeftButton); }

    // On a loaded machine a page may still be settling when it shows, and a click then is lost:
    // Next is pressed once the page can take it (bounded; false when it never could).
    bool clickNextOnceReady(int ms)
    {
        if (!waitFor([&] { return window->ui.buttonNext->isEnabled() && idle(); }, ms))
            return false;
        clickNext();
        return true;
    }

    QString title() const { return wizard->stepAt(wizard->currentIndex)->title; }
    bool settled(const QString& t) const { return title() == t && !wizard->stepBusy && wizard->targetIndex == -1; }
    bool idle() const { return !wizard->stepBusy && wizard->targetIndex == -1; }
    template <typename Step> Step* current() const { return dynamic_cast<Step*>(wizard->stepAt(wizard->currentIndex)); }

    // A picture of the page on show; a control on it that a screen reader could not name is a fault.
    void shoot(const QString& name)
    {
        waitFor([] { return false; }, 300);
        window->grab().save(shots + "/" + prefix + "-" + name);
        const QStringList faults = onscreen::unnamedControls(window.get());
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    }

    // Next, then the page `to` shown and idle (bounded).
    bool next(const QString& to, int ms = 60000)
    {
        clickNext();
        const bool there = waitFor([&] { return settled(to); }, ms);
        if (!there) {
            std::fprintf(stderr, "on \"%s\", not \"%s\"; boxes: %s\n", qPrintable(title()), qPrintable(to),
                         qPrintable(messages.join(" | ")));
            shoot("stuck.png");
        }
        waitFor([] { return false; }, 400);
        return there;
    }

    QString shots;  // the screenshot folder
    QString prefix; // the start of every screenshot's name
    std::unique_ptr<Tessora> window;
    JobListWizard* wizard = nullptr;
    QStringList messages;
};
