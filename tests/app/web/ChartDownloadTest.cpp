/*
 * Drives the ChartDownload dialog through its own widgets against a scripted WebStub and checks
 * what it shows, what it sends and which files it leaves on disk. A test scripts the stub's
 * answers first, then asks for the list, then selects a row, which also requests that chart's
 * details, and presses the button for the package. The fixture answers prompts at once and keeps
 * their texts in messages. Packages are built with zip or python and judged with unzip and find,
 * so the unpacking is not checked against itself.
 */
#include "WebTestHome.h"

#include "web/ChartDownload.h"
#include "web/WebServiceContext.h"

#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include "ui_ChartDownload.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace {

// Returns only the standard output. The exit code and standard error are not looked at, so callers
// check the outcome themselves, for example with QFile::exists(zip).
QString run(const QString& program, const QStringList& args, const QString& folder = {}, const QByteArray& input = {})
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, args);
    process.write(input);
    // Closing the channel gives the program end of file on its input. A program that reads until
    // then would otherwise sit there until the 60000 ms are over.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Creates missing parent folders, because QFile::open does not. The ASSERT ends only this helper,
// not the calling test, though the test is still marked as failed.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class ChartDownloadTest : public WebTestHome {
protected:
    void SetUp() override
    {
        WebTestHome::SetUp();
        // Prompt texts are recorded in order and answered with Ok, which lets a test assert both
        // how many prompts came and what they said.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages << m.text;
            return QMessageBox::Ok;
        });
    }
    // The answerer captured this fixture, which gtest destroys after the test, so it has to be
    // removed before the next test runs in the same process.
    void TearDown() override { PromptService::setAnswerer({}); }

    // The dialog of kind with its list asked for and arrived.
    std::unique_ptr<ChartDownload> openWithList(int kind, const QList<LocalChart>& local = {})
    {
        auto dialog = std::make_unique<ChartDownload>(local, kind);
        dialog->requestChartList();
        const int before = stub.requests().size();
        // The grown request count shows only that the server was asked; the emptied status label
        // shows that the dialog has dealt with the answer. EXPECT is used because gtest's ASSERT
        // macros need a function returning void, so a timeout is reported but the dialog is still
        // handed back.
        EXPECT_TRUE(waitFor([&] { return stub.requests().size() > before && dialog->form()->labelStatus->text().isEmpty(); }, 20000));
        return dialog;
    }

    // The package answer to "downloadchart", named by the Content-Disposition header.
    QJsonObject packageRule(const QString& zip, const QString& disposition) const
    {
        // Path and form action together tell this rule from listRule, which has the same path but
        // another action, so one script can hold both. The package is read from the file at zip,
        // so the archive is built before the rule is scripted.
        return QJsonObject{{QStringLiteral("path"), WebServiceContext::ChartsRepositoryPath},
            {QStringLiteral("form"), QJsonObject{{QStringLiteral("action"), QStringLiteral("downloadchart")}}},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("application/zip")},
                                            {QStringLiteral("Content-Disposition"), disposition}}},
            {QStringLiteral("body_file"), zip}};
    }

    QJsonObject listRule(const QString& list) const
    {
        return QJsonObject{{QStringLiteral("path"), WebServiceContext::ChartsRepositoryPath},
            {QStringLiteral("form"), QJsonObject{{QStringLiteral("action"), QStringLiteral("listcharts")}}},
            {QStringLiteral("body"), list}};
    }

    // Selects the row and presses "Get chart"; true once the package was handled.
    bool download(ChartDownload& dialog, int row = 0)
    {
        dialog.form()->tableWidgetCharts->selectRow(row);
        dialog.form()->pushButtonGetChart->click();
        // The enabled button marks the end of the attempt, whether it worked or not: tests of
        // failed downloads also expect true here. Success has to be read from result(),
        // chartsLeft() or the prompts.
        return waitFor([&] { return dialog.form()->pushButtonGetChart->isEnabled(); }, 20000);
    }

    QStringList messages;
};

// With no local charts all three are listed in this order, so row 0 is IT8, row 1 is ECI2002 and
// row 2 is ChartA. Tests that pick a row or expect chartsLeft() to be 3 depend on it.
const QString TwoNewCharts = QStringLiteral(
    "<response action=\"listcharts\">"
    "<chart name=\"IT8\" date=\"2024-05-01\" id=\"1\"/>"
    "<chart name=\"ECI2002\" date=\"2024-02-02\" id=\"2\"/>"
    "<chart name=\"ChartA\" date=\"2024-03-03\" id=\"3\"/>"
    "</response>");

} // namespace

TEST_F(ChartDownloadTest, TheListShowsOnlyChartsThatAreNewOrNewerOnline)
{
    stub.script({listRule(TwoNewCharts)});
    // IT8 is held with the same date, 2024-05-01, so it is not listed, and the name match ignores
    // case. ECI2002 is held from 2023-01-01, older than 2024-02-02 online, so it stays. ChartA is
    // not held at all. That leaves 2 of the 3 rows, in the answer's order.
    const QList<LocalChart> local = {{QStringLiteral("it8"), QDate(2024, 5, 1)}, {QStringLiteral("eci2002"), QDate(2023, 1, 1)}};
    auto dialog = openWithList(Utils::VltKind, local);
    QTableWidget* table = dialog->form()->tableWidgetCharts;
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("ECI2002"));
    // The id travels with the row as item data, since filtering breaks any link between position
    // and id: row 0 carries id 2 once IT8 is gone.
    EXPECT_EQ(table->item(0, 0)->data(ChartDownload::ChartIdRole).toString(), QStringLiteral("2"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("ChartA"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("2024-03-03"));
    EXPECT_EQ(tessora::test::WebStub::formOf(stub.requests().last()),
        (QStringList{QStringLiteral("action=listcharts"), QStringLiteral("ChartType=vlt")}));
}

TEST_F(ChartDownloadTest, TheSelectedChartsDetailsAreShownInArrivalOrder)
{
    // Sizes arrive in thousandths of a millimetre, so 6000 is shown as 6.00 mm. A device is listed
    // when its value is 1, which leaves out devicenox. Only pagesize.x is given, without its
    // partner, so the page size must keep its placeholder.
    const QString info = QStringLiteral(
        "<response action=\"chartinfo\">"
        "<v name=\"TargetVersion\" value=\"2.1\"/><v name=\"devicepivra\" value=\"1\"/><v name=\"deviceqmx\" value=\"1\"/>"
        "<v name=\"devicenox\" value=\"0\"/><v name=\"patchsizex\" value=\"6000\"/><v name=\"patchsizey\" value=\"6000\"/>"
        "<v name=\"numberofpatches\" value=\"1617\"/><v name=\"numberofpages\" value=\"2\"/>"
        "<v name=\"pagesize.x\" value=\"210000\"/><v name=\"comment\" value=\"For coated paper.\"/></response>");
    stub.script({listRule(TwoNewCharts),
        QJsonObject{{QStringLiteral("form"), QJsonObject{{QStringLiteral("action"), QStringLiteral("chartinfo")}}},
            {QStringLiteral("body"), info}}});
    auto dialog = openWithList(Utils::ChartKind);
    const Ui_ChartDownload* form = dialog->form();
    form->tableWidgetCharts->selectRow(1);
    // The dash is the placeholder before the details arrive, so any other patch size tells that
    // the answer was taken in. Waiting on the page size instead would time out, as it keeps its
    // dash here.
    ASSERT_TRUE(waitFor([&] { return form->labelPatchSize->text() != QLatin1String("-"); }, 20000));
    EXPECT_EQ(form->labelVersion->text(), QStringLiteral("2.1"));
    EXPECT_EQ(form->labelDevices->text(), QStringLiteral("Pivra; QMX"));
    EXPECT_EQ(form->labelPatchSize->text(), QStringLiteral("6.00 mm x 6.00 mm"));
    EXPECT_EQ(form->labelPatches->text(), QStringLiteral("1617"));
    EXPECT_EQ(form->labelPages->text(), QStringLiteral("2"));
    EXPECT_EQ(form->labelPageSize->text(), QStringLiteral("-")) << "one of the two numbers is missing";
    EXPECT_EQ(form->plainTextEditComment->toPlainText(), QStringLiteral("For coated paper."));
    // Row 1 is ECI2002, so the details are asked for with id 2.
    EXPECT_EQ(tessora::test::WebStub::formOf(stub.requests().last()),
        (QStringList{QStringLiteral("action=chartinfo"), QStringLiteral("chartID=2")}));
}

TEST_F(ChartDownloadTest, APackageLandsInTheKindsFoldersAsUnzipListsIt)
{
    // The definition is named by the archive comment; another ".xml" entry is only a chart file.
    const QString source = home.path() + QStringLiteral("/package");
    // The settings give paths with folders, such as References/ChartA_ref.txt, while the archive
    // holds bare names; the last segment ties the two together.
    writeFile(source + QStringLiteral("/ChartA.xml"),
        "<settings><patchesx>10</patchesx><referenceFile>References/ChartA_ref.txt</referenceFile>"
        "<previewFile>Previews/ChartA.png</previewFile><fileName1>ChartA_page2.txt</fileName1></settings>");
    // The carriage return and line feed would reveal a text conversion on the way to disk, since
    // the contents are compared later.
    writeFile(source + QStringLiteral("/ChartA_ref.txt"), "reference\r\n");
    writeFile(source + QStringLiteral("/ChartA.png"), "png");
    writeFile(source + QStringLiteral("/ChartA_page2.txt"), "page 2");
    writeFile(source + QStringLiteral("/zz_notes.xml"), "<notes/>");
    const QString zip = source + QStringLiteral("/ChartA.zip");
    // With -z, zip reads the archive comment from standard input up to a line holding a single
    // dot, so the comment becomes ChartA.xml. Running inside source keeps the entry names free of
    // folders.
    run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-z"), zip, QStringLiteral("ChartA.xml"),
        QStringLiteral("ChartA_ref.txt"), QStringLiteral("ChartA.png"), QStringLiteral("ChartA_page2.txt"),
        QStringLiteral("zz_notes.xml")}, source, "ChartA.xml\n.\n");
    ASSERT_TRUE(QFile::exists(zip));

    stub.script({listRule(TwoNewCharts), packageRule(zip, QStringLiteral("attachment; filename=\"../ChartA.zip\""))});
    auto dialog = openWithList(Utils::VltKind);
    ASSERT_TRUE(download(*dialog, 1)) << messages.join('\n').toStdString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Target downloaded successfully")});
    EXPECT_EQ(dialog->result(), int(QDialog::Accepted));
    // The name comes from the selected row, not from the package, which calls itself ChartA. The
    // fetched row is taken off the list, so 3 charts become 2.
    EXPECT_EQ(dialog->downloadedChartName(), QStringLiteral("ECI2002"));
    EXPECT_EQ(dialog->chartsLeft(), 2);

    // unzip names the entries; the definition's settings name where three of them go.
    const QString names = run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), zip});
    // Entries without a mapping fall back to the targets folder in the loop below: ChartA.xml,
    // ChartA_page2.txt and zz_notes.xml.
    const QMap<QString, QString> placed = {{QStringLiteral("ChartA_ref.txt"), Utils::GetReferencesFolder(Utils::VltKind)},
        {QStringLiteral("ChartA.png"), Utils::GetVltFolder() + QStringLiteral("/Previews")}};
    int entries = 0;
    for (const QString& name : names.split('\n', Qt::SkipEmptyParts)) {
        ++entries;
        const QString target = placed.value(name, Utils::GetTargetsFolder(Utils::VltKind)) + QLatin1Char('/') + name;
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << target.toStdString();
        EXPECT_EQ(QString::fromUtf8(file.readAll()), run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, name})) << name.toStdString();
    }
    // Without this count an empty listing from unzip would skip the loop and pass with nothing
    // compared.
    EXPECT_EQ(entries, 5);
    EXPECT_FALSE(QFile::exists(Utils::GetDataFolder() + QStringLiteral("/ChartA.zip"))) << "the package is removed";
}

TEST_F(ChartDownloadTest, NamesThatWouldLeaveTheKindsFoldersAreRefused)
{
    // Two ways out of the folders are tried. The entries ../x.txt and /abs.txt carry the path in
    // their own names. The entries outside.txt, y.txt and z.png have plain names, but the settings
    // in Evil.xml send them to an absolute path, two levels up and one level up. Evil.xml and
    // fine.txt are ordinary entries.
    const QString source = home.path() + QStringLiteral("/evil");
    QDir().mkpath(source);
    const QString zip = source + QStringLiteral("/evil.zip");
    const QString outside = home.path() + QStringLiteral("/outside.txt");
    // python's zipfile writes the names as given, which zip(1) would clean.
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('Evil.xml', '<settings><referenceFile>%1</referenceFile><fileName1>../../y.txt</fileName1>"
        "<previewFile>../z.png</previewFile></settings>')\n"
        "for name in ['../x.txt', '/abs.txt', 'outside.txt', 'y.txt', 'z.png', 'fine.txt']:\n"
        "    z.writestr(zipfile.ZipInfo(name), 'bad')\n"
        "z.comment = b'Evil.xml'\n"
        "z.close()\n").arg(outside);
    run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, zip});
    ASSERT_TRUE(QFile::exists(zip));

    stub.script({listRule(TwoNewCharts), packageRule(zip, QStringLiteral("attachment; filename=\"../x.zip\""))});
    auto dialog = openWithList(Utils::ChartKind);
    // Written after the package and right before the download, so that find -newer leaves out what
    // was set up earlier, the archive included. The stamp is not newer than itself and is not
    // listed either.
    writeFile(home.path() + QStringLiteral("/stamp"), "");
    ASSERT_TRUE(download(*dialog));
    // Several entries are refused, yet a single prompt reports them.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The chart package could not be unpacked completely"))) << messages[0].toStdString();
    EXPECT_EQ(dialog->chartsLeft(), 3) << "the row stays";
    EXPECT_NE(dialog->result(), int(QDialog::Accepted));

    // find(1) lists what changed since the stamp: only files in the chart kind's folders and the logs.
    const QString chart = Utils::GetChartFolder();
    const QStringList allowed = {Utils::GetTargetsFolder(Utils::ChartKind), Utils::GetReferencesFolder(Utils::ChartKind),
        chart + QStringLiteral("/Previews"), Utils::GetLogFolder()};
    const QStringList changed = run(QStringLiteral("find"), {home.path(), QStringLiteral("-newer"), home.path() + QStringLiteral("/stamp"),
                                                              QStringLiteral("-type"), QStringLiteral("f")})
                                    .split('\n', Qt::SkipEmptyParts);
    // An empty result, as from a find that could not run, would let the loop below pass without
    // checking a path.
    EXPECT_FALSE(changed.isEmpty());
    for (const QString& path : changed) {
        // The slash is appended before comparing, so a sibling folder whose name merely begins
        // like an allowed one does not count as inside.
        bool inside = false;
        for (const QString& folder : allowed)
            inside = inside || path.startsWith(folder + QLatin1Char('/'));
        EXPECT_TRUE(inside) << path.toStdString();
    }
    EXPECT_FALSE(QFile::exists(outside));
    // Refusal works entry by entry: the ordinary ones are still written although the prompt
    // reports an incomplete package.
    EXPECT_TRUE(QFile::exists(Utils::GetTargetsFolder(Utils::ChartKind) + QStringLiteral("/Evil.xml")));
    EXPECT_TRUE(QFile::exists(Utils::GetTargetsFolder(Utils::ChartKind) + QStringLiteral("/fine.txt")));
}

TEST_F(ChartDownloadTest, AnAnswerThatIsNoPackageLetsTheUserTryAgain)
{
    // The server does answer, but with text/html instead of application/zip. That counts as a
    // failed download: the status label says so and the row stays for another try.
    stub.script({listRule(TwoNewCharts),
        QJsonObject{{QStringLiteral("form"), QJsonObject{{QStringLiteral("action"), QStringLiteral("downloadchart")}}},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}}},
            {QStringLiteral("body"), QStringLiteral("<html>maintenance</html>")}}});
    auto dialog = openWithList(Utils::ChartKind);
    ASSERT_TRUE(download(*dialog));
    EXPECT_TRUE(dialog->form()->labelStatus->text().startsWith(QStringLiteral("The chart could not be downloaded")));
    EXPECT_EQ(dialog->chartsLeft(), 3);
}

TEST_F(ChartDownloadTest, AFailedDetailsAnswerArrivingLateLeavesTheDownloadsFailureShown)
{
    // Selecting the row in download() requests the details, which fail with 500 after a delay of
    // 1.0, while the package request fails without that delay. The later failure must not replace
    // the status text about the download.
    stub.script({listRule(TwoNewCharts),
        QJsonObject{{QStringLiteral("form"), QJsonObject{{QStringLiteral("action"), QStringLiteral("chartinfo")}}},
            {QStringLiteral("status"), 500}, {QStringLiteral("delay"), 1.0}},
        QJsonObject{{QStringLiteral("form"), QJsonObject{{QStringLiteral("action"), QStringLiteral("downloadchart")}}},
            {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), QStringLiteral("text/html")}}},
            {QStringLiteral("body"), QStringLiteral("<html>maintenance</html>")}}});
    auto dialog = openWithList(Utils::ChartKind);
    ASSERT_TRUE(download(*dialog));
    // Both answers are handled once both failures are logged.
    QFile log(Utils::GetLogFolder() + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))
              + QStringLiteral(" ErrorLog.txt"));
    // Closing and reopening reads the log from its start each time, so entries added meanwhile are
    // seen. While the file cannot be opened the result is empty and the count 0, so the wait goes
    // on.
    const auto logged = [&log] {
        log.close();
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    // One entry belongs to the package and one to the details. Checking the label after the first
    // alone could pass before the late answer had a chance to change it.
    EXPECT_TRUE(waitFor([&] { return logged().count("ChartDownload::ReplyFinished") >= 2; }, 30000)) << logged().toStdString();
    EXPECT_TRUE(dialog->form()->labelStatus->text().startsWith(QStringLiteral("The chart could not be downloaded")))
        << dialog->form()->labelStatus->text().toStdString();
    EXPECT_EQ(dialog->form()->labelVersion->text(), QStringLiteral("-"));
}

TEST_F(ChartDownloadTest, WithoutInternetConnectionTheListSaysSoAndNothingIsSent)
{
    stub.script({listRule(TwoNewCharts)});
    // Both refusals are checked without waitFor: when it cannot send, requestChartList sets the
    // status text before it returns.
    Settings::setValue(Settings::InternetConnection, false);
    ChartDownload offline({}, Utils::ChartKind);
    offline.requestChartList();
    EXPECT_EQ(offline.form()->labelStatus->text(), QStringLiteral("The internet connection is switched off in the settings."));
    Settings::setValue(Settings::InternetConnection, true);
    Settings::setValue(Settings::WebMakerServer, QString());
    ChartDownload unconfigured({}, Utils::ChartKind);
    unconfigured.requestChartList();
    // The address has no field on any page: the text names the setting and its file.
    const QString status = unconfigured.form()->labelStatus->text();
    EXPECT_TRUE(status.startsWith(QStringLiteral("No address is set for the maker's web server.")) && status.contains("MakerServer")
                && status.contains(Utils::GetSettingsFilePath()))
        << status.toStdString();

    // The address was emptied above, and after this call a dialog gets its list again. The single
    // recorded request then shows that the two earlier dialogs sent nothing, as theirs would have
    // been counted too.
    trust(stub);
    auto online = openWithList(Utils::ChartKind);
    EXPECT_EQ(online->chartsLeft(), 3);
    EXPECT_EQ(stub.requests().size(), 1) << "only the last dialog asked";
}

TEST_F(ChartDownloadTest, AServerCertifiedByAnotherIssuerShowsTheFailure)
{
    tessora::test::WebStub stranger(true);
    ASSERT_TRUE(stranger.started());
    stranger.script({listRule(TwoNewCharts)});
    // The dialog takes its server from this setting, so it now turns to stranger and the fixture's
    // own stub plays no part.
    Settings::setValue(Settings::WebMakerServer, stranger.baseUrl());
    ChartDownload dialog({}, Utils::ChartKind);
    dialog.requestChartList();
    ASSERT_TRUE(waitFor([&] { return dialog.form()->labelStatus->text().startsWith(QStringLiteral("The list of online charts is not available")); }, 20000))
        << dialog.form()->labelStatus->text().toStdString();
    EXPECT_EQ(dialog.chartsLeft(), 0);
    // The connection is given up before the request goes out, so the server has nothing on record.
    EXPECT_TRUE(stranger.requests().isEmpty());
}
