// The preview window with its export actions and the preview widget of the report steps.
#include "ReportHost.h"
#include "ReportTestSupport.h"

#include "reportengine/ReportDesktop.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptPreviewWidget.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Runs the event loop until the condition holds or the bound passes.
bool waitFor(const std::function<bool()>& condition, int boundMs = 10000)
{
    // The condition is tested before any event is handled, so one that already holds returns at
    // once. The bound is looked at only between rounds, so a slow condition or event handler can
    // overrun it.
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > boundMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void answerPatches(ReportHost& host, int records)
{
    // The count is captured by value because the host calls this function long after answerPatches
    // has returned.
    host.recordCount = [records](const DataSetInfo&) { return records; };
    host.values = [](int recNo, const QString& name, int) -> QVariant {
        if (name == "name")
            return QStringLiteral("P%1").arg(recNo);
        // Every field except "name" gets this number, which starts negative: records 0, 1 and 2
        // give -4, -1 and 2.
        return recNo * 3 - 4;
    };
}

// Replaces the process-wide URL opener and save prompt for its own lifetime. The destructor puts
// the previous ones back, also when an ASSERT leaves the test early. Both handlers hold this, so
// the object must stay where it was built.
struct DesktopRecorder {
    DesktopRecorder()
    {
        // Returns true, so the caller sees a successful opening while nothing is started on the
        // desktop.
        previousOpener = ReportDesktop::setUrlOpener([this](const QUrl& url) { opened.push_back(url); return true; });
        previousAnswerer = ReportDesktop::setSaveFileAnswerer([this](QWidget*, const QString& title, const QString& filter) {
            asked.push_back(title + " | " + filter);
            return answer;
        });
    }
    ~DesktopRecorder()
    {
        ReportDesktop::setUrlOpener(previousOpener);
        ReportDesktop::setSaveFileAnswerer(previousAnswerer);
    }
    // Read at the moment of each prompt, so a test can change it between two exports; a null
    // string plays a cancelled prompt.
    QString answer;
    std::vector<QUrl> opened;
    std::vector<QString> asked;
    ReportDesktop::UrlOpener previousOpener;
    ReportDesktop::SaveFileAnswerer previousAnswerer;
};

} // namespace

TEST(Preview, WindowExportsThroughThePromptsAndClosesOnce)
{
    QTemporaryDir dir;
    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("print_run.xml")));
    ReportHost host(engine);
    answerPatches(host, 30);
    DesktopRecorder desktop;
    QSignalSpy destroyed(&engine, &RptEngine::previewDestroyed);

    bool checked = false;
    // printExec blocks in the modal dialog's own event loop, so the checks are queued beforehand
    // and run from inside that loop.
    QTimer::singleShot(0, [&]() {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        // The page count appears only after events have been handled, so the loop is run here too,
        // nested in the dialog's. Thirty records fill two sheets.
        ASSERT_TRUE(waitFor([preview]() { return preview->pageCount() == 2; }));
        EXPECT_EQ(preview->currentPage(), 1);

        QToolBar* toolBar = dialog->findChild<QToolBar*>();
        QStringList texts;
        for (QAction* action : toolBar->actions())
            texts << action->text();
        EXPECT_TRUE(texts.contains("Save as PDF"));
        EXPECT_TRUE(texts.contains("Save as HTML"));
        const QString shot = dir.filePath("report-preview-dialog.png");
        dialog->grab().save(shot);
        keepArtifact(shot);

        // The export action is looked up below the engine, not below the dialog.
        QAction* toPdf = engine.findChild<QAction*>("actExpToPdf");
        ASSERT_NE(toPdf, nullptr);
        EXPECT_FALSE(toPdf->icon().isNull());
        // The cancelled prompt comes first: the check after it looks for any PDF in the folder,
        // which would fail once the real export had run.
        desktop.answer = QString();
        toPdf->trigger();
        EXPECT_TRUE(QDir(dir.path()).entryList({"*.pdf"}).isEmpty()) << "cancelled: nothing written";
        desktop.answer = dir.filePath("exported.pdf");
        toPdf->trigger();
        EXPECT_TRUE(QFile::exists(desktop.answer));
        // Set after the last check, so it stays false if an ASSERT left the lambda early.
        checked = true;
        // Ends the modal loop; only then does printExec return and the test go on below.
        dialog->reject();
    });
    engine.printExec();

    // Catches a timer body that never ran or gave up halfway.
    EXPECT_TRUE(checked);
    // Two triggers make two prompts, the cancelled one included. ASSERT, because the first entry
    // is read next.
    ASSERT_EQ(desktop.asked.size(), 2u);
    EXPECT_EQ(desktop.asked[0], "Save File | PDF Files (*.pdf)");
    EXPECT_TRUE(desktop.opened.empty()) << "an exported PDF is not opened";
    // Once the dialog has closed, the signal has come exactly once and printer and painter are
    // gone; direct printing, tested below, keeps both and sends no signal.
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_EQ(engine.printer(), nullptr);
    EXPECT_EQ(engine.painter(), nullptr);
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {dir.filePath("exported.pdf")});
    ASSERT_TRUE(pdfinfo.waitForFinished(60000));
    // The blanks belong to pdfinfo's column layout, so the text must match with its exact spacing.
    EXPECT_TRUE(pdfinfo.readAllStandardOutput().contains("Pages:           2"));
}

TEST(Preview, WidgetShowsTheReportOfItsEngine)
{
    QTemporaryDir dir;
    RptPreviewWidget widget;
    EXPECT_EQ(widget.objectName(), "VLTStep_RptQCReport");
    EXPECT_EQ(widget.printButton()->text(), "Print");
    ASSERT_TRUE(widget.engine()->loadReport(reportFixture("print_run.xml")));
    ReportHost host(*widget.engine());
    answerPatches(host, 30);
    widget.resize(1277, 678);
    widget.show();
    // Makes the preview ask for its pages again, now that the report is loaded and the host
    // answers; the page count follows once events are handled, hence the wait.
    widget.preview()->updatePreview();
    ASSERT_TRUE(waitFor([&widget]() { return widget.preview()->pageCount() == 2; }));
    EXPECT_DOUBLE_EQ(widget.preview()->zoomFactor(), 1.1);
    const QString shot = dir.filePath("report-preview-widget.png");
    widget.grab().save(shot);
    keepArtifact(shot);
}

// Run by direct_print.py, which starts a private cupsd with a cups-pdf queue.
TEST(DirectPrint, LandsInTheCupsPdfFolder)
{
    // Never run against the machine's own printers: only the private cupsd's default queue.
    const QString folder = qEnvironmentVariable("TESSORA_CUPS_PDF_DIR");
    // Both variables are needed: the queue shows that the private server is up, the folder says
    // where its files land.
    if (qEnvironmentVariable("TESSORA_CUPS_QUEUE").isEmpty() || folder.isEmpty())
        GTEST_SKIP() << "needs the private cupsd of direct_print.py";
    // Lists the folder anew on each call, so the polling below sees files that arrive later.
    const auto pdfs = [&folder]() { return QDir(folder).entryInfoList({"*.pdf"}, QDir::Files); };
    // Files already in the folder are remembered, so that an earlier print is not taken for this
    // one.
    QStringList before;
    for (const QFileInfo& info : pdfs())
        before << info.absoluteFilePath();

    RptEngine engine;
    ASSERT_TRUE(engine.loadReport(reportFixture("landscape.xml")));
    QSignalSpy destroyed(&engine, &RptEngine::previewDestroyed);
    // A printer name that names no queue falls back to the default queue, the private cups-pdf one.
    engine.printExec(false, true, "no-such-printer-here");
    EXPECT_NE(engine.printer(), nullptr) << "direct printing keeps printer and painter";
    EXPECT_NE(engine.painter(), nullptr);
    EXPECT_EQ(destroyed.count(), 0);
    EXPECT_EQ(engine.outputMode(), RptEngine::PrinterOutput);
    // The queue's file is complete once pdfinfo can read it.
    const auto run = [](const QString& program, const QStringList& arguments, QByteArray* output = nullptr) {
        QProcess process;
        process.start(program, arguments);
        // A program that cannot be started counts as failed too, since waitForFinished then
        // returns false.
        const bool ok = process.waitForFinished(60000) && process.exitCode() == 0;
        if (output)
            *output = process.readAllStandardOutput();
        return ok;
    };
    QString printed;
    // Allows 30 seconds instead of the usual 10, as the job passes through the print server and
    // each round may start pdfinfo.
    ASSERT_TRUE(waitFor([&]() {
        for (const QFileInfo& info : pdfs())
            if (!before.contains(info.absoluteFilePath()) && run("pdfinfo", {info.absoluteFilePath()}))
                printed = info.absoluteFilePath();
        return !printed.isEmpty();
    }, 30000)) << "no PDF from the cups-pdf queue in " << folder.toStdString();
    QByteArray info;
    QByteArray fonts;
    ASSERT_TRUE(run("pdfinfo", {printed}, &info));
    // pdffonts prints two heading lines before its rows, so the three line ends asked for below
    // mean at least one font.
    ASSERT_TRUE(run("pdffonts", {printed}, &fonts));
    EXPECT_TRUE(info.contains("Pages:           1")) << info.toStdString();
    // A4 turned on its side: the longer edge comes first.
    EXPECT_TRUE(info.contains("841 x 595 pts")) << info.toStdString();
    // The queue turns the text into drawn glyphs: a font on the page shows the title was printed.
    EXPECT_GE(fonts.count('\n'), 3) << fonts.toStdString();
    // The file is removed only after a clean pass; after a failure it stays in the folder to be
    // looked at.
    if (!::testing::Test::HasFailure())
        QFile::remove(printed);
}
