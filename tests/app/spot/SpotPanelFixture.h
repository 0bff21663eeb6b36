// The spot panel as a page of a test wizard with a spot job of its own, and spot records to add.
#pragma once

#include "../LibraryHome.h"
#include "HostWizard.h"
#include "TestWizard.h"

#include "spot/GSpotBaseMeasurement.h"
#include "spot/PatchItem.h"
#include "spot/SpotReference.h"
#include "spot/SpotTexts.h"

#include "wizard/DiagramOfSpectra.h"

#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include "foundation/ColourTransforms.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QTest>

#include <memory>

class SpotPanelFixture : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        buildWizard([this](GBaseWizard* w) { return panel = new GSpotBaseMeasurement(QStringLiteral("Spot"), w); });
    }

    // The wizard with the page `make` builds, a spot job of its own and boxes answered with `answer`.
    void buildWizard(const HostWizard::MakeStep& make, const WizardInstrument& instrument = {})
    {
        static const bool transforms = (ColourTransforms::createColorTransforms(), true);
        (void)transforms;
        jobsFolder = baseFolder() + QStringLiteral("/Spot/Jobs");
        ASSERT_TRUE(QDir().mkpath(jobsFolder));
        window = std::make_unique<TestMainWindow>();
        window->instrument = instrument;
        wizard = new HostWizard(window.get(), make);
        manager = std::make_unique<GJobsManager>();
        manager->setFolder(Utils::SpotKind, jobsFolder, true);
        wizard->hasOwnJobsManager = true;
        wizard->ownJobsManager = manager.get();
        job = std::make_unique<Job>(jobsFolder);
        job->name = QStringLiteral("Spots");
        job->kind = Utils::SpotKind;
        job->createDefaultTarget();
        job->target->Display_Values = 1;
        job->target->Density = 0;
        wizard->job = job.get();
        boxes.clear();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            return answer;
        });
    }

    // The window at 1366 x 768 in the screen's top-left corner, shown with the wizard, and exposed.
    void showWindowOnScreen()
    {
        window->stack->setCurrentWidget(wizard);
        window->resize(1366, 768);
        window->move(0, 0);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        if (wizard) {
            wizard->job = nullptr;
            delete wizard;
        }
        SpotReference::clear();
    }

    // A measured spot with a spectrum that tells it apart.
    static std::unique_ptr<ZudiruvData> spot(double L, double a, double b, const char* name = "", qint32 time = 1797249600)
    {
        auto record = std::make_unique<ZudiruvData>();
        record->Measured = 1;
        record->Lab_L = L;
        record->Lab_a = a;
        record->Lab_b = b;
        record->Measure_Time = time;
        SpotTexts::setName(*record, QString::fromUtf8(name));
        for (int k = 0; k < ZUDIRUV_SPECTRUM_COUNT; ++k)
            record->Spectrum[k] = L / 100.0 * (0.5 + 0.01 * k);
        return record;
    }

    // As a loaded spot is added: into the list, then its widget.
    PatchItem* add(std::unique_ptr<ZudiruvData> record, bool makeReference = false)
    {
        panel->addPatchItem(panel->appendSpot(std::move(record)), makeReference);
        return panel->itemAt(panel->itemCount() - 1);
    }

    void enter() { panel->enterStep(); }

    QString jobsFolder;
    std::unique_ptr<TestMainWindow> window;
    HostWizard* wizard = nullptr;
    GSpotBaseMeasurement* panel = nullptr;
    std::unique_ptr<GJobsManager> manager;
    std::unique_ptr<Job> job;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};
