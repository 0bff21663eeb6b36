// The spot wizard on a test main window, with local spot jobs in its jobs folder and boxes and
// file dialogs answered by the test.
#pragma once

#include "../LibraryHome.h"
#include "TestWizard.h"

#include "spot/GSpotWizard.h"
#include "spot/GStepManualMeasure.h"
#include "spot/GStepSpotFinalize.h"
#include "spot/GStepViewMeasurement.h"
#include "spot/SpotTexts.h"

#include "ui_SpotFinalize.h"

#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>

// Gives the spot wizard tests a host window, a wizard and ready-made jobs and spots. SetUp makes
// the window and installs the box answerer; a test then calls build, chooses a stored or a new
// job, and adds spots to a measuring page before it enters Finalize. Texts of the boxes gather in
// one list, and queued answers are used up in order. TearDown removes the wizard before the window
// it was built on and clears the hooks.
class SpotHostWindow : public TestMainWindow {
public:
    bool debugMode() const override { return debug; }
    bool debug = false;
};

class SpotWizardFixture : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        // The static makes the colour transforms once per process, however many tests use the
        // fixture.
        static const bool transforms = (ColourTransforms::createColorTransforms(), true);
        (void)transforms;
        window = std::make_unique<SpotHostWindow>();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            // With no answer queued a box gets Ok, so a test queues answers only for the questions
            // it cares about.
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
    }

    void TearDown() override
    {
        delete wizard;
        wizard = nullptr;
        // The answerer captures this fixture, so it must not stay installed after the test ends.
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
        GStepSpotFinalize::setJobWriter({});
        window.reset();
    }

    void build(bool commandLine = false)
    {
        // Set before the wizard is built, so its constructor already finds the mode. An earlier
        // wizard is not deleted here; tests that build again delete it first.
        window->commandLine = commandLine;
        wizard = new GSpotWizard(window.get());
    }

    // The wizard's first page of type Step.
    template <class Step>
    Step* step() const
    {
        // Asks each step for its active page, so a page held inside another step is found too. The
        // result is null when no page has the wanted type.
        for (int i = 0; i < wizard->stepCount(); ++i)
            if (auto* page = dynamic_cast<Step*>(wizard->stepAt(i)->activeStep()))
                return page;
        return nullptr;
    }
    GStepSpotFinalize* finalize() const { return step<GStepSpotFinalize>(); }
    GStepManualMeasure* manual() const { return step<GStepManualMeasure>(); }
    GStepViewMeasurement* view() const { return step<GStepViewMeasurement>(); }
    GJobsManager& manager() const { return wizard->jobsManager(); }
    QString jobsFolder() const { return manager().folder; }

    // A spot job stored in the jobs folder and held by the manager, selected as the job list does.
    Job* selectStoredJob(const QString& name)
    {
        Job stored(jobsFolder());
        stored.name = name;
        stored.kind = Utils::SpotKind;
        stored.createDefaultTarget();
        stored.target->Spot_Measurement = 1;
        const QString path = jobsFolder() + u'/' + name + QStringLiteral(".xml");
        EXPECT_TRUE(stored.save(path));
        // Adding the file just saved makes the manager hold a job read from disk, not the local
        // one, which ends with this method.
        manager().addJobFile(path);
        Job* held = manager().job(name);
        EXPECT_NE(held, nullptr);
        wizard->selectedJob = held;
        // The wizard works on a copy, so a test can change its settings while the manager's job
        // stays as stored.
        wizard->job = new Job(*held);
        wizard->jobSelected = true;
        wizard->noxSpotJobSelected = false;
        return wizard->job;
    }

    void startNewJob()
    {
        wizard->jobSelected = false;
        wizard->noxSpotJobSelected = false;
        wizard->selectedJob = nullptr;
        // This job exists only in memory: nothing is written and the manager does not know it
        // until Finalize saves it.
        wizard->job = new Job(jobsFolder());
        wizard->job->kind = Utils::SpotKind;
        wizard->job->createDefaultTarget();
    }

    // Spots in the measuring page's list, as measuring adds them.
    void addSpots(GSpotBaseMeasurement* page, const QStringList& names)
    {
        page->loadSpotList();
        // Each spot is 20 lighter and 61 seconds later than the one before: three names give L 30,
        // 50 and 70, with distinct times.
        double L = 30.0;
        qint32 time = 1797249600;
        for (const QString& name : names) {
            auto record = std::make_unique<ZudiruvData>();
            record->Measured = 1;
            record->Lab_L = L;
            record->Lab_a = 10.0;
            record->Lab_b = -5.0;
            record->Measure_Time = time;
            for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
                record->Spectrum[k] = L / 100.0 * (0.5 + 0.01 * k);
            SpotTexts::setName(*record, name);
            // The record's ownership moves to the page, so the item must be made from the returned
            // pointer; the local one is empty by then.
            ZudiruvData* added = page->appendSpot(std::move(record));
            page->addPatchItem(added, false);
            L += 20.0;
            time += 61;
        }
    }

    static QString run(const QString& program, const QStringList& arguments, int* exitCode)
    {
        // If the program does not start, the exit code is left untouched, so callers set it to -1
        // beforehand.
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted(30000))
            return {};
        process.waitForFinished(60000);
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    }

    // A file that cannot be opened gives the same empty result as an empty one; tests that need
    // the difference check that the file exists.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<SpotHostWindow> window;
    GSpotWizard* wizard = nullptr;
    QStringList boxes;
    QList<QMessageBox::StandardButton> answers;
};
