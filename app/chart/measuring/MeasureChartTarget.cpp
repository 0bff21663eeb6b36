/*
 * Shows a chart as one tab of cells per page and keeps the record of its readings together with
 * the reference they are compared with. The record is either a copy of the job's or is laid out
 * from the rows of a data set; the page tables are then built from it, and later readings are
 * painted into the same cells. Patches reported by the measuring thread reach the newest display
 * through a static pointer, are copied into a locked queue and are painted in the display's own
 * thread. Pages count from 1 in the calls and the record, but from 0 in the cells and the table
 * list.
 */
#include "chart/measuring/MeasureChartTarget.h"

#include "analyzer/DualColorTable.h"
#include "chart/measuring/PatchOrder.h"
#include "chart/measuring/ReferencePatchColor.h"
#include "evaluation/JobReference.h"
#include "evaluation/LabToSpectralUtil.h"
#include "evaluation/TargetUtil.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include <kandrel/records.h>
#include <kandrel/target.h>

#include <QFile>
#include <QFileInfo>
#include <QScrollArea>
#include <QStringList>
#include <QTabWidget>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

// The device callback is static and finds its display here, from another thread, hence the atomic.
// The display built last takes the place over.
std::atomic<MeasureChartTarget*> MeasureChartTarget::current{nullptr};

namespace {

// Also used for a reference row whose colour cannot be worked out.
const QColor UnmeasuredGrey(220, 220, 220);
const QColor EmptyCell(245, 245, 245);

// Row_Table holds one pointer per row, with the pages stacked one after another: page 2, row 3 at
// 10 rows per page is entry 13. The bounds are tested against the record's Patches_Y, so
// rowsPerPage has to be that same number. A place outside the chart gives null, which callers take
// as nothing to do.
ZudiruvData* patchAt(ZudiruvTarget& t, int page, int row, int column, int rowsPerPage)
{
    if (!t.Row_Table || page < 1 || page > t.Number_of_Pages || row < 0 || row >= t.Patches_Y || column < 0 ||
        column >= t.Patches_X)
        return nullptr;
    return &t.Row_Table[(page - 1) * rowsPerPage + row][column];
}

// The name brings the opening bracket and the closing one is added here, with a blank to part it
// from the next group: "Lab: (" with 50, 1.2 and -3 at one decimal gives "Lab: (50.0,1.2,-3.0) ".
QString group(const char* name, std::initializer_list<double> values, int decimals)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'f', decimals);
    return QString::fromLatin1(name) + parts.join(',') + ") ";
}

// A page's table fills its tab; a chart taller or wider than the tab (a strip of a hundred patches)
// scrolls instead of losing the cells beyond its edge.
QScrollArea* scrollingPage(DualColorTable* table)
{
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The scroll area takes ownership of the table, so deleting the area deletes both. setWidget
    // also turns the table's background filling on, which is why it is switched off only after
    // this call.
    area->setWidget(table);
    // The tab's own background shows around the cells, as without the scroll area.
    area->viewport()->setAutoFillBackground(false);
    table->setAutoFillBackground(false);
    return area;
}

} // namespace

// Without a record the display starts with no target and no tabs; showReferenceData or
// showMeasurementData then lays the chart out from its rows.
MeasureChartTarget::MeasureChartTarget(GJobsManager* jobsManager, QTabWidget* tabWidget, const ZudiruvTarget* record,
                                       int jobKind, bool rowClickSelection, bool fitCellsToWidget, int markerMode)
    : rowClickSelection(rowClickSelection), fitCellsToWidget(fitCellsToWidget), tabWidget(tabWidget),
      jobKind(jobKind), jobs(jobsManager), markerMode(markerMode)
{
    srgbProfile = cmsCreate_sRGBProfile();
    labProfile = cmsCreateLab4Profile(nullptr);
    // Turns Lab readings into 8-bit screen colours. The relative intent maps Lab 100, 0, 0 to full
    // white.
    labToRgb = cmsCreateTransform(labProfile, TYPE_Lab_DBL, srgbProfile, TYPE_RGB_8, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (record) {
        // Copying the structure copies its pointers too. They are cleared before the
        // initialisation, since this record is freed with the display and must not release memory
        // that belongs to the job.
        target = new ZudiruvTarget(*record);
        // The copy gets rows of its own: the job's rows stay the job's.
        target->Row_Table = nullptr;
        target->Heap = nullptr;
        target->Patch_Positions = nullptr;
        target->Patch_Position_Count = 0;
        // Readings are taken over only when the initialised record has the same columns, rows and
        // pages as the source; otherwise the copy below could run past the end of a row.
        if (Zudiruv_InitTarget(target) && record->Row_Table && record->Patches_X == target->Patches_X &&
            record->Patches_Y == target->Patches_Y && record->Number_of_Pages == target->Number_of_Pages) {
            for (int r = 0; r < target->Patches_Y * target->Number_of_Pages; ++r)
                std::copy(record->Row_Table[r], record->Row_Table[r] + target->Patches_X, target->Row_Table[r]);
        }
        prepareReference(jobKind);
    }
    // Set last, when the record and the tables are complete, because the measuring thread may use
    // the display from here on.
    current = this;
}

MeasureChartTarget::~MeasureChartTarget()
{
    MeasureChartTarget* self = this;
    // Withdraws the display only if it is still the registered one. A newer display that has
    // already taken the place keeps it.
    current.compare_exchange_strong(self, nullptr);
    removePageTables();
    reference.reset();
    if (labToRgb)
        cmsDeleteTransform(labToRgb);
    if (labProfile)
        cmsCloseProfile(labProfile);
    if (srgbProfile)
        cmsCloseProfile(srgbProfile);
    if (target) {
        Zudiruv_FreeTarget(target);
        delete target;
    }
    // QTabWidget::clear removes pages without deleting them; the pages themselves were deleted
    // above by removePageTables.
    if (tabWidget)
        tabWidget->clear();
}

DualColorTable* MeasureChartTarget::pageTable(int pageIndex) const
{
    return pageIndex >= 0 && pageIndex < pageTables.size() ? pageTables[pageIndex] : nullptr;
}

// The guarded pointers turn null for pages the tab widget has destroyed already, and deleting null
// does nothing.
void MeasureChartTarget::removePageTables()
{
    // Each table goes with the scrolling page that holds it.
    for (const QPointer<QScrollArea>& page : std::as_const(pageViews))
        delete page.data();
    pageViews.clear();
    pageTables.clear();
}

void MeasureChartTarget::prepareReference(int kind)
{
    removePageTables();
    // The reference the measurement's files pair with, as they find it.
    const QString name = JobReference::resolved(Utils::ReadRecordText(target->Reference_File_Name), kind);
    // hasReference ends up true only if the name resolves, the file exists and it loads. The
    // reference object is created in every case, so the flag and not the pointer tells whether
    // there is reference data.
    hasReference = !name.isEmpty();
    reference = std::make_unique<ReferenceFile>();
    if (hasReference)
        hasReference = QFileInfo::exists(name) && reference->load(QFile::encodeName(name).toStdString());
    if (hasReference && reference->extraChannelCount > 0) {
        // The cells of more than four inks are coloured by the estimate. Without its data set it
        // would make every one white: the reference then keeps no estimator, and the cells show
        // their inks as the unit's colour commands do.
        auto estimator = std::make_unique<LabToSpectralUtil>();
        if (estimator->estimateSpectra(reference->channelLab))
            reference->spectralUtil = std::move(estimator);
    }
    buildPageTables(hasReference ? reference.get() : nullptr);
}

// Makes one tab per page, places the patches by the layout's rule, then blanks the cells left
// over. Without a data set the cells are grey and labelled with column and row, counted from 1.
void MeasureChartTarget::buildPageTables(const ReferenceFile* dataSet)
{
    ZudiruvTarget& t = *target;
    pageCount = t.Number_of_Pages;
    const int cellsPerPage = t.Patches_X * t.Patches_Y;
    const int total = pageCount * cellsPerPage;
    // One entry for each cell of all pages, counted along the rows: on pages of 10 columns and 5
    // rows, column 3 of row 2 on the second page is (2 + 1 * 5) * 10 + 3 = 73. The starting value
    // lies beyond the last cell number and stays in cells that get no patch. The index is filled
    // this way even when there is no tab widget to show.
    patchReferenceIndex = QList<int>(std::max(total, 0), total + 10);
    if (pageCount < 1 || !tabWidget)
        return;
    for (int page = 1; page <= pageCount; ++page) {
        auto* table = new DualColorTable(nullptr, rowClickSelection, fitCellsToWidget);
        table->setMarkerMode(markerMode);
        table->setTableSize(t.Patches_X, t.Patches_Y);
        pageViews.append(scrollingPage(table));
        tabWidget->addTab(pageViews.last(), "Page " + QString::number(page));
        pageTables.append(table);
    }

    // Each table's display follows the last patch placed on it; set once per table at the end, since
    // the switch goes over every cell of the table.
    std::vector<std::optional<bool>> singleColor(std::size_t(pageTables.size()));
    const QString layout = Utils::ReadRecordText(t.File_Format);
    const PatchOrderRule rule = displayRule(layout);
    // The reference row of each patch, by the rule every file of the measurement pairs them by: the
    // layout's patch k takes row k, or the row whose ROW and COL name it where the layout pairs so
    // (its patches then run along the rows, as the rule counts them).
    const std::vector<int> rowOfPatch = dataSet ? dataSet->rowsOfPatches(t) : std::vector<int>{};
    int placed = 0;
    for (int k = 0; k < t.Number_of_Patches; ++k) {
        // A patch the pairing does not cover gets -1. With a data set it is then skipped, so its
        // cell gets neither a colour nor an index entry.
        const int row = k < static_cast<int>(rowOfPatch.size()) ? rowOfPatch[static_cast<std::size_t>(k)] : -1;
        if (dataSet && (row < 0 || !dataSet->sets[static_cast<std::size_t>(row)]))
            continue;
        PatchCell cell;
        if (rule == PatchOrderRule::ByPosition) {
            // Positions come with the data; without data every patch falls on the first cell.
            if (dataSet) {
                const ReferenceFileSet& set = *dataSet->sets[static_cast<std::size_t>(row)];
                // A row with -1 in one of these carries no full position, and the cell stays at
                // its default.
                if (set.page != -1 && set.locX != -1 && set.locY != -1)
                    cell = {set.page, set.locY, set.locX};
            }
        } else {
            cell = patchCell(rule, k, t.Patches_X, t.Patches_Y, pageCount);
        }
        // A page past the end stops the placing altogether, while a negative coordinate skips this
        // patch alone.
        if (cell.page >= pageCount)
            break;
        if (cell.page < 0 || cell.row < 0 || cell.column < 0)
            continue;
        // The index entry lies where the cell is shown, in every family, so the measuring thread finds
        // the reference of the cell it measures.
        if (cell.column < t.Patches_X && cell.row < t.Patches_Y)
            patchReferenceIndex[(cell.row + cell.page * t.Patches_Y) * t.Patches_X + cell.column] =
                dataSet ? row : placed;
        DualColorTable* table = pageTables[cell.page];
        bool measuredShown = true;
        if (dataSet) {
            if (cell.column < t.Patches_X && cell.row < t.Patches_Y) {
                const ReferenceFileSet& set = *dataSet->sets[static_cast<std::size_t>(row)];
                QString text;
                QColor color = patchColorAndText(*dataSet, set, &text);
                if (!color.isValid())
                    color = UnmeasuredGrey;
                std::optional<DualColorTable::Lab> lab;
                // A lightness above 100 is not taken as a Lab value; the cell then gets no
                // reference Lab.
                if (set.labL <= 100.0)
                    lab = DualColorTable::Lab{set.labL, set.labA, set.labB};
                DualColorTable::PatchReference reference;
                reference.id = set.sampleId;
                reference.name = QString::fromLatin1(set.sampleName.c_str());
                // True only when Lab is the sole kind of value the data set has.
                reference.labOnly =
                    dataSet->hasLab && !dataSet->hasCmyk && !dataSet->hasRgb && dataSet->extraChannelCount == 0;
                table->setPatchColors(cell.column, cell.row, color, text, lab, reference);
                // The record may already hold readings copied from the job, so they are painted
                // along with the reference. The answer is false when there was no reading to show,
                // and the table then goes to a single colour.
                measuredShown = colorPatch(cell.page + 1, cell.row, cell.column, t.Patches_Y, false);
            }
        } else {
            table->setReferenceColor(cell.column, cell.row, UnmeasuredGrey,
                                     QString::number(cell.column + 1) + "|" + QString::number(cell.row + 1));
            measuredShown = colorPatch(cell.page + 1, cell.row, cell.column, t.Patches_Y, false);
        }
        singleColor[std::size_t(cell.page)] = !measuredShown;
        ++placed;
    }
    // The cells after the last patch stay empty.
    const PatchOrderRule emptyRule = rule == PatchOrderRule::ByPosition ? PatchOrderRule::RowsLeftToRight : rule;
    // Continues the count where the patches ended: with 47 patches on one page of 50 cells,
    // numbers 47 to 49 are blanked.
    for (int j = std::max(t.Number_of_Patches, 0); j < total; ++j) {
        const PatchCell cell = patchCell(emptyRule, j, t.Patches_X, t.Patches_Y, pageCount);
        if (cell.page < 0 || cell.page >= pageCount)
            continue;
        pageTables[cell.page]->setReferenceColor(cell.column, cell.row, EmptyCell, QString());
        singleColor[std::size_t(cell.page)] = true;
    }
    for (qsizetype page = 0; page < pageTables.size(); ++page)
        if (singleColor[std::size_t(page)])
            pageTables[page]->setSingleColorMode(*singleColor[std::size_t(page)]);
}

// Lab 0, 0, 0 counts as no reading and gives the default colour. The text is put together from the
// bits of Display_Values in the fixed order below, whatever the colour: a value of 17 (16 + 1)
// gives Lab and then the densities.
QColor MeasureChartTarget::patchColor(const ZudiruvData& patch, QString* text, const QColor& defaultColor) const
{
    QColor color = defaultColor;
    if (!(patch.Lab_L == 0.0 && patch.Lab_a == 0.0 && patch.Lab_b == 0.0) && labToRgb) {
        const double lab[3] = {patch.Lab_L, patch.Lab_a, patch.Lab_b};
        unsigned char rgb[3] = {0, 0, 0};
        cmsDoTransform(labToRgb, lab, rgb, 1);
        color = QColor(rgb[0], rgb[1], rgb[2], 255);
    }
    if (text && target) {
        const int bits = target->Display_Values;
        QString out;
        if (bits & 1)
            out += group("Lab: (", {patch.Lab_L, patch.Lab_a, patch.Lab_b}, 1);
        if (bits & 2)
            out += group("XYZ: (", {patch.XYZ[0], patch.XYZ[1], patch.XYZ[2]}, 1);
        if (bits & 16) {
            const double* densities[5] = {patch.Density_A, patch.Density_M, patch.Density_T, patch.Density_E,
                                          patch.Density_I};
            // The number picks one of the five density sets by its place in the list above;
            // outside 0 to 4 the group is left out.
            if (target->Density >= 0 && target->Density <= 4) {
                const double* d = densities[target->Density];
                out += group("Density RGB: (", {d[0], d[1], d[2]}, 3);
            }
        }
        if (bits & 32)
            out += group("Visual Density: (", {patch.Density_Vis}, 3);
        if (bits & 4)
            out += group("Luv: (", {patch.Lab_L, patch.Luv_u, patch.Luv_v}, 1);
        if (bits & 8)
            out += group("LCH(ab): (", {patch.Lab_L, patch.LCh_C, patch.LCh_h}, 1);
        *text = out;
    }
    return color;
}

// Paints one reading and, on request, selects its cell. The result is true only if the reading now
// stands beside a reference; callers that fill whole tables use its opposite to switch a table to
// a single colour.
bool MeasureChartTarget::paintPatch(const ZudiruvData& patch, int page, int row, int column, int rowsPerPage, bool select)
{
    if (!target || page < 1 || page > target->Number_of_Pages || page > pageTables.size())
        return false;
    QString text;
    const QColor color = patchColor(patch, &text, QColor(0, 0, 0));
    // Black is the default handed in above, so it stands for a patch without a colour. Such a
    // patch leaves the cell as it is, unless the cell is to be selected: then it is painted black.
    if (color == QColor(0, 0, 0) && !select)
        return false;
    const int cellRow = shownRow(row, rowsPerPage);
    DualColorTable* table = pageTables[page - 1];
    bool result = true;
    if (select)
        result = table->selectCell(column, cellRow);
    // With a reference the cell keeps both colours. Without one it shows the measured colour
    // alone, and the false result tells the caller so.
    if (hasReference) {
        table->setMeasuredColor(column, cellRow, color, text);
    } else {
        table->setMeasuredColorOnly(column, cellRow, color, text);
        result = false;
    }
    return result;
}

bool MeasureChartTarget::colorPatch(int page, int row, int column, int rowsPerPage, bool select)
{
    if (!target)
        return false;
    const ZudiruvData* patch = patchAt(*target, page, row, column, rowsPerPage);
    return patch && paintPatch(*patch, page, row, column, rowsPerPage, select);
}

// Does nothing without reference data, so callers need not ask first whether a comparison is
// possible.
void MeasureChartTarget::comparePatch(const ZudiruvData& patch, int page, int row, int column, double threshold)
{
    if (!hasReference || !target || page < 1 || page > target->Number_of_Pages || page > pageTables.size())
        return;
    // The comparison addresses the cell the patch is painted in.
    pageTables[page - 1]->compareWithReference(column, shownRow(row, target->Patches_Y),
                                               static_cast<float>(patch.Lab_L), static_cast<float>(patch.Lab_a),
                                               static_cast<float>(patch.Lab_b), threshold);
}

void MeasureChartTarget::compareMeasuredPatch(int page, int row, int column, int rowsPerPage, double threshold)
{
    if (!target)
        return;
    if (const ZudiruvData* patch = patchAt(*target, page, row, column, rowsPerPage))
        comparePatch(*patch, page, row, column, threshold);
}

// Called in the measuring thread for each patch. It touches no widget: it copies the reading,
// queues it and leaves the painting to the display's thread.
void MeasureChartTarget::onPatchMeasured(int row, int column)
{
    MeasureChartTarget* m = current.load();
    if (!m || !m->target)
        return;
    // Read here, in the thread that just stored the patch; the GUI thread paints the copy.
    ZudiruvTarget& t = *m->target;
    // The callback names only row and column, so the page is the one the record is measuring now.
    // It is queued with the patch, because the record may have moved to another page by the time
    // the cell is painted.
    const int page = t.Current_Page;
    const ZudiruvData* stored = patchAt(t, page, row, column, t.Patches_Y);
    if (!stored)
        return;
    auto patch = std::make_shared<const ZudiruvData>(*stored);
    bool first = false;
    {
        const std::lock_guard<std::mutex> locker(m->pendingLock);
        // Only a patch that finds the queue empty posts a call. If three patches arrive before the
        // event loop gets round to it, one call paints all three.
        first = m->pending.empty();
        m->pending.push_back({page, row, column, std::move(patch)});
    }
    if (first)
        QMetaObject::invokeMethod(m, "showPendingPatches", Qt::QueuedConnection);
}

void MeasureChartTarget::showPendingPatches()
{
    std::vector<ReportedPatch> batch;
    {
        const std::lock_guard<std::mutex> locker(pendingLock);
        // Swapping empties the queue under the lock, so the next patch reported posts a new call.
        // The painting below runs without the lock and does not hold up the measuring thread.
        batch.swap(pending);
    }
    for (const ReportedPatch& p : batch)
        showMeasuredPatch(p.page, p.row, p.column, *p.data);
    // Sent once for the whole batch, after its last patch is painted.
    emit patchesShown();
}

bool MeasureChartTarget::hasMarkedPatches() const
{
    return std::any_of(pageTables.begin(), pageTables.end(), [](const DualColorTable* t) { return t->hasMarkedCells(); });
}

// Needs a target. That holds for queued patches, since a patch is queued only if the display has
// one and the target is released only in the destructor.
void MeasureChartTarget::showMeasuredPatch(int page, int row, int column, const ZudiruvData& patch)
{
    paintPatch(patch, page, row, column, target->Patches_Y, true);
    comparePatch(patch, page, row, column, 90.0);
    repaintTabs();
    emit closeSplashScreen();
}

void MeasureChartTarget::repaintTabs()
{
    if (tabWidget)
        tabWidget->update();
}

// On failure allMeasured is left untouched, so the caller has to look at the result first. After a
// successful load, one cell without a reading on a shown page is enough to make it false.
bool MeasureChartTarget::loadMeasurement(const QString& path, bool& allMeasured, bool update)
{
    if (!target || !TargetUtil::loadMeasurement(path, target, update))
        return false;
    allMeasured = true;
    for (int i = 0; i < pageTables.size(); ++i) {
        // The table's display follows its last measured patch; switched once, not per patch.
        std::optional<bool> singleColor;
        for (int x = 0; x < target->Patches_X; ++x)
            for (int y = 0; y < target->Patches_Y; ++y) {
                const ZudiruvData* patch = patchAt(*target, i + 1, y, x, target->Patches_Y);
                if (patch && patch->Measured != 0)
                    singleColor = !colorPatch(i + 1, y, x, target->Patches_Y, false);
                else
                    allMeasured = false;
            }
        if (singleColor)
            pageTables[i]->setSingleColorMode(*singleColor);
    }
    repaintTabs();
    return true;
}

// Makes a one-page record for the data set's rows. It does not look for an earlier target, so it
// may be called only while there is none, as both callers check.
void MeasureChartTarget::layOutRows(const ReferenceFile& dataSet)
{
    target = new ZudiruvTarget{};
    target->Number_of_Pages = 1;
    target->Patches_X = std::max(dataSet.rowLength, 1);
    target->Number_of_Patches = static_cast<int>(dataSet.sets.size());
    // Rounds up, so a last row that is only partly filled still counts: 47 patches in rows of 10
    // give (47 + 9) / 10 = 5 rows. The lower limits of 1 keep a data set without a row length or
    // without rows from giving an empty grid.
    target->Patches_Y = std::max(1, (target->Number_of_Patches + target->Patches_X - 1) / target->Patches_X);
    target->Current_Page = 1;
    // Comes after the sizes are set, as the row table is made to fit them.
    Zudiruv_InitTarget(target);
}

// Only for a display that has no chart yet; with a target in place the call returns and the data
// set goes with it.
void MeasureChartTarget::showReferenceData(std::unique_ptr<ReferenceFile> dataSet)
{
    if (!dataSet || target)
        return;
    layOutRows(*dataSet);
    reference = std::move(dataSet);
    hasReference = true;
    buildPageTables(reference.get());
    repaintTabs();
}

// Takes the rows as readings, not as reference colours. On an empty display they lay the chart out
// first; on an existing chart they fill its patches in order, up to the shorter of the two.
void MeasureChartTarget::showMeasurementData(std::unique_ptr<ReferenceFile> dataSet)
{
    if (!dataSet)
        return;
    // Rows that lay the chart out stay its reference; rows shown on a chart that has one (a
    // measurement over its reference) are the caller's and go with this call.
    const bool laysOut = !target;
    if (!target) {
        layOutRows(*dataSet);
        // Stays false even though the rows are kept as the reference at the end: their readings
        // are shown alone, and comparePatch leaves them out.
        hasReference = false;
        buildPageTables(dataSet.get());
    }
    ZudiruvTarget& t = *target;
    for (int i = 0; i < t.Number_of_Patches && i < static_cast<int>(dataSet->sets.size()); ++i) {
        const PatchCell cell = patchCell(PatchOrderRule::RowsLeftToRight, i, t.Patches_X, t.Patches_Y, pageCount);
        if (cell.page >= pageCount)
            break;
        ZudiruvData* patch = patchAt(t, cell.page + 1, cell.row, cell.column, t.Patches_Y);
        // A patch the data set has no row for stays unmeasured.
        if (!patch || !dataSet->sets[static_cast<std::size_t>(i)])
            continue;
        const ReferenceFileSet& set = *dataSet->sets[static_cast<std::size_t>(i)];
        // Only Lab and the measured flag are written. The other values of the patch, such as XYZ
        // and densities, stay as they were.
        patch->Lab_L = set.labL;
        patch->Lab_a = set.labA;
        patch->Lab_b = set.labB;
        patch->Measured = 1;
        colorPatch(cell.page + 1, cell.row, cell.column, t.Patches_Y, false);
    }
    // Has to wait until the loop is done, since moving the data set empties the pointer the loop
    // reads from.
    if (laysOut)
        reference = std::move(dataSet);
    repaintTabs();
}

bool MeasureChartTarget::applyLayoutToMeasurement(const ReferenceFile& dataSet)
{
    if (!target)
        return false;
    // The format field has a fixed size and may be full to its last byte, so its length is
    // searched for only within the field.
    const QByteArray layout(target->File_Format, static_cast<int>(strnlen(target->File_Format, sizeof target->File_Format)));
    // The leading colons call the free function, not this method of the same name. It reports
    // patches back by page, row and column, and each is painted from the record.
    const bool applied = ::applyLayoutToMeasurement(*target, dataSet, layout, [this](int page, int row, int column) {
        colorPatch(page, row, column, target->Patches_Y, false);
    });
    repaintTabs();
    return applied;
}

// The row is passed to the table as given, without the turning that shownRow does for patches.
void MeasureChartTarget::selectRow(int page, int row)
{
    if (!target || page < 1 || page > target->Number_of_Pages || page > pageTables.size())
        return;
    pageTables[page - 1]->selectRow(row);
    repaintTabs();
}

// Answers for the tab in front; -1 without a tab widget or when no page table belongs to the
// current tab.
int MeasureChartTarget::selectedRow() const
{
    if (!tabWidget)
        return -1;
    const int index = tabWidget->currentIndex();
    return index >= 0 && index < pageTables.size() ? pageTables[index]->selectedRow() : -1;
}

void MeasureChartTarget::setRowSelectionEnabled(bool on)
{
    for (DualColorTable* table : pageTables)
        table->setRowSelectionEnabled(on);
}

void MeasureChartTarget::setMirrored(bool on, bool mirrorRows)
{
    // A repeated call with the same settings ends here and causes no repaint.
    if (mirrored == on && mirroredRows == mirrorRows)
        return;
    mirrored = on;
    mirroredRows = mirrorRows;
    for (int i = 0; i < pageCount && i < pageTables.size(); ++i) {
        if (pageTables[i]->isRotated() != on) {
            pageTables[i]->setRotated(on, mirrorRows);
            pageTables[i]->repaint();
        }
    }
}

// Takes a page from 1; a smaller number resets all pages.
void MeasureChartTarget::resetPageColors(int page)
{
    for (int i = 0; i < pageTables.size(); ++i)
        if (page < 1 || i == page - 1)
            pageTables[i]->resetToSingleColor();
}

// Goes through shownRow as the painting does, so that it resets the cell the patch was painted in.
void MeasureChartTarget::resetPatchColor(int page, int row, int column)
{
    if (target && page >= 1 && page <= pageTables.size())
        pageTables[page - 1]->resetCellToSingleColor(column, shownRow(row, target->Patches_Y));
}

// A page the record does not have resets nothing, because patchAt finds no patch there.
void MeasureChartTarget::resetUnmeasuredPatchColors(int page)
{
    if (!target)
        return;
    for (int row = 0; row < target->Patches_Y; ++row)
        for (int column = 0; column < target->Patches_X; ++column)
            if (const ZudiruvData* patch = patchAt(*target, page, row, column, target->Patches_Y); patch && patch->Measured == 0)
                resetPatchColor(page, row, column);
}

// In positioning mode 2 the rows are shown from the other end: of 10 rows, row 0 appears as 9 and
// row 9 as 0. Painting, comparing and resetting a patch all have to go through here, or they would
// address different cells.
int MeasureChartTarget::shownRow(int row, int rowsPerPage) const
{
    return target && target->AutoPositioning_Mode == 2 ? rowsPerPage - row - 1 : row;
}
