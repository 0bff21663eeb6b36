// The pages of the main window's step area, one factory per page. A subsystem whose wizard or
// tool page has not landed yet is shown as an honest empty page with its title; when it lands,
// its factory here builds the real page and nothing else in the main window changes.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Tessora;
class WorkflowPage;

// The workflow wizards by key (ChartWizard, VLTWizard, QualifyWizard, SpotWizard, PictalWizard).
QStringList workflowPageKeys();
// The tool pages by key (ToolsExtraWizard, SettingsExtraWizard).
QStringList toolPageKeys();
// A new page for the key, owned by the caller; null for an unknown key.
WorkflowPage* createWorkflowPage(const QString& key, Tessora* mainWindow);

// Replaces the page of a key (an empty factory restores the built-in one); for pages built outside
// this table and for tests.
using WorkflowPageFactory = std::function<WorkflowPage*(Tessora* mainWindow)>;
void setWorkflowPageFactory(const QString& key, WorkflowPageFactory factory);
