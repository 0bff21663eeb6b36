// Shows the File Settings, Finalize and Recognize Target pages of the chart wizard under an X
// server and saves a screenshot of each: usage SavePagesShow <output folder>. HOME must be empty.
#include "SavePagesWizard.h"
#include "ShowProgram.h"

#include "foundation/Utils.h"
#include "jobs/Job.h"

#include "ui_GStepFileSettings.h"

#include "kandrel/library.h"
#include "kandrel/records.h"

#include <QDir>
#include <QFile>

#include <cstring>


int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    Zudiruv_InitLibrary_d(1);
    QDir().mkpath(Utils::GetDataFolder());

    ConnectedWindow window;
    PagesWizard* wizard = PagesWizard::shownWithJob(window, QSize(900, 620));
    std::strcpy(wizard->job->target->Reference_File_Name, "References/press.txt");
    window.show();

    int failures = 0;
    auto shoot = [&](GBaseStep* step, const char* name) {
        wizard->steps->setCurrentWidget(step);
        step->enterStep();
        if (!show.grabWindow(&window, QLatin1String(name)))
            ++failures;
    };
    shoot(wizard->recognize, "recognize-target");
    shoot(wizard->files, "file-settings");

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
    shoot(wizard->finalize, "finalize");
    wizard->finalize->updateFileUploadLabel(true);
    if (!show.grabWindow(&window, QStringLiteral("finalize-uploaded")))
        ++failures;
    return failures;
}
