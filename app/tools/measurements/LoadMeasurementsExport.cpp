// The exports of the load-measurements page: the ".CIE" profiler input merged with the reference,
// its copy and the CxF3 document, and the black-point-adapted set of files. Only files this export
// made are removed again; every failed write is shown with the file's name.
#include "tools/LoadMeasurementsPage.h"

#include "chart/measuring/GStepMeasureTarget.h"
#include "evaluation/ColourFileFailure.h"
#include "evaluation/ProfilingFiles.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "tools/BlackPointAdaptation.h"
#include "tools/ReferenceLookup.h"
#include "tools/ReferenceOrder.h"
#include "wizard/MeasurementCxfDocument.h"

#include "kandrel/exchange.h"
#include "kandrel/records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>

namespace {

// Absolute and with forward slashes, so that two folders can be compared as plain text.
QString folderOf(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder;
}

void removeIfPresent(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// The text exports a merge reads: the Lab file is written for it also when the user did not ask
// for one; then lab is true and the file is the export's to remove.
template <typename Write>
bool writeTextExportForMerge(ZudiruvTarget& record, bool* madeLab, Write write)
{
    *madeLab = record.Save_Lab != 1;
    // The flag is raised only while the files are written and put back whether or not that
    // succeeded, so the record keeps the user's choice.
    const int saveLab = record.Save_Lab;
    record.Save_Lab = 1;
    const bool written = write();
    record.Save_Lab = saveLab;
    return written;
}

} // namespace

// Gives the merge a reference whose rows follow the order of the exported layout instead of the
// loaded one. Wherever that cannot be done, the reference itself is returned. The reordered copy
// lies in scratch, which deletes its folder when destroyed, so scratch must outlive every merge
// that uses the returned path.
QString LoadMeasurementsPage::referenceForMerge(const ZudiruvTarget& record, const QString& reference,
                                                QTemporaryDir& scratch) const
{
    if (!loaded || reference.isEmpty())
        return reference;
    // One rule describes where the loaded file's layout places the patches, the other where the
    // layout about to be exported does; reordering needs both.
    const auto measured = measurementPlacementRule(Utils::ReadRecordText(loaded->File_Format).toStdString(), true);
    const auto exported = measurementPlacementRule(Utils::ReadRecordText(record.File_Format).toStdString(), true);
    if (!measured || !exported)
        return reference;
    QFile file(reference);
    if (!file.open(QIODevice::ReadOnly))
        return reference;
    const QByteArray reordered = referenceInExportOrder(file.readAll(), *measured, *exported, record.Patches_X,
                                                        record.Patches_Y, record.Number_of_Pages);
    if (reordered.isEmpty() || !scratch.isValid())
        return reference;
    // The copy keeps the reference's file name; only its folder differs.
    const QString copy = scratch.filePath(QFileInfo(reference).fileName());
    QFile out(copy);
    // A partly written copy is not used: the merge then gets the original reference.
    if (!out.open(QIODevice::WriteOnly) || out.write(reordered) != reordered.size())
        return reference;
    return copy;
}

// The path is filled in either way, but a caller may go on with it only when true is returned.
bool LoadMeasurementsPage::referenceInsideItsFolder(const ZudiruvTarget& record, QString* path)
{
    const QString name = Utils::ReadRecordText(record.Reference_File_Name);
    bool outside = false;
    *path = ReferenceLookup::resolve(name, referenceKind, &outside);
    if (!outside)
        return true;
    PromptService::warning(nullptr, tr("Tessora"),
                           tr("The reference file \"%1\" is not inside the data folder. Please copy it into the "
                              "References folder.")
                               .arg(name));
    return false;
}

bool LoadMeasurementsPage::resolvedReference(const ZudiruvTarget& record, QString* path)
{
    if (!referenceInsideItsFolder(record, path))
        return false;
    // A reference whose rows are refused pairs no measurement: neither the ".CIE" files nor the CxF3
    // document are made of it.
    ReferenceFile reference;
    // The file is read here only to learn whether its rows are accepted; the parsed data is
    // dropped. An empty path means no reference and passes.
    QString refused;
    if (path->isEmpty() || ProfilingFiles::readReference(*path, reference, refused))
        return true;
    writeLog(QStringLiteral("Error: ToolsWizard::saveCIEFile() failed to save CIE file: ") + refused, ErrorLogKind);
    PromptService::warning(nullptr, tr("Tessora"), loadFailureMessage(tr("Failed to save CIE file."), refused));
    return false;
}

// Puts the loaded measurement beside the exported files under their base name. True means that
// this call made the copy, which is what allows a caller to delete it afterwards.
bool LoadMeasurementsPage::copyLoadedFile(const QString& folder, const QString& base) const
{
    // A file already in that folder needs no copy.
    if (loadedPath.isEmpty() || folderOf(loadedPath) == folder)
        return false;
    const QString copy = folder + QLatin1Char('/') + base + QLatin1Char('.') + QFileInfo(loadedPath).suffix();
    // A file of that name is the user's: it is neither replaced nor removed.
    return !QFileInfo::exists(copy) && QFile::copy(loadedPath, copy);
}

// Runs the merge for one set of files and checks its result on disk. The record's reference name
// is replaced only for the duration of the merge, while its profile name stays set to the new
// stem.
bool LoadMeasurementsPage::mergeProfile(ZudiruvTarget& record, const QString& folder, const QString& base,
                                        const QString& suffix, const QString& reference)
{
    const QString stem = folder + QLatin1Char('/') + base + suffix;
    // The whole field is saved as raw bytes, so it can be put back exactly, without a conversion
    // or a length check that could fail.
    const QByteArray savedReference(record.Reference_File_Name, sizeof record.Reference_File_Name);
    if (!Utils::WriteRecordText(record.Profile_File_Name, stem + QStringLiteral(".dfp"))) {
        tellTooLong(Utils::RecordTextTooLong("Profile_File_Name", sizeof record.Profile_File_Name));
        return false;
    }
    if (!reference.isEmpty() && !Utils::WriteRecordText(record.Reference_File_Name, reference)) {
        tellTooLong(Utils::RecordTextTooLong("Reference_File_Name", sizeof record.Reference_File_Name));
        return false;
    }
    const int merged = Zudiruv_MergeProfileData(&record, QFile::encodeName(folder).constData());
    // Restored before the result is looked at, so a failed merge leaves the name intact too. The
    // path used for the merge may lie in a temporary folder that is soon gone.
    std::memcpy(record.Reference_File_Name, savedReference.constData(), sizeof record.Reference_File_Name);
    const QString cie = stem + QStringLiteral(".CIE");
    // The return value alone is not enough: the file must also exist under the expected name.
    if (!merged || !QFileInfo::exists(cie)) {
        writeLog(QStringLiteral("Error: ToolsWizard::saveCIEFile() failed to save CIE file"), ErrorLogKind);
        PromptService::warning(nullptr, tr("Tessora"), tr("Failed to save CIE file."));
        return false;
    }
    const QString copy = cie + QStringLiteral(".txt");
    // QFile::copy does not overwrite, so an earlier copy has to go first.
    removeIfPresent(copy);
    if (!QFile::copy(cie, copy))
        tellWriteFailed(copy);
    // The profile file is a by-product of the merge and is dropped once the ".CIE" file exists. A
    // copy that failed above was reported but does not undo the merge.
    removeIfPresent(stem + QStringLiteral(".dfp"));
    return true;
}

// Writes the text files that the merge reads and reports in madeLab whether the Lab file is there
// only for its sake. Callers may remove that file only after merging.
bool LoadMeasurementsPage::writeExportsForMerge(ZudiruvTarget& record, const QString& folder, const QString& base,
                                                bool* madeLab)
{
    const QString stem = folder + QLatin1Char('/') + base;
    // Shared by both paths below: called directly for another program's layout, else with the Lab
    // flag raised around it.
    const auto writeChosenLayout = [&] { return view_->saveMeasurementFile(folder, base, QStringLiteral("txt")); };
    // Another program's file holds what the user asked for, and no file the merge reads: the merge
    // gets the L*a*b* values in the default layout beside it, paired with the reference by the chosen
    // layout's rule, as a chart measured in that layout gets them.
    const bool otherProgram = TargetUtil::writesLayoutOfReference(record);
    *madeLab = record.Save_Lab != 1;
    if (!(otherProgram ? writeChosenLayout() : writeTextExportForMerge(record, madeLab, writeChosenLayout))) {
        tellWriteFailed(TargetUtil::layoutFilePath(record, folder, base, QStringLiteral("txt")));
        return false;
    }
    if (otherProgram && !view_->saveDefaultLayoutFiles(folder, base, {})) {
        tellWriteFailed(stem + QStringLiteral(".lab.txt"));
        return false;
    }
    return true;
}

bool LoadMeasurementsPage::writeCxf(const ZudiruvTarget& record, const QString& reference, bool blackPoint)
{
    // The suffix is replaced only when it is exactly ".txt": "a.txt" becomes "a.mxf", while
    // "a.dat" becomes "a.dat.mxf".
    QString path = Utils::ReadRecordText(record.Output_File_Name);
    if (path.endsWith(QLatin1String(".txt")))
        path.chop(4);
    path += QStringLiteral(".mxf");
    // Stays empty when there is no reference; the document is then written without its data.
    ReferenceFile referenceData;
    if (!reference.isEmpty())
        referenceData.load(QFile::encodeName(reference).toStdString());
    MeasurementCxfDocument::Variant variant;
    variant.comments = false;
    variant.m3SpecificationAsM2 = true;
    variant.spectrumAtMostOne = blackPoint;
    if (MeasurementCxfDocument::write(path, record, record, referenceData, {}, variant))
        return true;
    tellWriteFailed(path);
    return false;
}

// The order is fixed: settle the reference and format, write the text files, merge them once per
// condition, write the CxF3 document, then remove the helper files. Output_File_Name is changed
// along the way and put back before the document takes its path from it.
void LoadMeasurementsPage::saveCIEFile()
{
    const QString name = PromptService::getSaveFileName({nullptr, tr("Save CIE file"), lastFolder,
                                                         tr("CIE files (*.cie);;All files (*.*)")});
    ZudiruvTarget* record = shownRecord();
    if (name.isEmpty() || !record)
        return;
    const QString folder = folderOf(name);
    const QString base = QFileInfo(name).completeBaseName();
    QString reference;
    // The reference is settled first, so a refused one ends the export before the format choice
    // touches the record.
    if (!resolvedReference(*record, &reference) || !applyFormatChoice(*record))
        return;
    const bool madeCopy = copyLoadedFile(folder, base);

    bool madeLab = false;
    if (writeExportsForMerge(*record, folder, base, &madeLab)) {
        const QString output = Utils::ReadRecordText(record->Output_File_Name);
        // Declared outside the loop because all the merges below read the reordered reference from
        // it.
        QTemporaryDir scratch;
        const QString mergedReference = referenceForMerge(*record, reference, scratch);
        // A record of three conditions is merged three times, each time with its own files: the
        // base "chart" gives "chart_M0.CIE", "chart_M1.CIE" and "chart_M2.CIE".
        const QStringList suffixes = record->Three_Conditions == 1
                                         ? QStringList{QStringLiteral("_M0"), QStringLiteral("_M1"), QStringLiteral("_M2")}
                                         : QStringList{QString()};
        for (const QString& suffix : suffixes) {
            // The suffix is added to the saved name, not to the field's current text, which would
            // otherwise grow to "_M0_M1".
            if (!Utils::WriteRecordText(record->Output_File_Name, output + suffix)) {
                tellTooLong(Utils::RecordTextTooLong("Output_File_Name", sizeof record->Output_File_Name));
                break;
            }
            // The Lab file goes only after a successful merge, and only if the user had not asked
            // for it.
            if (mergeProfile(*record, folder, base, suffix, mergedReference) && madeLab)
                removeIfPresent(folder + QLatin1Char('/') + base + suffix + QStringLiteral(".lab.txt"));
        }
        // Also reached after the break above, so the record does not keep a suffixed name.
        Utils::WriteRecordText(record->Output_File_Name, output);
        // One document at most; a record of three conditions has none.
        if (record->Three_Conditions != 1)
            writeCxf(*record, reference, false);
    }
    // Only a copy made by this export is deleted; a file that was there before made madeCopy
    // false.
    if (madeCopy)
        QFile::remove(folder + QLatin1Char('/') + base + QLatin1Char('.') + QFileInfo(loadedPath).suffix());
}

// Merges files that already exist under the record's output name, without writing any text exports
// or changing the format. Without an output name there is no folder to work in and nothing
// happens.
void LoadMeasurementsPage::mergeAsItStands(ZudiruvTarget& record, const QString& reference)
{
    const QString output = Utils::ReadRecordText(record.Output_File_Name);
    if (output.isEmpty())
        return;
    const QString folder = folderOf(output);
    const QString base = QFileInfo(output).completeBaseName();
    // The measurement as loaded goes beside the merged files.
    copyLoadedFile(folder, base);
    mergeProfile(record, folder, base, QString(), reference);
}

void LoadMeasurementsPage::saveCIEFile_base()
{
    ZudiruvTarget* record = shownRecord();
    QString reference;
    if (record && resolvedReference(*record, &reference))
        mergeAsItStands(*record, reference);
}

// Writes the adapted measurement under a name derived from the chosen path, merges it and adds its
// CxF3 document. The adaptation works on a separate record, so the spectra on display stay
// unadapted.
void LoadMeasurementsPage::saveBPAFiles()
{
    const QString path = PromptService::getSaveFileName({nullptr, tr("Save Black Point Adaptation files"), lastFolder,
                                                         tr("txt files (*.txt);;All files (*.*)")});
    if (path.isEmpty() || !view_)
        return;
    ZudiruvTarget* source = shownRecord();
    if (!source || !source->Row_Table) {
        writeLog(QStringLiteral("Error: ToolsWizard::saveBPAFiles() target error"), ErrorLogKind);
        PromptService::warning(nullptr, tr("Tessora"), tr("Target Error."));
        return;
    }
    QString reference;
    if (!resolvedReference(*source, &reference))
        return;
    // The chosen path has to be in the source before the adaptation, which builds the adapted name
    // from it: "d/x.txt" leads to "d/x_bpa.txt".
    if (!Utils::WriteRecordText(source->Output_File_Name, path)) {
        tellTooLong(Utils::RecordTextTooLong("Output_File_Name", sizeof source->Output_File_Name));
        return;
    }
    Record adapted(new ZudiruvTarget{});
    QString error;
    if (!QuenvariBlackPointAdaptation(source, adapted.get(), &error)) {
        if (!error.isEmpty())
            tellTooLong(error);
        return;
    }
    // Read from the adapted record, so it already carries "_bpa"; the failure message and the
    // clean-up below rely on that name.
    const QString output = Utils::ReadRecordText(adapted->Output_File_Name);
    bool madeLab = false;
    if (!writeTextExportForMerge(*adapted, &madeLab, [&] { return Zudiruv_SaveTarget(adapted.get()) != 0; }))
        tellWriteFailed(output);
    // The adapted record is merged as it stands; the view keeps showing the measurement as loaded.
    mergeAsItStands(*adapted, reference);
    // Waits until the merge has read the file. For the output "d/x_bpa.txt" this removes
    // "d/x_bpa.lab.txt".
    if (madeLab) {
        const QFileInfo info(output);
        removeIfPresent(folderOf(output) + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".lab.")
                        + info.suffix());
    }
    // Passing true switches on the document's spectrumAtMostOne setting, which the plain CIE
    // export leaves off.
    writeCxf(*adapted, reference, true);
}
