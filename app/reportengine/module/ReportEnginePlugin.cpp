// The report engine as a plugin: a host loads it when it first makes a report, so that Qt's script,
// SQL and printing modules, which only the engine needs, stay out of the host's start.
#include "reportengine/ReportEngineInterface.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptPreviewWidget.h"

#include <QObject>

class ReportEnginePlugin final : public QObject, public ReportEngineFactory {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ReportEngineFactory_iid)
    Q_INTERFACES(ReportEngineFactory)

public:
    ReportEngineInterface* createEngine(QObject* parent) override { return new RptEngine(parent); }
    ReportPreviewInterface* createPreview(QWidget* parent) override { return new RptPreviewWidget(parent); }
};

#include "ReportEnginePlugin.moc"
