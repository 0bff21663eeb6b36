// The pane of file lists beside the jobs: shown, hidden and widened by dragging its edge; the
// columns fitted to their contents; each list's pane, columns and sorting kept per folder.
#include "wizard/GStepJobList.h"

#include "foundation/Settings.h"
#include "foundation/Utils.h"

#include "ui_JobListLibraryTabs.h"
#include "ui_VLTJobList.h"

#include <QCalendarWidget>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QTreeView>

namespace {

// The numbers of a stored layout; empty for a text that is not a row of integers.
QList<int> layoutNumbers(const QString& text, int count)
{
    QList<int> numbers;
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok)
            return {};
        numbers << value;
    }
    // Padding to count lets the caller index the result without a size check; numbers beyond count
    // are kept and simply not read. "1 300 80" with a count of 7 gives 1, 300, 80, 0, 0, 0, 0. An
    // empty text would come out as all zeros, so restoreLayout returns on one before it gets here.
    while (numbers.size() < count)
        numbers << 0; // a missing number reads as 0
    return numbers;
}

// The 10 pixels are added to the width that resizeColumnToContents has just set, so fitting a
// column again does not widen it further.
void fit(QTreeView* tree, std::initializer_list<int> columns)
{
    for (int column : columns) {
        tree->resizeColumnToContents(column);
        tree->setColumnWidth(column, tree->columnWidth(column) + 10);
    }
}

} // namespace

// Normally the button decides about the pane; after a drag the pane decides about the button.
// isHidden() asks for the pane's own flag, so the answer also holds while the whole page is off
// screen.
void GStepJobList::MeasurePaneVisibilityChange()
{
    // The click that ends a drag leaves the pane as the drag left it.
    if (paneDragged)
        ui->pushButtonShowList->setChecked(!ui->measurementsArea->isHidden());
    else
        ui->measurementsArea->setVisible(ui->pushButtonShowList->isChecked());
}

void GStepJobList::SplitterPressed()
{
    // A start other than -1 means that a drag is already being measured; a further press must not
    // move its origin.
    if (dragStartPosition != -1)
        return;
    dragStartPosition = QCursor::pos().x();
    paneDragged = false;
}

// The pane widens as the cursor goes left, so the new width is the current one minus dx. With a
// start at 500, the cursor at 460 and a pane of 200, dx is -40, the pane becomes 240 wide and 460
// is the next start. Moves of up to 10 pixels are ignored but leave the start alone, so a slow
// drag adds up until it counts.
void GStepJobList::dragMeasurementPane()
{
    const int x = QCursor::pos().x();
    const int dx = x - dragStartPosition;
    if (qAbs(dx) <= 10)
        return;
    const bool hidden = ui->measurementsArea->isHidden();
    // A hidden pane counts as 0 wide: dragged left by 40 it opens at 40, dragged right it stays at
    // 0 and hidden.
    const int current = hidden ? 0 : ui->measurementsArea->width();
    const int wanted = qMax(0, current - dx);
    const int half = width() / 2;
    int newWidth = wanted;
    if (wanted > half) {
        newWidth = half;
        dragStartPosition = -1;
    } else {
        dragStartPosition = x;
    }
    ui->measurementsArea->setFixedWidth(newWidth);
    ui->measurementsArea->updateGeometry();
    repaint();
    paneDragged = true;
    if (dx < 0 && hidden) {
        ui->pushButtonShowList->setChecked(true);
        ui->measurementsArea->show();
    }
    if (calendarPopup && calendarPopup->isVisible())
        placeCalendar();
}

// Without force this does nothing once columnsFitted is set. The flag is only read here and in the
// two methods for the library trees, so the caller can fit all the trees before setting it.
void GStepJobList::resizeMeasurementColumns(bool force)
{
    if (columnsFitted && !force)
        return;
    fit(ui->treeMeasurements, {0, 1, 2});
}

void GStepJobList::resizeToleranceColumns(bool force)
{
    // Force overrides the columnsFitted test alone; without a manager, or with one of another
    // kind, the library tabs are not touched.
    if ((columnsFitted && !force) || !manager || manager->kind != Utils::VltKind)
        return;
    fit(libraryTabs().treeTolerances, {0, 1});
    fit(libraryTabs().treeVLTReferences, {0, 1});
}

// A true result also means that manager is not null, which restoreSpotLibraryLayout relies on.
bool GStepJobList::spotMirror() const
{
    return manager && manager->kind == Utils::SpotKind && manager->isNoxMirror();
}

void GStepJobList::resizeSpotLibraryColumns(bool force)
{
    if ((columnsFitted && !force) || !spotMirror())
        return;
    fit(libraryTabs().treeSpotcolorLibraries, {0, 1});
}

// Stores one row of integers per folder: pane shown, pane width, the column widths, sorted column
// plus one, sort order. With three columns, "1 300 120 80 60 2 0" is a shown pane of 300 pixels,
// sorted ascending by column 1. restoreLayout must read the same order.
void GStepJobList::saveLayout(const QString& key, QTreeView* tree, int columns)
{
    if (!QDir(key).exists())
        return;
    // A pane given its width keeps it also while the page is not on screen.
    const QWidget* pane = ui->measurementsArea;
    // setFixedWidth also sets the maximum width, so a maximum below QWIDGETSIZE_MAX is the width
    // given by a drag or a restored layout.
    const int paneWidth = pane->maximumWidth() < QWIDGETSIZE_MAX ? pane->maximumWidth() : pane->width();
    QStringList numbers{QString::number(ui->pushButtonShowList->isChecked() ? 1 : 0), QString::number(paneWidth)};
    for (int column = 0; column < columns; ++column)
        numbers << QString::number(tree->columnWidth(column));
    // The column is stored one higher so that 0 can stand for no sorting, which is also what a
    // missing number reads as.
    numbers << QString::number(tree->header()->sortIndicatorSection() + 1)
            << QString::number(tree->header()->sortIndicatorOrder() == Qt::AscendingOrder ? 0 : 1);
    // The map holds the layouts of all folders: it is read whole, changed in one entry and written
    // back, so the others survive.
    QVariantMap layouts = Settings::value(Settings::NoxFoldersTreeViewGeometry).toMap();
    layouts.insert(key, numbers.join(QLatin1Char(' ')));
    Settings::setValue(Settings::NoxFoldersTreeViewGeometry, layouts);
}

void GStepJobList::restoreLayout(const QString& key, QTreeView* tree, int columns)
{
    const QString text = Settings::value(Settings::NoxFoldersTreeViewGeometry).toMap().value(key).toString();
    if (text.isEmpty())
        return;
    // A text that is not a row of numbers was not written here: it changes nothing.
    const QList<int> numbers = layoutNumbers(text, 2 + columns + 2);
    if (numbers.isEmpty())
        return;
    ui->pushButtonShowList->setChecked(numbers[0] == 1);
    // setChecked emits no clicked signal, so the pane is brought in line with the button by a
    // direct call.
    MeasurePaneVisibilityChange();
    ui->measurementsArea->setFixedWidth(numbers[1]);
    for (int column = 0; column < columns; ++column)
        tree->setColumnWidth(column, numbers[2 + column]);
    // The two sort numbers follow the widths: with three columns they are at index 5 and 6.
    const int sort = numbers[2 + columns];
    if (sort > 0)
        tree->sortByColumn(sort - 1, numbers[3 + columns] == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void GStepJobList::saveMeasurementLayout()
{
    saveLayout(manager ? manager->measurementsFolder(false) : QString(), ui->treeMeasurements, 3);
}

void GStepJobList::saveToleranceLayout()
{
    // A null libraries means there is no tree to read widths from, so the save is skipped.
    if (libraries)
        saveLayout(manager ? manager->tolerancesFolder(false) : QString(), libraries->treeTolerances, 2);
}

void GStepJobList::saveVltReferenceLayout()
{
    if (libraries)
        saveLayout(manager ? manager->vltReferencesFolder(false) : QString(), libraries->treeVLTReferences, 2);
}

void GStepJobList::saveSpotLibraryLayout()
{
    if (libraries)
        saveLayout(manager ? manager->colorLibraryFolder(false) : QString(), libraries->treeSpotcolorLibraries, 2);
}

void GStepJobList::restoreMeasurementLayout()
{
    restoreLayout(manager ? manager->measurementsFolder(false) : QString(), ui->treeMeasurements, 3);
}

void GStepJobList::restoreToleranceLayout()
{
    if (libraries)
        restoreLayout(manager ? manager->tolerancesFolder(true) : QString(), libraries->treeTolerances, 2);
}

void GStepJobList::restoreVltReferenceLayout()
{
    if (libraries)
        restoreLayout(manager ? manager->vltReferencesFolder(true) : QString(), libraries->treeVLTReferences, 2);
}

void GStepJobList::restoreSpotLibraryLayout()
{
    // spotMirror() covers the null manager, so the folder is asked for without the test the other
    // restore methods make.
    if (libraries && spotMirror())
        restoreLayout(manager->colorLibraryFolder(true), libraries->treeSpotcolorLibraries, 2);
}
