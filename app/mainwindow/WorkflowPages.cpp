/*
 * Decides which page object is made for a page key. A fixed table gives the known keys, their
 * titles and whether each is a tool page, while a separate map holds factories set at run time.
 * Creation asks the map first, then builds a placeholder from the table, and returns null when
 * neither knows the key.
 */
#include "mainwindow/WorkflowPages.h"

#include "foundation/Constants.h"
#include "mainwindow/PlaceholderPage.h"

#include <QCoreApplication>
#include <QMap>

namespace {

struct PageRow {
    // Held by address and read when a lookup runs, so building the table does not depend on the
    // string having been constructed first.
    const QString* key;
    const char* title;
    bool toolPage;
};

// Titles as the wizards and tool pages give them.
const PageRow Pages[] = {
    {&Constants::ChartWizardKey, QT_TRANSLATE_NOOP("Tessora", "Chart Measurement"), false},
    {&Constants::VltWizardKey, QT_TRANSLATE_NOOP("Tessora", "Veltane"), false},
    {&Constants::QualifyWizardKey, QT_TRANSLATE_NOOP("Tessora", "Qualify"), false},
    {&Constants::SpotWizardKey, QT_TRANSLATE_NOOP("Tessora", "Spot Measurement"), false},
    {&Constants::PictalWizardKey, QT_TRANSLATE_NOOP("Tessora", "Image Quality"), false},
    {&Constants::ToolsWizardKey, QT_TRANSLATE_NOOP("Tessora", "Tools"), true},
    {&Constants::SettingsWizardKey, QT_TRANSLATE_NOOP("Tessora", "Settings"), true},
};

// The function-local static is built on first use, so a factory can be set while other globals are
// still being initialised.
QMap<QString, WorkflowPageFactory>& factories()
{
    static QMap<QString, WorkflowPageFactory> replaced;
    return replaced;
}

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
    // An empty factory removes the entry, which brings the placeholder back for a key in the
    // table.
    if (factory)
        factories().insert(key, std::move(factory));
    else
        factories().remove(key);
}

WorkflowPage* createWorkflowPage(const QString& key, Tessora* mainWindow)
{
    if (const WorkflowPageFactory factory = factories().value(key))
        return factory(mainWindow);
    // Seam: each subsystem's page replaces its placeholder here when it lands.
    for (const PageRow& row : Pages)
        if (*row.key == key)
            return new PlaceholderPage(QCoreApplication::translate("Tessora", row.title), row.toolPage);
    return nullptr;
}
