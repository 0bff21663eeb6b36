// Drives a workflow wizard shown in a test main window as the user does: Next to a page by its
// title, screenshots, and a stored job's measuring of the simulator's strip, from the measurement
// settings through manual positioning to the file settings.
#pragma once

#include "../wizard/TestWizard.h"
#include "WizardEndToEnd.h"

#include "chart/definition/GStepChartTemplates.h"
#include "chart/positioning/GStepManualPositioning.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "foundation/ColourTransforms.h"
#include "foundation/Constants.h"
#include "foundation/Utils.h"
#include "support/SimulatorFixture.h"
#include "wizard/GBaseWizard.h"
#include "wizard/GStepMeasurementSettings.h"

#include "ui_GStepChartTemplates.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace endtoend {

// The main window of a run on the simulator's table: the table connected, advanced mode, at the
// top left of the screen.
class TableWindow : public TestMainWindow {
public:
    TableWindow(int width, int height)
    {
        instrument.connectionExists = instrument.connected = true;
        instrument.modelName = "ZUDIRUV T50 RT";
        instrument.typeName = "Zudiruv T50";
        instrument.offers = {true, false, true, true, true};
        setEasy(false);
        resize(width, height);
        move(0, 0);
    }
    bool debugMode() const override { return false; }
};

struct WizardDriver {
    TestMainWindow* window = nullptr;
    GBaseWizard* wizard = nullptr;
    QString shots;
    QStringList messages;

    // Shows `shown`, a wizard made on `host`, on its first page.
    void show(TestMainWindow* host, GBaseWizard* shown)
    {
        window = host;
        wizard = shown;
        host->stack->addWidget(shown);
        host->stack->setCurrentWidget(shown);
        shown->buildStepList();
        shown->setActive(true);
        host->show();
        shown->enterPage();
    }

    QString currentTitle() const { return wizard->stepAt(wizard->currentIndex)->title; }
    template <typename Step> Step* current() const { return dynamic_cast<Step*>(wizard->stepAt(wizard->currentIndex)); }

    void shoot(const QString& name) const
    {
        waitUntil([] { return false; }, 300);
        window->grab().save(shots + "/" + name);
    }

    // Next, then waits for the page `title` to be shown and idle; on failure says where it stuck.
    bool nextTo(const QString& title, int ms = 60000)
    {
        window->next->click();
        const bool there = waitUntil([&] { return currentTitle() == title && !wizard->stepBusy; }, ms);
        if (!there) {
            std::fprintf(stderr, "on \"%s\", not \"%s\"; messages: %s\n", qPrintable(currentTitle()), qPrintable(title),
                qPrintable(messages.join(" | ")));
            shoot("stuck-" + title + ".png");
        }
        waitUntil([&] { return false; }, 600);
        return there;
    }

    // On a templates page: the template `name` chosen in its list.
    void chooseTemplate(const QString& name)
    {
        auto* templates = current<GStepChartTemplates>();
        ASSERT_NE(templates, nullptr);
        const auto found = templates->form()->listWidgetTemplates->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        templates->form()->listWidgetTemplates->setCurrentItem(found.first());
    }

    // From the measurement settings page to a finished measurement of the strip at x 1000..3400,
    // y 500..900 (or of the chart from `left`, `top` to `right`, `bottom`) on the file settings page.
    void measureStrip(tessora::test::SimulatorProcess& sim, int left = 1000, int top = 500, int right = 3400, int bottom = 900)
    {
        ASSERT_EQ(currentTitle(), "Measurement Settings");
        current<GStepMeasurementSettings>()->ui.radioBtnManualPositioning->click();
        ASSERT_TRUE(nextTo("Insert Target"));
        window->next->click();
        ASSERT_TRUE(waitUntil([&] { return wizard->stepBusy; }, 10000));
        ASSERT_EQ(sim.Control("key 1"), "ok");
        ASSERT_TRUE(waitUntil([&] { return currentTitle() == "Manual Positioning" && !wizard->stepBusy; }, 60000));
        waitUntil([&] { return false; }, 600);
        ASSERT_EQ(sim.Control("key 0"), "ok");
        auto* positioning = current<GStepManualPositioning>();
        ASSERT_NE(positioning, nullptr);
        const int cornerX[4] = {left, right, right, left}, cornerY[4] = {top, top, bottom, bottom};
        typeCorners(positioning, cornerX, cornerY);
        if (wizard->commandLineRun) {
            // A command-line run measures and moves on by itself: nobody is there to press Next.
            window->next->click();
            ASSERT_TRUE(waitUntil([&] { return currentTitle() == "File Settings" && !wizard->stepBusy && wizard->targetIndex == -1; }, 240000))
                << currentTitle().toStdString() << runTrail(sim);
            return;
        }
        ASSERT_TRUE(nextTo("Measure Target"));
        auto* measure = current<GStepMeasureTarget>();
        ASSERT_NE(measure, nullptr);
        const auto label = [&] { return measure->ui.labelProgressInfo->text(); };
        // Every end of the run: a run that failed is told at once, with what the program and the
        // simulator last did.
        ASSERT_TRUE(waitUntil([&] {
            return label() == "Measurement successfully completed." || label().contains("cancel")
                || label().contains("error", Qt::CaseInsensitive);
        }, 180000)) << label().toStdString() << runTrail(sim);
        ASSERT_EQ(label(), "Measurement successfully completed.") << runTrail(sim);
        ASSERT_TRUE(nextTo("File Settings"));
    }

    // The end of the program's message log and of the simulator's transcript, for a failed run.
    static std::string runTrail(tessora::test::SimulatorProcess& sim)
    {
        std::string trail = "\n-- message log:\n";
        const QDir logs(Utils::GetDataFolder() + '/' + Constants::LogFolderName);
        const QStringList files = logs.entryList({"*MessageLog.txt"}, QDir::Files, QDir::Time);
        QFile log(files.isEmpty() ? QString() : logs.filePath(files.first()));
        if (log.open(QIODevice::ReadOnly)) {
            const QList<QByteArray> lines = log.readAll().split('\n');
            for (qsizetype i = std::max<qsizetype>(0, lines.size() - 25); i < lines.size(); ++i)
                trail += lines[i].toStdString() + '\n';
        }
        return trail + "-- simulator:\n" + sim.TranscriptTail();
    }
};

// The main function of an end-to-end program: its tests, with the screenshots going to the folder
// named by the first argument.
inline int runTests(int argc, char** argv, QString& shots)
{
    QApplication app(argc, argv);
    ColourTransforms::createColorTransforms();
    ::testing::InitGoogleTest(&argc, argv);
    shots = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QDir().mkpath(shots);
    return RUN_ALL_TESTS();
}

} // namespace endtoend
