// Shows the output-control wizard under an X server and saves a screenshot of each scene: the job
// list with its printer column, the breadcrumb in every mode, and the chart-definition page.
// Usage: VltPagesShow <output folder>. HOME must be an empty folder. The program's translators are
// installed as at start-up, so LC_ALL picks the language.
#include "../chart/ShowProgram.h"
#include "../wizard/HostWizard.h"

#include "vlt/GStepJobListVLT.h"
#include "vlt/GStepVLTChartDefinition.h"
#include "vlt/GVLTWizard.h"

#include "chart/definition/ChartCollection.h"
#include "foundation/Language.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GPrinterButton.h"

#include "ui_GStepChartDefinition.h"

#include "kandrel/library.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QTranslator>

namespace {

// Returns true only when the file opened and took all the bytes. WriteOnly truncates, so a file
// left by an earlier run is replaced and not appended to.
bool write(const QString& path, const QByteArray& bytes)
{
    // QFile::open creates no folders, so the parent folder has to exist before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Fills the empty HOME with five stored jobs spread over three printers and one chart description.
// It has to run before the wizards and the chart collection below are set up, since they are to
// show these files.
void putJobs()
{
    const QString folder = Utils::GetTemplateFolder(Utils::VltKind);
    QDir().mkpath(folder);
    // The printer is given apart from the name and not cut out of it; only the media is derived
    // from the name.
    const struct {
        const char* name;
        const char* printer;
    } jobs[] = {
        {"Offset XL_Coated", "Offset XL"},
        {"Offset XL_Uncoated", "Offset XL"},
        {"Offset XL_Newsprint", "Offset XL"},
        {"Inkjet 9000_Proof paper", "Inkjet 9000"},
        {"Digital press_Gloss 170", "Digital press"},
    };
    for (const auto& row : jobs) {
        // A fresh Job in each pass, so no value of the previous row carries over into the next
        // file.
        Job job(folder);
        job.name = QString::fromUtf8(row.name);
        job.kind = Utils::VltKind;
        job.createDefaultTarget();
        job.setValue(QStringLiteral("VLTPrinter"), QString::fromUtf8(row.printer));
        // Everything after the first underscore is the media: "Inkjet 9000_Proof paper" gives
        // "Proof paper".
        job.setValue(QStringLiteral("VLTMedia"), job.name.section(QLatin1Char('_'), 1));
        job.save();
    }
    // The figures have to agree with each other: 42 x 2 patches make the 84 given, and at 6000 a
    // patch they take 252000 x 12000, which fits the target size of 260000 x 14000. The file's
    // base name is the text main looks up in the chart box.
    write(Utils::GetTargetsFolder(Utils::VltKind) + QStringLiteral("/Control strip.xml"),
        "<settings><patchesx>42</patchesx><patchesy>2</patchesy><numberofpatches>84</numberofpatches>"
        "<targetsize.x>260000</targetsize.x><targetsize.y>14000</targetsize.y><patchsizex>6000</patchsizex>"
        "<patchsizey>6000</patchsizey><deviceqmx>1</deviceqmx></settings>");
}

// Gives null when the first step is no folder view or its local list is of another class, so
// callers have to test the result before using it.
GStepJobListVLT* jobListOf(GVLTWizard* wizard)
{
    auto* view = dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0));
    return view ? qobject_cast<GStepJobListVLT*>(view->localJobList()) : nullptr;
}

// The breadcrumb as the main window shows it, one row per mode, with the mode's name before it.
QImage breadcrumbRows(const QList<QPair<QString, QImage>>& rows)
{
    // The sheet's size has to be known before painting, so the rows are run through twice. Two
    // images 30 pixels high need 2 x (30 + 8) = 76 pixels of height.
    int width = 0, height = 0;
    for (const auto& row : rows) {
        // 260 pixels are kept for the name; its rectangle runs from 4 to 254, so it ends before
        // the image starts.
        width = std::max(width, row.second.width() + 260);
        height += row.second.height() + 8;
    }
    QImage sheet(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the gaps between the rows are not painted by the loop
    // below.
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    int y = 0;
    for (const auto& row : rows) {
        painter.drawText(QRect(4, y, 250, row.second.height()), Qt::AlignVCenter, row.first);
        painter.drawImage(260, y, row.second);
        y += row.second.height() + 8;
    }
    return sheet;
}

} // namespace

// Exit code 2 means that the program could not be set up from its arguments, 1 that at least one
// picture failed, and 0 that all were saved.
int main(int argc, char** argv)
{
    ShowProgram show(argc, argv);
    if (!show.usable())
        return 2;
    QTranslator qtTranslator, programTranslator;
    // Installed before any widget is built, because texts are translated as widgets are
    // constructed. A QTranslator leaves the application when it is destroyed, so both live as long
    // as main.
    setupTranslators(qtTranslator, programTranslator);
    Zudiruv_InitLibrary_d(1);
    putJobs();
    bool ok = true;

    // The job list: three printers, one chosen with its arrow, and its jobs.
    for (bool commandLine : {false, true}) {
        TestMainWindow window;
        // Set before the wizard is constructed on this window, so the mode already holds when the
        // wizard first looks at it.
        window.commandLine = commandLine;
        window.resize(1280, 800);
        window.move(0, 0);
        auto* wizard = new GVLTWizard(&window);
        window.stack->addWidget(wizard);
        window.stack->setCurrentWidget(wizard);
        window.show();
        wizard->enterPage();
        GStepJobListVLT* list = jobListOf(wizard);
        // The command-line pass is photographed as it opens. If there is no button for the
        // printer, value() gives null and the picture is taken with nothing chosen.
        if (!commandLine && list)
            if (GPrinterButton* printer = list->printerButtons.value(QStringLiteral("Offset XL")))
                printer->setChecked(true);
        // The grab stands left of the && so that it runs even after an earlier failure: one bad
        // picture fails the run but does not hold back the rest.
        ok = show.grabWindow(&window, commandLine ? QStringLiteral("joblist-command-line")
                                                  : QStringLiteral("joblist-printer-chosen")) && ok;
        // Taken in the same window after the choice is cleared, so it also shows that the list
        // comes back from one printer to all.
        if (!commandLine && list) {
            list->clearPrinterSelection();
            ok = show.grabWindow(&window, QStringLiteral("joblist-all-printers")) && ok;
        }
    }

    // The breadcrumb in each mode, as the mask table says.
    {
        QList<QPair<QString, QImage>> rows;
        const struct {
            const char* name;
            bool commandLine, easy, job, oneClick;
        } modes[] = {
            {"new job, easy", false, true, false, false},
            {"new job, advanced", false, false, false, false},
            {"stored job, easy", false, true, true, false},
            {"stored job, advanced", false, false, true, false},
            {"one-click run", false, true, true, true},
            {"command line, stored, easy", true, true, true, false},
            {"command line, stored, advanced", true, false, true, false},
        };
        for (const auto& mode : modes) {
            TestMainWindow window;
            window.commandLine = mode.commandLine;
            window.easy = mode.easy;
            // Keeps the breadcrumb one low strip, so the seven rows stack into a compact sheet.
            window.list->setMaximumHeight(28);
            window.resize(1500, 200);
            auto* wizard = new GVLTWizard(&window);
            window.stack->addWidget(wizard);
            window.show();
            // The state a user would reach by working through the pages is set directly. Both
            // flags have to be set before buildStepList, which makes the list from them.
            wizard->jobSelected = mode.job;
            wizard->oneClickRun = mode.oneClick;
            wizard->buildStepList();
            // Lets pending layout and paint events run, so the grab does not catch the list half
            // arranged.
            QCoreApplication::processEvents();
            rows.append({QString::fromLatin1(mode.name), window.list->grab().toImage()});
        }
        ok = breadcrumbRows(rows).save(show.file(QStringLiteral("breadcrumb-by-mode"))) && ok;
    }

    // The chart-definition page on a new job, with a chart chosen and described by hand.
    ChartCollection charts(Utils::VltKind);
    // Loaded once, after putJobs has written the control strip. Both passes hold only a pointer to
    // the collection, so it is declared outside the loop and outlives their windows.
    charts.reload();
    for (bool custom : {false, true}) {
        TestMainWindow window;
        window.resize(1100, 720);
        window.move(0, 0);
        // The connection is only claimed through these fields; no instrument is opened here.
        window.instrument.connectionExists = window.instrument.connected = true;
        window.instrument.modelName = QStringLiteral("Zudiruv QMX");
        GStepVLTChartDefinition* page = nullptr;
        // The callback hands the page out through the captured variable, so it has to have run
        // before enterStep is called below.
        auto* wizard = new HostWizard(&window, [&](GBaseWizard* w) {
            w->jobKind = Utils::VltKind;
            w->chartCollection = &charts;
            w->job = new Job(Utils::GetTemplateFolder(Utils::VltKind));
            w->job->createDefaultTarget();
            w->jobSelected = false;
            page = new GStepVLTChartDefinition(w);
            return page;
        });
        window.stack->addWidget(wizard);
        window.stack->setCurrentWidget(wizard);
        window.show();
        page->enterStep();
        QComboBox* box = page->form()->comboBoxSelectChart;
        // The custom pass takes the first entry whatever its text. The other searches by name;
        // findText gives -1 for a missing chart, which leaves the box without a choice.
        box->setCurrentIndex(custom ? 0 : box->findText(QStringLiteral("Control strip")));
        if (custom) {
            // Entered after the chart is chosen, so that the choice cannot overwrite them: 24 x 3
            // describes 72 patches.
            page->form()->spinBoxPatchesX->setValue(24);
            page->form()->spinBoxPatchesY->setValue(3);
            page->form()->chkDisableMeasWarningsOnDisplay->setChecked(true);
        }
        ok = show.grabWindow(&window, custom ? QStringLiteral("chart-definition-custom")
                                             : QStringLiteral("chart-definition-control-strip")) && ok;
    }
    return ok ? 0 : 1;
}
