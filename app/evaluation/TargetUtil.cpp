/*
 * Writes and reads binary measurement records and finds the CxF file that belongs to one. Saving
 * passes the text of measurementHeaderText along with the record; loading hands the header it
 * meets to checkMeasurementHeader through a callback, so the user's answers reach the loader.
 * NativeMeasurementFile does the reading and writing of bytes, while the methods here add the
 * prompts, the log entries and the wording of causes. They keep no state of their own between
 * calls: results go into the caller's target, reference, fileVersion or cause.
 */
#include "evaluation/TargetUtil.h"

#include "evaluation/EvaluationColourTransforms.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "foundation/VersionTexts.h"

#include "evaluationcore/NativeMeasurementFile.h"
#include "evaluationcore/ReferenceFile.h"

#include "kandrel/library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>

namespace {

const QString NoticeText = QStringLiteral(
    "Measurement data of Quenvari Tessora: a text header, the target record and its patch records.");

// No is the preset button, and any answer other than Yes counts as a refusal.
bool askToContinue(const QString& text)
{
    const QMessageBox::StandardButton answer = PromptService::ask({PromptService::Kind::Warning, nullptr,
        TargetUtil::tr("Tessora"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
    return answer == QMessageBox::Yes;
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

} // namespace

QString TargetUtil::measurementHeaderText()
{
    // "WIN" names the record layout, which is the Windows x64 one on every platform.
    const QString programLine = QStringLiteral("Quenvari Tessora\t%1 WIN").arg(programVersion());
    return QString::fromStdString(NativeMeasurementFile::headerText(programLine.toStdString(),
        Zudiruv_Get_s_pDllVersion(), NoticeText.toStdString()));
}

bool TargetUtil::saveMeasurement(const QString& folder, const QString& baseName, const QString& extension,
    ZudiruvTarget* target, QString* cause)
{
    if (!target)
        return false;
    // A folder that cannot be made is the first thing that failed: its reason is the cause.
    if (QString failure; !Utils::MakeFolder(folder, &failure)) {
        if (cause)
            *cause = failure;
        return false;
    }
    // Without an extension the name is taken as it is.
    const QString path = folder + QLatin1Char('/') + baseName + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
    // Stays 0 when the failure did not come from the system; the cause is then left empty, since
    // the system's message for 0 would describe a success.
    int error = 0;
    if (NativeMeasurementFile::save(localPath(path), *target, measurementHeaderText().toStdString(), &error))
        return true;
    if (cause)
        *cause = error ? QString::fromStdString(std::system_category().message(error)) : QString();
    return false;
}

// Asks in a fixed order: complete header, operating system, program version, library version. The
// first No ends it, so a file that differs in two of them brings up two questions only if the
// first is answered Yes. An incomplete header is still parsed once the user goes on.
bool TargetUtil::checkMeasurementHeader(bool headerComplete, const QString& header, int* fileVersion)
{
    if (!headerComplete) {
        writeErrorLog(QStringLiteral("Error: The file has an invalid header.\nThis may cause an error or a program-crash"));
        if (!askToContinue(tr("Error: The file has an invalid header.\nThis may cause an error or a program-crash.\n"
                              "Would you like to continue?")))
            return false;
    }
    const NativeMeasurementFile::HeaderInfo info = NativeMeasurementFile::parseHeader(header.toStdString());
    // Set before the remaining questions, so the caller has the version even if one of them is
    // declined; a header without one leaves the caller's value alone.
    if (info.fileVersion && fileVersion)
        *fileVersion = *info.fileVersion;

    // Upper case makes "Linux" match as well. A word not listed here, such as the "WIN" this
    // program writes, passes without a question.
    const QString os = QString::fromStdString(info.osWord).toUpper();
    QString osQuestion;
    if (os == QLatin1String("MAC"))
        osQuestion = tr("The file was Created under Macintosh with a different header.\nThis may cause an error or a "
                        "program-crash\nWould you like to continue?");
    else if (os == QLatin1String("LINUX"))
        osQuestion = tr("The file was Created under UNIX/Linux with a different header.\nThis may cause an error or a "
                        "program-crash\nWould you like to continue?");
    else if (os.isEmpty() || os == QLatin1String("UNKNOWN"))
        osQuestion = tr("The file has an unknown OsVersion.\nThis may cause an error or a program-crash\nWould you like "
                        "to continue?");
    if (!osQuestion.isEmpty() && !askToContinue(osQuestion))
        return false;

    const QString fileProgram = QString::fromStdString(info.programVersion);
    const QString currentProgram = programVersion().remove(QStringLiteral(" (b)"));
    if (fileProgram.compare(currentProgram, Qt::CaseInsensitive) != 0
        && !askToContinue(tr("The file was written under a different Program version:\nFile version: ") + fileProgram
            + tr("\nCurrent version: ") + currentProgram
            + tr("\nThis may cause an error or a program-crash\nWould you like to continue?")))
        return false;

    const QString library = QString::fromLatin1(Zudiruv_Get_s_pDllVersion());
    const qsizetype tab = library.lastIndexOf(QLatin1Char('\t'));
    // The version is what follows the last tab, or else the last space: "Library\t4.10" and
    // "Library 4.10" both give "4.10". With neither, lastIndexOf returns -1, mid(0) is taken and
    // the whole text is compared.
    const QString currentLibrary = tab >= 0 ? library.mid(tab + 1) : library.mid(library.lastIndexOf(QLatin1Char(' ')) + 1);
    const QString fileLibrary = QString::fromStdString(info.deviceLibraryVersion);
    if (fileLibrary.compare(currentLibrary, Qt::CaseInsensitive) != 0
        && !askToContinue(tr("The file was written under a different Kandrel.dll version:\nFile version: ") + fileLibrary
            + tr("\nCurrent version: ") + currentLibrary
            + tr("\nThis may cause an error or a program-crash\nWould you like to continue?")))
        return false;
    return true;
}

bool TargetUtil::loadMeasurement(const QString& path, ZudiruvTarget* target, bool updateOnly)
{
    if (!target)
        return false;
    using NativeMeasurementFile::LoadResult;
    const LoadResult result = NativeMeasurementFile::load(localPath(path), *target, updateOnly,
        [](bool complete, const std::string& header, int& version) {
            // Going through c_str() ends the header at its first zero byte, so nothing behind that
            // byte reaches the parser.
            return checkMeasurementHeader(complete, QString::fromLatin1(header.c_str()), &version);
        });
    switch (result) {
    case LoadResult::Loaded: return true;
    case LoadResult::CannotOpen:
    case LoadResult::Declined: return false;
    case LoadResult::Truncated:
        writeErrorLog(QStringLiteral("Error: TargetUtil cannot load measurement %1: the file is incomplete").arg(path));
        return false;
    case LoadResult::Invalid:
    case LoadResult::OutOfMemory:
        writeErrorLog(QStringLiteral("Error: TargetUtil cannot load measurement %1").arg(path));
        return false;
    }
    // Each LoadResult named above returns in the switch; a value it does not name ends here as a
    // failed load.
    return false;
}

bool TargetUtil::loadCompanionCxf(const QString& measurementPath, ReferenceFile* reference, const QString& layoutName,
                                  const CheckedFile* openOwn)
{
    if (!reference)
        return false;
    EvaluationColourTransforms::install();
    const QFileInfo measurement(measurementPath);
    const QDir folder(measurement.absolutePath());
    const std::string layout = layoutName.toLatin1().toStdString();
    // A measurement named without its extension ("run.2026" for "run.2026.cxf") has its own CxF,
    // which alone is its: the name less its last dot would find another measurement's file.
    const QFileInfo own(folder, measurement.fileName() + QStringLiteral(".cxf"));
    // The held file settles the result: if it cannot be read, a null pointer is passed on and no
    // other file is tried. This comes before the folder check, so it does not depend on the folder
    // still being found.
    if (openOwn && openOwn->isOpen()) {
        const std::optional<QByteArray> bytes = openOwn->readAll(qint64(ReferenceFile::MaxCxfBytes));
        const std::string read = bytes ? bytes->toStdString() : std::string();
        return reference->loadCxfRead(localPath(own.filePath()), bytes ? &read : nullptr, &layout);
    }
    if (!folder.exists())
        return false;
    // An own file that fails to load also ends the search, rather than giving way to a neighbour's
    // data.
    if (own.isFile())
        return reference->loadCxf(localPath(own.filePath()), &layout);
    // Reached only without an own file: for "run.mea" that is "run.mea.cxf", and the loop then
    // looks for "run.cxf". Base name and suffix must both match exactly, case included, so
    // "run.CXF" is passed over.
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
        if (file.completeBaseName() != measurement.completeBaseName() || file.suffix() != QLatin1String("cxf"))
            continue;
        if (reference->loadCxf(localPath(file.filePath()), &layout))
            return true;
    }
    return false;
}
