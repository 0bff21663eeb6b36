/*
 * Fills a combo box with the text files of one folder and shows the scores of the selected one in
 * one of two group boxes. The folder starts at the chart measurements and changes only through the
 * browse dialog, after which the list must be refilled to match it. The scores are computed when
 * the user asks for them, and the kinds of values found in the file decide which box appears.
 */
#include "tools/StatisticsPage.h"

#include "evaluation/core/MScore.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>

namespace {

QString shown(double value)
{
    // Two decimals with a point in any locale: 1.236 becomes "1.24".
    return QString::asprintf("%.2f", value);
}

} // namespace

StatisticsPage::StatisticsPage(QWidget* parent)
    : ToolPage(parent)
{
    setObjectName(QStringLiteral("statisticsPage"));
    ui.setupUi(this);
    folder = Utils::GetChartFolder() + QStringLiteral("/Measurements");
    ui.groupBoxStatistics->hide();
    ui.groupBoxStatisticsLab->hide();
    connect(ui.pushButtonShowStatistics, &QPushButton::clicked, this, &StatisticsPage::showStatisticsForSelectedFile);
    connect(ui.pushButtonBrowse, &QPushButton::clicked, this, &StatisticsPage::showStatisticsBrowseFolder);
    FillFilesComboBox();
}

void StatisticsPage::FillFilesComboBox()
{
    ui.comboBoxFiles->clear();
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.txt")}, QDir::Files | QDir::Readable,
                                                           QDir::Name | QDir::IgnoreCase);
    // The full path travels as item data, because the visible name lacks the suffix and folder:
    // run.1.txt is shown as run.1.
    for (const QFileInfo& file : files)
        ui.comboBoxFiles->addItem(file.completeBaseName(), file.absoluteFilePath());
}

void StatisticsPage::showStatisticsBrowseFolder()
{
    const QString chosen = PromptService::getExistingDirectory(
        {nullptr, tr("Select measurement folder"), Utils::GetDataFolder(), QString(), PromptService::FileDialog::Directory});
    // A cancelled dialog keeps the present folder and list.
    if (chosen.isEmpty())
        return;
    folder = chosen;
    FillFilesComboBox();
}

void StatisticsPage::showStatisticsForSelectedFile()
{
    const QString path = ui.comboBoxFiles->currentData().toString();
    // An empty folder leaves no current item, so its data converts to an empty path and nothing is
    // computed.
    if (ui.comboBoxFiles->count() == 0 || path.isEmpty())
        return;
    const QString title = tr("Statistics: ") + ui.comboBoxFiles->currentText();
    MScoreResult result;
    computeMScore(&result, QFile::encodeName(path).constData());
    // Lab values alone select the smoothness scores. A file with RGB or CMYK values gets the
    // colour differences in the last branch, even if it holds Lab too. With none of the three,
    // both boxes are hidden, so earlier results do not stay beside the message.
    if (result.hasLab && !result.hasRGB && !result.hasCMYK) {
        ui.groupBoxStatisticsLab->setTitle(title);
        ui.groupBoxStatistics->hide();
        ui.groupBoxStatisticsLab->show();
        ui.labelMScoreValue->setText(shown(result.mScore));
        ui.labelMScore2kValue->setText(shown(result.mScore2k));
    } else if (!result.hasLab && !result.hasRGB && !result.hasCMYK) {
        ui.groupBoxStatistics->hide();
        ui.groupBoxStatisticsLab->hide();
        PromptService::information(nullptr, tr("Tessora"), tr("Invalid file."));
    } else {
        ui.groupBoxStatistics->setTitle(title);
        ui.groupBoxStatistics->show();
        ui.groupBoxStatisticsLab->hide();
        ui.labelDeltaEWhiteValue->setText(shown(result.dE_white));
        ui.labelDeltaEBlackValue->setText(shown(result.dE_black));
        ui.labelDeltaEColorValue->setText(shown(result.dE_color));
        ui.labelDeltaEAvgValue->setText(shown(result.dE_avg));
        ui.labelDeltaEMaxValue->setText(shown(result.dE_max));
    }
}
