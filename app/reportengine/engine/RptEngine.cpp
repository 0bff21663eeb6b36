/*
 * Turns an XML report template into page objects and builds the list of record counts that a print
 * run works from. A load parses the file into the document, then creates one page per Report
 * element, each a QObject child of the engine and so freed with it. prepareDataSets later goes
 * through the pages by index: the host is asked first, then the page's own data sources are opened
 * and overwrite or add counts. The page index ties pages, document and data set entries together,
 * so a load has to come first.
 */
#include "reportengine/RptEngine.h"

#include "reportengine/DormantWidgets.h"
#include "reportengine/RptBandObject.h"
#include "reportengine/RptColorText.h"
#include "reportengine/RptDsInline.h"
#include "reportengine/RptDsPlugin.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptScriptEngine.h"
#include "reportengine/RptSql.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QSet>

RptEngine::RptEngine(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<DataSetInfo>("DataSetInfo");
    registerReportEngineTypes();
    for (RptScriptEngine*& engine : m_scriptEngines) {
        engine = new RptScriptEngine(this);
        // All three script engines are given the addresses of the same lists, which the rest of
        // the class empties in place.
        engine->setAggregates(&m_aggregateValues, &m_groupRecords[0], &m_groupRecords[1], &m_groupRecords[2]);
    }
}

RptEngine::~RptEngine()
{
    // Pages go while the engine's members still exist; left to the QObject destructor, they would
    // be deleted after those members are gone.
    clearPages();
    // The painter is ended and deleted before the printer, because a painter must not outlive the
    // device it paints on.
    if (m_painter && m_painter->isActive())
        m_painter->end();
    delete m_painter;
    delete m_printer;
}

void RptEngine::clearPages()
{
    // Every page this engine made, also those a script dropped from the list.
    pageList.clear();
    qDeleteAll(findChildren<RptPageObject*>(QString(), Qt::FindDirectChildrenOnly));
}

bool RptEngine::loadReport(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // From here on the aggregates and group lists are empty even if parsing fails; a file that
    // cannot be opened leaves them untouched.
    m_aggregateValues.clear();
    for (QList<int>& records : m_groupRecords)
        records.clear();
    QDomDocument document(QStringLiteral("Reports"));
    const bool parsed = bool(document.setContent(&file));
    file.close();
    if (!parsed) {
        qWarning() << "Report file not found";
        return false;
    }
    // Replaced only after a successful parse, so a failed load keeps the previous document, file
    // name and pages.
    m_document = document;
    m_reportFileName = fileName;
    parseReportDocument();
    return true;
}

void RptEngine::parseReportDocument()
{
    clearPages();
    const QDomElement root = m_document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.tagName() == QLatin1String("Report")) {
            auto* page = new RptPageObject(this);
            page->setProperty(this, element);
            pageList.append(page);
        } else if (element.tagName() == QLatin1String("Script")) {
            if (element.firstChild().isCDATASection())
                m_script = element.firstChild().toCDATASection().data();
        }
    }
}

RptPageObject* RptEngine::getPage(int pageNo) const
{
    return pageNo >= 0 && pageNo < pageList.size() ? pageList.at(pageNo) : nullptr;
}

QString RptEngine::setPageList(const PageList& pages)
{
    if (pages == pageList)
        return QString();
    QSet<const RptPageObject*> seen;
    for (const RptPageObject* page : pages) {
        QString reason;
        // The null test comes first because the next test dereferences the page. The whole list is
        // checked before anything is assigned.
        if (!page)
            reason = tr("a page that does not exist");
        else if (page->parent() != this)
            reason = tr("a page of another report");
        else if (seen.contains(page))
            reason = tr("the same page twice");
        if (!reason.isEmpty())
            return tr("Report \"%1\": the page list was not changed, it held %2.").arg(m_reportFileName, reason);
        seen.insert(page);
    }
    pageList = pages;
    return QString();
}

// The last matching entry wins: counts of 5 and then 8 for the same page and number give 8. No
// match gives 0.
int RptEngine::dataSetRecordCount(int reportPage, int dataSetNo) const
{
    int count = 0;
    for (const DataSetInfo& info : m_dataSets)
        if (info.reportPage == reportPage && info.dataSetNo == dataSetNo)
            count = info.recordCount;
    return count;
}

int RptEngine::dataSetRecordCountByName(int reportPage, const QString& name) const
{
    int count = 0;
    for (const DataSetInfo& info : m_dataSets)
        if (info.reportPage == reportPage && info.dataSetName == name)
            count = info.recordCount;
    return count;
}

// Sets data set number 1 of the page and reports whether there was one, which lets openDataSources
// fall back to adding an entry.
bool RptEngine::setDataSetRecordCount(int reportPage, int recordCount)
{
    bool changed = false;
    for (DataSetInfo& info : m_dataSets)
        if (info.reportPage == reportPage && info.dataSetNo == 1) {
            info.recordCount = recordCount;
            changed = true;
        }
    return changed;
}

bool RptEngine::setDataSetRecordCountByName(int reportPage, const QString& name, int recordCount)
{
    bool changed = false;
    for (DataSetInfo& info : m_dataSets)
        if (info.reportPage == reportPage && info.dataSetName == name) {
            info.recordCount = recordCount;
            changed = true;
        }
    return changed;
}

void RptEngine::askDataSets(int pageIndex)
{
    const RptPageObject* page = getPage(pageIndex);
    if (!page)
        return;
    // Numbers are asked without gaps up to the highest one in use: bands 1 and 3 lead to requests
    // for 1, 2 and 3, where 2 goes out without a name.
    int largest = 0;
    for (const RptBandObject* band : page->bandList)
        if (band->type == MasterData)
            largest = qMax(largest, band->bandNo);
    for (int number = 1; number <= largest; ++number) {
        DataSetInfo info;
        for (const RptBandObject* band : page->bandList)
            if (band->type == MasterData && band->bandNo == number) {
                info.dataSetName = band->dsName;
                break;
            }
        info.reportPage = pageIndex;
        info.dataSetNo = number;
        // The host fills in the entry through the reference, so the signal has to be emitted
        // before the entry is appended.
        emit setDSInfo(info);
        m_dataSets.append(info);
    }
}

void RptEngine::openDataSources(int pageIndex)
{
    RptPageObject* page = getPage(pageIndex);
    // The page's element is found by counting Report elements, the same order in which
    // parseReportDocument appended the pages.
    QDomElement pageElement = m_document.documentElement().firstChildElement(QStringLiteral("Report"));
    for (int i = 0; i < pageIndex && !pageElement.isNull(); ++i)
        pageElement = pageElement.nextSiblingElement(QStringLiteral("Report"));
    if (!page || pageElement.isNull())
        return;
    // A count goes to the entries with the source's name, then for SQL sources to data set 1, and
    // otherwise into a new entry.
    auto countSource = [this, pageIndex](const QString& name, int count, bool byNumberToo) {
        if (setDataSetRecordCountByName(pageIndex, name, count))
            return;
        if (byNumberToo && setDataSetRecordCount(pageIndex, count))
            return;
        m_dataSets.append({name, pageIndex, 1, count});
    };
    for (QDomElement element = pageElement.firstChildElement(QStringLiteral("DataSource")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("DataSource"))) {
        const QString type = element.attribute(QStringLiteral("type"));
        if (type == QLatin1String("SQL")) {
            auto* sql = new RptSql(this);
            sql->setProperty(element);
            // A replaced source is unreachable: nothing else keeps it.
            delete page->sqlDataSource;
            page->sqlDataSource = sql;
            // If the query does not open, the count given by the host stays in force.
            if (sql->openQuery())
                countSource(sql->dsName, sql->getRecordCount(), true);
        } else if (type == QLatin1String("INLINE")) {
            RptDsAbstract* source;
            if (element.attribute(QStringLiteral("plugin")).isEmpty())
                source = new RptDsInline(this);
            else
                source = new RptDsPlugin(this);
            source->setProperty(element);
            countSource(source->dsName, source->getRecordCount(), false);
            delete page->inlineDataSource;
            page->inlineDataSource = source;
        }
    }
}


void RptEngine::prepareDataSets()
{
    m_aggregateValues.clear();
    for (QList<int>& records : m_groupRecords)
        records.clear();
    // askDataSets only appends, so without this a second run would hold each entry twice.
    m_dataSets.clear();
    for (int page = 0; page < pageList.size(); ++page) {
        askDataSets(page);
        m_currentPage = page;
        openDataSources(page);
    }
}
