// The report engine: reads an XML report template into pages, bands and fields, asks its host for
// every value the template does not compute itself, and renders the pages.
#pragma once

#include "reportengine/RptPageObject.h"

#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPen>
#include <QString>
#include <QVariant>

class QPainter;
class QPrinter;
class RptFieldObject;
class RptScriptEngine;

typedef QList<RptPageObject*> PageList;

// One data set of a page, as asked from the host and as served by the page's data sources.
struct DataSetInfo {
    QString dataSetName;
    int reportPage = 0;
    int dataSetNo = 0;
    int recordCount = 0;
};
Q_DECLARE_METATYPE(DataSetInfo)

// One printed value that a field text aggregates.
struct AggregateValue {
    QString paramName;
    QVariant value;
    int lnNo = 0;
    int reportPage = 0;
};

struct GroupRow {
    int recNo = 0;
    QString groupValue0;
    QString groupValue1;
    QString groupValue2;
};

// Diagram data offered to hosts; the print run does not ask for it.
typedef QList<QVariant> GraphDataList;

class RptEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(PageList pageList READ getPageList WRITE setPageList)

public:
    explicit RptEngine(QObject* parent = nullptr);
    ~RptEngine() override;

    bool loadReport(const QString& fileName);
    Q_INVOKABLE RptPageObject* getPage(int pageNo) const;
    PageList getPageList() const { return pageList; }
    void setPageList(const PageList& pages);

    const QString& scriptText() const { return m_script; }
    const QDomDocument& document() const { return m_document; }

    QList<DataSetInfo>& dataSetList() { return m_dataSets; }
    int dataSetRecordCount(int reportPage, int dataSetNo) const;
    int dataSetRecordCountByName(int reportPage, const QString& name) const;
    bool setDataSetRecordCount(int reportPage, int recordCount);
    bool setDataSetRecordCountByName(int reportPage, const QString& name, int recordCount);
    // The counting pass's request to the host: one setDSInfo per MasterData number 1..N of the page.
    void askDataSets(int pageIndex);
    void openDataSources(int pageIndex);
    // Start of a print run: empties the aggregates, group lists and data sets, then asks the host
    // for every page's data sets and opens the page's data sources.
    void prepareDataSets();

    QPen borderPen(const RptFieldObject* field) const;
    // One highlighting attribute for the field now: 0 bold, 1 italic, 2 underline, 3 strikeout,
    // 4 font colour, 5 background colour.
    QVariant getHighlighting(const RptFieldObject* field, int attribute);

    RptScriptEngine* scriptEngine(int index) const { return m_scriptEngines[index]; }
    QList<AggregateValue>& aggregateValues() { return m_aggregateValues; }
    QList<int>& groupRecords(int level) { return m_groupRecords[level]; }

    int printerResolutionMode = 2;
    PageList pageList;

signals:
    void setValue(const int recNo, const QString paramName, QVariant& paramValue, const int reportPage);
    void setField(RptFieldObject& fieldObject);
    void setValueImage(const int recNo, const QString paramName, QImage& paramValue, const int reportPage);
    void setValueDiagram(GraphDataList& data);
    void newPage(int page);
    void setDSInfo(DataSetInfo& dsInfo);
    void previewDestroyed();

public slots:
    void printPreview(QPrinter* printer);
    void printPDF(QString filePath, bool open = true);
    void printHTML(QString filePath, bool open = true);
    void printXLSX(QString filePath, bool open = true);
    void printExec(bool maximum = false, bool direct = false, QString printerName = QString());

private slots:
    void exportTo();
    void previewClosed();

private:
    void parseReportDocument();
    void clearPages();

    QDomDocument m_document{QStringLiteral("Reports")};
    QString m_script;
    RptScriptEngine* m_scriptEngines[3];
    QList<AggregateValue> m_aggregateValues;
    QList<GroupRow> m_groupTable;
    QList<int> m_groupRecords[3];
    QList<DataSetInfo> m_dataSets;

    int m_recNo = 0;
    int m_currentPage = 0;
    int m_pageNumber = 0;
    int m_pageCount = 0;
    int m_fromPage = 0;
    int m_toPage = 0;
    QPrinter* m_printer = nullptr;
    QPainter* m_painter = nullptr;
    int m_outputMode = 0;
    QString m_html;
};
