// The headless QC report of a 2 x 12 control strip and of a 1,617-patch chart (49 x 33): judging, the
// template fill, the PDF of the two-column patch table and the report XML, in a temporary HOME.
// Reports the time per PDF page of each.
// Run: build/bench/qc_report_bench [folder to keep the report in]
#include "QcReportFixture.h"

#include "foundation/ColourTransforms.h"
#include "reports/GStepRptQCReport.h"
#include "reports/ShippedQcTemplates.h"
#include "wizard/GBaseWizard.h"

#include "kandrel/library.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Times the headless report of one chart (best of three runs) and prints the time per PDF page; the
// PDF is copied into `keep` when given. False when the report could not be made.
bool timeReport(int patches, int columns, const QString& keep)
{
    QcReportFolder folder(patches, columns);
    constexpr int Runs = 3;
    qint64 best = -1;
    for (int run = 0; run < Runs; ++run) {
        GStepRptQCReport step(true, nullptr);
        step.showPrintDialog = false;
        step.jobsManager = &folder.manager;
        int code = -1;
        QElapsedTimer timer;
        timer.start();
        if (!step.loadJobData(folder.job, QString::fromLatin1(QcReportFolder::MeasurementName), &code, nullptr)) {
            std::fprintf(stderr, "the job did not load (code %d)\n", code);
            return false;
        }
        step.enterStep();
        const qint64 elapsed = timer.elapsed();
        if (step.pdfPath.isEmpty()) {
            std::fprintf(stderr, "no PDF was written\n");
            return false;
        }
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {folder.measurementFile(".pdf")});
    info.waitForFinished();
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    const int pageCount = pages.hasMatch() ? pages.captured(1).toInt() : 0;
    std::printf("%d patches, %d pages: best of %d runs %lld ms, %.0f ms per page\n", patches, pageCount, Runs,
                static_cast<long long>(best), pageCount ? double(best) / pageCount : 0.0);
    if (!keep.isEmpty())
        QFile::copy(folder.measurementFile(".pdf"), keep);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Zudiruv_InitLibrary_d(1);
    GBaseWizard::useNativeMeasurementFiles();
    ColourTransforms::createColorTransforms();
    installShippedQcTemplates();

    const QString keep = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // A control strip of 2 x 12 patches, then a whole 49 x 33 chart; the second replaces the first's job.
    const bool strip = timeReport(24, 12, keep.isEmpty() ? QString() : keep + QStringLiteral("/qc-report-strip.pdf"));
    const bool chart = timeReport(1617, 49, keep.isEmpty() ? QString() : keep + QStringLiteral("/qc-report.pdf"));
    return strip && chart ? 0 : 1;
}
