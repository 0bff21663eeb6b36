// The service report analyzer: checks a report of the ServiceReport folder against the maker's
// reference values for the connected model, with the instrument's own targets from its
// configuration file, in a table coloured by verdict; the table exports as an Excel 2003 sheet.
#pragma once

#include "tools/CSVParser.h"
#include "tools/ReportEntry.h"
#include "tools/ServiceToolLinks.h"
#include "tools/ToolPage.h"

#include <memory>
#include <optional>

namespace Ui {
class UI_ToolsStep_ServiceReport;
}

class ToolServiceReportAnalyzer : public ToolPage {
    Q_OBJECT
public:
    explicit ToolServiceReportAnalyzer(ServiceToolLinks links, QWidget* parent = nullptr);
    ~ToolServiceReportAnalyzer() override;

    // Runs a pending check; the tools page calls it after each configuration download.
    void refresh() override;

    void FillFilesComboBox();
    // The entries of a report or configuration file; none (with a message) when it cannot be read.
    std::optional<QList<ReportEntry>> LoadInstrumentSpecific(const QString& path);
    void analyzeSelectedReport();
    void fillCheckTable(const QList<ReferenceRow>& rows, const QList<ReportEntry>& entries);

    Ui::UI_ToolsStep_ServiceReport& form() const { return *ui; }
    // The texts of a table row's four cells (empty where a cell has no label).
    QStringList rowTexts(int row) const;
    // The background colour of a row's verdict cell, empty without one.
    QString verdictColour(int row) const;

public slots:
    void cancelWizard();
    void startCheck();
    void exportData();

private:
    void tell(const QString& text);
    void tellMissing(const QString& text);
    void setCell(int row, int column, const QString& text, const QString& colour = QString());

    ServiceToolLinks links;
    std::unique_ptr<Ui::UI_ToolsStep_ServiceReport> ui;
    QString referencePath;
    QString configurationPath;
    std::optional<QList<ReferenceRow>> referenceRows;
    std::optional<QList<ReportEntry>> configurationEntries;
    bool checkPending = false;
};
