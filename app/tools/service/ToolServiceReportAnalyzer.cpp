/*
 * Checks a chosen report against reference rows and shows the result as coloured labels in a
 * table. startCheck() clears the last result and asks for the reference file; refresh() parses it,
 * loads the configuration entries, copies their values into the rows as targets and passes on to
 * analyzeSelectedReport(), which reads the report and fills the table. The pending flag, the two
 * paths and the two optional lists carry the state between these calls. Export works from the
 * labels in the table, not from the parsed data.
 */
#include "tools/ToolServiceReportAnalyzer.h"

#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "tools/DQTarget.h"
#include "tools/ServiceReportWorkbook.h"
#include "ui_ToolServiceReportAnalyzer.h"
#include "web/WebAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QProgressDialog>
#include <QSaveFile>

#include <limits>

namespace {

const QString CellStyle = QStringLiteral("background-origin: content;");

// The numbers are the verdicts of DQTarget::checkValue() as fillCheckTable() counts them: 2 is an
// error (red), 1 a warning (yellow), and any other value passes as correct (green).
QString verdictColourOf(int verdict)
{
    switch (verdict) {
    case 2: return QStringLiteral("rgb(255, 160, 160)");
    case 1: return QStringLiteral("rgb(255, 243, 159)");
    default: return QStringLiteral("rgb(202, 244, 215)");
    }
}

} // namespace

ToolServiceReportAnalyzer::ToolServiceReportAnalyzer(ServiceToolLinks links, QWidget* parent)
    : ToolPage(parent)
    , links(std::move(links))
    , ui(std::make_unique<Ui::UI_ToolsStep_ServiceReport>())
{
    ui->setupUi(this);
    FillFilesComboBox();
    QTableWidget* table = ui->tableWidgetInstrumentSpecificCheck;
    const int widths[] = {150, 120, 260, 275};
    for (int c = 0; c < 4; ++c)
        table->setColumnWidth(c, widths[c]);
    // The last column takes whatever width is left, so the 275 set for it above is only a starting
    // value.
    table->horizontalHeader()->setStretchLastSection(true);
    connect(ui->pushButtonCancel, &QAbstractButton::clicked, this, &ToolServiceReportAnalyzer::cancelWizard);
    connect(ui->pushButtonGetInstrReferenceFile, &QAbstractButton::clicked, this,
            &ToolServiceReportAnalyzer::startCheck);
    connect(ui->exportButton, &QAbstractButton::clicked, this, &ToolServiceReportAnalyzer::exportData);
    ui->groupBox->hide();
    // Has to follow FillFilesComboBox(), since the count is zero until the list has been filled.
    ui->pushButtonGetInstrReferenceFile->setEnabled(ui->comboBoxServiceReportFiles->count() > 0);
}

ToolServiceReportAnalyzer::~ToolServiceReportAnalyzer() = default;

void ToolServiceReportAnalyzer::tell(const QString& text)
{
    PromptService::information(this, tr("Tessora"), text);
}

void ToolServiceReportAnalyzer::cancelWizard()
{
    emit cancelPressed();
}

void ToolServiceReportAnalyzer::FillFilesComboBox()
{
    QComboBox* list = ui->comboBoxServiceReportFiles;
    list->clear();
    const QDir folder(Utils::GetServiceReportFolder());
    if (!folder.exists()) {
        writeErrorLog(QStringLiteral("Error: ToolsWizard::FillFilesComboBox"));
        return;
    }
    // The filter ignores case, so a report ending in .TXT is listed too.
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    // The list shows the name without its last extension, while the full path travels as item data
    // and is what analyzeSelectedReport() opens. A file unit.2.txt is shown as unit.2.
    for (const QFileInfo& file : files)
        list->addItem(file.completeBaseName(), file.absoluteFilePath());
}

void ToolServiceReportAnalyzer::startCheck()
{
    checkPending = true;
    referencePath.clear();
    configurationPath.clear();
    // A check that stopped half way, for instance for want of a configuration file, leaves its
    // parsed rows behind. Dropping them makes refresh() read the files again instead of mixing in
    // old targets.
    referenceRows.reset();
    configurationEntries.reset();
    // A new analysis shows nothing of the one before.
    ui->tableWidgetInstrumentSpecificCheck->clearContents();
    ui->tableWidgetInstrumentSpecificCheck->setRowCount(0);

    // A link that was not handed in counts as a model without a reference file.
    referencePath = links.referenceFile ? links.referenceFile() : QString();
    // A model without a reference file, or no download to wait for: the check runs at once on
    // what is there, so it never waits for a refresh that will not come.
    if (referencePath.isEmpty()) {
        checkPending = false;
        tell(tr("No reference file found."));
        return;
    }
    // No download can come while the maker's server cannot be asked: go on with the local files.
    if (!WebAccess::makerServerUnavailableText().isEmpty())
        refresh();
}

void ToolServiceReportAnalyzer::tellMissing(const QString& text)
{
    // A file the server would have brought: say why it did not.
    const QString why = WebAccess::makerServerUnavailableText();
    tell(why.isEmpty() ? text : text + QLatin1Char('\n') + why);
}

void ToolServiceReportAnalyzer::refresh()
{
    if (!checkPending)
        return;
    checkPending = false;
    if (!referenceRows) {
        if (!QFileInfo::exists(referencePath)) {
            tellMissing(tr("No reference file found."));
            return;
        }
        referenceRows = CSVParser(referencePath).parse();
        // Starts as false so that a link that was not handed in, which gives an empty path, ends
        // in the message about the missing configuration file below.
        bool found = false;
        configurationPath = links.configurationFile ? links.configurationFile(&found, false) : QString();
        if (!found && !configurationPath.isEmpty()) {
            // Its download has been requested; without the maker's server none will come.
            if (WebAccess::makerServerUnavailableText().isEmpty())
                return;
            // With no download to come, the emptied path leads the next block to report the
            // configuration file as missing.
            configurationPath.clear();
        }
    }
    if (!configurationEntries) {
        if (configurationPath.isEmpty()) {
            tellMissing(tr("No instrument configuration file found."));
            return;
        }
        if (QFileInfo::exists(configurationPath))
            configurationEntries = LoadInstrumentSpecific(configurationPath);
    }
    if (!referenceRows || !configurationEntries)
        return;
    // The first entry that matches gives the row its target, and the break keeps a later match
    // from replacing it. A row that matches nothing keeps whatever the parser put in it.
    for (ReferenceRow& row : *referenceRows)
        for (const ReportEntry& entry : *configurationEntries)
            if (row.matches(entry.name)) {
                row.target = entry.value;
                row.hasTarget = true;
                break;
            }
    analyzeSelectedReport();
}

void ToolServiceReportAnalyzer::analyzeSelectedReport()
{
    // With an empty list the current data is an invalid variant, which also turns into an empty
    // string, so one test covers both cases.
    const QString reportPath = ui->comboBoxServiceReportFiles->currentData().toString();
    if (reportPath.isEmpty()) {
        tell(tr("No service report file selected."));
        return;
    }
    const std::optional<QList<ReportEntry>> entries = LoadInstrumentSpecific(reportPath);
    // Shown even when the report could not be read: the user has had the message by then, and the
    // table stays as it was.
    ui->groupBox->show();
    if (entries && referenceRows)
        fillCheckTable(*referenceRows, *entries);
    // The rows now carry the targets of this check, so they are not kept for another one; the next
    // check parses both files afresh.
    referenceRows.reset();
    configurationEntries.reset();
}

std::optional<QList<ReportEntry>> ToolServiceReportAnalyzer::LoadInstrumentSpecific(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString message = tr("The Instrument configuration file %1 cannot be opened.").arg(path);
        writeLog(QStringLiteral("Error: ToolServiceReportAnalyzer::LoadInstrumentSpecific - %1").arg(message),
                 ErrorLogKind);
        tell(message);
        return std::nullopt;
    }
    // Bytes that are not valid UTF-8 become replacement characters and do not make the load fail.
    return parseReportText(QString::fromUtf8(file.readAll()));
}

// Cells are label widgets rather than table items, so text has to be read back through
// cellWidget(), as rowTexts() does. The table owns the label and deletes the one it replaces.
// Without a colour the text is centred; with one it is a verdict, set to the left, wrapped and
// tinted.
void ToolServiceReportAnalyzer::setCell(int row, int column, const QString& text, const QString& colour)
{
    auto* label = new QLabel(text);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (colour.isEmpty()) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(CellStyle);
    } else {
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("background-origin: content; background-color: ") + colour);
        // Kept beside the style sheet so that verdictColour() can return the colour without taking
        // the style text apart.
        label->setProperty("verdictColour", colour);
    }
    ui->tableWidgetInstrumentSpecificCheck->setCellWidget(row, column, label);
}

void ToolServiceReportAnalyzer::fillCheckTable(const QList<ReferenceRow>& rows, const QList<ReportEntry>& entries)
{
    QTableWidget* table = ui->tableWidgetInstrumentSpecificCheck;
    table->clearContents();
    table->setColumnCount(4);
    table->setRowCount(static_cast<int>(rows.size()));

    // Multiplied in 64 bits and then capped, because the dialog's range is an int: 50,000 rows
    // against 50,000 entries make 2,500,000,000 comparisons, more than the 2,147,483,647 an int
    // can hold.
    const qint64 comparisons = qint64(rows.size()) * qint64(entries.size());
    const int maximum = static_cast<int>(std::min<qint64>(comparisons, std::numeric_limits<int>::max()));
    QProgressDialog progress(tr("Please wait..."), tr("Abort"), 0, maximum, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setAutoClose(true);
    progress.setFixedSize(180, 75);
    progress.setStyleSheet(Constants::ToolButtonStyle);

    // Only rows with a matching entry are counted. If 3 of 10 reference rows find no entry, the
    // three totals add up to 7.
    int ok = 0, warnings = 0, errors = 0;
    qint64 done = 0;
    for (int r = 0; r < rows.size(); ++r) {
        const ReferenceRow& row = rows[r];
        const ReportEntry* found = nullptr;
        for (const ReportEntry& entry : entries) {
            if (progress.wasCanceled())
                break;
            ++done;
            // On a modal dialog setValue() also processes events, which lets a click on Abort get
            // through but costs time, so it is called on each 64th comparison only.
            if (done % 64 == 0)
                progress.setValue(static_cast<int>(std::min<qint64>(done, maximum)));
            if (row.matches(entry.name)) {
                found = &entry;
                break;
            }
        }
        // Without an entry there is nothing to judge: the row shows its reference name, and the
        // verdict and description cells stay empty.
        if (!found) {
            setCell(r, 0, row.name);
            if (row.hasTarget)
                setCell(r, 1, tr("Not available"));
            continue;
        }
        setCell(r, 0, found->name);
        if (row.hasTarget)
            setCell(r, 1, found->value);
        QString message;
        const int verdict = DQTarget::checkValue(row, found->value, message);
        setCell(r, 2, message, verdictColourOf(verdict));
        (verdict == 2 ? errors : verdict == 1 ? warnings : ok) += 1;
        setCell(r, 3, row.description);
    }
    // Long verdicts wrap onto a second line rather than lose their range.
    table->resizeRowsToContents();
    ui->labelInstrOKNo->setText(QString::number(ok));
    ui->labelInstrWarningsNo->setText(QString::number(warnings));
    ui->labelInstrErrorsNo->setText(QString::number(errors));
    // A match ends the search for its row early, so the count often stays below the maximum: 10
    // rows against 100 entries, each matched at once, make 10 comparisons of 1000. Setting the
    // maximum here is what closes the dialog.
    progress.setValue(maximum);
}

QStringList ToolServiceReportAnalyzer::rowTexts(int row) const
{
    QStringList texts;
    for (int c = 0; c < 4; ++c) {
        // A missing label still adds an empty text, so the list keeps its four places and the
        // later columns do not move to the left in the export.
        const auto* label = qobject_cast<QLabel*>(ui->tableWidgetInstrumentSpecificCheck->cellWidget(row, c));
        texts << (label ? label->text() : QString());
    }
    return texts;
}

QString ToolServiceReportAnalyzer::verdictColour(int row) const
{
    const QWidget* cell = ui->tableWidgetInstrumentSpecificCheck->cellWidget(row, 2);
    return cell ? cell->property("verdictColour").toString() : QString();
}

void ToolServiceReportAnalyzer::exportData()
{
    const QString path = PromptService::getSaveFileName(
        {this, tr("Save File"), Utils::GetServiceReportFolder(), tr("Excel xml files (*.xml)")});
    if (path.isEmpty())
        return;
    QList<QStringList> rows;
    for (int r = 0; r < ui->tableWidgetInstrumentSpecificCheck->rowCount(); ++r)
        rows << rowTexts(r);
    const QByteArray bytes = serviceReportWorkbook(rows);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), which is
    // reached only after a complete write. If one of the three steps fails, a file already at that
    // path keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        writeLog(QStringLiteral("Error: ToolServiceReportAnalyzer::exportData - cannot write ") + path, ErrorLogKind);
        PromptService::critical(this, tr("Tessora"), tr("The file %1 cannot be written.").arg(path));
    }
}
