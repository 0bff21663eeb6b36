// The report engine: reads an XML report template into pages, bands and fields, asks its host for
// every value the template does not compute itself, and renders the pages to a printer, a preview,
// a PDF file or an HTML file.
#pragma once

#include "reportengine/ReportEngineInterface.h"
#include "reportengine/RptPageObject.h"
#include "reportengine/ScriptValueBinding.h"

#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPen>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

class QAction;
class QPainter;
class QPrintPreviewWidget;
class QPrinter;
class RptBandObject;
class RptFieldObject;
class RptScriptEngine;
class RptScriptFacade;

typedef QList<RptPageObject*> PageList;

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
bool groupRowLessThan(const GroupRow& a, const GroupRow& b);

// Diagram data offered to hosts; the print run does not ask for it.
typedef QList<QVariant> GraphDataList;

// Every variable of a text: "[" and a character that is not a digit, up to the next "]".
QStringList findVariables(const QString& text);
// "D<date format>" and "N<pattern><decimals>" formats; anything unreadable comes back as it was.
QString formatValue(const QString& value, const QString& format, const QString& inputFormat);

class RptEngine : public QObject, public ReportEngineInterface {
    Q_OBJECT
    Q_PROPERTY(PageList pageList READ getPageList WRITE setPageList)

public:
    enum OutputMode { PrinterOutput = 0, PdfOutput = 1, HtmlOutput = 2 };

    explicit RptEngine(QObject* parent = nullptr);
    ~RptEngine() override;

    QObject* object() override { return this; }
    bool loadReport(const QString& fileName) override;
    Q_INVOKABLE RptPageObject* getPage(int pageNo) const;
    PageList getPageList() const { return pageList; }
    // Replaces the page list when it differs. A list holding a null page, a page of another report
    // or one page twice is refused (the engine owns each page once): the reason comes back, naming
    // the report, and the list stays as it was.
    QString setPageList(const PageList& pages);
    const QString& reportFileName() const { return m_reportFileName; }

    const QString& scriptText() const { return m_script; }
    const QDomDocument& document() const { return m_document; }

    QList<DataSetInfo>& dataSetList() { return m_dataSets; }
    int dataSetRecordCount(int reportPage, int dataSetNo) const;
    int dataSetRecordCountByName(int reportPage, const QString& name) const;
    bool setDataSetRecordCount(int reportPage, int recordCount);
    bool setDataSetRecordCountByName(int reportPage, const QString& name, int recordCount);
    // Start of a print run without printing: empties the aggregates, group lists and data sets,
    // then asks the host for every page's data sets and opens the page's data sources.
    void prepareDataSets();

    RptScriptEngine* scriptEngine(int index) const { return m_scriptEngines[index]; }
    QList<AggregateValue>& aggregateValues() { return m_aggregateValues; }
    QList<int>& groupRecords(int level) { return m_groupRecords[level]; }

    // Field texts (RptEngineText.cpp)
    QString evaluateFieldText(RptBandObject* band, QString text, bool noFormulas, bool collect,
                              const QString& format = QString(), const QString& inputFormat = QString());
    QString substituteVariables(QString expression);

    // Field drawing (RptEngineDraw.cpp)
    QPen borderPen(const RptFieldObject* field) const;
    // One highlighting attribute for the field now: 0 bold, 1 italic, 2 underline, 3 strikeout,
    // 4 font colour, 5 background colour.
    QVariant getHighlighting(const RptFieldObject* field, int attribute);
    void drawLine(RptFieldObject* field, int y);


    int outputMode() const { return m_outputMode; }
    int totalPages() const { return m_pageCount; }
    QPrinter* printer() const { return m_printer; }
    QPainter* painter() const { return m_painter; }

    bool eventFilter(QObject* watched, QEvent* event) override;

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
    // Output (RptEngineOutput.cpp). Each is one print run; the file writers report success.
    bool printPreview(QPrinter* printer);
    bool printPDF(QString filePath, bool open = true) override;
    QString fileError() const override { return m_fileError; }
    bool printHTML(QString filePath, bool open = true);
    void printExec(bool maximum = false, bool direct = false, QString printerName = QString()) override;

private slots:
    void printXLSX(QString filePath, bool open = true);
    void exportTo();
    void previewClosed();

private:
    // The counting pass's request to the host: one setDSInfo per MasterData number 1..N of the page.
    void askDataSets(int pageIndex);
    void openDataSources(int pageIndex);
    // Script (RptEngineScript.cpp)
    void runScript();
    QString expandFieldText(QString text, const QString& format);
    QVariant processFunctions(const QString& name, const QString& format);
    QString getVariableValue(const QString& variable);
    // Every variable of a text with the value it has now, in order; collect records them for the
    // aggregates as the print run's collecting calls do.
    QList<ScriptSlot> variableSlots(const QString& text, bool collect);
    QImage getValueImage(QString name);
    QImage getDatabaseImage(QString name);
    bool isFieldVisible(RptFieldObject* field);
    void drawField(RptFieldObject* field, int y, bool draw);
    // Print run (RptEnginePrint.cpp)
    void setupPage(QPrinter* printer, int pageIndex);
    void printPage(QPrinter* printer, bool draw, int pageIndex, bool first);
    void startNewSheet(QPrinter* printer, int& y, bool draw, bool withTitle);
    void printPageHeader(int& y, bool draw);
    void printReportTitle(int& y, bool draw);
    void printPageFooter(bool draw);
    void printMasterFooter(QPrinter* printer, int& y, int bandNo, bool draw, int pageIndex);
    void printReportSummary(QPrinter* printer, int& y, bool draw, int pageIndex);
    void processMasterBand(QPrinter* printer, int& y, bool draw, int pageIndex);
    void printMasterRecords(QPrinter* printer, int& y, bool draw, int pageIndex, int bandNo, const QList<int>& records);
    void drawBand(RptBandObject* band, int y, bool drawAll);
    void collectBandValues(RptBandObject* band);
    void drawWatermark(bool draw);
    QString htmlText() const { return m_html; }
    int currentPageNumber() const { return m_pageNumber; }
    int currentRecord() const { return m_recNo; }
    int currentPageIndex() const { return m_currentPage; }

    void parseReportDocument();
    void clearPages();
    QPrinter* ensurePrinter();
    void ensurePainter();
    bool inRange() const;
    bool painterActive() const;
    RptBandObject* findBand(int type, int bandNo = -1, int groupLevel = -1) const;
    int bandHeight(int type, int bandNo = -1) const;
    int recordCountOf(const RptBandObject* band, int pageIndex, int bandNo) const;
    void drawCrossTab(RptFieldObject* field, int y);
    bool writePdf(const QString& filePath);

    QDomDocument m_document{QStringLiteral("Reports")};
    QString m_script;
    QString m_reportFileName;
    RptScriptEngine* m_scriptEngines[3] = {nullptr, nullptr, nullptr};
    QList<AggregateValue> m_aggregateValues;
    QList<GroupRow> m_groupTable;
    QList<int> m_groupRecords[3];
    QList<DataSetInfo> m_dataSets;

    // Print-run state.
    int m_recNo = 0;
    int m_currentPage = 0;
    int m_pageNumber = 0;
    int m_pageCount = 0;
    int m_fromPage = 0;
    int m_toPage = 0;
    int m_lineCounter = 0;
    bool m_drawing = false;
    QPrinter* m_runPrinter = nullptr;
    int m_pageHeight = 0, m_pageWidth = 0;
    int m_marginsLeft = 0, m_marginsRight = 0, m_marginsTop = 0, m_marginsBottom = 0;
    int m_usableHeight = 0;
    double m_kx = 1.0;
    double m_ky = 1.0;
    int m_currentOrientation = 0;
    const QPixmap* m_watermark = nullptr;
    float m_watermarkOpacity = 1.0f;

    QPrinter* m_printer = nullptr;
    QPainter* m_painter = nullptr;
    int m_outputMode = PrinterOutput;
    QString m_html;
    QString m_fileError;
    QPointer<QPrintPreviewWidget> m_previewWidget;
    QList<QAction*> m_previewActions;
};
