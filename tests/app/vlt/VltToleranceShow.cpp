// Shows the tolerance-sets page under an X server at 1366x768 and saves a screenshot of each
// report type's editor with a set of that type, of a large value, and of the reference part in its
// choice and information views; numbers in the desktop's locale (LC_ALL).
// Usage: VltToleranceShow <output folder>. HOME must be an empty folder.
#include "../chart/ShowProgram.h"
#include "../wizard/HostWizard.h"

#include "vlt/GStepReferenceVLT.h"
#include "vlt/GStepToleranceSetsVLT.h"

#include "ui_VLTStep_ToleranceSets.h"

#include "foundation/Language.h"
#include "foundation/Utils.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "reports/ToleranceSettings.h"
#include "vltcore/ToleranceRecord.h"

#include "kandrel/library.h"

#include <QDir>
#include <QFile>
#include <QTranslator>

namespace {

// Makes the parent folder first, as QFile::open does not. An existing file is truncated, so the
// measurement that main writes in both of its passes is simply replaced.
void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// One set for every type, thresholds 1.0, 1.5, 2.0, ...; a second with the average at 1000.0.
void putSets()
{
    // One object serves for both files: it is saved complete, then changed in a single value and
    // saved again under the second name.
    ToleranceSettings set;
    float value = 1.0f;
    // Each key holds a pointer to a member of ToleranceSettings, so the loop reaches every listed
    // threshold without naming it. The fourth key, for example, gets 1.0 + 3 x 0.5 = 2.5, and the
    // different values make a swapped field visible in the pictures.
    for (const auto& key : vltcore::ThresholdKeys) {
        set.*key.field = value;
        value += 0.5f;
    }
    for (const auto& type : vltcore::ReportTypeNames) {
        // The set is entered for every type, so the same set can be shown in each editor. The stub
        // report beside it gives each type a template folder of its own.
        set.reportTypes.insert(std::string(type));
        // The type's name is passed with its length, because a string view need not end in a null
        // character.
        write(Utils::GetDataFolder() + QStringLiteral("/VLTReportTemplate/") + QString::fromLatin1(type.data(), qsizetype(type.size()))
                + QStringLiteral("/VLTReport.xml"),
            "<Report/>");
    }
    QDir().mkpath(Utils::GetVltFolder() + QStringLiteral("/Tolerances"));
    set.save(Utils::GetVltFolder() + QStringLiteral("/Tolerances/Press standard.xml"));
    // Changed only after the first save; the other thresholds stay the same in both files.
    set.averageTotalError = 1000.0f;
    set.save(Utils::GetVltFolder() + QStringLiteral("/Tolerances/Unset average.xml"));
}

} // namespace

// Returns 2 when the program could not be set up, 1 when any picture failed and 0 otherwise.
int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    // The interface language as the program sets it; the numbers keep the desktop's format.
    QTranslator qtTranslator, programTranslator;
    setupTranslators(qtTranslator, programTranslator);
    Zudiruv_InitLibrary_d(1);
    putSets();
    // A minimal CGATS reference of one neutral patch with Lab 50, 0, 0. The counts have to match
    // the data: four fields are named and one set follows. The job below refers to this file as
    // References/chart.txt.
    write(Utils::GetReferencesFolder(Utils::VltKind) + QStringLiteral("/chart.txt"),
        "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\nNUMBER_OF_SETS 1\n"
        "BEGIN_DATA\n1 50 0 0\nEND_DATA\n");
    bool ok = true;
    // The first pass shows a new job, where the reference is still to be chosen; the second a
    // stored job that already names one.
    for (bool stored : {false, true}) {
        TestMainWindow window;
        window.resize(1366, 768);
        window.move(0, 0);
        GJobsManager manager;
        manager.setFolder(Utils::VltKind, Utils::GetTemplateFolder(Utils::VltKind), true);
        write(manager.measurementsFolder(true) + QStringLiteral("/Press run-P1.bin"), "bin");
        GStepToleranceSetsVLT* page = nullptr;
        auto* wizard = new HostWizard(&window, [&](GBaseWizard* w) {
            w->jobKind = Utils::VltKind;
            w->hasOwnJobsManager = true;
            w->ownJobsManager = &manager;
            w->job = new Job(Utils::GetTemplateFolder(Utils::VltKind));
            w->job->kind = Utils::VltKind;
            w->job->name = QStringLiteral("Press run");
            w->job->createDefaultTarget();
            // The record holds the name in a fixed character array. snprintf with the array's size
            // cannot write past it and always ends the text with a null character.
            std::snprintf(w->job->target->Reference_File_Name, sizeof w->job->target->Reference_File_Name, "References/chart.txt");
            // Only the stored job gets these values. They have to be in the job before the page is
            // built and entered.
            if (stored) {
                w->job->setValue(QStringLiteral("ReferenceType"), QStringLiteral("1"));
                w->job->setValue(QStringLiteral("VLTReferenceFile"), QStringLiteral("VLTReferences/chart-1.txt"));
            }
            w->jobSelected = stored;
            page = new GStepToleranceSetsVLT(w);
            return page;
        });
        window.stack->addWidget(wizard);
        window.stack->setCurrentWidget(wizard);
        window.show();
        page->enterStep();
        Ui::VLTStep_ToleranceSets* ui = page->form();
        if (stored) {
            ok = show.grabWindow(&window, QStringLiteral("reference-information")) && ok;
            // The order is a user's: ask for a new reference, pick its kind, then name the file.
            // click() is used instead of setChecked() so that the buttons' clicked handlers run
            // too.
            ui->buttonSetNewReference->click();
            ui->radioButtonAdaptCRPC->click();
            // Only the text matters for the picture; this program writes no file at that path.
            ui->lineEditMeasurement->setText(QStringLiteral("/home/user/CRPC6.txt"));
            ok = show.grabWindow(&window, QStringLiteral("reference-information-new")) && ok;
            // The editors are photographed in the new job's pass alone, so each of those pictures
            // is taken once.
            continue;
        }
        // The grab comes before the && so that an earlier failure does not skip it.
        ok = show.grabWindow(&window, QStringLiteral("reference-choice")) && ok;
        // Each editor with its set, scrolled to the tolerances.
        for (const auto& type : vltcore::ReportTypeNames) {
            const QString name = QString::fromLatin1(type.data(), qsizetype(type.size()));
            ui->comboBoxReportTemplate->setCurrentText(name);
            // Scrolled after the type is chosen, and again for each type, as the choice may alter
            // the page's layout.
            ui->scrollArea->ensureWidgetVisible(ui->groupBoxTolerances);
            ok = show.grabWindow(&window, QStringLiteral("editor-") + name) && ok;
        }
        // The loop leaves the last type selected, so one type is set again before the set with the
        // average of 1000.0 is chosen.
        ui->comboBoxReportTemplate->setCurrentText(QStringLiteral("QUENVARI_VLT"));
        ui->cbToleranceSet->setCurrentText(QStringLiteral("Unset average.xml"));
        ui->scrollArea->ensureWidgetVisible(ui->groupBoxTolerances);
        ok = show.grabWindow(&window, QStringLiteral("editor-value-too-large")) && ok;
    }
    return ok ? 0 : 1;
}
