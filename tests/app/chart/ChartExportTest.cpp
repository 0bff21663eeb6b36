// The chart-definition page's "Export Chart" (the chart's listed files copied into a chosen folder)
// and its online chart check against the scripted HTTPS stub standing in for the charts repository.
#include "ChartStepFixture.h"

#include "chart/definition/GStepChartDefinition.h"

#include "foundation/Settings.h"
#include "support/WebStub.h"
#include "web/ChartDownload.h"
#include "web/WebServiceContext.h"

#include "ui_GStepChartDefinition.h"

#include <QDateTime>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Compared as the whole message, so a change of the page's wording has to be made here too.
const QString Success = QStringLiteral("Save target(s) success.");

class ChartExportTest : public ChartStepFixture {
protected:
    // A chart "Pages" listing the files, the files present in the Targets folder (name, content),
    // and the page on the chart.
    void open(const QByteArray& listed, const QList<QPair<QString, QByteArray>>& present = {})
    {
        // The grid comes first and is the same for these tests, so a test passes only its filename
        // elements.
        putChart(QStringLiteral("Pages"), "<patchesx>10</patchesx><patchesy>10</patchesy>" + listed);
        // Files go to disk before the page is built and the chart chosen, because the button's
        // state is worked out when a chart is selected.
        for (const auto& [name, content] : present)
            ASSERT_TRUE(write(targets() + QLatin1Char('/') + name, content));
        step = host<GStepChartDefinition>([](GBaseWizard* w) { return new GStepChartDefinition(w); });
        ui = step->form();
        // Item 0 is "<Custom>", so item 1 is "Pages", the one chart in the list.
        choose(1);
        messages.clear(); // the chart's suitability for the (missing) instrument is not the matter here
        titles.clear();
    }
    // Goes through item 0 because a combo box sends no change signal when its current index is set
    // again. With "Pages" already selected, choose(1) thus makes the page look at the chart's
    // files afresh.
    void choose(int item)
    {
        ui->comboBoxSelectChart->setCurrentIndex(0);
        ui->comboBoxSelectChart->setCurrentIndex(item);
    }
    static QString targets() { return Utils::GetTargetsFolder(Utils::ChartKind); }
    // The marker keeps a file that can't be opened apart from an empty one, and shows up readably
    // when a comparison fails.
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The destination folder, chosen in the folder dialog.
    QString destination()
    {
        // Must be set before the export starts, as this is the answer the folder dialog gives. The
        // folder is created too, since the tests put files into it beforehand.
        chosenFile = home.path() + QStringLiteral("/export/dest");
        QDir().mkpath(chosenFile);
        return chosenFile;
    }

    // Null until open() has run, so each test calls that first; ui points into this page's form.
    GStepChartDefinition* step = nullptr;
    Ui_Step_ChartDefinition* ui = nullptr;
};

TEST_F(ChartExportTest, TheButtonNeedsOneListedFileAtHand)
{
    open("<filename>a.pdf</filename><filename>b.pdf</filename>");
    EXPECT_FALSE(ui->pushButtonSaveChart->isEnabled());
    // Only the second listed file is added, so a check that looked at the first name alone would
    // fail here.
    ASSERT_TRUE(write(targets() + QStringLiteral("/b.pdf"), "B"));
    // Writing the file doesn't update the button by itself; the chart has to be selected again.
    choose(1);
    EXPECT_TRUE(ui->pushButtonSaveChart->isEnabled());
    choose(0);
    EXPECT_FALSE(ui->pushButtonSaveChart->isEnabled());
}

// The handler is called directly because the button is disabled for "<Custom>" and a click would
// do nothing. A destination is ready, so an empty fileRequests shows that the handler stopped
// before asking for a folder, not that the dialog was cancelled.
TEST_F(ChartExportTest, ACustomChartExportsNothing)
{
    open("<filename>a.pdf</filename>", {{"a.pdf", "A"}});
    choose(0);
    destination();
    step->TemplateSettSaveChart();
    EXPECT_TRUE(fileRequests.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ChartExportTest, EveryListedFileIsCopiedAndAnExistingOneReplaced)
{
    open("<filename>a.pdf</filename><filename>b.pdf</filename>", {{"a.pdf", "page A"}, {"b.pdf", "page B"}});
    const QString out = destination();
    // The old content differs from "page A", so the later read tells a replaced file from one left
    // alone.
    ASSERT_TRUE(write(out + QStringLiteral("/a.pdf"), "an older export"));
    ui->pushButtonSaveChart->click();
    // One entry means the folder is asked for once for the whole chart, not once per file.
    EXPECT_EQ(fileRequests, QStringList{QStringLiteral("Select save location")});
    EXPECT_EQ(read(out + QStringLiteral("/a.pdf")), QByteArray("page A"));
    EXPECT_EQ(read(out + QStringLiteral("/b.pdf")), QByteArray("page B"));
    EXPECT_EQ(messages, QStringList{Success});
    EXPECT_EQ(titles, QStringList{QStringLiteral("Charts wizard")});
    // Hidden files are listed as well, so a temporary file left behind by the copying would show
    // up. entryList sorts by name, which fixes the order compared here.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("a.pdf"), QStringLiteral("b.pdf")}));
}

// The second file cannot be written (a folder of its name stands there, which also stops root, who
// writes into read-only folders): the message names it, the first copy stays, no success is claimed.
TEST_F(ChartExportTest, AFailedCopyIsNamedAndEarlierCopiesStay)
{
    // Three files place the failure in the middle: a.pdf is copied before it, and the absence of
    // c.pdf shows that copying ends at the first failure.
    open("<filename>a.pdf</filename><filename>b.pdf</filename><filename>c.pdf</filename>",
        {{"a.pdf", "page a.pdf"}, {"b.pdf", "page b.pdf"}, {"c.pdf", "page c.pdf"}});
    const QString out = destination();
    ASSERT_TRUE(QDir(out).mkdir(QStringLiteral("b.pdf")));
    ui->pushButtonSaveChart->click();
    EXPECT_EQ(read(out + QStringLiteral("/a.pdf")), QByteArray("page a.pdf"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/c.pdf")));
    // An assertion rather than an expectation, because messages[0] is read next.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("b.pdf"))) << messages[0].toStdString();
    EXPECT_FALSE(messages.contains(Success));
    // QDir::Files passes over the folder b.pdf, so a.pdf alone is the right answer.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.pdf")});
}

TEST_F(ChartExportTest, AListedPathOutsideTheFolderWritesNothing)
{
    // The file "../x" really exists beside the Targets folder, so the refusal can't be due to a
    // missing source. It is listed first, ahead of a.pdf, which must then not be copied either.
    open("<filename>../x</filename><filename>a.pdf</filename>", {{"../x", "outside"}, {"a.pdf", "A"}});
    const QString out = destination();
    const QString outside = QDir::cleanPath(targets() + QStringLiteral("/../x")); // the test's own source file
    // One second of slack allows for file systems that store coarse times. It also lets files the
    // test has just written itself count as new, which is why the loop below leaves some paths
    // out.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ui->pushButtonSaveChart->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("../x"))) << messages[0].toStdString();
    // Nothing new anywhere in the home folder but the logs.
    QStringList written;
    for (QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        // Passed over are the logs, the Targets folder, the source "x" and the .ini settings
        // files; anything else newer than the start is reported by path.
        if (file.lastModified() > before && !file.filePath().startsWith(Utils::GetLogFolder()) && !file.filePath().startsWith(targets())
            && file.filePath() != outside && !file.fileName().endsWith(QStringLiteral(".ini")))
            written << file.filePath();
    }
    EXPECT_TRUE(written.isEmpty()) << written.join('\n').toStdString();
    // Also catches a subfolder, which the loop over files would not see.
    EXPECT_TRUE(QDir(out).isEmpty());
    EXPECT_FALSE(errorLog().filter(QStringLiteral("ChartWizard::templateSett_saveChart")).isEmpty());
}

// One answer of the repository with the button expected after it; localDate is the day the local
// "it8" was last modified, against which the online date is compared.
struct OnlineCase {
    const char* name;
    const char* answer;
    QDate localDate;
    QString text;
    bool enabled;
};

// The stub as the charts repository, answering every request with `answer` (where %BASE% stands for
// its own address), and a local chart "it8" modified on `localDate`.
class OnlineCharts : public ChartStepFixture {
protected:
    void serve(const QString& answer, QDate localDate)
    {
        ASSERT_TRUE(stub.started());
        Settings::setValue(Settings::InternetConnection, true);
        // The page's requests are sent to the stub, and its certificate file is supplied because
        // it speaks HTTPS.
        Settings::setValue(Settings::WebMakerServer, stub.baseUrl());
        Settings::setValue(Settings::WebExtraCaCertificates, stub.caFile());
        QString body = answer;
        body.replace(QStringLiteral("%BASE%"), stub.baseUrl());
        stub.script({QJsonObject{{QStringLiteral("path"), WebServiceContext::ChartsRepositoryPath},
            {QStringLiteral("status"), 200}, {QStringLiteral("body"), body}}});
        QFile local(putChart(QStringLiteral("it8"), "<patchesx>10</patchesx>"));
        // Setting a file time needs an open file, and ReadWrite keeps the chart's content where
        // WriteOnly would empty it.
        ASSERT_TRUE(local.open(QIODevice::ReadWrite));
        // Noon keeps the day the same if the time is converted between time zones a few hours
        // apart.
        ASSERT_TRUE(local.setFileTime(QDateTime(localDate, QTime(12, 0)), QFileDevice::FileModificationTime));
        local.close();
        step = host<GStepChartDefinition>([](GBaseWizard* w) { return new GStepChartDefinition(w); });
    }

    tessora::test::WebStub stub;
    GStepChartDefinition* step = nullptr;
};

// The download dialog closed without a download: the button counts the charts it still lists.
TEST_F(OnlineCharts, AfterTheDownloadDialogTheButtonCountsWhatIsLeft)
{
    // A and B have no local file. The online it8 of 2020-01-01 is older than the local one of
    // 2024-05-01, so two charts are left of three.
    serve(QStringLiteral("<response action=\"listcharts\"><chart name=\"A\" date=\"2024-01-01\" id=\"1\"/>"
                         "<chart name=\"B\" date=\"2024-01-01\" id=\"2\"/><chart name=\"it8\" date=\"2020-01-01\" id=\"3\"/></response>"),
        QDate(2024, 5, 1));
    // Stays -1 if the dialog never opens, which differs from an empty list's 0.
    int listed = -1;
    // Runs in place of the user: waits for the list to arrive, notes the count and closes the
    // dialog. The cast relies on the download dialog being the one that OnGetCharts opens.
    PromptService::setDialogAnswerer([&listed](QDialog& dialog) {
        auto& download = static_cast<ChartDownload&>(dialog);
        waitFor([&] { return download.chartsLeft() > 0; }, 30000);
        listed = download.chartsLeft();
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(QMetaObject::invokeMethod(step, "OnGetCharts"));
    // The answerer holds a reference to the local variable listed, so it must not outlast this
    // test.
    PromptService::setDialogAnswerer({});
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(step->form()->pushButtonGetCharts->text(), QStringLiteral("2 new charts available online"));
    EXPECT_TRUE(step->form()->pushButtonGetCharts->isEnabled());
    EXPECT_EQ(step->form()->comboBoxSelectChart->count(), 2); // "<Custom>" and it8, listed anew
}

class OnlineChartCheck : public OnlineCharts, public ::testing::WithParamInterface<OnlineCase> {};

TEST_P(OnlineChartCheck, TheButtonCountsTheNewCharts)
{
    const OnlineCase c = GetParam();
    serve(QString::fromLatin1(c.answer), c.localDate);
    QToolButton* button = step->form()->pushButtonGetCharts;
    // The check finishes later, and a changed text is the sign of it. The first text must
    // therefore differ from each expected one, or the wait below runs out.
    const QString before = button->text();

    ASSERT_TRUE(QMetaObject::invokeMethod(step, "StartOnlineCheck"));
    ASSERT_TRUE(waitFor([&] { return button->text() != before; }, 30000)) << c.name;
    EXPECT_EQ(button->text(), c.text) << c.name;
    EXPECT_EQ(button->isEnabled(), c.enabled) << c.name;
    // isHidden asks about the button itself, so it would be false if merely the window around it
    // were not shown.
    EXPECT_TRUE(button->isHidden());
    // Resolving the external entity would add a second request, for /entity.xml, to this list.
    const QList<QJsonObject> requests = stub.requests();
    ASSERT_EQ(requests.size(), 1) << c.name << ": the entity was fetched";
    EXPECT_EQ(tessora::test::WebStub::formOf(requests[0]),
        (QStringList{QStringLiteral("action=listcharts"), QStringLiteral("ChartType=chart")}));
}

const QString NoNew = QStringLiteral("No new charts available online");
const QString Unavailable = QStringLiteral("Online charts unavailable");

// "IT8" online matches the local "it8" whatever the case. Dated 2024-05-01 it is new against 30
// April but not against 1 May, while an unknown chart counts even with a date of 2020. A wrong
// root element or an external entity makes the charts unavailable, which is kept apart from a
// valid empty list.
INSTANTIATE_TEST_SUITE_P(Answers, OnlineChartCheck,
    ::testing::Values(OnlineCase{"empty list", "<response action=\"listcharts\"/>", QDate(2024, 4, 30), NoNew, false},
        OnlineCase{"newer online", "<response action=\"listcharts\"><chart name=\"IT8\" date=\"2024-05-01\"/></response>",
            QDate(2024, 4, 30), QStringLiteral("1 new charts available online"), true},
        OnlineCase{"same date", "<response action=\"listcharts\"><chart name=\"IT8\" date=\"2024-05-01\"/></response>",
            QDate(2024, 5, 1), NoNew, false},
        OnlineCase{"unknown chart", "<response action=\"listcharts\"><chart name=\"Other\" date=\"2020-01-01\"/>text</response>",
            QDate(2024, 5, 1), QStringLiteral("1 new charts available online"), true},
        OnlineCase{"no chart list", "<result action=\"listcharts\"/>", QDate(2024, 5, 1), Unavailable, false},
        OnlineCase{"external entity",
            "<!DOCTYPE response [<!ENTITY list SYSTEM \"%BASE%/entity.xml\">]><response action=\"listcharts\">&list;</response>",
            QDate(2024, 5, 1), Unavailable, false}));

} // namespace
