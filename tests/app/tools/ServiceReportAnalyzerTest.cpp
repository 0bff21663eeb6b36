// The service report analyzer on a fixture report, reference file and configuration file: the
// merge of the instrument's own targets, the verdict colours and counts, a second analysis, the
// checks that never wait, and the export read back by xmllint and python3's ElementTree.
#include "../TestHome.h"

#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "tools/ToolServiceReportAnalyzer.h"
#include "ui_ToolServiceReportAnalyzer.h"

#include <QFile>
#include <QProcess>

namespace {

// Runs ToolServiceReportAnalyzer on files that SetUp copies into the test's own folders. The links
// hand back local paths instead of downloading, so a test decides what has arrived by leaving or
// removing the files. startCheck begins an analysis; with a download pending, the verdicts come
// only at refresh, which the tests call by hand. Results are read from the table's texts, the
// verdict colours below and the three counters, and the texts of the boxes shown collect in
// messages.
const QString Green = QStringLiteral("rgb(202, 244, 215)");
const QString Yellow = QStringLiteral("rgb(255, 243, 159)");
const QString Red = QStringLiteral("rgb(255, 160, 160)");

class ServiceReportAnalyzer : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return QMessageBox::Ok;
        });
        // A server the downloads would come from (the links stand in for them).
        Settings::setValue(Settings::WebMakerServer, QStringLiteral("server.example.com"));
        const QString fixtures = QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/servicereport/");
        reference = Utils::GetConfigFilesFolder() + QStringLiteral("/ServiceReportReference_ZudiruvQMXvq.csv");
        configuration = Utils::GetConfigFilesFolder() + QStringLiteral("/iniMN007030.txt");
        report = Utils::GetServiceReportFolder() + QStringLiteral("/Zudiruv_ServiceReport-2026121411000000.txt");
        // QFile::copy does not overwrite, so these also fail if a target file is already there.
        ASSERT_TRUE(QFile::copy(fixtures + "ServiceReportReference_ZudiruvQMXvq.csv", reference));
        ASSERT_TRUE(QFile::copy(fixtures + "iniMN007030.txt", configuration));
        ASSERT_TRUE(QFile::copy(fixtures + "report.txt", report));
        links.referenceFile = [this] { ++referenceRequests; return reference; };
        // Existence is looked up at each call, so removing the file later turns found to false
        // while the path stays the same.
        links.configurationFile = [this](bool* found, bool) {
            *found = QFile::exists(configuration);
            return configuration;
        };
    }
    void TearDown() override { PromptService::setAnswerer({}); }

    ServiceToolLinks links;
    QString reference, configuration, report;
    QStringList messages;
    int referenceRequests = 0;
};

struct Expected {
    QStringList texts; // cells 0 .. 2 ("" for none); cell 3 is the description
    // Empty for a row that gets no verdict.
    QString colour;
};

} // namespace

TEST_F(ServiceReportAnalyzer, ChecksTheReportWithTheInstrumentsTargets)
{
    ToolServiceReportAnalyzer analyzer(links);
    ASSERT_TRUE(analyzer.form().pushButtonGetInstrReferenceFile->isEnabled());
    ASSERT_EQ(analyzer.form().comboBoxServiceReportFiles->currentText(),
              QStringLiteral("Zudiruv_ServiceReport-2026121411000000"));
    analyzer.startCheck();
    EXPECT_EQ(analyzer.form().tableWidgetInstrumentSpecificCheck->rowCount(), 0) << "it waits for the download";
    analyzer.refresh();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
    ASSERT_FALSE(analyzer.form().groupBox->isHidden());

    // In the order of the table. The limits show in the texts: 1234 is over the warning limit 1200
    // and turns yellow, 112 ms is over the error limit 110 and turns red. The last two rows are
    // not judged and have no colour.
    const Expected expected[] = {
        {{"Model", "Zudiruv QMX Pvq", "OK"}, Green},
        {{"Operating hours", "1234", "Warning: value slightly out of range: [*,1200] (up)\n"}, Yellow},
        {{"Lamp hours", "567", "OK"}, Green}, // the configuration's 560, not the reference's 600
        {{"Reflection Integration time", "112 ms", "Error: value out of range [90.00,110.00] (up)\n"}, Red},
        {{"Wheel 1", "NOK", "Error: Value doesn't match to: 'OK'"}, Red},
        {{"Firmware", "", "OK"}, Green},
        {{"Humidity", "65", "Error: value out of range [*,60] (up)\n"}, Red},
        {{"Temperature", "22.5", "OK"}, Green}, // the configuration's 24,0 with margins 5
        {{"Sensing unit", "", ""}, QString()},   // "Sensing unit: a=b:c" names "Sensing unit: a"
        {{"Lost value", "Not available", ""}, QString()},
    };
    const int rows = analyzer.form().tableWidgetInstrumentSpecificCheck->rowCount();
    // Stops here on a difference, because the loop uses r as an index into expected.
    ASSERT_EQ(rows, int(std::size(expected)));
    for (int r = 0; r < rows; ++r) {
        EXPECT_EQ(analyzer.rowTexts(r).mid(0, 3), expected[r].texts) << r;
        EXPECT_EQ(analyzer.verdictColour(r), expected[r].colour) << r;
    }
    EXPECT_EQ(analyzer.rowTexts(4).value(3), QStringLiteral("Wheel position found"));
    // Only judged rows are counted: 4 + 1 + 3 = 8 of the 10 rows, without Sensing unit and Lost
    // value.
    EXPECT_EQ(analyzer.form().labelInstrOKNo->text(), QStringLiteral("4"));
    EXPECT_EQ(analyzer.form().labelInstrWarningsNo->text(), QStringLiteral("1"));
    EXPECT_EQ(analyzer.form().labelInstrErrorsNo->text(), QStringLiteral("3"));

    // A second analysis of another report shows only its own results.
    QFile second(Utils::GetServiceReportFolder() + QStringLiteral("/a-second.txt"));
    ASSERT_TRUE(second.open(QIODevice::WriteOnly));
    second.write("Model: Other\r\n");
    second.close();
    // The box was filled when the analyzer was built, so it has to be filled again to offer the
    // new file.
    analyzer.FillFilesComboBox();
    analyzer.form().comboBoxServiceReportFiles->setCurrentIndex(0);
    ASSERT_EQ(analyzer.form().comboBoxServiceReportFiles->currentText(), QStringLiteral("a-second"));
    analyzer.startCheck();
    analyzer.refresh();
    EXPECT_EQ(analyzer.rowTexts(0).mid(0, 3), (QStringList{"Model", "Other", "Error: Value doesn't match to: 'Zudiruv QMX Pvq'"}));
    // The other rows have no value in this report; a colour here would be left from the first
    // analysis.
    for (int r = 1; r < analyzer.form().tableWidgetInstrumentSpecificCheck->rowCount(); ++r)
        EXPECT_EQ(analyzer.verdictColour(r), QString()) << r;
    // The counters start again from 0: the 3 errors and 1 warning of the first report are gone.
    EXPECT_EQ(analyzer.form().labelInstrErrorsNo->text(), QStringLiteral("1"));
    EXPECT_EQ(analyzer.form().labelInstrWarningsNo->text(), QStringLiteral("0"));
}

// The blocks share the fixture and depend on their order: the configuration file, once removed,
// stays missing to the end. Each block builds a new analyzer after the links and settings are in
// place, and starts with messages empty, so that a size of 1 means one box from that block.
TEST_F(ServiceReportAnalyzer, ChecksThatNeverWait)
{
    // No model key: said at once.
    links.referenceFile = [] { return QString(); };
    {
        ToolServiceReportAnalyzer analyzer(links);
        analyzer.startCheck();
        EXPECT_EQ(messages, QStringList{"No reference file found."});
        messages.clear();
        analyzer.refresh();
        EXPECT_TRUE(messages.isEmpty()) << "nothing is left pending";
    }
    // Without the internet connection no download ends: the local files are checked at once.
    links.referenceFile = [this] { return reference; };
    Settings::setValue(Settings::InternetConnection, false);
    {
        ToolServiceReportAnalyzer analyzer(links);
        analyzer.startCheck();
        EXPECT_EQ(analyzer.form().tableWidgetInstrumentSpecificCheck->rowCount(), 10);
        EXPECT_TRUE(messages.isEmpty());
    }
    // Nor does a configuration file that is missing arrive then; the box says why.
    QFile::remove(configuration);
    {
        ToolServiceReportAnalyzer analyzer(links);
        analyzer.startCheck();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].startsWith("No instrument configuration file found.\nThe internet connection is switched off"))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(Utils::GetSettingsFilePath())) << "where it is switched";
    }
    // Switched on again, so that the next block tests the empty address and not the connection.
    Settings::setValue(Settings::InternetConnection, true);
    messages.clear();
    // Nor without an address for the maker's server: the box names the setting and its file.
    Settings::setValue(Settings::WebMakerServer, QString());
    {
        ToolServiceReportAnalyzer analyzer(links);
        analyzer.startCheck();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains("MakerServer") && messages[0].contains(Utils::GetSettingsFilePath()))
            << messages[0].toStdString();
    }
    messages.clear();
    Settings::setValue(Settings::WebMakerServer, QStringLiteral("server.example.com"));
    // A failed download of the reference file: the refresh says so.
    QFile::remove(reference);
    {
        ToolServiceReportAnalyzer analyzer(links);
        analyzer.startCheck();
        // The file is already gone, but a download may still bring it, so nothing is said before
        // the refresh.
        EXPECT_TRUE(messages.isEmpty());
        analyzer.refresh();
        EXPECT_EQ(messages, QStringList{"No reference file found."});
    }
}

TEST_F(ServiceReportAnalyzer, EmptyFolderDisablesAnalyze)
{
    // This is the fixture's only report, so the analyzer finds none to list.
    QFile::remove(report);
    ToolServiceReportAnalyzer analyzer(links);
    EXPECT_FALSE(analyzer.form().pushButtonGetInstrReferenceFile->isEnabled());
    EXPECT_TRUE(analyzer.form().groupBox->isHidden());
}

TEST_F(ServiceReportAnalyzer, ExportsAnExcel2003Sheet)
{
    ToolServiceReportAnalyzer analyzer(links);
    analyzer.startCheck();
    // startCheck alone would leave the table empty, so refresh comes before the export.
    analyzer.refresh();
    // The blank, the & and the angle brackets have to survive into the file name; the open below
    // uses the same path.
    const QString out = home.path() + QStringLiteral("/analysis & <check>.xml");
    PromptService::setFileAnswerer([&out](const PromptService::FileRequest& request) {
        EXPECT_EQ(request.filter, QStringLiteral("Excel xml files (*.xml)"));
        return out;
    });
    analyzer.exportData();
    // The answerer refers to the local out and must not outlive it.
    PromptService::setFileAnswerer({});
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("<?xml version=\"1.0\"?><Workbook "));
    // Without a schema this checks well-formedness only; execute returns the exit code, or a
    // negative number if the program does not start.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), out}), 0);
    // A failed assert ends python with a code other than 0 and the reason on stderr. On success it
    // prints the row count, then the cells of rows[1], the first row below the header. ElementTree
    // gives None as the text of an empty cell, hence the or.
    const char* script = R"(
import sys, xml.etree.ElementTree as ET
ss = "{urn:schemas-microsoft-com:office:spreadsheet}"
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == ss + "Workbook", root.tag
sheets = root.findall(ss + "Worksheet")
assert len(sheets) == 1 and sheets[0].get(ss + "Name") == "ServiceReportAnalyzer"
table = sheets[0].find(ss + "Table")
assert [c.get(ss + "Width") for c in table.findall(ss + "Column")] == ["100.00"] * 4
rows = table.findall(ss + "Row")
for row in rows:
    data = [c.find(ss + "Data") for c in row.findall(ss + "Cell")]
    assert len(data) == 4 and all(d.get(ss + "Type") == "String" for d in data)
print(len(rows))
print("|".join((c.find(ss + "Data").text or "") for c in rows[1].findall(ss + "Cell")))
)";
    QProcess python;
    python.start(QStringLiteral(TESSORA_PYTHON), {QStringLiteral("-c"), QString::fromUtf8(script), out});
    ASSERT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // value returns an empty string for a missing line, so short output fails the comparison
    // instead of stopping the program.
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    EXPECT_EQ(lines.value(0), QStringLiteral("11")) << "a header and ten rows";
    EXPECT_EQ(lines.value(1), QStringLiteral("Model|Zudiruv QMX Pvq|OK|Instrument model"));
}
