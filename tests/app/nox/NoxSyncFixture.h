// The handheld synchronisation as the program runs it, against the simulated unit over TCP: the
// four folders managers and the synchronisation manager registered, the chart and output-control
// wizards and two job-list wizards (spot, image quality) on a test main window, questions answered
// by the test.
#pragma once

#include "../jobs/JobsTestHome.h"
#include "../wizard/TestWizard.h"

#include "nox/GNoxFoldersManager.h"
#include "nox/GNoxSyncManager.h"
#include "nox/GZudiruvNoxDeviceFS.h"

#include "chart/wizards/GChartWizard.h"
#include "vlt/GVLTWizard.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/ObjectRegistry.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include "support/SimulatorFixture.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <functional>
#include <memory>

// Sets up a simulated unit and the program's own objects around it, so that a test can put files
// on the unit, run a synchronisation and look at both sides. A test normally calls connectUnit,
// then startProgram, then unitConnectionEnds, and waits with waitForWalk while the worker thread
// copies. The questions asked and the warnings raised collect in lists on the way. The arrays of
// names, the managers and the wizards share one index per kind, so their order must stay the same.
class NoxSyncFixture : public JobsTestHome {
protected:
    // Index 0 is chart, 1 output control, 2 spot and 3 image quality, here and in Kinds,
    // UnitKinds, folders and wizards.
    static constexpr const char* RegistryNames[] = {"ChartNoxFoldersManager", "VLTNoxFoldersManager",
                                                    "SpotNoxFoldersManager", "PictalNoxFoldersManager"};
    static constexpr int Kinds[] = {Utils::ChartKind, Utils::VltKind, Utils::SpotKind, Utils::PictalKind};
    static constexpr const char* UnitKinds[] = {"CHART", "VLT", "SPOT", "PICTAL"};

    void SetUp() override
    {
        JobsTestHome::SetUp();
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(sim.Control("persona nox"), "ok");
        ASSERT_EQ(sim.Control("fsreset"), "ok");
        // With no answer queued the reply is No, so a test that expects a Yes must add it to
        // answers before the question comes.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            questions << m.text;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        });
        JobButton::setInstrumentTests({[this] { return connected; }, [] { return false; }});
        // The lambda reads connected at the time of the call, so a test can change the flag later
        // and the installed unit sees it.
        auto* unit = new GZudiruvNoxDeviceFS([this] { return connected; });
        unit->lineWaitSeconds = 2;
        previousUnit = GZudiruvNoxFS::install(unit);
    }

    void TearDown() override
    {
        if (sync)
            sync->shutdown();
        // Runs before the unit file system is deleted below, so that no worker still uses it. It
        // does no harm if the test has already closed the program.
        closeProgram();
        // The answerer captures this fixture and must not outlive it.
        PromptService::setAnswerer({});
        JobButton::setInstrumentTests({});
        // Putting the previous object back returns the one SetUp installed, which is deleted here.
        delete GZudiruvNoxFS::install(previousUnit);
        Zudiruv_CloseTcpConnection();
        Zudiruv_Close();
        Zudiruv_InitLibrary_d(1);
    }

    // The unit's serial, then the link as the connection makes it.
    void connectUnit(const std::string& serial)
    {
        ASSERT_EQ(sim.Control("serial " + serial), "ok");
        Zudiruv_InitLibrary_d(1);
        Zudiruv_Set_s_nEnableSocket(1);
        ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort), 1);
        ASSERT_EQ(Zudiruv_Init(0, 0), 1);
        Zudiruv_Set_s_bCancel(0);
        ASSERT_EQ(QString::fromLatin1(Zudiruv_Get_s_pSerialNumber2()), QString::fromStdString(serial));
        // A failed assertion above returns early, so the flag is set only once the link is up and
        // the serial has been read back.
        connected = true;
    }

    // A job file of the kind as the program writes it.
    static QByteArray jobBytes(const QString& name, int kind)
    {
        QTemporaryDir scratch;
        Job job(scratch.path());
        job.name = name;
        job.kind = kind;
        job.createDefaultTarget();
        EXPECT_TRUE(job.save());
        // The bytes must be read before scratch goes out of scope and removes its folder. A file
        // that cannot be opened gives an empty array.
        QFile file(job.filePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void putUnitFile(const QString& path, const QByteArray& bytes)
    {
        // Hex keeps line breaks and other raw bytes of the file from breaking up the control
        // command.
        ASSERT_EQ(sim.Control("fsputhex " + path.toStdString() + " " + bytes.toHex().toStdString()), "ok");
    }

    void putUnitJob(int index, const QString& name)
    {
        // Index 1 with the name VLTJOB gives \NOX\VLT\TEMPLATE\VLTJOB.xml.
        putUnitFile(QStringLiteral("\\NOX\\%1\\TEMPLATE\\%2.xml").arg(QLatin1String(UnitKinds[index]), name),
                    jobBytes(name, Kinds[index]));
    }

    // The program's start: folders managers, wizards (which bind them), the synchronisation manager.
    void startProgram(bool commandLine = false)
    {
        window = std::make_unique<TestMainWindow>();
        window->commandLine = commandLine;
        for (const char* name : RegistryNames) {
            auto* manager = new GNoxFoldersManager;
            manager->commandLineRun = commandLine;
            objectRegistry().registerObject(QString::fromLatin1(name), static_cast<GNoxFoldersManagerBase*>(manager));
            folders.append(manager);
        }
        // Appended in the order of Kinds, because view() and the tests pick a wizard by its kind's
        // index.
        wizards.append(new GChartWizard(window.get()));
        wizards.append(new GVLTWizard(window.get()));
        wizards.append(new JobListWizard(window.get(), QStringLiteral("Spot"), Utils::SpotKind, QString(), true));
        wizards.append(new JobListWizard(window.get(), QStringLiteral("Image Quality"), Utils::PictalKind, QString(), true));
        for (GBaseWizard* wizard : std::as_const(wizards))
            window->stack->addWidget(wizard);
        sync = new GNoxSyncManager([this](const char* text, char**) { warnings << QString::fromLocal8Bit(text); });
        objectRegistry().registerObject(QStringLiteral("NoxSyncManager"), static_cast<GNoxSyncManagerBase*>(sync));
    }

    // Takes the program down in reverse: the worker stops first, then the wizards go, then the
    // managers they are bound to. Registry entries are set to null before their objects are
    // deleted, so no lookup finds a dead pointer. Clearing the lists lets a later startProgram
    // fill them from index 0 again, and a second call finds nothing left to delete.
    void closeProgram()
    {
        if (sync)
            sync->shutdown();
        // The window's stack is the parent of the wizards, so they are deleted while it still
        // exists; the window would otherwise delete them a second time.
        qDeleteAll(wizards);
        wizards.clear();
        objectRegistry().registerObject(QStringLiteral("NoxSyncManager"), static_cast<GNoxSyncManagerBase*>(nullptr));
        delete sync;
        sync = nullptr;
        for (const char* name : RegistryNames)
            objectRegistry().registerObject(QString::fromLatin1(name), static_cast<GNoxFoldersManagerBase*>(nullptr));
        qDeleteAll(folders);
        folders.clear();
        window.reset();
    }

    // What the main window does once the unit is connected.
    void unitConnectionEnds()
    {
        // The managers hear of the connection before the walk starts. A test that needs to look in
        // between makes the two steps itself.
        for (GNoxFoldersManager* manager : std::as_const(folders))
            manager->InstrumentConnectionEnd(true);
        sync->startSync();
    }

    // Runs the event loop while waiting, since signals from the worker are delivered to this
    // thread only through it. The condition is tested before the clock, and if it holds at once no
    // event is handled.
    static bool waitUntil(const std::function<bool()>& done, int ms = 30000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    // The walk over the kinds is over: no worker, back at the first kind, no dialog open, and
    // still so once everything the worker posted has been handled.
    bool walkEnded() const { return !sync->thread.isRunning() && sync->currentIndex == 0 && !sync->dialog.isVisible(); }
    // A walk that never started also counts as ended, so a test must check results as well.
    bool waitForWalk(int ms = 60000)
    {
        return waitUntil([&] {
            if (!walkEnded())
                return false;
            // Between two kinds the worker can be idle while its closing events are still queued.
            // Handling them may start the next kind, hence the second check.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            return walkEnded();
        }, ms);
    }

    // Null if the wizard's first step is not a folders view.
    GNoxFoldersView* view(int index) const { return dynamic_cast<GNoxFoldersView*>(wizards[index]->stepAt(0)); }
    QString mirror(int index, const QString& serial = QStringLiteral("S1")) const
    {
        return Utils::GetJobTypeFolder(Kinds[index]) + QStringLiteral("/Zudiruvnox-") + serial;
    }
    QStringList unitFiles()
    {
        // Reads on to the closing "." so that no line of the listing is left over for the next
        // control command. The path is what stands before the first space; a line without a space
        // is taken whole.
        QStringList files;
        for (std::string line = sim.Control("fslist"); line != "." && !line.empty(); line = sim.ReadControlLine())
            files << QString::fromStdString(line.substr(0, line.find(' ')));
        return files;
    }
    QStringList transcriptCommands()
    {
        QStringList commands;
        for (const std::string& c : sim.Commands())
            commands << QString::fromStdString(c);
        return commands;
    }

    QTemporaryDir scratch;
    tessora::test::SimulatorProcess sim{"nox"};
    // Stands for the connection as the program sees it; setting it to false does not close the TCP
    // link.
    bool connected = false;
    GZudiruvNoxFS* previousUnit = nullptr;
    std::unique_ptr<TestMainWindow> window;
    QList<GNoxFoldersManager*> folders;
    QList<GBaseWizard*> wizards;
    // Null before startProgram and after closeProgram.
    GNoxSyncManager* sync = nullptr;
    // Grows over the whole test, so one that runs several synchronisations clears it in between.
    QStringList questions;
    // Used up from the front, one for each question.
    QList<QMessageBox::StandardButton> answers;
    QStringList warnings;
};
