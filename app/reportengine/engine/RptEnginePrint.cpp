// The print run: a counting pass that finds the number of sheets, then a drawing pass that lays
// out every page object's bands, repeats the master data per record and breaks sheets.
#include "reportengine/RptEngine.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptCrossTabObject.h"
#include "reportengine/RptFieldObject.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

// Compares level by level, the outermost first, and as text: "10" comes before "9". Rows equal on
// all three levels are not less than each other, so the stable sort leaves them in their earlier
// order.
bool groupRowLessThan(const GroupRow& a, const GroupRow& b)
{
    if (a.groupValue0 != b.groupValue0)
        return a.groupValue0 < b.groupValue0;
    if (a.groupValue1 != b.groupValue1)
        return a.groupValue1 < b.groupValue1;
    return a.groupValue2 < b.groupValue2;
}

bool RptEngine::painterActive() const { return m_painter && m_painter->isActive(); }

// Decides whether a band is painted at all. It is false during the whole counting pass, and a last
// page of 0 means no upper limit: a range of 2 to 3 paints sheets 2 and 3, while 0 to 0 paints
// them all.
bool RptEngine::inRange() const
{
    return m_drawing && m_pageNumber >= m_fromPage && (m_toPage == 0 || m_pageNumber <= m_toPage);
}

// Searches only the page object at m_currentPage, so that must be set before. A negative bandNo or
// groupLevel matches any value, and the first match in list order wins.
RptBandObject* RptEngine::findBand(int type, int bandNo, int groupLevel) const
{
    const RptPageObject* page = getPage(m_currentPage);
    if (!page)
        return nullptr;
    for (RptBandObject* band : page->bandList)
        if (band->type == type && (bandNo < 0 || band->bandNo == bandNo) && (groupLevel < 0 || band->groupLevel == groupLevel))
            return band;
    return nullptr;
}

int RptEngine::bandHeight(int type, int bandNo) const
{
    const RptBandObject* band = findBand(type, bandNo);
    return band ? band->height : 0;
}

// A data set named on the band takes precedence over the one belonging to the band number. The
// band must not be null.
int RptEngine::recordCountOf(const RptBandObject* band, int pageIndex, int bandNo) const
{
    return !band->dsName.isEmpty() ? dataSetRecordCountByName(pageIndex, band->dsName)
                                   : dataSetRecordCount(pageIndex, bandNo);
}

// Runs the whole report, called directly by the outputs and by the preview dialog whenever it asks
// for its pages. Both passes go through printPage with the same layout code, so the sheet total
// found while counting holds while drawing. The result tells whether the painting was finished; in
// HTML mode there is no painting to finish, and it is true.
bool RptEngine::printPreview(QPrinter* printer)
{
    if (pageList.isEmpty() || !printer)
        return false;
    m_runPrinter = printer;
    // This comes before begin() because setupPage sets the paper size only while the printer has
    // no active job.
    setupPage(printer, 0);
    ensurePainter();
    // HTML output lays the report out without painting: it never starts a print job.
    if (m_outputMode != HtmlOutput && !m_painter->isActive())
        m_painter->begin(printer);
    m_fromPage = printer->fromPage();
    m_toPage = printer->toPage();

    // Cleared once per run and not between the passes: what the counting pass collected is already
    // there when the first sheet is drawn. The entries carry their page object's index, which
    // keeps the page objects apart.
    m_aggregateValues.clear();
    for (QList<int>& records : m_groupRecords)
        records.clear();
    m_dataSets.clear();
    runScript();
    m_pageNumber = 1;

    m_drawing = false;
    for (int p = 0; p < pageList.size(); ++p) {
        // The first page object starts on sheet 1 but is measured from 0, so ending on sheet 3
        // gives 3 sheets. A later one opens with a sheet break: starting from 3 and ending on 5
        // gives 2.
        const int startPage = p == 0 ? m_pageNumber - 1 : m_pageNumber;
        askDataSets(p);
        m_currentPage = p;
        openDataSources(p);
        for (QList<int>& records : m_groupRecords)
            records.clear();
        m_recNo = 0;
        printPage(printer, false, p, p == 0);
        m_pageCount = m_pageNumber;
        RptPageObject* page = pageList.at(p);
        for (RptBandObject* band : page->bandList)
            for (RptFieldObject* field : band->fieldList)
                if (field->type == CrossTab && field->crossTab()) {
                    // The field is announced before its matrix is built, and a matrix already
                    // built is kept. This must happen before crossTabPageCount is asked below.
                    emit setField(*field);
                    if (!field->crossTab()->built)
                        field->crossTab()->buildMatrix();
                }
        const int crossTabSheets = page->crossTabPageCount();
        // One cross-table sheet is already among the counted ones, so a table over three sheets
        // adds two and a table on one sheet adds none.
        page->sheetCount = m_pageNumber - startPage + (crossTabSheets >= 2 ? crossTabSheets - 1 : 0);
    }

    // Hidden page objects are laid out in the counting pass too, but only visible ones go into the
    // total.
    m_pageCount = 0;
    for (const RptPageObject* page : pageList)
        if (page->visible)
            m_pageCount += page->sheetCount;
    // The recorded orientation is reset together with the painter's transformation, as setupPage
    // turns the painter only when the two orientations differ.
    m_currentOrientation = 0;
    if (painterActive())
        m_painter->resetTransform();
    // The script runs again because its text may contain the total number of pages, which is known
    // only now.
    runScript();
    m_pageNumber = 1;

    m_drawing = true;
    // Follows the visible page objects rather than the index: the first one drawn uses the sheet
    // that begin() opened, and the others start with a new one.
    bool first = true;
    for (int p = 0; p < pageList.size(); ++p) {
        if (!pageList.at(p)->visible)
            continue;
        for (QList<int>& records : m_groupRecords)
            records.clear();
        m_recNo = 0;
        m_currentPage = p;
        printPage(printer, true, p, first);
        first = false;
    }
    m_drawing = false;
    if (m_outputMode == HtmlOutput)
        return true;
    // Ending the painter closes the print job. writePdf reads the file right after this returns,
    // so it has to be complete by then.
    return m_painter->isActive() && m_painter->end();
}

void RptEngine::setupPage(QPrinter* printer, int pageIndex)
{
    const RptPageObject* page = getPage(pageIndex);
    if (!page)
        return;
    // A landscape report is drawn turned by 90 degrees on upright paper, which is why width and
    // height swap here and in the scale below. A report 1188 units wide and 840 high gets a sheet
    // of 210 by 297 mm, four units being one millimetre.
    const bool landscape = page->orientation == 1;
    m_pageHeight = page->pageHeight;
    m_pageWidth = page->pageWidth;
    m_marginsLeft = page->marginsLeft;
    m_marginsRight = page->marginsRight;
    m_marginsTop = page->marginsTop;
    m_marginsBottom = page->marginsBottom;
    m_usableHeight = m_pageHeight - m_marginsTop - m_marginsBottom;
    // Points into the page object without copying, so the page object must stay alive while its
    // sheets are drawn.
    m_watermark = page->watermark ? &page->watermarkPixmap : nullptr;
    if (page->watermark)
        m_watermarkOpacity = page->watermarkOpacity;

    // Once a job is active the paper keeps the size it began with, also for later page objects.
    if (printer->printerState() != QPrinter::Active) {
        const QSizeF size = landscape ? QSizeF(m_pageHeight / 4, m_pageWidth / 4) : QSizeF(m_pageWidth / 4, m_pageHeight / 4);
        if (size.width() > 0 && size.height() > 0)
            printer->setPageSize(QPageSize(size, QPageSize::Millimeter));
    }
    // The division is between whole numbers, so a fraction of a millimetre is lost: 42 units
    // become 10.01 mm.
    auto mm = [](int units) { return units / 4 + 0.01; };
    printer->setPageMargins(QMarginsF(mm(m_marginsLeft), mm(m_marginsTop), mm(m_marginsRight), mm(m_marginsBottom)),
                            QPageLayout::Millimeter);
    if (landscape)
        printer->setPageMargins(QMarginsF(mm(m_marginsLeft), mm(m_marginsRight), mm(m_marginsTop), mm(m_marginsBottom)),
                                QPageLayout::Millimeter);

    const QRect paint = printer->pageLayout().paintRectPixels(printer->resolution());
    if (page->border && painterActive()) {
        const QRect full = printer->pageLayout().fullRectPixels(printer->resolution());
        const QPen previous = m_painter->pen();
        QPen pen(page->borderColor);
        pen.setWidth(page->borderWidth * 5);
        pen.setStyle(penStyleFromString(page->borderStyle));
        m_painter->setPen(pen);
        // The painter's origin is the corner of the printable area. Taking that corner off places
        // the frame 92 pixels from the sheet's edge, whatever the margins are. It is drawn before
        // any turning, in the upright sheet's coordinates.
        m_painter->drawRect(92 - paint.left(), 92 - paint.top(), (full.right() - full.left()) - 191,
                            (full.bottom() - full.top()) - 191);
        m_painter->setPen(previous);
    }
    if (page->orientation != m_currentOrientation) {
        m_currentOrientation = page->orientation;
        if (painterActive()) {
            m_painter->resetTransform();
            if (landscape) {
                const QRect viewport = m_painter->viewport();
                m_painter->rotate(90);
                // After the turn the drawing would lie wholly to the left of the sheet. Moving it
                // by the viewport's width brings it back: with pixels 0 to 999 the shift is -1000.
                m_painter->translate(0, viewport.left() - viewport.right() - 1);
            }
        }
    }
    const int paintHeight = paint.bottom() - paint.top() + 1;
    const int paintWidth = paint.right() - paint.left() + 1;
    const int usableWidth = m_pageWidth - m_marginsRight - m_marginsLeft;
    // A template without a size (0 × 0) must not divide by zero; it keeps the last scale.
    if (m_usableHeight > 0 && usableWidth > 0) {
        // These factors turn report units into pixels. A usable height of 1000 units on 2000
        // printable pixels gives 2. In landscape the report's height runs along the sheet's width,
        // so the two pixel measures change places.
        m_ky = double(landscape ? paintWidth : paintHeight) / m_usableHeight;
        m_kx = double(landscape ? paintHeight : paintWidth) / usableWidth;
    }
}

void RptEngine::drawWatermark(bool draw)
{
    if (!draw || !painterActive())
        return;
    m_painter->setBackgroundMode(Qt::TransparentMode);
    if (!m_watermark || m_watermark->isNull())
        return;
    m_painter->setOpacity(m_watermarkOpacity);
    // The picture is stretched over the page less twice the left and twice the top margin: 840
    // units wide with a left margin of 40 and a scale of 2 gives 1520 pixels.
    m_painter->drawPixmap(0, 0, int(m_pageWidth * m_kx - m_marginsLeft * m_kx * 2),
                          int(m_pageHeight * m_ky - m_marginsTop * m_ky * 2), *m_watermark);
    // Without this the bands drawn next would be as faint as the watermark.
    m_painter->setOpacity(1.0);
}

void RptEngine::printPage(QPrinter* printer, bool draw, int pageIndex, bool first)
{
    if (painterActive()) {
        m_painter->resetTransform();
        m_painter->save();
    }
    // The transformation was just reset: a landscape page object must turn the painter again,
    // also when the one before it was landscape too.
    m_currentOrientation = 0;
    RptPageObject* page = getPage(pageIndex);
    // Cross tables are walked through cell by cell, so each pass over the page object has to begin
    // again at the first cell.
    for (RptBandObject* band : page->bandList)
        for (RptFieldObject* field : band->fieldList)
            if (field->crossTab())
                field->crossTab()->nextCell = 0;
    // The watermark, the usable height and the scale used by the calls below all come from here.
    setupPage(printer, pageIndex);
    int y = 0;
    if (first) {
        drawWatermark(draw);
        printPageHeader(y, draw);
        if (m_pageNumber == 1)
            printReportTitle(y, draw);
        printPageFooter(draw);
    } else {
        startNewSheet(printer, y, draw, true);
    }
    processMasterBand(printer, y, draw, pageIndex);
    printReportSummary(printer, y, draw, pageIndex);
    if (painterActive())
        m_painter->restore();
}

// Leaves y below the new sheet's header, and below the title if asked for. The page number
// advances in both passes, which keeps their sheet breaks alike, but only the drawing pass
// announces the new page.
void RptEngine::startNewSheet(QPrinter* printer, int& y, bool draw, bool withTitle)
{
    if (draw) {
        // The printer moves on only between two sheets of the range. For 2 to 3, the step from 1
        // to 2 reuses the still empty first sheet, the step from 2 to 3 feeds paper, and the step
        // from 3 to 4 does not.
        if (m_pageNumber >= m_fromPage && (m_toPage == 0 || m_pageNumber + 1 <= m_toPage) && painterActive()) {
            printer->newPage();
            drawWatermark(draw);
        }
        ++m_pageNumber;
        emit newPage(m_pageNumber);
    } else {
        ++m_pageNumber;
    }
    // HTML output has no sheets, so its position keeps growing down one long page.
    if (m_outputMode != HtmlOutput)
        y = 0;
    printPageHeader(y, draw);
    if (withTitle)
        printReportTitle(y, draw);
    printPageFooter(draw);
}

void RptEngine::printPageHeader(int& y, bool draw)
{
    Q_UNUSED(draw)
    if (m_outputMode == HtmlOutput)
        return;
    if (RptBandObject* band = findBand(PageHeader)) {
        if (inRange())
            drawBand(band, y, true);
        // The height is added even when the band is not painted; otherwise the counting pass and
        // skipped sheets would break at other places than the painted ones.
        y += band->height;
    }
}

void RptEngine::printReportTitle(int& y, bool draw)
{
    Q_UNUSED(draw)
    if (RptBandObject* band = findBand(ReportTitle)) {
        if (inRange())
            drawBand(band, y, true);
        y += band->height;
    }
}

void RptEngine::printPageFooter(bool draw)
{
    Q_UNUSED(draw)
    if (m_outputMode == HtmlOutput)
        return;
    // The footer has a fixed place at the bottom and does not move y. The record loop keeps that
    // space free by subtracting the footer's height.
    if (RptBandObject* band = findBand(PageFooter))
        if (inRange())
            drawBand(band, m_usableHeight - band->height, true);
}

void RptEngine::printMasterFooter(QPrinter* printer, int& y, int bandNo, bool draw, int pageIndex)
{
    Q_UNUSED(pageIndex)
    RptBandObject* band = findBand(MasterFooter, bandNo);
    if (!band)
        return;
    // The band is never split. With 1000 usable units and a height of 50 it still fits at 950, and
    // at 951 it moves to a new sheet.
    if (m_usableHeight - band->height < y)
        startNewSheet(printer, y, draw, false);
    if (inRange())
        drawBand(band, y, true);
    y += band->height;
}

void RptEngine::printReportSummary(QPrinter* printer, int& y, bool draw, int pageIndex)
{
    Q_UNUSED(pageIndex)
    RptBandObject* band = findBand(ReportSummary);
    if (!band)
        return;
    // Runs after the last master band of the page object. At 980 with a height of 30 the summary
    // would reach 1010 of 1000 units and so gets a sheet of its own.
    if (y + band->height > m_usableHeight)
        startNewSheet(printer, y, draw, false);
    if (inRange())
        drawBand(band, y, true);
    y += band->height;
}

void RptEngine::processMasterBand(QPrinter* printer, int& y, bool draw, int pageIndex)
{
    // The band numbers 1 to 5 are printed one below the other, each with its own record position
    // and line counter. A number without a data band still prints the header and footer it has.
    for (int n = 1; n <= 5; ++n) {
        m_recNo = 0;
        m_lineCounter = 0;
        RptBandObject* groupHeader = findBand(DataGroupHeader, n);
        RptBandObject* groupFooters[3] = {findBand(DataGroupFooter, n, 0), findBand(DataGroupFooter, n, 1),
                                          findBand(DataGroupFooter, n, 2)};
        RptBandObject* masterHeader = findBand(MasterHeader, n);
        RptBandObject* masterData = findBand(MasterData, n);
        RptBandObject* masterFooter = findBand(MasterFooter, n);
        const int footerHeight = bandHeight(PageFooter);
        const int masterFooterHeight = masterFooter ? masterFooter->height : 0;

        if (!masterData || masterData->groupingField.isEmpty()) {
            if (masterHeader) {
                if (inRange())
                    drawBand(masterHeader, y, true);
                y += masterHeader->height;
            }
            printMasterRecords(printer, y, draw, pageIndex, n, {});
            printMasterFooter(printer, y, n, draw, pageIndex);
            continue;
        }

        // Further grouping expressions are ignored, as a GroupRow holds three values.
        const QStringList expressions = masterData->groupingField.split(QLatin1Char(',')).mid(0, 3);
        collectBandValues(masterData);
        const int records = recordCountOf(masterData, pageIndex, n);
        // Every grouped band is collected whenever it has records and starts from an empty table.
        if (records > 0) {
            // Evaluating with collection on is what stores each record's group values in
            // m_aggregateValues. The table below is built from there, one row per record number.
            for (int r = 0; r < records; ++r) {
                m_recNo = r;
                for (const QString& expression : expressions)
                    evaluateFieldText(masterData, expression, false, true);
            }
        }
        m_groupTable.clear();
        for (int level = 0; level < expressions.size(); ++level) {
            // The collected names are stored without brackets, so the expression must lose them
            // before the comparison.
            QString name = expressions.at(level);
            name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            for (const AggregateValue& entry : m_aggregateValues) {
                if (entry.reportPage != m_currentPage || entry.paramName != name)
                    continue;
                auto row = std::find_if(m_groupTable.begin(), m_groupTable.end(),
                                        [&entry](const GroupRow& g) { return g.recNo == entry.lnNo; });
                if (row == m_groupTable.end()) {
                    m_groupTable.append({entry.lnNo, {}, {}, {}});
                    row = m_groupTable.end() - 1;
                }
                QString& value = level == 0 ? row->groupValue0 : level == 1 ? row->groupValue1 : row->groupValue2;
                value = entry.value.toString();
            }
        }
        // Groups are runs of neighbouring equal rows. Without sorting, a value that returns after
        // a different one opens another group.
        if (masterData->sortDataInGroup)
            std::stable_sort(m_groupTable.begin(), m_groupTable.end(), groupRowLessThan);

        if (masterHeader && !masterHeader->showInGroup) {
            if (inRange())
                drawBand(masterHeader, y, true);
            y += masterHeader->height;
        }
        bool atGroupStart = true;
        int groupNumber = 0;
        QList<int> pending;
        for (qsizetype i = 0; i < m_groupTable.size(); ++i) {
            const GroupRow& row = m_groupTable.at(i);
            // Compared with the next row, this tells which levels end here. The last row has no
            // next one, so all levels stay true and the final group is closed.
            bool changed[3] = {true, true, true};
            if (i + 1 < m_groupTable.size()) {
                const GroupRow& next = m_groupTable.at(i + 1);
                changed[0] = row.groupValue0 != next.groupValue0;
                changed[1] = row.groupValue1 != next.groupValue1;
                changed[2] = row.groupValue2 != next.groupValue2;
            }
            for (QList<int>& records : m_groupRecords)
                records.append(row.recNo);
            // Holds the records of the current innermost run, while m_groupRecords keeps those of
            // each level until that level ends.
            pending.append(row.recNo);
            if (!changed[0] && !changed[1] && !changed[2])
                continue;
            ++groupNumber;
            m_recNo = row.recNo;
            if (atGroupStart && masterData->startNewPage && groupNumber != 1)
                startNewSheet(printer, y, draw, false);
            if (groupHeader && (atGroupStart || groupHeader->groupHeaderEachlevel)) {
                // Space for the master footer and the page footer is kept free. With 1000 usable
                // units and 50 for each, the limit is 900: a header of 40 fits at 860 but not at
                // 870.
                if (m_usableHeight - masterFooterHeight - footerHeight < y + groupHeader->height)
                    startNewSheet(printer, y, draw, false);
                if (inRange())
                    drawBand(groupHeader, y, true);
                y += groupHeader->height;
            }
            if (masterHeader && masterHeader->showInGroup) {
                if (inRange())
                    drawBand(masterHeader, y, true);
                y += masterHeader->height;
            }
            printMasterRecords(printer, y, draw, pageIndex, n, pending);
            if (masterFooter && masterFooter->showInGroup)
                printMasterFooter(printer, y, n, draw, pageIndex);
            // printMasterRecords moved the record position through the whole data set. The footers
            // must be evaluated on the last record of their own group.
            m_recNo = row.recNo;
            // The end of an outer level also ends the levels inside it: a change on the middle
            // level alone gives false, true, true.
            const bool flags[3] = {changed[0], changed[0] || changed[1], changed[0] || changed[1] || changed[2]};
            // The innermost footer comes first, so the footers close the groups from the inside
            // out.
            for (int level = 2; level >= 0; --level) {
                RptBandObject* footer = groupFooters[level];
                if (!flags[level] || !footer)
                    continue;
                if (m_usableHeight - masterFooterHeight - footerHeight < y + footer->height)
                    startNewSheet(printer, y, draw, false);
                if (inRange())
                    drawBand(footer, y, true);
                y += footer->height;
            }
            // The record lists are emptied only after the footers, which still belong to the group
            // that ends.
            for (int level = 2; level >= 0; --level)
                if (flags[level])
                    m_groupRecords[level].clear();
            if (flags[0] && masterData->startNewNumeration)
                m_lineCounter = 0;
            atGroupStart = flags[0];
            pending.clear();
        }
        if (masterFooter && !masterFooter->showInGroup)
            printMasterFooter(printer, y, n, draw, pageIndex);
    }
}

// Prints the records listed, or all of them when the list is empty. The loop goes by record
// number, so the order within the list has no effect. Afterwards m_recNo stays at the last record
// of the data set, and callers that need another must set it again.
void RptEngine::printMasterRecords(QPrinter* printer, int& y, bool draw, int pageIndex, int bandNo,
                                   const QList<int>& records)
{
    RptBandObject* band = findBand(MasterData, bandNo);
    if (!band)
        return;
    const int count = recordCountOf(band, pageIndex, bandNo);
    const int footerHeight = bandHeight(PageFooter);
    for (int r = 0; r < count; ++r) {
        m_recNo = r;
        if (!records.isEmpty() && !records.contains(r))
            continue;
        ++m_lineCounter;
        // The fields are first gone through without painting, and realHeight is read afterwards,
        // so the sheet break is decided on the height this record really takes.
        band->realHeight = band->height;
        for (RptFieldObject* field : band->fieldList)
            if (field->type != Line)
                drawField(field, y, false);
        // With 1000 usable units and a page footer of 50, a band of 30 still fits at 920 and
        // breaks at 930. The master header is then repeated above the record.
        if (y + band->realHeight > m_usableHeight - footerHeight) {
            startNewSheet(printer, y, draw, false);
            if (RptBandObject* header = findBand(MasterHeader, bandNo)) {
                if (inRange())
                    drawBand(header, y, true);
                y += header->height;
            }
        }
        // Records that are not painted still have their values collected, so figures such as the
        // line count also cover sheets outside the range.
        if (inRange())
            drawBand(band, y, true);
        else
            collectBandValues(band);
        y += band->realHeight;
    }
}

void RptEngine::drawBand(RptBandObject* band, int y, bool drawAll)
{
    // Two rounds are needed: the first settles the band's real height without painting, the second
    // paints with that height known. Lines take no part in the measuring.
    band->realHeight = band->height;
    for (RptFieldObject* field : band->fieldList)
        if (field->type != Line)
            drawField(field, y, false);
    if (!drawAll)
        return;
    for (RptFieldObject* field : band->fieldList) {
        if (field->type == Line)
            drawLine(field, y);
        else
            drawField(field, y, true);
    }
}

void RptEngine::collectBandValues(RptBandObject* band)
{
    // The evaluated text is thrown away; the call is made for the values it stores on the way.
    // Hidden fields and fields of other types add nothing.
    for (RptFieldObject* field : band->fieldList)
        if (field->type == Text && isFieldVisible(field))
            evaluateFieldText(band, field->value, false, true);
}
