// Print runs checked from outside: PDFs read back with pdfinfo and pdftotext.
#include "ReportHost.h"
#include "ReportTestSupport.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "reportengine/ReportDesktop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Qt's PDF writer gives the media box in whole points: A4 is 595 x 842.
void expectPageSize(const QString& pdf, double width, double height)
{
    // A size such as "595 x 842 pts" splits into "595", "x" and "842", so width and height are
    // parts 0 and 2. The tolerance of half a point takes in the rounding: 595.28 against 595 is
    // off by 0.28, 841.89 against 842 by 0.11.
    const QString size = pdfInfo(pdf, "Page size");
    const QStringList parts = size.split(' ');
    // ASSERT, because a shorter answer, such as an empty one for an unreadable PDF, would make the
    // indexing below run past the list.
    ASSERT_GE(parts.size(), 3) << size.toStdString();
    EXPECT_NEAR(parts[0].toDouble(), width, 0.5) << size.toStdString();
    EXPECT_NEAR(parts[2].toDouble(), height, 0.5) << size.toStdString();
}

// The patch list: record r is "P<r>" with lightness 50 + r and amount r - 2.
void answerPatches(ReportHost& host, int records)
{
    // Captured by value: the host keeps the function after this helper has returned.
    host.recordCount = [records](const DataSetInfo&) { return records; };
    host.values = [](int recNo, const QString& name, int) -> QVariant {
        if (name == "name")
            return QStringLiteral("P%1").arg(recNo);
        if (name == "lightness")
            return 50 + recNo;
        if (name == "amount")
            return recNo - 2;
        // A field of any other name gets an invalid QVariant.
        return QVariant();
    };
}

// Gives each test a temporary folder of its own, deleted with the fixture, so outputs of different
// tests cannot meet.
class PrintRun : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes without a valid
    // folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Only builds the name; nothing is created.
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // An empty plain file of that name: no folder can be made below it, by root neither.
    QString plainFile(const char* name) const
    {
        // Opening for writing creates the file, and the QFile closes it when it leaves scope, so
        // it stays behind empty.
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return file.fileName();
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PrintRun, RecordsFlowOntoASecondSheet)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("print_run.xml")));
    ReportHost host(engine);
    answerPatches(host, 30);
    const QString pdf = path("patches.pdf");
    // The false keeps the finished file from being handed to the URL opener.
    ASSERT_TRUE(engine.printPDF(pdf, false));

    keepArtifact(pdf);
    EXPECT_EQ(pdfInfo(pdf, "Pages"), "2");
    expectPageSize(pdf, 595.28, 841.89);
    // The first sheet is not announced, so two sheets give the single entry 2.
    EXPECT_EQ(host.newPages, (QList<int>{2})) << "newPage only while drawing";
    EXPECT_EQ(engine.totalPages(), 2);

    const QString first = pdfText(pdf, 1);
    const QString second = pdfText(pdf, 2);
    // The first sheet already prints the total, so the engine must know the sheet count before the
    // second sheet is drawn.
    EXPECT_TRUE(first.contains("Sheet 1 / 2"));
    EXPECT_TRUE(second.contains("Sheet 2 / 2"));
    EXPECT_TRUE(second.contains("Patch list")) << "the page header repeats";
    // 25 records fit under the header above the footer (y + 40 > 1048 breaks), 5 follow.
    EXPECT_TRUE(first.contains("Patch P24 L* 74"));
    EXPECT_FALSE(first.contains("Patch P25 "));
    EXPECT_TRUE(second.contains("Patch P25 L* 75"));
    EXPECT_TRUE(second.contains("Patch P29 L* 79"));
}

TEST_F(PrintRun, LandscapePageObjectTurnsTheSheet)
{
    RptEngine engine;
    // No host is connected, so the text looked for below has to come from the template alone.
    ASSERT_TRUE(engine.loadReport(reportFixture("landscape.xml")));
    const QString pdf = path("landscape.pdf");
    ASSERT_TRUE(engine.printPDF(pdf, false));
    keepArtifact(pdf);
    // Width and height are swapped against the upright A4 of the other tests.
    expectPageSize(pdf, 841.89, 595.28);
    EXPECT_TRUE(pdfText(pdf).contains("Landscape sheet"));
}

TEST_F(PrintRun, HiddenPageObjectIsNotCounted)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("hidden_page.xml")));
    ReportHost host(engine);
    // reportPage counts from 0: the first page object gets five records, any other gets three.
    host.recordCount = [](const DataSetInfo& info) { return info.reportPage == 0 ? 5 : 3; };
    host.values = [](int recNo, const QString&, int) -> QVariant { return QStringLiteral("R%1").arg(recNo); };
    const QString pdf = path("hidden.pdf");
    ASSERT_TRUE(engine.printPDF(pdf, false));
    // The hidden object's sheets must be missing from the total, from the "of 3" printed on the
    // sheets and from the file alike.
    EXPECT_EQ(engine.totalPages(), 3);
    EXPECT_EQ(pdfInfo(pdf, "Pages"), "3");
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Sheet 1 of 3"));
    EXPECT_TRUE(text.contains("Sheet 3 of 3"));
    EXPECT_FALSE(text.contains("Second"));
}

TEST_F(PrintRun, PrinterRangePrintsOnlyItsSheets)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("print_run.xml")));
    ReportHost host(engine);
    answerPatches(host, 100);
    // The test brings its own printer because the sheet range is set on the QPrinter, which
    // printPDF takes no argument for.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = path("range.pdf");
    printer.setOutputFileName(pdf);
    // Sheets count from 1 and both ends are included.
    printer.setFromTo(2, 3);
    ASSERT_TRUE(engine.printPreview(&printer));
    // The range limits what is put out, not the numbering: 100 records still make four sheets and
    // the footers say "/ 4", while the file holds two.
    EXPECT_EQ(engine.totalPages(), 4);
    EXPECT_EQ(pdfInfo(pdf, "Pages"), "2");
    // Sheet 4 is announced although it lies outside the range, so newPage follows the whole run
    // and not the printed sheets.
    EXPECT_EQ(host.newPages, (QList<int>{2, 3, 4}));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("Sheet 2 / 4"));
    EXPECT_TRUE(text.contains("Sheet 3 / 4"));
    EXPECT_FALSE(text.contains("Sheet 1 / 4"));
    EXPECT_FALSE(text.contains("Sheet 4 / 4"));
}

TEST_F(PrintRun, GroupsPrintInGroupOrder)
{
    // Each round loads the report afresh, because the flag is changed on the loaded band object
    // itself.
    for (const bool newPage : {false, true}) {
        RptEngine engine;
        ASSERT_TRUE(engine.loadReport(reportFixture("grouping.xml")));
        // Set between loading and printing, in place of a second template that would differ only
        // in this flag.
        engine.getPage(0)->getBand("records")->startNewPage = newPage;
        ReportHost host(engine);
        host.recordCount = [](const DataSetInfo&) { return 3; };
        host.values = [](int recNo, const QString& name, int) -> QVariant {
            // Records 0 and 2 are of kind A and record 1 of kind B, so the data arrives as A, B,
            // A. Printing in plain record order would put R1 before R2 and fail the order check
            // below.
            if (name == "kind")
                return recNo == 1 ? "B" : "A";
            return QStringLiteral("R%1").arg(recNo);
        };
        const QString pdf = path(newPage ? "groups-new-page.pdf" : "groups.pdf");
        ASSERT_TRUE(engine.printPDF(pdf, false));
        // Folds line breaks and runs of blanks into single blanks, so the pieces match however
        // pdftotext lays out the text.
        const QString text = pdfText(pdf).simplified();
        const QStringList order = {"Kind A", "Record R0", "Record R2", "End of kind", "Kind B", "Record R1"};
        // Each search starts where the last piece was found, so a piece that occurs only earlier
        // in the text counts as missing; this is what checks the order.
        qsizetype at = 0;
        for (const QString& piece : order) {
            const qsizetype found = text.indexOf(piece, at);
            EXPECT_GE(found, at) << piece.toStdString() << " in " << text.toStdString();
            // A missing piece gives -1. The position then stays put, so the remaining pieces are
            // still searched from a valid place.
            at = found < 0 ? at : found;
        }
        // Two kinds make two groups: on separate sheets with the flag set, on one sheet without
        // it.
        EXPECT_EQ(pdfInfo(pdf, "Pages"), newPage ? "2" : "1");
        if (newPage) {
            EXPECT_TRUE(pdfText(pdf, 2).contains("Kind B"));
        }
    }
}

TEST_F(PrintRun, HighlightingMarksNegativeAmounts)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("print_run.xml")));
    ReportHost host(engine);
    answerPatches(host, 4);
    struct Look { QColor colour; bool bold; };
    QHash<int, Look> seen;
    // The look is copied while the engine hands over the field, keyed by record, since the test
    // wants each record's look and not the field's state after the run.
    QObject::connect(&engine, &RptEngine::setField, [&seen](RptFieldObject& field) {
        if (field.name == "amount")
            seen[field.recNo()] = {field.fontColor, field.font.bold()};
    });
    ASSERT_TRUE(engine.printPDF(path("highlight.pdf"), false));
    // ASSERT, because indexing the hash with a missing record would quietly insert a default
    // entry.
    ASSERT_EQ(seen.size(), 4);
    for (int r = 0; r < 4; ++r) {
        // Records 0 to 3 have the amounts -2, -1, 0 and 1, so the first two are red and bold; zero
        // does not count as negative.
        const bool negative = r - 2 < 0;
        EXPECT_EQ(seen[r].colour, negative ? QColor(255, 0, 0) : QColor(0, 0, 0)) << r;
        EXPECT_EQ(seen[r].bold, negative) << r;
    }
}

TEST_F(PrintRun, ScriptsCannotReachTheOutputSlots)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("script_output.xml")));
    ReportHost host(engine);
    const QString target = path("from-script.pdf");
    // The template gets the forbidden path through a field value. The reference to target is good
    // because it lives until the test ends.
    host.values = [&target](int, const QString& name, int) -> QVariant { return name == "target" ? target : QString(); };
    MessageLogCapture log;
    // The exception in the script does not fail the print run: the report itself is still written.
    ASSERT_TRUE(engine.printPDF(path("report.pdf"), false));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(log.contains("Uncaught exception at line 1"));
    EXPECT_EQ(engine.getPage(0)->findFieldObjectByName("title")->value, "changed") << "the script itself ran";
}

TEST_F(PrintRun, UnwritableFolderReportsFailureAndOpensNothing)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("landscape.xml")));
    // A "folder" that is a file: no user, root included, can write below it.
    const QString folder = plainFile("not-a-folder");
    std::vector<QUrl> opened;
    // Takes the place of the desktop's opener for this test; the last line puts the previous one
    // back.
    const auto previous = ReportDesktop::setUrlOpener([&opened](const QUrl& url) { opened.push_back(url); return true; });
    EXPECT_FALSE(engine.printPDF(folder + "/report.pdf", true));
    EXPECT_FALSE(engine.printHTML(folder + "/report.html", true));
    EXPECT_TRUE(opened.empty());
    // The counter-check: a successful print with the same flag does reach the opener, so the empty
    // list above is down to the failures.
    EXPECT_TRUE(engine.printPDF(path("written.pdf"), true));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path("written.pdf")));
    ReportDesktop::setUrlOpener(previous);
}

// The PDF is printed into a temporary file first: a temporary folder that cannot be used is named,
// with the system's reason, and the report's own folder is left alone.
TEST_F(PrintRun, ATemporaryFolderThatCannotBeUsedIsNamed)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("landscape.xml")));
    const QString blocked = plainFile("a-file");
    const QByteArray before = qgetenv("TMPDIR");
    // QDir::tempPath reads TMPDIR on Unix, so the engine is pointed at a plain file where it
    // expects a folder.
    qputenv("TMPDIR", QFile::encodeName(blocked));
    // The result is kept and judged only after the variable has been put back, so the checks do
    // not run under the blocked folder.
    const bool printed = engine.printPDF(path("report.pdf"), false);
    qputenv("TMPDIR", before);
    EXPECT_FALSE(printed);
    EXPECT_EQ(engine.fileError(), "no temporary file could be made in " + blocked + ": Not a directory");
    EXPECT_FALSE(QFile::exists(path("report.pdf")));
}

// The printer does not check its writes: a temporary file cut short (the folder full, here a file
// size limit) is a report not written, never a cut PDF called printed.
TEST_F(PrintRun, APdfCutShortInTheTemporaryFolderIsNotWritten)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("landscape.xml")));
    struct rlimit before = {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // A write past the size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored the write fails with an error instead, much as on a full disk.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit keeps its value, so the soft one can be
    // raised again without special rights.
    struct rlimit small = before;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for the whole process, so it is lifted straight after this call, before the
    // checks write anything.
    const bool printed = engine.printPDF(path("report.pdf"), false);
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(printed);
    EXPECT_EQ(engine.fileError(), "the report could not be written whole in the temporary folder "
                                      + QDir::toNativeSeparators(QDir::tempPath()) + ": the file printed there is incomplete");
    EXPECT_FALSE(QFile::exists(path("report.pdf")));
    // Whole again once the printer has room.
    EXPECT_TRUE(engine.printPDF(path("report.pdf"), false)) << engine.fileError().toStdString();
}

TEST_F(PrintRun, HtmlHoldsRecordDivsWithEscapedValues)
{
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("print_run.xml")));
    ReportHost host(engine);
    answerPatches(host, 3);
    // Replaces the values set by answerPatches but keeps its count of three. Record 1 carries
    // markup in its name, and lightness and amount are both the bare record number.
    host.values = [](int recNo, const QString& name, int) -> QVariant {
        if (name == "name")
            return recNo == 1 ? QStringLiteral("<b>x") : QStringLiteral("P%1").arg(recNo);
        return recNo;
    };
    const QString html = path("report.html");
    ASSERT_TRUE(engine.printHTML(html, false));
    // The checker script reads the HTML back and answers in JSON with the divs, the tags and the
    // tops used below.
    const QJsonObject parsed = QJsonDocument::fromJson(
        run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/report_html.py", html}).toUtf8()).object();
    const QJsonArray divs = parsed["divs"].toArray();
    QStringList texts;
    for (const QJsonValue& div : divs)
        texts << div.toObject()["text"].toString();
    // Each record gives two divs, the patch line and the amount, so three records give six texts.
    EXPECT_EQ(texts, (QStringList{"Patch P0 L* 0", "0", "Patch <b>x L* 1", "1", "Patch P2 L* 2", "2"}));
    EXPECT_EQ(parsed["tags"].toArray(), (QJsonArray{"html", "head", "meta", "body"}))
        << "the host's <b> is text, not markup: " << QJsonDocument(parsed["tags"].toArray()).toJson().toStdString();

    // Two sheets: the tops keep growing instead of starting again.
    answerPatches(host, 30);
    ASSERT_TRUE(engine.printHTML(html, false));
    const QJsonArray tops = QJsonDocument::fromJson(
        run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/report_html.py", html}).toUtf8())
                                .object()["tops"].toArray();
    // Thirty records with two divs each.
    ASSERT_EQ(tops.size(), 60);
    // Steps by two to compare the same field of neighbouring records: i = 2 sets the patch line of
    // record 1 against that of record 0. The two divs of one record are not compared, as they may
    // share a line.
    for (qsizetype i = 2; i < tops.size(); i += 2)
        EXPECT_GT(tops[i].toInt(), tops[i - 2].toInt()) << i;
    EXPECT_GT(tops.last().toInt(), 1108);
}

TEST_F(PrintRun, HtmlTextIsEscapedOnceAndRichTextKeepsTheMarkupItDraws)
{
    QFile file(path("rich.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Reading the XML undoes one level of escaping, so both fields hold the same text with real
    // sub tags and a plain ampersand. Apart from name and position they differ only in
    // renderingMode.
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<Reports>
  <Report pageWidth="840" pageHeight="1188">
    <ReportBand name="title" type="ReportTitle" height="100">
      <Field name="plain" value="H&lt;sub&gt;2&lt;/sub&gt;O &amp; co" left="0" top="0" width="800" height="40"/>
      <Field name="rich" renderingMode="1" value="H&lt;sub&gt;2&lt;/sub&gt;O &amp; co" left="0" top="50" width="800" height="40"/>
    </ReportBand>
  </Report>
</Reports>
)");
    // Flushes the template to disk; loadReport opens it by name and could otherwise read a file
    // still missing its buffered bytes.
    file.close();
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(path("rich.xml")));
    ReportHost host(engine);
    ASSERT_TRUE(engine.printHTML(path("rich.html"), false));
    const QJsonObject parsed = QJsonDocument::fromJson(
        run("/usr/bin/python3", {TESSORA_SOURCE_DIR "/tests/checkers/report_html.py", path("rich.html")}).toUtf8()).object();
    QStringList texts;
    for (const QJsonValue& div : parsed["divs"].toArray())
        texts << div.toObject()["text"].toString();
    // Plain text prints its tags as written; rich text draws a subscript, and so does the HTML.
    EXPECT_EQ(texts, (QStringList{"H<sub>2</sub>O & co", "H2O & co"}));
    // The sub tag comes from the rich field; the plain field's tags were escaped and reach the
    // checker as text.
    EXPECT_EQ(parsed["tags"].toArray(), (QJsonArray{"html", "head", "meta", "body", "sub"}));
}
