// Shows the main window on its tools page at 1366x768, for screenshots: easy mode, advanced mode,
// a tool that is not in this build, a loaded measurement on the load-measurements page and the
// statistics page with a result. A second argument "de" runs under a German locale.
#include "app/chart/ShowProgram.h"

#include "foundation/CommandLine.h"
#include "foundation/Constants.h"
#include "evaluation/TargetUtil.h"
#include "foundation/RecordText.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/Tessora.h"
#include "tools/LoadMeasurementsPage.h"
#include "tools/StatisticsPage.h"
#include "tools/ToolRegistry.h"
#include "tools/ToolsWizard.h"
#include "wizard/WizardSteps.h"

#include "kandrel/target.h"

#include <QFile>
#include <QLocale>

namespace {

// A measured chart of two pages of 12 x 8 patches over a CMYK reference, stored as Chart.bin; and
// a CGATS file of RGB and Lab values with repeated patches.
QString writeMeasurement()
{
    const QString references = Utils::GetReferencesFolder(Utils::ChartKind);
    QByteArray reference = "CGATS.17\nNUMBER_OF_FIELDS 6\nBEGIN_DATA_FORMAT\nSAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\n"
                           "END_DATA_FORMAT\nNUMBER_OF_SETS 192\nBEGIN_DATA\n";
    // Counts through 4 x 4 x 4 x 3 = 192 ink combinations, cyan fastest and black slowest. For i =
    // 100 the row is P101 with C 0, M 33, Y 66 and K 40.
    for (int i = 0; i < 192; ++i)
        reference += QByteArray::number(i + 1) + "\tP" + QByteArray::number(i + 1) + '\t' + QByteArray::number(i % 4 * 33)
                     + '\t' + QByteArray::number(i / 4 % 4 * 33) + '\t' + QByteArray::number(i / 16 % 4 * 33) + '\t'
                     + QByteArray::number(i / 64 * 40) + '\n';
    QFile file(references + QStringLiteral("/press.txt"));
    // The empty path is noticed in main, which then ends with 1.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(reference + "END_DATA\n");
    // Closed so that the reference is completely on disk before the measurement naming it is
    // saved.
    file.close();

    ZudiruvTarget record{};
    Zudiruv_ParseFile(&record, nullptr);
    record.Patches_X = 12;
    record.Patches_Y = 8;
    record.Number_of_Pages = 2;
    // Has to agree with the lines above: 12 x 8 patches on 2 pages make 192.
    record.Number_of_Patches = 192;
    // The sizes are set before this call, and Row_Table is filled only after it.
    Zudiruv_InitTarget(&record);
    for (int line = 0; line < 16; ++line)
        for (int column = 0; column < 12; ++column) {
            const int i = line * 12 + column;
            ZudiruvData& patch = record.Row_Table[line][column];
            patch.Measured = 1;
            // The same ink steps as fractions, turned into plausible colours by a simple formula.
            // For i = 100 they are 0, 0.33, 0.66 and 0.4, and L becomes 95 - 16 - 4.95 = 74.05.
            const double c = i % 4 * 0.33, m = i / 4 % 4 * 0.33, y = i / 16 % 4 * 0.33, k = i / 64 * 0.4;
            patch.Lab_L = 95 - 40 * k - 15 * (c + m + y) / 3;
            patch.Lab_a = -35 * c + 70 * m - 5 * y;
            patch.Lab_b = -45 * c - 5 * m + 85 * y;
        }
    Utils::WriteRecordText(record.Reference_File_Name, QStringLiteral("References/press.txt"));
    Utils::WriteRecordText(record.File_Format, QStringLiteral("QUENVARI - Horizontal (default)"));
    const QString folder = Utils::GetChartFolder() + QStringLiteral("/Measurements");
    const bool saved = TargetUtil::saveMeasurement(folder, QStringLiteral("Chart"), QStringLiteral("bin"), &record);
    // Freed whether or not saving worked; the outcome is kept in saved for the return value.
    Zudiruv_FreeTarget(&record);

    // White, black and red each occur twice with slightly different Lab values, which gives the
    // statistics page differences to show.
    QFile repeated(folder + QStringLiteral("/Press run.txt"));
    if (repeated.open(QIODevice::WriteOnly))
        repeated.write("CGATS.17\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\nSAMPLE_ID RGB_R RGB_G RGB_B LAB_L LAB_A LAB_B\n"
                       "END_DATA_FORMAT\nNUMBER_OF_SETS 6\nBEGIN_DATA\n1 255 255 255 96 0 0\n2 0 0 0 10 0 0\n"
                       "3 255 255 255 96.4 0.2 0\n4 0 0 0 10.5 0 0.3\n5 255 0 0 54 80 67\n6 255 0 0 53.2 79 66\nEND_DATA\n");
    return saved ? folder + QStringLiteral("/Chart.bin") : QString();
}

} // namespace

// Returns 2 if the program cannot be used, 1 if a page or the measurement is missing or any
// screenshot failed, and 0 otherwise.
int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    // The argument's text goes only into the picture names, as in tools-easy-de; any second
    // argument that is not empty selects the German locale.
    const QString suffix = argc > 2 ? QStringLiteral("-") + QString::fromLatin1(argv[2]) : QString();
    // Set before the window is created, so that widgets built later start with this locale.
    if (!suffix.isEmpty())
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Settings::setValue(Settings::ScreenshotViewer, true);
    std::unique_ptr<Tessora> window = createMainWindow(CommandLine{});
    prepareMainWindowData(window.get());
    window->setGeometry(0, 0, 1366, 768);
    window->show();
    emit window->ui.buttonTools->pressed();
    const QSize screen(1366, 768);
    bool ok = program.grabScreen(QStringLiteral("tools-easy") + suffix, screen);
    window->ui.pushButtonAdvanced->click();
    // The grab stands left of && ok, so it is still taken after an earlier one has failed.
    ok = program.grabScreen(QStringLiteral("tools-advanced") + suffix, screen) && ok;
    auto* tools = qobject_cast<ToolsWizard*>(window->page(Constants::ToolsWizardKey));
    if (!tools)
        return 1;
    tools->serviceMeasurementAnalyzer();
    // Finishes the page change, as otherwise the picture could show two pages halfway through the
    // slide.
    tools->stepStack()->finishSlide();
    ok = program.grabScreen(QStringLiteral("tools-not-available") + suffix, screen) && ok;
    // Leaves the tool before the next one is opened from the same page.
    tools->cancelWizard();

    // Written before the statistics page is opened further down, so that its list already contains
    // the repeated patches.
    const QString measurement = writeMeasurement();
    // The path is captured by value, and the file dialog is answered with it when loadMeasurement
    // asks.
    PromptService::setFileAnswerer([measurement](const PromptService::FileRequest&) { return measurement; });
    tools->measurementsSelected();
    auto* load = qobject_cast<LoadMeasurementsPage*>(tools->openTool(ToolKind::LoadMeasurements));
    if (!load || measurement.isEmpty())
        return 1;
    load->loadMeasurement();
    tools->stepStack()->finishSlide();
    ok = program.grabScreen(QStringLiteral("tools-load-measurements") + suffix, screen) && ok;
    tools->cancelWizard();

    tools->showStatistics();
    auto* statistics = qobject_cast<StatisticsPage*>(tools->openTool(ToolKind::Statistics));
    if (!statistics)
        return 1;
    // Of the two files written above only Press run.txt has the ending that the page lists, so no
    // choice is made here.
    statistics->showStatisticsForSelectedFile();
    tools->stepStack()->finishSlide();
    ok = program.grabScreen(QStringLiteral("tools-statistics") + suffix, screen) && ok;
    return ok ? 0 : 1;
}
