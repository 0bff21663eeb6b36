// The file lists of the job-list page: measurements, tolerance sets, VLT references and spot
// colour libraries. Their menus, export, deletes (to the desktop trash and, in a unit's mirror
// folder, on the unit), the library load, opening folders and files, the report enabling, and the
// files handed to the clipboard as URLs.
#include "wizard/GStepJobList.h"

#include "wizard/GBaseWizard.h"
#include "wizard/ListFilesDelete.h"

#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/GZudiruvNoxFS.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include "ui_JobListLibraryTabs.h"
#include "ui_VLTJobList.h"
#include "foundation/FolderOpening.h"

#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSaveFile>
#include <QSet>
#include <QTreeView>

#include <algorithm>

#include <cstring>

namespace {

using Role = GJobsMeasurementsManager::Role;

// The adjacent literals join into one stylesheet string, which both menu builders below convert
// and set on each menu they create.
const char* const MenuStyle =
    "QMenu {background: rgba(245, 245, 245, 255);}"
    "QMenu::item {padding: 2px 25px 2px 20px; border: 1px solid transparent;}"
    "QMenu::item:selected {border-radius: 5px; border-color: rgba(170, 170, 255, 240); background: rgba(170, 170, 255, 30);}";

// Has no trailing backslash: transfer entries take it as it stands, while the delete path appends
// the separator itself.
const QString SpotLibraryUnitFolder = QStringLiteral("\\NOX\\SPOT\\COLORLIBRARY");

// The item in column 0 of a source row: a file row's item under its measurement.
QStandardItem* rowItem(const QStandardItemModel* model, const QModelIndex& source)
{
    if (!model || !source.isValid())
        return nullptr;
    // The model has two levels: measurements on top, their files as children. Children hang from
    // the column 0 item, so the parent index is moved to column 0 before the lookup, whichever
    // column the index came from.
    if (source.parent().isValid()) {
        QStandardItem* top = model->itemFromIndex(source.parent().siblingAtColumn(0));
        return top ? top->child(source.row(), 0) : nullptr;
    }
    return model->item(source.row(), 0);
}

// Gives the measurement a row belongs to, at column 0 so that two results compare equal whatever
// column was clicked. File row 2 under measurement 5 gives (5, 0), and so does measurement row 5
// itself. An invalid index stays invalid.
QModelIndex topRow(const QModelIndex& index)
{
    return (index.parent().isValid() ? index.parent() : index).siblingAtColumn(0);
}

// The top row all selected rows share; invalid when they do not share one.
QModelIndex commonTopRow(const QModelIndexList& rows)
{
    if (rows.isEmpty())
        return {};
    const QModelIndex top = topRow(rows.first());
    // Measurement 3 together with its own file rows gives 3; adding one row that belongs to
    // measurement 4 makes the result invalid.
    for (const QModelIndex& row : rows)
        if (topRow(row) != top)
            return {};
    return top;
}

// Null when the tree does not show a proxy over a standard item model; the slots that change or
// export rows test for this before they go on.
QStandardItemModel* sourceOf(const QTreeView* tree)
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(tree->model());
    return proxy ? qobject_cast<QStandardItemModel*>(proxy->sourceModel()) : nullptr;
}

// The views show sorted and filtered proxies, so a view row number is not a source row number.
// Indices must pass through here before they reach an item.
QModelIndex toSource(const QTreeView* tree, const QModelIndex& index)
{
    auto* proxy = qobject_cast<QSortFilterProxyModel*>(tree->model());
    return proxy ? proxy->mapToSource(index) : QModelIndex();
}

// One source index per selected row, at column 0. These are plain indices: removing rows from the
// model makes them stale, which is why the delete methods turn them into persistent ones first.
QModelIndexList selectedSourceRows(const QTreeView* tree)
{
    QModelIndexList rows;
    for (const QModelIndex& index : tree->selectionModel()->selectedRows(0))
        rows << toSource(tree, index);
    return rows;
}

// No is passed as the default button, and only the answer No stops the caller.
bool confirmed(const QString& text)
{
    return PromptService::ask({PromptService::Kind::Warning, nullptr, GStepJobList::tr("Tessora"), text,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No})
        != QMessageBox::No;
}

// Copies a file whole: the destination is replaced only once the copy is complete.
bool copyWhole(const QString& from, const QString& to)
{
    QFile in(from);
    // QSaveFile writes to a temporary file and puts it in place of the target in commit(). Each
    // early return below leaves it uncommitted, so a file already at the destination keeps its old
    // content.
    QSaveFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    // Blocks of 1 << 20 bytes (1 MiB) keep memory use flat for large files: a file of 2.5 MiB
    // takes three reads.
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        // An empty block alone could just be the end of the file; only together with an error does
        // it mean that the read failed.
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(block) != block.size())
            return false;
    }
    return out.commit();
}

// Adds a row's files to the caller's list and skips those already in it, so selecting a
// measurement together with one of its files yields that file once.
void appendUrls(const QStandardItem* item, QList<QUrl>& urls)
{
    for (const QString& path : GJobsMeasurementsManager::filesOfRow(item)) {
        const QUrl url = QUrl::fromLocalFile(path);
        if (!urls.contains(url))
            urls << url;
    }
}

void putUrlsOnClipboard(const QList<QUrl>& urls)
{
    // The clipboard takes ownership of the mime data, so it must not be deleted here.
    auto* data = new QMimeData;
    data->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

// Files that a desktop program should open; anything else opens its folder instead.
bool isDataFile(const QString& path)
{
    // suffix() is the part after the last dot and is lowered before the test, so "report.old.PDF"
    // is looked up as "pdf".
    static const QStringList suffixes{"xml", "txt", "pdf", "cie", "mxf", "cxf", "bin"};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace

// What sets one flat list apart from another, so that deleteFlatRows can serve all three. The kind
// must equal the manager's before a file is removed on the unit, and spot picks which columns are
// fitted afterwards.
struct GStepJobList::FlatList {
    QString logText;
    int kind;
    QString unitFolder;
    QString notFoundText;
    bool spot;
};

// The actions call slots that read the selection again when triggered; the menu itself carries no
// rows. What is enabled here reflects the selection and the connection at the moment of building.
QMenu* GStepJobList::measurementMenu()
{
    const QModelIndexList rows = ui->treeMeasurements->selectionModel()->selectedRows(0);
    if (rows.isEmpty())
        return nullptr;
    auto* menu = new QMenu(ui->treeMeasurements);
    menu->setStyleSheet(QString::fromLatin1(MenuStyle));
    menu->addAction(tr("Copy"), this, &GStepJobList::CopyToClipboard);
    menu->addAction(tr("Export..."), this, &GStepJobList::SaveMeasurementClicked);
    QAction* remove = menu->addAction(tr("Delete..."), this, &GStepJobList::DeleteMeasurementClicked);
    // In a mirror folder a delete also concerns the unit, so the entry is disabled while the unit
    // is not connected.
    const bool mirror = manager && manager->isNoxMirror();
    if (mirror && !JobButton::noxConnected())
        remove->setEnabled(false);

    // Besides mapping the rows, this notes whether a whole measurement is among them, which
    // decides below whether Delete may stay enabled in a mirror folder.
    QModelIndexList source;
    bool anyTop = false;
    for (const QModelIndex& row : rows) {
        source << toSource(ui->treeMeasurements, row);
        anyTop = anyTop || !source.last().parent().isValid();
    }
    const QModelIndex top = commonTopRow(source);
    bool evaluated = false;
    if (top.isValid()) {
        if (const QStandardItem* item = rowItem(sourceOf(ui->treeMeasurements), top))
            evaluated = item->data(Role::EvaluatedRole).toBool();
        // The files of a unit measurement go only with the whole measurement.
        if (mirror && JobButton::noxConnected() && !anyTop)
            remove->setEnabled(false);
    }
    // Only the VLT kind has the report entry. It is hidden when the selection spans several
    // measurements, and shown but disabled when the single measurement has not been evaluated.
    if (manager && manager->kind == Utils::VltKind) {
        QAction* report = menu->addAction(tr("Show QC Report"), this, &GStepJobList::ShowQCReport);
        report->setVisible(top.isValid());
        report->setEnabled(evaluated);
    }
    menu->addAction(tr("Open measurements folder..."), this, &GStepJobList::OpenMeasurementFolderClicked);
    return menu;
}

// A tree that is neither the tolerance nor the reference tree is treated as the spot library tree.
// Each branch sets the delete action, so it can be disabled below without a null test, and the
// result is never null.
QMenu* GStepJobList::fileListMenu(QTreeView* tree)
{
    auto* menu = new QMenu(tree);
    menu->setStyleSheet(QString::fromLatin1(MenuStyle));
    QAction* remove = nullptr;
    if (tree == libraryTabs().treeTolerances) {
        menu->addAction(tr("Copy"), this, &GStepJobList::CopyToleranceToClipboard);
        remove = menu->addAction(tr("Delete..."), this, &GStepJobList::DeleteToleranceClicked);
        menu->addAction(tr("Open Tolerance folder..."), this, &GStepJobList::OpenToleranceFolderClicked);
    } else if (tree == libraryTabs().treeVLTReferences) {
        menu->addAction(tr("Copy"), this, &GStepJobList::CopyVltReferenceToClipboard);
        remove = menu->addAction(tr("Delete..."), this, &GStepJobList::DeleteVltReferenceClicked);
        menu->addAction(tr("Open VLTReference folder..."), this, &GStepJobList::OpenVltReferenceFolderClicked);
    } else {
        menu->addAction(tr("Copy"), this, &GStepJobList::CopySpotLibraryToClipboard);
        remove = menu->addAction(tr("Delete..."), this, &GStepJobList::DeleteSpotcolorLibraryClicked);
        menu->addAction(tr("Open Spotcolor Libraries folder..."), this, &GStepJobList::OpenSpotLibFolderClicked);
    }
    if (manager && manager->isNoxMirror() && !JobButton::noxConnected())
        remove->setEnabled(false);
    return menu;
}

void GStepJobList::MeasTreeContextMenuRequested(const QPoint&)
{
    // A null menu means that nothing is selected. exec() blocks until the menu closes, and only
    // then is the menu deleted, as the builder leaves it to its caller.
    if (QMenu* menu = measurementMenu()) {
        menu->exec(QCursor::pos());
        delete menu;
    }
}

void GStepJobList::ToleranceTreeContextMenuRequested(const QPoint&)
{
    QMenu* menu = fileListMenu(libraryTabs().treeTolerances);
    menu->exec(QCursor::pos());
    delete menu;
}

void GStepJobList::VltReferenceTreeContextMenuRequested(const QPoint&)
{
    QMenu* menu = fileListMenu(libraryTabs().treeVLTReferences);
    menu->exec(QCursor::pos());
    delete menu;
}

void GStepJobList::SpotLibTreeContextMenuRequested(const QPoint&)
{
    QMenu* menu = fileListMenu(libraryTabs().treeSpotcolorLibraries);
    menu->exec(QCursor::pos());
    delete menu;
}

void GStepJobList::SaveMeasurementClicked()
{
    const QModelIndexList rows = selectedSourceRows(ui->treeMeasurements);
    QStandardItemModel* model = sourceOf(ui->treeMeasurements);
    if (rows.isEmpty() || !model)
        return;
    QStringList failed;
    // A single file row is saved under a name the user picks; any other selection goes into a
    // chosen folder under the files' own names.
    if (rows.size() == 1 && rows.first().parent().isValid()) {
        const QStringList files = GJobsMeasurementsManager::filesOfRow(rowItem(model, rows.first()));
        if (files.isEmpty() || !QFile::exists(files.first()))
            return;
        const QString file = files.first();
        // Takes the text after the last dot as the dialog's filter: "M1.xml" gives "(*.xml)".
        const QString filter = tr("Measurement files") + QStringLiteral(" (*.") + file.section(QLatin1Char('.'), -1) + ')';
        const QString answer = PromptService::getSaveFileName({nullptr, tr("Save measurement as"), file, filter});
        // Compared without regard to case, because on Windows two spellings can name one file,
        // which would then be copied onto itself.
        if (answer.isEmpty() || answer.toLower() == file.toLower())
            return;
        if (!copyWhole(file, answer))
            failed << answer;
    } else {
        const QString start = manager ? manager->measurementsFolder(true) : QString();
        const QString answer = PromptService::getExistingDirectory(
            {this, tr("Save measurements in selected folder"), start, QString(), PromptService::FileDialog::Directory});
        // Exporting into the folder the dialog started from would copy the files onto themselves,
        // so that choice ends the export just as a cancel does.
        if (answer.isEmpty() || QDir(answer).absolutePath() == QDir(start).absolutePath())
            return;
        // Measurements already exported as a whole. A file row that comes after its own
        // measurement in the selection is skipped, as its file was copied with the measurement.
        QList<QModelIndex> done;
        for (const QModelIndex& row : rows) {
            const bool top = !row.parent().isValid();
            if (!top && done.contains(topRow(row)))
                continue;
            if (top)
                done << row.siblingAtColumn(0);
            // A failed copy does not stop the rest: the target is remembered and all failures are
            // shown in one message at the end.
            for (const QString& file : GJobsMeasurementsManager::filesOfRow(rowItem(model, row))) {
                const QString target = answer + QLatin1Char('/') + QFileInfo(file).fileName();
                if (!copyWhole(file, target))
                    failed << target;
            }
        }
    }
    if (!failed.isEmpty())
        PromptService::warning(this, tr("Tessora"), tr("These files could not be exported:\n%1").arg(failed.join('\n')));
}

namespace {

// exists() follows a symbolic link and is false for one whose target is gone. The second test
// still counts such a link as a file in the folder.
bool fileThere(const QString& path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// The measurement's row as its files are now: a file row for each file still there, its suffixes
// those of the files left. False when none is left: the row then stands for nothing.
bool keepRowOfFilesLeft(QStandardItem* group)
{
    // A file's path is folder, slash, base name, suffix. With base "M1" and suffixes ".xml" and
    // ".pdf", losing only the PDF leaves ".xml" in the list and the row stays.
    const QString folder = group->data(Role::FolderRole).toString();
    const QString base = group->data(Role::BaseNameRole).toString();
    QStringList suffixes = group->data(Role::SuffixesRole).toStringList();
    suffixes.removeIf([&](const QString& suffix) { return !fileThere(folder + QLatin1Char('/') + base + suffix); });
    // Runs from the last child to the first, so that removing a row does not shift those still to
    // be visited.
    for (int child = group->rowCount() - 1; child >= 0; --child) {
        const QStandardItem* file = group->child(child, 0);
        const QStringList own = file ? file->data(Role::SuffixesRole).toStringList() : QStringList();
        // A file row is judged by its first suffix alone; a row that has none names no file and is
        // dropped.
        if (own.isEmpty() || !fileThere(folder + QLatin1Char('/') + base + own.first()))
            group->removeRow(child);
    }
    group->setData(suffixes, Role::SuffixesRole);
    return !suffixes.isEmpty() || group->rowCount() > 0;
}

} // namespace

void GStepJobList::DeleteMeasurementClicked()
{
    const QModelIndexList rows = selectedSourceRows(ui->treeMeasurements);
    QStandardItemModel* model = sourceOf(ui->treeMeasurements);
    if (rows.isEmpty() || !model)
        return;
    if (!confirmed(tr("Are you sure you want to delete the selected measurement files?")))
        return;
    const bool mirror = manager && manager->isNoxMirror();
    // Every file of the selection, each once, and the measurements they are of.
    QStringList files;
    QList<QPersistentModelIndex> measurements;
    // Measurements selected by their own row, not just through one of their files. Only these may
    // be removed on the unit later.
    QSet<QPersistentModelIndex> whole;
    for (const QModelIndex& row : rows) {
        const bool fileRow = row.parent().isValid();
        if (fileRow && mirror)
            continue; // files of a unit measurement go only with the measurement
        const QStandardItem* item = rowItem(model, row);
        if (!item)
            continue;
        for (const QString& file : GJobsMeasurementsManager::filesOfRow(item))
            if (!files.contains(file))
                files << file;
        // Persistent, since rows are removed one after another below: with measurements 2 and 5
        // selected, removing 2 moves 5 to row 4 and the index follows it.
        const QPersistentModelIndex top(topRow(row));
        if (!measurements.contains(top))
            measurements << top;
        if (!fileRow)
            whole.insert(top);
    }
    // The files go first, in one call for the whole selection. The rows are then corrected from
    // what is really left on disk, so a file that could not be deleted keeps its row.
    const ListFilesDeleted outcome = deleteListFiles(this, files);
    // A row stays for each measurement with files left, and lists those alone.
    for (const QPersistentModelIndex& top : std::as_const(measurements)) {
        QStandardItem* group = top.isValid() ? model->itemFromIndex(top) : nullptr;
        if (!group || keepRowOfFilesLeft(group))
            continue;
        // Read before removeRow, which deletes the item that group points to.
        const QString base = group->data(Role::BaseNameRole).toString();
        model->removeRow(top.row());
        // The unit is asked to delete only when the measurement was selected as a whole and no
        // local file of it is left. Each name it returns is then dropped from the manager's record
        // of the unit's measurements.
        if (mirror && whole.contains(top))
            for (const QString& removed :
                 GZudiruvNoxFS::instance()->deleteMeasurementFile(manager->kind, base, manager->noxMeasurements))
                manager->noxMeasurements.remove(removed);
    }
    if (manager)
        manager->takeOwnWrites(outcome.deleted);
    tellWhatDeleteLeft(this, outcome);
    resizeMeasurementColumns(true);
}

void GStepJobList::deleteFlatRows(const FlatList& list, int count, const QModelIndexList& indices, QStandardItemModel* model)
{
    // Persistent for the same reason as in the measurement delete: each removed row shifts the
    // ones after it.
    QList<QPersistentModelIndex> rows;
    QStringList files;
    // The count is capped by the number of indices, so too large a count cannot read past the
    // list. The indices must already be source indices, because their rows are used directly on
    // the model.
    for (int i = 0; i < qMin(count, int(indices.size())); ++i) {
        const QStandardItem* item = model->item(indices[i].row(), 0);
        if (!item)
            continue;
        rows << QPersistentModelIndex(item->index());
        files << GJobsMeasurementsManager::filesOfRow(item);
    }
    const ListFilesDeleted outcome = deleteListFiles(this, files);
    for (const QPersistentModelIndex& row : std::as_const(rows)) {
        const QStandardItem* item = row.isValid() ? model->itemFromIndex(row) : nullptr;
        if (!item)
            continue;
        const QStringList own = GJobsMeasurementsManager::filesOfRow(item);
        if (std::any_of(own.cbegin(), own.cend(), fileThere))
            continue; // its file is still there, and so is its row
        // Both the paths and this name are copies taken before the row, and with it the item, is
        // removed; the unit needs the bare name, without the local folder.
        const QString fileName = own.isEmpty() ? QString() : QFileInfo(own.first()).fileName();
        model->removeRow(row.row());
        // Reached only once the local file is gone, so a failed local delete leaves the unit's
        // copy alone. The attempt is logged even when the kinds differ, but the unit is called
        // only when they match.
        if (manager && manager->isNoxMirror() && !fileName.isEmpty()) {
            writeInstrumentJobLog(manager->kind, list.logText);
            if (manager->kind == list.kind
                && !GZudiruvNoxFS::instance()->removeFile(list.kind, list.unitFolder, fileName))
                writeInstrumentJobLog(list.kind, list.notFoundText);
        }
    }
    if (manager)
        manager->takeOwnWrites(outcome.deleted);
    tellWhatDeleteLeft(this, outcome);
    // Tolerances and references share one column fit; only the spot list has its own.
    if (list.spot)
        resizeSpotLibraryColumns(true);
    else
        resizeToleranceColumns(true);
}

// Both lists belong to the VLT kind and differ only in the unit folder and the log texts, which is
// all the flag selects.
void GStepJobList::DeleteTolVltRefFilesHelper(int count, QModelIndexList indices, QStandardItemModel* model, bool isTolerance)
{
    if (!model)
        return;
    if (isTolerance)
        deleteFlatRows({QStringLiteral("Delete Zudiruvnox Tolerance file..."), Utils::VltKind,
                        QStringLiteral("\\NOX\\VLT\\TOLERANCES\\"),
                        QStringLiteral("Delete - Tolerance file not found on zudiruvnox."), false},
                       count, indices, model);
    else
        deleteFlatRows({QStringLiteral("Delete Zudiruvnox VLT reference file..."), Utils::VltKind,
                        QStringLiteral("\\NOX\\VLT\\VLTREFERENCES\\"),
                        QStringLiteral("Delete - VLT Reference file not found on zudiruvnox."), false},
                       count, indices, model);
}

void GStepJobList::DeleteSpotLibFilesHelper(int count, QModelIndexList indices, QStandardItemModel* model)
{
    if (!model)
        return;
    // The separator is appended here so that the folder ends in a backslash like those of the
    // other two lists.
    deleteFlatRows({QStringLiteral("Delete Zudiruvnox spotcolor library file..."), Utils::SpotKind,
                    SpotLibraryUnitFolder + QLatin1Char('\\'),
                    QStringLiteral("Delete - Spotcolor library file not found on zudiruvnox."), true},
                   count, indices, model);
}

void GStepJobList::DeleteToleranceClicked()
{
    const QModelIndexList rows = selectedSourceRows(libraryTabs().treeTolerances);
    // The empty test stands first, so the question is not asked when nothing is selected. The
    // reference and spot library deletes below keep the same order.
    if (rows.isEmpty() || !confirmed(tr("Are you sure you want to delete this tolerance file?")))
        return;
    DeleteTolVltRefFilesHelper(int(rows.size()), rows, sourceOf(libraryTabs().treeTolerances), true);
}

void GStepJobList::DeleteVltReferenceClicked()
{
    const QModelIndexList rows = selectedSourceRows(libraryTabs().treeVLTReferences);
    if (rows.isEmpty() || !confirmed(tr("Are you sure you want to delete this VLTReference file?")))
        return;
    DeleteTolVltRefFilesHelper(int(rows.size()), rows, sourceOf(libraryTabs().treeVLTReferences), false);
}

void GStepJobList::DeleteSpotcolorLibraryClicked()
{
    const QModelIndexList rows = selectedSourceRows(libraryTabs().treeSpotcolorLibraries);
    if (rows.isEmpty() || !confirmed(tr("Are you sure you want to delete this Spotcolor Library file?")))
        return;
    DeleteSpotLibFilesHelper(int(rows.size()), rows, sourceOf(libraryTabs().treeSpotcolorLibraries));
}

void GStepJobList::LoadSpotcolorLibraryClicked()
{
    const QString chosen = PromptService::getOpenFileName({nullptr, tr("Load spotcolor library..."), Utils::GetDataFolder(),
                                                           tr("Spotcolor library files (*.txt)"), PromptService::FileDialog::Open});
    // A cancelled dialog gives an empty path and ends the load without a message, as does a path
    // that is not a file.
    const QFileInfo file(chosen);
    if (chosen.isEmpty() || !file.isFile())
        return;
    QStandardItemModel* model = sourceOf(libraryTabs().treeSpotcolorLibraries);
    if (!model)
        return;
    const QString folder = manager ? manager->colorLibraryFolder(false) : QString();
    if (!folder.isEmpty() && !QDir(folder).exists())
        return;
    // completeBaseName() cuts only the last suffix, so "brand.v2.txt" keeps its name, while a file
    // with another ending is stored as .txt.
    const QString fileName = file.completeBaseName() + QStringLiteral(".txt");
    // The unit's transfer list has fixed fields: a name that does not fit is refused, never cut.
    DeviceFileList entry{};
    // This entry is only a trial and is never sent. The check runs whether or not a unit is
    // connected, so a library that could not be sent is refused before it reaches the local
    // folder.
    const bool fits = Utils::WriteRecordText(entry.localFolder, folder)
        && Utils::WriteRecordText(entry.deviceFolder, SpotLibraryUnitFolder) && Utils::IsValidUnitName(fileName)
        && Utils::WriteRecordText(entry.fileName, fileName);
    // The fit is tested before the copy, so a refused name leaves no file behind. QFile::copy does
    // not overwrite, so a library whose name is already taken ends in the same warning and adds no
    // row.
    if (!fits || !QFile::copy(chosen, folder + QLatin1Char('/') + fileName)) {
        PromptService::warning(this, tr("Spotcolor Libraries"), tr("WARNING: A problem occurred while loading the files!"));
        return;
    }
    LoadSpotLibFilesHelper(model, folder, file);
}

void GStepJobList::LoadSpotLibFilesHelper(QStandardItemModel* model, QString spotFolderPc, QFileInfo spotFile)
{
    if (!model)
        return;
    // The row is built by hand instead of reading the folder again. Its item must carry the base
    // name, folder and suffix roles, since a file's path is put together from them.
    auto* name = new QStandardItem(spotFile.completeBaseName());
    name->setData(spotFile.completeBaseName(), Role::BaseNameRole);
    name->setData(spotFile.lastModified().date(), Role::DateRole);
    name->setData(spotFolderPc, Role::FolderRole);
    name->setData(QStringList{QLatin1Char('.') + spotFile.suffix()}, Role::SuffixesRole);
    model->appendRow({name, new QStandardItem(spotFile.lastModified().toString(Qt::ISODate))});

    if (JobButton::noxConnected()) {
        DeviceFileList entry{};
        entry.direction = 1;
        const QString fileName = spotFile.completeBaseName() + QStringLiteral(".txt");
        // Makes the same checks as the load did, now on the entry that is sent. If one fails,
        // nothing is transferred, but the new row stays.
        if (Utils::WriteRecordText(entry.localFolder, spotFolderPc) && Utils::WriteRecordText(entry.deviceFolder, SpotLibraryUnitFolder)
            && Utils::IsValidUnitName(fileName) && Utils::WriteRecordText(entry.fileName, fileName)) {
            // The list is created here and must be freed here, after sendFiles has returned.
            DeviceFileList* list = list_create_new();
            list_push_back(list, &entry);
            GZudiruvNoxFS::instance()->sendFiles(list);
            list_free(list);
        }
    }
    if (manager)
        manager->takeOwnWrites({spotFolderPc + QLatin1Char('/') + spotFile.completeBaseName() + QStringLiteral(".txt")});
    resizeSpotLibraryColumns(true);
}

void GStepJobList::openFolderOfCurrentRow(QTreeView* tree)
{
    // Goes by the tree's current row, not its selection. Without a current row the index is
    // invalid, rowItem gives null and nothing opens.
    const QStandardItem* item = rowItem(sourceOf(tree), toSource(tree, tree->currentIndex()));
    if (!item)
        return;
    const QString folder = item->data(Role::FolderRole).toString();
    // A folder that has been removed since the list was read is passed over silently.
    if (QFileInfo(folder).isDir())
        FolderOpening::open(this, folder);
}

void GStepJobList::OpenToleranceFolderClicked()
{
    openFolderOfCurrentRow(libraryTabs().treeTolerances);
}

void GStepJobList::OpenVltReferenceFolderClicked()
{
    openFolderOfCurrentRow(libraryTabs().treeVLTReferences);
}

void GStepJobList::OpenSpotLibFolderClicked()
{
    openFolderOfCurrentRow(libraryTabs().treeSpotcolorLibraries);
}

void GStepJobList::OpenMeasurementFolderClicked()
{
    QTreeView* tree = ui->treeMeasurements;
    const QStandardItem* item = rowItem(sourceOf(tree), toSource(tree, tree->currentIndex()));
    if (!item)
        return;
    QString folder = item->data(Role::FolderRole).toString();
    // The later assignment wins: the row's own folder is the fallback, a command-line run of a VLT
    // job replaces it with the folder of its output file, and a last storage path replaces both.
    // Testing element [0] tells whether the fixed text field is empty.
    if (commandLineRunFlag && selected && wizard && wizard->jobKind == Utils::VltKind && selected->target
        && selected->target->Output_File_Name[0])
        folder = QFileInfo(Utils::ReadRecordText(selected->target->Output_File_Name)).absolutePath();
    if (selected && selected->target && selected->target->Last_Storage_Path[0])
        folder = Utils::ReadRecordText(selected->target->Last_Storage_Path);
    if (QFileInfo(folder).isDir())
        FolderOpening::open(this, folder);
}

void GStepJobList::openRowFile(const QStandardItem* item)
{
    const QStringList files = GJobsMeasurementsManager::filesOfRow(item);
    if (files.isEmpty())
        return;
    // Only data files go to a desktop program; anything else could run: its folder opens.
    const QString target = isDataFile(files.first()) ? files.first() : QFileInfo(files.first()).absolutePath();
    // Only the row's first file counts. For "D/M1.xml" the file itself opens; for "D/M1.exe" the
    // folder D does.
    FolderOpening::open(this, target);
}

void GStepJobList::MeasTreeDoubleClicked(const QModelIndex& index)
{
    const QModelIndex source = toSource(ui->treeMeasurements, index);
    if (!source.parent().isValid())
        return; // a measurement opens its files one by one
    openRowFile(rowItem(sourceOf(ui->treeMeasurements), source));
}

void GStepJobList::TolVltRefFilesDoubleClickedHelper(QStandardItem* item)
{
    openRowFile(item);
}

void GStepJobList::ToleranceTreeDoubleClicked(const QModelIndex& index)
{
    // An invalid index has row -1, so a double click that hit no row does nothing.
    if (index.row() >= 0)
        TolVltRefFilesDoubleClickedHelper(rowItem(sourceOf(libraryTabs().treeTolerances), toSource(libraryTabs().treeTolerances, index)));
}

void GStepJobList::VltReferenceTreeDoubleClicked(const QModelIndex& index)
{
    if (index.row() >= 0)
        TolVltRefFilesDoubleClickedHelper(
            rowItem(sourceOf(libraryTabs().treeVLTReferences), toSource(libraryTabs().treeVLTReferences, index)));
}

void GStepJobList::SpotLibTreeDoubleClicked(const QModelIndex& index)
{
    if (index.row() >= 0)
        openRowFile(rowItem(sourceOf(libraryTabs().treeSpotcolorLibraries), toSource(libraryTabs().treeSpotcolorLibraries, index)));
}

void GStepJobList::MeasurementSelectionChanged(const QItemSelection&, const QItemSelection&)
{
    // Other kinds leave the report buttons as they are.
    if (!manager || (manager->kind != Utils::VltKind && manager->kind != Utils::PictalKind))
        return;
    // The two change sets are ignored and the whole selection is read again, because the answer
    // depends on whether all selected rows belong to one measurement.
    const QModelIndex top = commonTopRow(selectedSourceRows(ui->treeMeasurements));
    bool enabled = top.isValid();
    if (const QStandardItem* item = top.isValid() ? rowItem(sourceOf(ui->treeMeasurements), top) : nullptr) {
        // For VLT the evaluated flag decides. For the other kind a PDF named after the measurement
        // must lie beside it: base "M1" in folder D needs D/M1.pdf.
        if (manager->kind == Utils::VltKind)
            enabled = item->data(Role::EvaluatedRole).toBool();
        else
            enabled = QFile::exists(item->data(Role::FolderRole).toString() + QLatin1Char('/')
                                    + item->data(Role::BaseNameRole).toString() + QStringLiteral(".pdf"));
    }
    setReportButtonEnabled(enabled);
}

void GStepJobList::CopyToClipboard()
{
    const QModelIndexList rows = selectedSourceRows(ui->treeMeasurements);
    QStandardItemModel* model = sourceOf(ui->treeMeasurements);
    if (rows.isEmpty() || !model)
        return;
    // One list is shared by all rows, so appendUrls can drop files that are reached through both a
    // measurement and its file row.
    QList<QUrl> urls;
    for (const QModelIndex& row : rows)
        appendUrls(rowItem(model, row), urls);
    putUrlsOnClipboard(urls);
}

void GStepJobList::FilesCopyClipboardHelper(int count, QModelIndexList indices, QStandardItemModel* model, QList<QUrl>& files)
{
    // Appends to the caller's list without clearing it. The rows are looked up at the top level
    // only, which suits the flat lists but not the measurement tree.
    for (int i = 0; i < qMin(count, int(indices.size())); ++i)
        appendUrls(model->item(indices[i].row(), 0), files);
}

void GStepJobList::copyFlatRows(QTreeView* tree)
{
    const QModelIndexList rows = selectedSourceRows(tree);
    QStandardItemModel* model = sourceOf(tree);
    if (rows.isEmpty() || !model)
        return;
    QList<QUrl> urls;
    FilesCopyClipboardHelper(int(rows.size()), rows, model, urls);
    putUrlsOnClipboard(urls);
}

void GStepJobList::CopyToleranceToClipboard()
{
    copyFlatRows(libraryTabs().treeTolerances);
}

void GStepJobList::CopyVltReferenceToClipboard()
{
    copyFlatRows(libraryTabs().treeVLTReferences);
}

void GStepJobList::CopySpotLibraryToClipboard()
{
    copyFlatRows(libraryTabs().treeSpotcolorLibraries);
}
