/*
 * Builds the paths of a job's recognition files and reads, writes and removes those files. The
 * paths all derive from recognitionRoot through jobFolder, so a change there moves the whole tree.
 * Centres are stored in image pixels, as a header and rows of six fields; writePatchPositions
 * turns such centres into table positions through the device library. The writers go through
 * QSaveFile, so a target file appears only once its content is complete.
 */
#include "chart/camera/RecognitionFiles.h"

#include "foundation/Constants.h"
#include "foundation/Logs.h"
#include "foundation/Utils.h"

#include "kandrel/camera.h"
#include "kandrel/records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cmath>

namespace RecognitionFiles {

namespace {

QString recognitionRoot()
{
    return Utils::GetChartFolder() + QLatin1Char('/') + Constants::RecognizedTargetsFolder;
}

int roundHalfAway(double value)
{
    // 10.5 becomes 11 and -10.5 becomes -11.
    return static_cast<int>(std::lround(value));
}

// The two dot names need their own test because they would shift the folder: "." leads to the
// "Output" of the recognition root itself, ".." to that of the chart folder.
bool isPlainJobName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && Utils::IsValidFileName(name);
}

// Whether path (which exists) lies strictly inside folder, links resolved.
bool liesInside(const QString& path, const QString& folder)
{
    // canonicalFilePath gives an empty string for a path that does not exist, hence the tests for
    // empty below. The slash added to the outer path keeps a sibling such as
    // "RecognizedTargetsOld" from passing as a folder inside "RecognizedTargets".
    const QString inner = QFileInfo(path).canonicalFilePath();
    const QString outer = QFileInfo(folder).canonicalFilePath();
    return !inner.isEmpty() && !outer.isEmpty() && inner.startsWith(outer + QLatin1Char('/'));
}

} // namespace

QString jobFolder(const QString& jobName)
{
    return recognitionRoot() + QLatin1Char('/') + jobName;
}

QString inputPicture(const QString& jobName)
{
    return jobFolder(jobName) + QStringLiteral("/Input/image.jpg");
}

QString chartInfo(const QString& jobName)
{
    return jobFolder(jobName) + QStringLiteral("/Input/chart_info.xml");
}

QString outputFolder(const QString& jobName)
{
    return jobFolder(jobName) + QStringLiteral("/Output/");
}

QString centresFile(const QString& jobName)
{
    return outputFolder(jobName) + QStringLiteral("image/patch_centers.txt");
}

QString positionsFile(const QString& jobName)
{
    return outputFolder(jobName) + QStringLiteral("image/patch_positions.txt");
}

bool removeOutput(const QString& jobName)
{
    const QString output = outputFolder(jobName);
    // The name is checked before the path built from it is used on the disk.
    if (!isPlainJobName(jobName)) {
        writeErrorLog(QStringLiteral("Recognition output not removed for the job name: ") + jobName);
        return false;
    }
    // Nothing to remove counts as success, so a job's first run passes too. The test also comes
    // first because liesInside needs an existing path.
    if (!QFileInfo::exists(output))
        return true;
    if (!liesInside(output, recognitionRoot())) {
        writeErrorLog(QStringLiteral("Recognition output not removed, it lies outside the recognition folder: ") + output);
        return false;
    }
    // Qt goes on after an entry it cannot delete, so after a failure part of the folder may
    // already be gone.
    if (!QDir(output).removeRecursively()) {
        writeErrorLog(QStringLiteral("Recognition output could not be removed: ") + output);
        return false;
    }
    return true;
}

// Lines are counted without looking at their content, whereas readPatchCenters drops rows that do
// not have six fields; the two can therefore disagree on the same file. A header followed by 24
// rows gives 24, and an empty file gives 0.
int countPatchLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    QTextStream in(&file);
    if (in.atEnd())
        return 0;
    in.readLine();
    int lines = 0;
    while (!in.atEnd()) {
        in.readLine();
        ++lines;
    }
    return lines;
}

bool writeManualPatchCenters(const QString& path, const QList<QPointF>& centres)
{
    // An existing file is kept and reported as success without comparing its content with centres.
    if (QFileInfo::exists(path))
        return true;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // The header line is required: countPatchLines and readPatchCenters both discard the first
    // line unread.
    QByteArray text = "Patch_no, Pos_x, Pos_Y, R, G, B\n";
    // Only the position carries information; the patch number is fixed at 1 and the colours at 0.
    // A centre at (120.5, 80.2) becomes "1,121,80,0,0,0", which has the six fields
    // readPatchCenters asks for.
    for (const QPointF& centre : centres)
        text += "1," + QByteArray::number(roundHalfAway(centre.x())) + ',' + QByteArray::number(roundHalfAway(centre.y()))
            + ",0,0,0\n";
    return file.write(text) == text.size() && file.commit();
}

// error must point to a string, since it is written without a test on each path that returns
// false.
bool writePatchPositions(const QString& path, const QList<QPointF>& centres, const double affine[6], QString* error)
{
    // Stale positions would send the head to the last chart's patches: they go first.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        *error = QFile(path).errorString();
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("The folder could not be made.");
        return false;
    }
    QByteArray text;
    // The whole text is built before the file is opened, so one centre that cannot be mapped means
    // that no positions file is written. Output lines keep the order of centres.
    for (const QPointF& centre : centres) {
        const float point[2] = {static_cast<float>(centre.x()), static_cast<float>(centre.y())};
        float table[2] = {};
        if (Zudiruv_CoordinatesImageToDevice(point, affine, table) != 1) {
            *error = QStringLiteral("The device library could not map the patch centres.");
            return false;
        }
        // The cast cuts toward zero, so 123.9 is written as 123; the centres file rounds instead.
        text += QByteArray::number(static_cast<int>(table[0])) + ' ' + QByteArray::number(static_cast<int>(table[1])) + '\n';
    }
    QSaveFile file(path);
    // The order of the tests counts: commit runs only after a complete write, and without it
    // QSaveFile discards what was written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(text) != text.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// 210.0 becomes "210" and 0.1234567 becomes "0.123457".
QString generalNumber(double value)
{
    return QString::number(value, 'g', 6);
}

QByteArray chartInfoXml(const ZudiruvTarget& target)
{
    const ZudiruvImageSection& image = target.ImageSection;
    // Generic, so it takes either array below whatever its element type; the values 1 and 0.5 give
    // "1 0.5".
    const auto list = [](const auto& values) {
        QStringList texts;
        for (const auto v : values)
            texts << generalNumber(v);
        return texts.join(QLatin1Char(' '));
    };
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(1);
    writer.writeStartElement(QStringLiteral("RecognitionData"));
    // Elements are written in the order of this list.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("NumberPatchesX"), QString::number(target.Patches_X)},
        {QStringLiteral("NumberPatchesY"), QString::number(target.Patches_Y)},
        {QStringLiteral("TargetSizeX"), generalNumber(target.Target_Size_X)},
        {QStringLiteral("TargetSizeY"), generalNumber(target.Target_Size_Y)},
        {QStringLiteral("PatchSizeX"), generalNumber(target.Patch_Size_X_mm)},
        {QStringLiteral("PatchSizeY"), generalNumber(target.Patch_Size_Y_mm)},
        {QStringLiteral("SeparatorSizeX"), generalNumber(target.Separator_Size_X_mm)},
        {QStringLiteral("SeparatorSizeY"), generalNumber(target.Separator_Size_Y_mm)},
        {QStringLiteral("Resolution"), generalNumber(image.resolution)},
        {QStringLiteral("FrameCorners"), list(image.frameCorners)},
        // The server reads this misspelt name.
        {QStringLiteral("ImageSizeWeight"), QString::number(image.imageWidth)},
        {QStringLiteral("ImageSizeHeight"), QString::number(image.imageHeight)},
        {QStringLiteral("AffineMatrix"), list(image.affineTrans)},
    };
    for (const auto& [name, value] : fields)
        writer.writeTextElement(name, value);
    writer.writeEndElement();
    // The declaration in the form the server knows, written here: the writer's own differs.
    return "<?xml version ='1.0' encoding ='UTF-8'?>\n" + xml.trimmed() + '\n';
}

// Opened without the Text flag, unlike the other writers here, so the XML's line ends reach the
// file unchanged on every platform.
bool writeChartInfo(const QString& path, const ZudiruvTarget& target)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    const QByteArray xml = chartInfoXml(target);
    return file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size() && file.commit();
}

} // namespace RecognitionFiles

// A row "1,121,80,0,0,0" splits into six pieces, of which the second and third become the point
// (121, 80). Rows with another number of pieces are skipped, so an index in the result need not
// equal the row number in the file. A coordinate that is no integer reads as 0.
QList<QPoint> readPatchCenters(const QString& path)
{
    QList<QPoint> centres;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return centres;
    static const QRegularExpression separators(QStringLiteral("[(),/ ]"));
    QTextStream in(&file);
    // Skips the header.
    in.readLine();
    while (!in.atEnd()) {
        const QStringList pieces = in.readLine().split(separators, Qt::SkipEmptyParts);
        if (pieces.size() == 6)
            centres.append(QPoint(pieces[1].toInt(), pieces[2].toInt()));
    }
    return centres;
}
