// Fuzz target of the QC report template parser: the outside files it takes its values from and the
// template that asks for them. The input holds up to three parts, each ending at a line "%%": a job
// file, a tolerance-set file and a QC report template. The job and the tolerance set are read as
// the QC report step reads them, the parser fills its values from them, and every variable of every
// field of the template is answered as the step answers the report engine, row by row.
#include "QtFuzzHome.h"

#include "jobs/Job.h"
#include "reportengine/RptBandObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptPageObject.h"
#include "reports/GPDFTemplateParser.h"
#include "reports/QcReportFields.h"
#include "reports/QcReportSource.h"
#include "reports/ToleranceSettings.h"

#include <QByteArrayList>

#include <memory>

namespace {

// The QC report step's state as the parser sees it: the job and tolerance set from the files, a
// measurement of a few patches.
class FileSource : public QObject, public QcReportSource {
public:
    const Job* currentJob() const override { return job.get(); }
    const ToleranceSettings* currentToleranceSettings() const override { return tolerance.get(); }
    int overallVerdict() const override { return 1; }
    int patchCount() const override { return 5; }
    QString measurementCondition() const override { return QStringLiteral("M1"); }
    QString getMeasurementDate(bool& ok) override { return ok = true, QStringLiteral("2026-12-14"); }
    QString getMeasurementTime(bool& ok) override { return ok = true, QStringLiteral("11:00"); }
    QString getMeasurementDevice(bool& ok) override { return ok = true, QStringLiteral("QMX"); }
    QString getMeasurementName(bool& ok) override { return ok = true, QStringLiteral("press"); }
    QString getErrorValue(int id) override { return id % 3 ? QString::number(id / 10.0, 'f', 2) : QStringLiteral("-1.00"); }
    QString getToleranceValue(ToleranceText which, int id) override
    {
        static const char* const status[] = {"GREEN", "YELLOW", "RED", "GRAY", ""};
        return which == ToleranceText::Status ? QString::fromLatin1(status[id % 5]) : QString::number(id);
    }
    QString getPatchValue(int patch, int column) override
    {
        return column == 9 ? QStringLiteral("RED") : column == 1 ? QStringLiteral("12, 34, 56") : QString::number(patch * 10 + column);
    }

    std::unique_ptr<Job> job;
    std::unique_ptr<ToleranceSettings> tolerance;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tessora::fuzz;
    startQt();
    QByteArrayList parts = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    QByteArray files[3];
    int part = 0;
    for (const QByteArray& line : std::as_const(parts)) {
        if (line == "%%") {
            if (++part == 3)
                break;
            continue;
        }
        files[part] += line + '\n';
    }
    auto write = [](const char* name, const QByteArray& bytes) {
        return inputPath(name, reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    };

    FileSource source;
    source.job = std::make_unique<Job>(folderPath());
    if (!source.job->load(write("qcjob.xml", files[0])))
        source.job.reset();
    source.tolerance = std::make_unique<ToleranceSettings>();
    if (!source.tolerance->load(write("tolerance.xml", files[1])))
        source.tolerance.reset();

    GPDFTemplateParser parser(&source);
    parser.resetTagValues();
    parser.fillTagValues();
    const QcPatchTable table = splitPatchColumns(parser.patchColumns());

    RptEngine engine;
    if (!engine.loadReport(write("VLTReport.xml", files[2])))
        return 0;
    for (RptPageObject* page : engine.getPageList())
        for (RptBandObject* band : std::as_const(page->bandList))
            for (RptFieldObject* field : std::as_const(band->fieldList))
                for (const QString& variable : findVariables(field->value)) {
                    const QString name = QString(variable).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
                    for (int row = -1; row <= table.rows(); ++row)
                        answerQcReportField(parser, table, name, row).picture();
                }
    return 0;
}
