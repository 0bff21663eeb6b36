// The measurements manager: list models of the sibling folders of a job folder.
#include "jobs/GJobsMeasurementsManager.h"

#include "foundation/ObjectRegistry.h"
#include "foundation/ReservedFileName.h"
#include "foundation/Settings.h"
#include "foundation/UnfinishedSave.h"
#include "foundation/Utils.h"

#include <QHash>
#include <QIcon>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

const QString kLocalKey = QStringLiteral("Local (Zudiruv QMX, Pivra)");

// The type text of a measurement file by the suffix the program wrote after its name ("bin",
// "lab.txt", ...); empty when the file is not listed. Every suffix of Utils::MeasurementSuffixes
// has one, so that a measurement's row holds all of its files; a writer's temporary file, or a
// suffix in other letters than the program writes, has none.
QString measurementType(const QString& writtenSuffix)
{
    const qsizetype dot = writtenSuffix.lastIndexOf('.');
    const QString last = writtenSuffix.mid(dot + 1);
    if (last == QLatin1String("txt")) {
        const QString middle = dot < 0 ? QString() : writtenSuffix.left(dot).toLower();
        if (middle == QLatin1String("cie") || middle == QLatin1String("lab") || middle == QLatin1String("spd")
            || middle == QLatin1String("xyz"))
            return middle;
        return middle == QLatin1String("den") ? QStringLiteral("density") : QStringLiteral("?");
    }
    static const QHash<QString, QString> byLastSuffix = {
        {QStringLiteral("bin"), QStringLiteral("binary")},
        {QStringLiteral("CIE"), QStringLiteral("cie")},
        {QStringLiteral("cie"), QStringLiteral("cie")},
        {QStringLiteral("mxf"), QStringLiteral("mxf")},
        {QStringLiteral("cxf"), QStringLiteral("cxf")},
        {QStringLiteral("pdf"), QStringLiteral("pdf")},
        {QStringLiteral("xml"), QStringLiteral("xml")},
        {QStringLiteral("Spec"), QStringLiteral("spec")},
        {QStringLiteral("clb"), QStringLiteral("clb")},
        {QStringLiteral("dfp"), QStringLiteral("dfp")},
    };
    return byLastSuffix.value(last);
}

void setHeaders(QStandardItemModel& model, const QStringList& labels)
{
    model.clear();
    model.setHorizontalHeaderLabels(labels);
}

const QStringList MeasurementsHeaders{QStringLiteral("Measurements"), QStringLiteral("Date"), QStringLiteral("Type")};
const QStringList TolerancesHeaders{QStringLiteral("Tolerance"), QStringLiteral("Date")};
const QStringList VltReferencesHeaders{QStringLiteral("VltReference"), QStringLiteral("Date")};
const QStringList ColorLibrariesHeaders{QStringLiteral("Spotcolor Libraries"), QStringLiteral("Date")};

bool isMirrorRoot(const QString& name)
{
    return name.startsWith(QLatin1String("Zudiruvnox"));
}

} // namespace

GJobsMeasurementsManager::GJobsMeasurementsManager()
{
    setHeaders(measurementsModel, MeasurementsHeaders);
    setHeaders(tolerancesModel, TolerancesHeaders);
    setHeaders(vltReferencesModel, VltReferencesHeaders);
    setHeaders(colorLibrariesModel, ColorLibrariesHeaders);
}

QVariantMap* noxFoldersDateTimeMap()
{
    return registeredObject<QVariantMap>(QStringLiteral("NoxFoldersDateTime"));
}

void GJobsMeasurementsManager::setFolder(int newKind, const QString& newFolder, bool)
{
    // Every call reloads the jobs.
    GJobsManager::setFolder(newKind, newFolder, true);
}

void GJobsMeasurementsManager::scanListFolder(const QString& path)
{
    const QDir dir(path);
    if (path.isEmpty())
        return;
    const QString name = dir.dirName();
    if (!dir.exists()) {
        // A list folder gone, or a file in its place, lists nothing.
        if (GDragModel* model = listModelOf(name))
            model->removeRows(0, model->rowCount());
        return;
    }
    if (isMirrorRoot(name)) {
        measurementsFolderPath = path + QStringLiteral("/Measurements");
        scanTolerancesFolder(QDir(path + QStringLiteral("/Tolerances")));
        scanVltReferencesFolder(QDir(path + QStringLiteral("/VLTReferences")));
        scanMeasurementsFolder(QDir(measurementsFolderPath));
        scanColorLibraryFolder(QDir(path + QStringLiteral("/Colorlibrary")));
    } else if (name == QLatin1String("Tolerances")) {
        scanTolerancesFolder(dir);
    } else if (name == QLatin1String("Measurements")) {
        measurementsFolderPath = path;
        scanMeasurementsFolder(dir);
    } else if (name == QLatin1String("VLTReferences")) {
        scanVltReferencesFolder(dir);
    } else if (name == QLatin1String("Colorlibrary")) {
        scanColorLibraryFolder(dir);
    }
}

GJobsMeasurementsManager::GDragModel* GJobsMeasurementsManager::listModelOf(const QString& folderName)
{
    if (folderName == QLatin1String("Tolerances"))
        return &tolerancesModel;
    if (folderName == QLatin1String("Measurements"))
        return &measurementsModel;
    if (folderName == QLatin1String("VLTReferences"))
        return &vltReferencesModel;
    if (folderName == QLatin1String("Colorlibrary"))
        return &colorLibrariesModel;
    return nullptr;
}

void GJobsMeasurementsManager::setMeasurementsFolder(const QString& path)
{
    measurementsFolderPath = path;
    scanMeasurementsFolder(QDir(path));
}

void GJobsMeasurementsManager::rescan(GDragModel& model, const QStringList& headers, const QDir& dir,
                                      void (GJobsMeasurementsManager::*add)(const QFileInfo&))
{
    setHeaders(model, headers);
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        (this->*add)(file);
}

void GJobsMeasurementsManager::scanTolerancesFolder(const QDir& dir)
{
    if (dir.exists())
        rescan(tolerancesModel, TolerancesHeaders, dir,
               &GJobsMeasurementsManager::addToleranceFile);
}

void GJobsMeasurementsManager::scanVltReferencesFolder(const QDir& dir)
{
    if (dir.exists())
        rescan(vltReferencesModel, VltReferencesHeaders, dir,
               &GJobsMeasurementsManager::addVltReferenceFile);
}

void GJobsMeasurementsManager::scanColorLibraryFolder(const QDir& dir)
{
    if (dir.exists())
        rescan(colorLibrariesModel, ColorLibrariesHeaders, dir,
               &GJobsMeasurementsManager::addColorLibraryFile);
}

void GJobsMeasurementsManager::scanMeasurementsFolder(const QDir& dir)
{
    if (!dir.exists())
        return;
    // A save killed before it ended left no measurement: its leftovers are not listed as one. A
    // folder is swept when it is first listed (the start, another folder chosen) and by every save
    // into it, not at each re-read of the watcher.
    if (dir.absolutePath() != sweptFolder) {
        UnfinishedSave::sweepLeftovers(dir.absolutePath());
        sweptFolder = dir.absolutePath();
    }
    if (const QVariantMap* seen = noxFoldersDateTimeMap()) {
        const bool mirror = isMirrorRoot(QDir(QDir::cleanPath(measurementsFolderPath + QStringLiteral("/.."))).dirName());
        const QString key = mirror ? measurementsFolderPath : kLocalKey;
        if (seen->contains(key))
            noxFoldersDateTime = seen->value(key).toString();
    }
    rescan(measurementsModel, MeasurementsHeaders, dir,
           &GJobsMeasurementsManager::addMeasurementFile);
}

void GJobsMeasurementsManager::addNamedFileRow(GDragModel& model, const QFileInfo& file, const QString& folderPath)
{
    const QString name = file.completeBaseName();
    const QString suffix = file.fileName().mid(name.size());
    const QDateTime modified = file.lastModified();
    auto* item = new QStandardItem(name);
    item->setData(name, BaseNameRole);
    item->setData(modified.date(), DateRole);
    item->setData(folderPath, FolderRole);
    item->setData(QStringList{suffix}, SuffixesRole);
    model.appendRow({item, new QStandardItem(modified.toString(Qt::ISODate))});
}

void GJobsMeasurementsManager::addToleranceFile(const QFileInfo& file)
{
    if (file.exists())
        addNamedFileRow(tolerancesModel, file, tolerancesFolder(true));
}

void GJobsMeasurementsManager::addVltReferenceFile(const QFileInfo& file)
{
    if (file.exists())
        addNamedFileRow(vltReferencesModel, file, vltReferencesFolder(true));
}

void GJobsMeasurementsManager::addColorLibraryFile(const QFileInfo& file)
{
    if (file.exists() && file.suffix() == QLatin1String("txt"))
        addNamedFileRow(colorLibrariesModel, file, colorLibraryFolder(true));
}

namespace {

// <job>-<stamp><passed><evaluated>, the stamp optionally after a "p"; nothing may follow the flags.
bool parseStampedName(const QString& baseName, QString* isoDate, bool* passed, bool* evaluated)
{
    const qsizetype dash = baseName.lastIndexOf('-');
    if (dash < 0)
        return false;
    QString tail = baseName.mid(dash + 1);
    if (tail.size() < 16)
        return false;
    if (tail.startsWith('p')) {
        if (tail.size() < 17)
            return false;
        tail.remove(0, 1);
    }
    const QString stamp = tail.left(14);
    if (stamp == QLatin1String("00000000000000"))
        return false;
    const QDateTime date = QDateTime::fromString(stamp, QStringLiteral("yyyyMMddHHmmss"));
    if (!date.isValid())
        return false;
    if (isoDate)
        *isoDate = date.toString(Qt::ISODate);
    if (evaluated)
        *evaluated = tail.at(15) == '1';
    if (passed)
        *passed = tail.at(14) == '1';
    return true;
}

} // namespace

QString GJobsMeasurementsManager::withoutUniqueSuffix(const QString& baseName)
{
    const qsizetype dash = baseName.lastIndexOf('-');
    if (dash < 1)
        return baseName;
    const QString number = baseName.mid(dash + 1);
    const bool counted = !number.isEmpty() && number.size() <= 9 && number.front() != '0'
        && std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c >= '0' && c <= '9'; });
    // Only a measurement's own name carries the save's number: "A-1" stays the job A-1's name.
    const QString stem = baseName.left(dash);
    return counted && parseStampedName(stem, nullptr, nullptr, nullptr) ? stem : baseName;
}

bool GJobsMeasurementsManager::isMeasurementOfJob(const QString& measurementName, const QString& jobName, Naming naming)
{
    const Qt::CaseSensitivity letters = naming == Naming::Unit ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (jobName.isEmpty() || !measurementName.startsWith(jobName, letters))
        return false;
    // What a save puts after the job's whole name: nothing; a stamp (with the unit's "p", with the
    // verdict's two digits) and the "-N" of a taken name. A unit numbers its own measurements "-p<N>",
    // "_N" after it on a computer that had that name already: in a unit's folder alone, as on the
    // computer "A-p1" is the name of the job A-p1. Any other text is another job's name.
    static const QRegularExpression savedTail(
        QStringLiteral("^(?:-p?[0-9]{14}(?:[0-9]{2})?(?:-[1-9][0-9]{0,8})?)?$"));
    static const QRegularExpression unitTail(QStringLiteral("^-p[0-9]+(?:_[1-9][0-9]{0,8})?$"));
    const QString tail = measurementName.mid(jobName.size());
    return savedTail.match(tail).hasMatch() || (naming == Naming::Unit && unitTail.match(tail).hasMatch());
}

QString GJobsMeasurementsManager::jobOfMeasurement(const QString& measurementName, const QStringList& jobNames,
                                                   Naming naming)
{
    // Where two jobs could own it (A and A-p1 of "A-p1" in a unit's folder), the one that bears more
    // of the name does: the other reads a part of that job's name as a save's text.
    QString owner;
    for (const QString& job : jobNames)
        if (job.size() > owner.size() && isMeasurementOfJob(measurementName, job, naming))
            owner = job;
    return owner;
}

GJobsMeasurementsManager::Naming GJobsMeasurementsManager::naming() const
{
    return isNoxMirror() ? Naming::Unit : Naming::Computer;
}

bool GJobsMeasurementsManager::parseMeasurementName(const QString& baseName, QString* isoDate, bool* passed,
                                                    bool* evaluated)
{
    return parseStampedName(withoutUniqueSuffix(baseName), isoDate, passed, evaluated);
}

QStandardItem* GJobsMeasurementsManager::measurementGroupItem(const QString& baseName)
{
    const auto found = measurementsModel.findItems(baseName, Qt::MatchExactly, 0);
    if (!found.isEmpty())
        return found.first();
    auto* group = new QStandardItem(baseName);
    group->setData(baseName, BaseNameRole);
    group->setData(measurementsFolder(true), FolderRole);
    group->setData(QStringList(), SuffixesRole);
    QList<QStandardItem*> row = {group, new QStandardItem};
    QStandardItem* state = nullptr;
    if (kind == Utils::VltKind)
        row.append(state = new QStandardItem);
    QString isoDate;
    bool passed = false, evaluated = false;
    const bool parsed = parseMeasurementName(baseName, &isoDate, &passed, &evaluated);
    if (parsed) {
        group->setData(isoDate, NameDateRole);
        if (state && evaluated)
            state->setIcon(QIcon(passed ? QStringLiteral(":/General/Images/green.png") : QStringLiteral(":/General/Images/red.png")));
        group->setData(evaluated, EvaluatedRole);
    }
    group->setData(parsed, NameParsedRole);
    measurementsModel.appendRow(row);
    return group;
}

void GJobsMeasurementsManager::addMeasurementFile(const QFileInfo& file)
{
    if (!file.exists())
        return;
    const QString fileName = file.fileName();
    // The whole name of the measurement, never what stands before the first dot: "A.B-1-<stamp>"
    // is its own measurement, of the job "A.B-1".
    const QString name = Utils::MeasurementNameOfFile(fileName);
    if (name.isEmpty())
        return;
    // What follows the name: the suffix the program wrote, after a "_custom" or "_M0" of an export.
    const QString rest = fileName.mid(name.size());
    const QString written = rest.mid(rest.indexOf('.') + 1);
    // A file the list cannot type makes no row: a row without files would stand for nothing that
    // Delete could take.
    const QString type = measurementType(written);
    if (type.isEmpty())
        return;
    QStandardItem* group = measurementGroupItem(name);
    for (int i = 0; i < group->rowCount(); ++i)
        if (group->child(i)->text() == fileName)
            return;
    if (file.suffix() == QLatin1String("bin")) {
        const QFileInfo binary(measurementsFolder(true) + '/' + name + QStringLiteral(".bin"));
        if (binary.exists()) {
            const QDateTime modified = binary.lastModified();
            group->setData(modified, BinaryTimeRole);
            const QDateTime seen = QDateTime::fromString(noxFoldersDateTime, Qt::ISODate);
            if (seen.isValid() && modified >= seen) {
                QFont bold = group->font();
                bold.setBold(true);
                group->setFont(bold);
            }
        }
    }
    QString dateText = group->data(NameDateRole).toString();
    if (dateText.isEmpty() || file.suffix() == QLatin1String("pdf"))
        dateText = file.lastModified().toString(Qt::ISODate);
    const QDate date = QDateTime::fromString(dateText, Qt::ISODate).date();

    auto* child = new QStandardItem(fileName);
    child->setData(name, BaseNameRole);
    child->setData(date, DateRole);
    child->setData(measurementsFolder(true), FolderRole);
    child->setData(QStringList{rest}, SuffixesRole);

    const QDate groupDate = group->data(DateRole).toDate();
    if (!groupDate.isValid() || groupDate > date) {
        group->setData(date, DateRole);
        if (QStandardItem* dateItem = measurementsModel.item(group->row(), 1))
            dateItem->setText(dateText);
    }
    group->setData(group->data(SuffixesRole).toStringList() << rest, SuffixesRole);
    group->appendRow({child, new QStandardItem(dateText), new QStandardItem(type)});
}

void GJobsMeasurementsManager::setNoxFoldersDateTime(const QString& isoText)
{
    noxFoldersDateTime = isoText;
    if (!measurementsFolderPath.isEmpty() && QDir(measurementsFolderPath).exists()) {
        if (QVariantMap* seen = noxFoldersDateTimeMap()) {
            seen->insert(measurementsFolderPath, isoText);
            Settings::setValue(Settings::NoxFoldersDateTime, *seen);
        }
    }
    const QDateTime seenTime = QDateTime::fromString(isoText, Qt::ISODate);
    for (int row = 0; row < measurementsModel.rowCount(); ++row) {
        QStandardItem* group = measurementsModel.item(row, 0);
        QFont font = group->font();
        font.setBold(!(group->data(BinaryTimeRole).toDateTime() < seenTime));
        group->setFont(font);
    }
}

QStringList GJobsMeasurementsManager::filesOfRow(const QStandardItem* row)
{
    QStringList files;
    if (!row)
        return files;
    const QString folderPath = row->data(FolderRole).toString();
    const QString base = row->data(BaseNameRole).toString();
    // The path as it is: no 8-bit round trip that would lose characters.
    for (const QString& suffix : row->data(SuffixesRole).toStringList())
        files << folderPath + '/' + base + suffix;
    return files;
}

QMimeData* GJobsMeasurementsManager::GDragModel::mimeData(const QModelIndexList& indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    QList<QUrl> urls;
    for (const QModelIndex& index : indexes) {
        if (!index.isValid() || index.column() != 0)
            continue;
        const QStandardItem* row = index.parent().isValid() ? itemFromIndex(index.parent())->child(index.row(), 0)
                                                            : item(index.row(), 0);
        for (const QString& path : filesOfRow(row)) {
            const QUrl url = QUrl::fromLocalFile(path);
            if (!urls.contains(url))
                urls.append(url);
        }
    }
    auto* data = new QMimeData;
    data->setUrls(urls);
    return data;
}
