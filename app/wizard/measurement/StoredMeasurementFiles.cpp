#include "wizard/StoredMeasurementFiles.h"

#include "evaluation/JobReference.h"
#include "evaluation/TargetUtil.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/RunNote.h"
#include "jobs/Job.h"
#include "wizard/GBaseWizard.h"
#include "wizard/MeasuringTargetExport.h"

#include "kandrel/records.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace StoredMeasurementFiles {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("StoredMeasurementFiles", text); }

// The note of files not written as the job's reference chart `reference` does not exist, or, for an
// outside layout that needs one, as the job names none.
QString unpairedNote(const QString& reference, const QStringList& files)
{
    QStringList shown;
    for (const QString& file : files)
        shown << QDir::toNativeSeparators(file);
    const QString last = shown.takeLast();
    const QString named = shown.isEmpty() ? last : shown.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return (files.size() == 1 ? tr("%1 was not written: %2.") : tr("%1 were not written: %2."))
        .arg(named, JobReference::absentCause(reference));
}

} // namespace

bool complete(GBaseWizard& wizard, MeasuringTargetExport& measuring, QWidget* parent, const QString& folder,
    const QString& baseName, const std::optional<LayoutShortfall>& layout, const ProfilingWriter& writeProfiling)
{
    ZudiruvTarget* t = wizard.job ? wizard.job->target : nullptr;
    if (!t)
        return false;
    const QString stem = folder + QLatin1Char('/') + baseName;
    // The reference as the profiling files read it.
    const QString reference = JobReference::resolved(Utils::ReadRecordText(t->Reference_File_Name), wizard.jobKind);
    const bool referenceFound = !reference.trimmed().isEmpty() && QFile::exists(reference);
    // The files that pair the measurement with a reference the job names but that does not exist:
    // the profiling files, and an outside layout's file written after the reference. The measurement
    // is stored without them: a run ends well, and its caller learns what it did not get.
    QStringList unpaired;
    if (!referenceFound && !reference.trimmed().isEmpty())
        unpaired << stem + QStringLiteral(".cie") << stem + QStringLiteral(".CIE.txt") << stem + QStringLiteral(".mxf");
    if (layout && layout->refusal.isEmpty())
        unpaired << layout->file;
    // A command-line run says so on its note and ends well; at the screen a box says the same words.
    if (!unpaired.isEmpty()) {
        const QString note = unpairedNote(reference, unpaired);
        if (wizard.commandLineRun)
            writeRunNote(note);
        else
            PromptService::information(parent, QCoreApplication::translate("Tessora", "Tessora"), note);
    }
    // The files a reference that is there but refused, or a file that could not be written, keep
    // from being written are told at once, in one box naming the measurement kept.
    MissingFiles::Gathered unwritten;
    if (layout && !layout->refusal.isEmpty())
        unwritten.add({layout->file}, layout->refusal);
    // A job laid out for another program that asks for its Lab values or its CxF gets them in the
    // default layout, whatever becomes of its reference: the files it asked for are no files of the
    // reference. The profiling merge reads the Lab export, an output-control report the CxF.
    const MeasuringTargetExport::DefaultLayoutFiles asked{t->Save_Lab == 1, t->Save_CxF == 1};
    if (TargetUtil::writesLayoutOfReference(*t) && (asked.lab || asked.cxf)
        && !measuring.saveDefaultLayoutFiles(folder, baseName, asked)) {
        QStringList files;
        if (asked.lab)
            files << stem + QStringLiteral(".lab.txt");
        if (asked.cxf)
            files << stem + QStringLiteral(".cxf");
        unwritten.add(files, QString());
    }
    const bool exported = referenceFound && writeProfiling(unwritten);
    unwritten.report(stem + QStringLiteral(".bin"));
    return exported;
}

} // namespace StoredMeasurementFiles
