// Shows the File Settings, Finalize and Recognize Target pages of the chart wizard under an X
// server and saves a screenshot of each: usage SavePagesShow <output folder>. HOME must be empty.
#include "../wizard/TestWizard.h"

#include "chart/GStepFileSettings.h"
#include "chart/GStepFinalize.h"
#include "chart/GStepNotAvailable.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"

#include "ui_GStepFileSettings.h"

#include "kandrel/library.h"
#include "kandrel/records.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

class ConnectedWindow : public TestMainWindow {
public:
    QString cloudStatusText() const override { return QStringLiteral("Connected"); }
};

class PagesWizard : public GBaseWizard {
public:
    explicit PagesWizard(QWidget* window) : GBaseWizard(window, QStringLiteral("Chart Measurement")) { createSteps(false); }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}
    GStepFileSettings* files = nullptr;
    GStepFinalize* finalize = nullptr;
    GStepRecognizeTarget* recognize = nullptr;

protected:
    void createSteps(bool) override
    {
        addStep(recognize = new GStepRecognizeTarget(this), AllModes);
        addStep(files = new GStepFileSettings(this), AllModes);
        addStep(finalize = new GStepFinalize(this), AllModes);
    }
};

bool grab(QWidget* window, const QString& path)
{
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window->grab().save(path);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    Zudiruv_InitLibrary_d(1);
    QDir().mkpath(Utils::GetDataFolder());
    PromptService::setAnswerer([](const PromptService::Message& m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return QMessageBox::Ok;
    });

    ConnectedWindow window;
    window.resize(900, 620);
    auto* wizard = new PagesWizard(&window);
    window.stack->addWidget(wizard);
    window.stack->setCurrentWidget(wizard);
    wizard->jobKind = Utils::ChartKind;
    wizard->job = new Job(Utils::GetChartFolder() + QStringLiteral("/Template"));
    wizard->job->createDefaultTarget();
    wizard->job->name = QStringLiteral("Press proof");
    std::strcpy(wizard->job->target->Reference_File_Name, "References/press.txt");
    wizard->jobSelected = true;
    window.show();

    int failures = 0;
    auto shoot = [&](GBaseStep* step, const char* name) {
        wizard->steps->setCurrentWidget(step);
        step->enterStep();
        if (!grab(&window, out + QLatin1Char('/') + QLatin1String(name)))
            ++failures;
    };
    shoot(wizard->recognize, "recognize-target.png");
    shoot(wizard->files, "file-settings.png");

    // A saved measurement whose repeatability is between 5 and 15: the yellow light.
    const QString folder = Utils::GetDataFolder() + QStringLiteral("/Measurements");
    QDir().mkpath(folder);
    QFile cie(folder + QStringLiteral("/Press proof-2026121316000000.cie"));
    if (cie.open(QIODevice::WriteOnly))
        cie.write("CGATS.17\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                  "NUMBER_OF_SETS 2\nBEGIN_DATA\n1 10 20 30 50.0 0.0 0.0\n2 10 20 30 57.5 0.0 0.0\nEND_DATA\n");
    cie.close();
    wizard->files->lastSavedFile = folder + QStringLiteral("/Press proof-2026121316000000.txt");
    wizard->files->measurementFolder = folder;
    shoot(wizard->finalize, "finalize.png");
    wizard->finalize->updateFileUploadLabel(true);
    if (!grab(&window, out + QStringLiteral("/finalize-uploaded.png")))
        ++failures;
    return failures;
}
