// "Export Chart": the chosen chart's printable files copied into a folder the user picks.
#include "chart/definition/GStepChartDefinition.h"

#include "ui_GStepChartDefinition.h"

#include "chart/definition/Chart.h"
#include "chart/definition/ChartPageText.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "wizard/GBaseWizard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kExportLogLine = QStringLiteral("Error: ChartWizard::templateSett_saveChart");

// Chart definitions may come from elsewhere: a listed file is a plain name in the Targets folder,
// never a path that could reach out of it or out of the chosen folder.
bool plainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// The copy is written under a temporary name and renamed into place once complete, so a failed
// copy leaves the earlier file of that name as it was.
bool copyInto(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 16);
        if (block.isEmpty() || out.write(block) != block.size()) {
            out.cancelWriting();
            break;
        }
    }
    return in.error() == QFileDevice::NoError && out.commit();
}

} // namespace

QString GStepChartDefinition::exportSourceFolder() const
{
    const int kind = wizard && wizard->jobKind != 0 ? wizard->jobKind : Utils::ChartKind;
    return Utils::GetTargetsFolder(kind);
}

bool GStepChartDefinition::chartFilesPresent(const Chart* chart) const
{
    if (!chart)
        return false;
    const QString folder = exportSourceFolder();
    for (const QString& name : chart->filename)
        if (plainFileName(name) && QFileInfo(folder + QLatin1Char('/') + name).isFile())
            return true;
    return false;
}

void GStepChartDefinition::TemplateSettSaveChart()
{
    try {
        const int index = ui->comboBoxSelectChart->currentIndex();
        if (index == 0)
            return;
        const QString target = PromptService::getExistingDirectory(
            {nullptr, tr("Select save location"), QString(), QString(), PromptService::FileDialog::Directory});
        if (target.isEmpty())
            return;
        const Chart* chart = chartOfItem(index);
        if (!chart)
            return;
        const QString source = exportSourceFolder();
        for (const QString& name : chart->filename) {
            const bool copied = plainFileName(name) && copyInto(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
            if (!copied) {
                writeLog(kExportLogLine + QStringLiteral(": cannot export ") + name, ErrorLogKind);
                PromptService::warning(nullptr, chartsWizardTitle(),
                    tr("The chart file %1 could not be exported to %2.").arg(name, QDir::toNativeSeparators(target)));
                return;
            }
        }
        PromptService::information(nullptr, chartsWizardTitle(), tr("Save target(s) success."));
    } catch (...) {
        writeLog(kExportLogLine, ErrorLogKind);
    }
}
