#include "wizard/ChartWizard.h"

#include "evaluation/JobReference.h"
#include "evaluation/MissingFiles.h"
#include "evaluation/ProfilingFiles.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Logs.h"
#include "foundation/RecordText.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Utils.h"
#include "jobs/Job.h"
#include "kandrel/exchange.h"
#include "kandrel/records.h"
#include "kandrel/session.h"
#include "wizard/GBaseStep.h"
#include "wizard/GBaseWizard.h"
#include "wizard/MeasuringTargetExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstring>
#include <exception>

namespace {

MeasurementCxfDocument::Clock& documentClock()
{
    static MeasurementCxfDocument::Clock clock;
    return clock;
}

template <std::size_t N>
QByteArray field(const char (&text)[N])
{
    return QByteArray(text, static_cast<qsizetype>(strnlen(text, N)));
}

// Names stay within what the record's fields hold: a longer one fails the export whole, as a cut
// one would name another file.
template <std::size_t N>
bool fits(const QByteArray& name, const char (&)[N])
{
    return name.size() < static_cast<qsizetype>(N);
}

QString tr(const char* text) { return QCoreApplication::translate("ChartWizard", text); }

void removeIfPresent(const QString& path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

} // namespace

void ChartWizard::setClock(MeasurementCxfDocument::Clock clock) { documentClock() = std::move(clock); }

bool ChartWizard::insertProcessColorLines(const QString& path, const ReferenceFile& reference)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = in.readAll().split('\n');
    in.close();
    const std::vector<std::string> inserted = reference.processColorIdLines();
    // Each inserted line is followed by an empty CR LF line, as outside readers of the file expect.
    for (std::size_t i = 0; i < inserted.size(); ++i)
        lines.insert(static_cast<qsizetype>(i + 1), QByteArray::fromStdString(inserted[i]) + "\r\n\r");
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& line : lines) {
        if (out.write(line + '\n') != line.size() + 1) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

bool ChartWizard::saveCIEFile(GBaseWizard* wizard, const QString& name, const QString& measurementFile,
    const QString& extension, bool* failed, MissingFiles::Gathered* unwritten)
{
    if (failed)
        *failed = false;
    auto* page = wizard ? dynamic_cast<MeasuringTargetExport*>(wizard->findStep(StepKind::MeasureTarget)) : nullptr;
    ZudiruvTarget* measuring = page ? page->measuringRecord() : nullptr;
    ZudiruvTarget* job = wizard && wizard->job ? wizard->job->target : nullptr;
    if (name.isEmpty() || !job || !measuring || !QFile::exists(measurementFile))
        return false;
    // The profiling file pairs the chart's reference with the measurement: a job without a chart
    // reference (a chart taken from a measurement) has none to write, which is no failure.
    if (field(job->Reference_File_Name).trimmed().isEmpty())
        return false;

    const QFileInfo measurementInfo(measurementFile);
    QString folder = measurementInfo.path();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString base = Utils::MeasurementNameOfFile(measurementInfo.fileName());
    if (base.isEmpty())
        return false;
    const QString stem = folder + QLatin1Char('/') + base;
    // The measurement is stored: a failure here leaves it without some of its files, which the
    // user, or a command-line run's caller, learns with the cause.
    const auto fail = [&](const QStringList& missing, const QString& cause) {
        writeErrorLog(QStringLiteral("Error: ChartWizard::saveCIEFile() failed to save CIE file"));
        if (unwritten)
            unwritten->add(missing, cause);
        else
            MissingFiles::report(measurementFile, missing, cause);
        if (failed)
            *failed = true;
        return false;
    };
    const auto profilingFiles = [&](const QString& s) {
        return QStringList{folder + QLatin1Char('/') + name + s + QStringLiteral(".cie"),
                           folder + QLatin1Char('/') + name + s + QStringLiteral(".CIE.txt"), stem + s + QStringLiteral(".mxf")};
    };
    const auto tooLong = [](const QByteArray& path) {
        return tr("the path %1 is too long for the measurement's record").arg(QDir::toNativeSeparators(QString::fromUtf8(path)));
    };

    const QStringList suffixes = job->Three_Conditions == 1
        ? QStringList{QStringLiteral("_M0"), QStringLiteral("_M1"), QStringLiteral("_M2")}
        : QStringList{QString()};
    // The passes run in turn, and one that fails ends the rest: its files and those of every
    // condition after it are not written.
    const auto fromPass = [&](qsizetype first) {
        QStringList missing;
        for (qsizetype pass = first; pass < suffixes.size(); ++pass)
            missing << profilingFiles(suffixes[pass]);
        return missing;
    };
    // What throws on the way (an input the library's readers refuse by an exception) fails the
    // files still missing as any other failure does: the measurement is stored all the same.
    try {
        // The reference as the process-colour lines and the CxF document read it, once for every pass:
        // one whose rows its reader refuses gives none of the files.
        ReferenceFile reference;
        const QString referencePath = JobReference::resolved(Utils::ReadRecordText(measuring->Reference_File_Name), wizard->jobKind);
        if (QString refused; !referencePath.isEmpty() && !ProfilingFiles::readReference(referencePath, reference, refused))
            return fail(fromPass(0), refused);

        // The merge reads the Lab text export.
        if (!QFile::exists(stem + QStringLiteral(".lab.") + extension))
            page->saveDefaultLayoutFiles(folder, base, {});

        // The merge is given its names; the job's record keeps its own.
        const QByteArray referenceArgument =
            JobReference::resolved(Utils::ReadRecordText(job->Reference_File_Name), wizard->jobKind).toUtf8();
        if (!fits(referenceArgument, job->Reference_File_Name))
            return fail(fromPass(0), tooLong(referenceArgument));
        const QByteArray folderArgument = QFile::encodeName(folder);

        for (qsizetype pass = 0; pass < suffixes.size(); ++pass) {
            const QString& s = suffixes[pass];
            const QByteArray output = (measurementInfo.path() + QLatin1Char('/') + base + s).toUtf8();
            const QByteArray profile = (stem + s + QStringLiteral(".dfp")).toUtf8();
            if (!fits(output, job->Output_File_Name))
                return fail(fromPass(pass), tooLong(output));
            if (!fits(profile, job->Profile_File_Name))
                return fail(fromPass(pass), tooLong(profile));
            // The measured chart's layout and grid pair the reference's rows with its patches, as
            // on the measuring page and in the CxF3 document beside the files.
            if (!Zudiruv_MergeChartProfileData(measuring, folderArgument.constData(), referenceArgument.constData(),
                    output.constData(), profile.constData(), nullptr, 0))
                return fail(fromPass(pass),
                    ProfilingFiles::mergeFailureCause(QString::fromUtf8(referenceArgument), measuring->Number_of_Patches));

            removeIfPresent(stem + s + QStringLiteral(".dfp"));
            const struct {
                int flag;
                QString path;
            } textExports[] = {
                {job->Save_Density, stem + s + QStringLiteral(".den.txt")},
                {job->Save_Lab, stem + s + QStringLiteral(".lab.txt")},
                {job->Save_Spectral, stem + s + QStringLiteral(".spd.txt")},
                {job->Save_XYZ, stem + s + QStringLiteral(".xyz.txt")},
                {job->Save_CxF, stem + QStringLiteral(".cxf")},
            };
            for (const auto& text : textExports)
                if (text.flag != 1)
                    removeIfPresent(text.path);

            const QString cie = folder + QLatin1Char('/') + name + s + QStringLiteral(".cie");
            const QString cieText = folder + QLatin1Char('/') + name + s + QStringLiteral(".CIE.txt");
            // A second export under the same name replaces both files.
            if (ProfilingFiles::settleMerged(stem + s + QStringLiteral(".CIE"), cie, cieText)) {
                if (measuring->Three_Conditions == 1)
                    Zudiruv_SwitchToMeasurementCondition(measuring, static_cast<int>(pass));
                if (reference.hasChannelInfo
                    && !(insertProcessColorLines(cieText, reference) && insertProcessColorLines(cie, reference)))
                    return fail(fromPass(pass), tr("the process colours of the reference chart could not be written into them"));
                if (!MeasurementCxfDocument::write(stem + s + QStringLiteral(".mxf"), *measuring, *job, reference, documentClock()))
                    return fail(QStringList{stem + s + QStringLiteral(".mxf")} + fromPass(pass + 1), QString());
            }
        }
    } catch (const std::exception& error) {
        QStringList missing;
        for (const QString& s : suffixes)
            for (const QString& file : profilingFiles(s))
                if (!QFileInfo::exists(file))
                    missing << file;
        if (!missing.isEmpty())
            return fail(missing, QString::fromLocal8Bit(error.what()));
        writeErrorLog(QStringLiteral("ChartWizard::saveCIEFile(): ") + QString::fromLocal8Bit(error.what()));
    }
    return true;
}
