/*
 * Maps page keys to the widgets of the main window's step area. The Pages table decides which keys
 * exist and whether each is a workflow or a tool page, and the two key lists are read from it.
 * createWorkflowPage first asks the factories set at run time and then falls back to the built-in
 * pages. It keeps no record of what it makes, so each call builds a new page.
 */
#include "mainwindow/WorkflowPages.h"

#include "chart/wizards/GChartWizard.h"
#include "foundation/Constants.h"
#include "foundation/Utils.h"
#include "mainwindow/MainWindowSettingsHost.h"
#include "mainwindow/MainWindowToolsHost.h"
#include "mainwindow/PlaceholderPage.h"
#include "mainwindow/ServiceTools.h"
#include "mainwindow/Tessora.h"
#include "pictal/GPictalWizard.h"
#include "spot/GQualifyWizard.h"
#include "spot/GSpotWizard.h"
#include "tools/MeasurementTools.h"
#include "tools/SettingsWizard.h"
#include "tools/ToolsWizard.h"
#include "vlt/GVLTWizard.h"
#include "wizard/JobListWizard.h"

#include <QCoreApplication>
#include <QMap>

#include <memory>

namespace {

struct PageRow {
    // The table holds the key's address, not a copy, so it does not depend on the key strings
    // being initialised before it; they are read only when a function walks the table.
    const QString* key;
    const char* title;
    bool toolPage;
    int jobKind; // a workflow that starts from its job list; 0 for none
};

// Titles as the wizards and tool pages give them.
const PageRow Pages[] = {
    {&Constants::ChartWizardKey, QT_TRANSLATE_NOOP("Tessora", "Chart Measurement"), false, Utils::ChartKind},
    {&Constants::VltWizardKey, QT_TRANSLATE_NOOP("Tessora", "Veltane"), false, Utils::VltKind},
    {&Constants::QualifyWizardKey, QT_TRANSLATE_NOOP("Tessora", "Qualify"), false, 0},
    {&Constants::SpotWizardKey, QT_TRANSLATE_NOOP("Tessora", "Spot Measurement"), false, Utils::SpotKind},
    {&Constants::PictalWizardKey, QT_TRANSLATE_NOOP("Tessora", "Image Quality"), false, Utils::PictalKind},
    {&Constants::ToolsWizardKey, QT_TRANSLATE_NOOP("Tessora", "Tools"), true, 0},
    {&Constants::SettingsWizardKey, QT_TRANSLATE_NOOP("Tessora", "Settings"), true, 0},
};

// The map is built at the first call, so a factory can be set at any time, even during static
// initialisation.
QMap<QString, WorkflowPageFactory>& factories()
{
    static QMap<QString, WorkflowPageFactory> replaced;
    return replaced;
}

// The keys come in table order: true gives the tools key and then the settings key, false the five
// workflow keys from chart to image quality.
QStringList keys(bool toolPages)
{
    QStringList found;
    for (const PageRow& row : Pages)
        if (row.toolPage == toolPages)
            found << *row.key;
    return found;
}

} // namespace

QStringList workflowPageKeys()
{
    return keys(false);
}

QStringList toolPageKeys()
{
    return keys(true);
}

void setWorkflowPageFactory(const QString& key, WorkflowPageFactory factory)
{
    // A second factory for the same key replaces the first; an empty one removes the entry, since
    // a stored empty function would only be skipped at look-up.
    if (factory)
        factories().insert(key, std::move(factory));
    else
        factories().remove(key);
}

WorkflowPage* createWorkflowPage(const QString& key, Tessora* mainWindow)
{
    // A key without an entry yields an empty function, which tests false. The factory is copied
    // out of the map, so it may itself change the map while it runs. Its result is returned as it
    // is, even when null.
    if (const WorkflowPageFactory factory = factories().value(key))
        return factory(mainWindow);
    if (key == Constants::ChartWizardKey)
        return new GChartWizard(mainWindow);
    if (key == Constants::VltWizardKey)
        return new GVLTWizard(mainWindow);
    if (key == Constants::SpotWizardKey)
        return new GSpotWizard(mainWindow);
    if (key == Constants::PictalWizardKey)
        return new GPictalWizard(mainWindow);
    if (key == Constants::QualifyWizardKey)
        return new GQualifyWizard(mainWindow);
    if (key == Constants::SettingsWizardKey)
        return new SettingsWizard(std::make_unique<MainWindowSettingsHost>(mainWindow));
    // Both registrations are done before the ToolsWizard is constructed and are repeated whenever
    // a new tools page is built; a replacement factory for this key bypasses them.
    if (key == Constants::ToolsWizardKey) {
        registerServiceTools(mainWindow);
        installMeasurementTools();
        return new ToolsWizard(std::make_unique<MainWindowToolsHost>(mainWindow));
    }
    // Seam: each subsystem's page replaces its placeholder here when it lands.
    for (const PageRow& row : Pages) {
        if (*row.key != key)
            continue;
        const QString title = QCoreApplication::translate("Tessora", row.title);
        // Until a workflow's own wizard lands, its job list stands for it.
        if (row.jobKind)
            return new JobListWizard(mainWindow, title, row.jobKind, QString(), true);
        return new PlaceholderPage(title, row.toolPage);
    }
    return nullptr;
}
