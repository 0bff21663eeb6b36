// Shows the copy window (as the data-folder move labels it) and each tab of the edit-job dialog on
// a chart job under an X server and saves a screenshot of each: usage CopyAndEditShow <output folder>.
// HOME must be an empty folder.
#include "ShowProgram.h"

#include "chart/definition/ChartCollection.h"
#include "chart/wizards/ChartJobEditing.h"
#include "chart/definition/ShippedCharts.h"
#include "foundation/CopyWindow.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "wizard/GEditJobDialog.h"

#include "kandrel/library.h"

#include <QScreen>

int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    Zudiruv_InitLibrary_d(1);
    bool ok = true;

    {
        // Shown without its worker: the picture is the same, and nothing is copied.
        CopyWindow window(nullptr, QStringLiteral("/nowhere/old"), QStringLiteral("/nowhere/new"), true, false);
        window.ui.labelCopyFiles->setText(QCoreApplication::translate("Tessora", "Moving files..."));
        window.show();
        ok = show.grabWindow(&window, QStringLiteral("copy-window-moving")) && ok;
        const QRect area = window.frameGeometry().adjusted(-20, -20, 20, 20);
        ok = QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                 .save(show.file(QStringLiteral("copy-window-moving-on-screen")))
            && ok;
    }

    ShippedCharts::installMissing();
    ChartCollection charts(Utils::ChartKind);
    charts.reload();
    registerChartCollection(Utils::ChartKind, &charts);
    registerChartJobEditing();
    Job job(Utils::GetChartFolder() + QStringLiteral("/Template"));
    job.name = QStringLiteral("Press 42");
    job.createDefaultTarget();
    job.target->Patches_X = 12;
    job.target->Patches_Y = 8;
    job.target->Number_of_Pages = 1;
    job.target->Number_of_Patches = 96;
    job.target->Target_Size_X = 80;
    job.target->Target_Size_Y = 60;
    {
        GEditJobDialog dialog(&job);
        dialog.addStepTabs();
        dialog.move(0, 0);
        dialog.show();
        const char* names[] = {"edit-job-chart-definition", "edit-job-measurement-settings", "edit-job-file-settings"};
        for (int i = 0; i < dialog.ui.tabSteps->count() && i < 3; ++i) {
            dialog.ui.tabSteps->setCurrentIndex(i);
            ok = show.grabWindow(&dialog, QString::fromLatin1(names[i])) && ok;
        }
    }
    registerChartCollection(Utils::ChartKind, nullptr);
    return ok ? 0 : 1;
}
