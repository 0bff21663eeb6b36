// What a host sees of the report engine when it loads the engine as a plugin on first use: a factory
// of engines and previews, and what the report steps call on them. Nothing here needs the engine's
// own code; the engine's signals are connected by their names on object().
#pragma once

#include <QMetaType>
#include <QString>
#include <QtPlugin>

class QObject;
class QToolButton;
class QWidget;

// One data set of a page, as asked from the host and as served by the page's data sources.
struct DataSetInfo {
    QString dataSetName;
    int reportPage = 0;
    int dataSetNo = 0;
    int recordCount = 0;
};
Q_DECLARE_METATYPE(DataSetInfo)

// An engine that reads a report template and prints it. Its object() sends
// setValue(int,QString,QVariant&,int), setValueImage(int,QString,QImage&,int) and
// setDSInfo(DataSetInfo&) to ask the host for the values the template does not compute itself.
class ReportEngineInterface {
public:
    virtual ~ReportEngineInterface() = default;
    virtual QObject* object() = 0;
    virtual bool loadReport(const QString& fileName) = 0;
    // The report to a PDF file, opened by the desktop when `open`; false when it could not be written.
    virtual bool printPDF(QString filePath, bool open) = 0;
    // Why the last file could not be written, in words; empty after one that was.
    virtual QString fileError() const = 0;
    // The report to a printer: the print dialog, or `printerName` at once when `direct`.
    virtual void printExec(bool maximum, bool direct, QString printerName) = 0;
};

// The preview the report steps embed: a print button above a print preview of its own engine.
class ReportPreviewInterface {
public:
    virtual ~ReportPreviewInterface() = default;
    virtual QWidget* widget() = 0;
    virtual ReportEngineInterface* reportEngine() const = 0;
    virtual QToolButton* printButton() const = 0;
    virtual void updatePreview() = 0;
    virtual int pageCount() const = 0;
};

class ReportEngineFactory {
public:
    virtual ~ReportEngineFactory() = default;
    virtual ReportEngineInterface* createEngine(QObject* parent) = 0;
    virtual ReportPreviewInterface* createPreview(QWidget* parent) = 0;
};

#define ReportEngineFactory_iid "com.quenvari.Tessora.ReportEngineFactory/2"
Q_DECLARE_INTERFACE(ReportEngineFactory, ReportEngineFactory_iid)
