// The handheld-unit tabs of the workflows' job lists: which tabs show, which can be closed, and
// removing a unit's mirror folder from this computer.
#include "mainwindow/Tessora.h"

#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "mainwindow/InstrumentModelTests.h"
#include "wizard/GBaseWizard.h"
#include "wizard/GNoxFoldersView.h"
#include "wizard/GStepJobList.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

GNoxFoldersView* foldersViewOf(WorkflowPage* page)
{
    auto* wizard = qobject_cast<GBaseWizard*>(page);
    return wizard ? dynamic_cast<GNoxFoldersView*>(wizard->stepAt(0)) : nullptr;
}

bool hasUnitTabButtons(int kind)
{
    return kind == Utils::SpotKind || kind == Utils::ChartKind || kind == Utils::VltKind;
}

} // namespace

void Tessora::refreshJobListTabs(bool easy)
{
    if (commandLineRun_)
        return;
    GNoxFoldersView* view = foldersViewOf(activeWizard());
    if (!view)
        return;
    view->updateLocalTab(easy, isNoxInstrument());
    if (auto* first = qobject_cast<GStepJobList*>(view->tabWidget()->widget(0)))
        first->updateTabs(easy);
    for (GStepJobList* unit : std::as_const(view->unitTabs))
        unit->updateTabs(easy);
}

void Tessora::updateUnitTabsClosable()
{
    if (GNoxFoldersView* view = foldersViewOf(activeWizard()))
        view->updateTabsClosable();
}

void Tessora::updateUnitTabButtons()
{
    GNoxFoldersView* view = foldersViewOf(activeWizard());
    if (!view || !hasUnitTabButtons(view->jobKind))
        return;
    QTabWidget* tabs = view->tabWidget();
    const bool unitConnected = isNoxInstrument();
    for (GStepJobList* unit : std::as_const(view->unitTabs)) {
        const int index = tabs->indexOf(unit);
        if (index < 0)
            break;
        QWidget* button = tabs->tabBar()->tabButton(index, QTabBar::LeftSide);
        if (button && button->isVisible())
            button->setEnabled(!unitConnected);
    }
}

void Tessora::CloseZudiruvnoxTab(int index)
{
    // The four views list the same mirror folders in the same order; the one asking is the one on show,
    // as the others are built only when first opened.
    auto* tabs = qobject_cast<QTabWidget*>(sender());
    if (!tabs)
        if (GNoxFoldersView* spot = foldersViewOf(page(Constants::SpotWizardKey)))
            tabs = spot->tabWidget();
    if (!tabs)
        return;
    const QString text = tabs->tabText(index);
    if (text.isNull())
        return;
    const int dash = text.indexOf(QLatin1Char('-'));
    // An offline unit's tab says so after its name; that mark is no part of the serial.
    const QString serial = (dash < 0 ? text : text.mid(dash + 1)).section(QStringLiteral(" ("), 0, 0);
    const PromptService::Message question{
        PromptService::Kind::Warning, this, tr("Tessora"),
        tr("Do you really want to delete the Zudiruvnox with serial number %1 from this computer?").arg(serial),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    if (PromptService::ask(question) != QMessageBox::Yes)
        return;
    for (const QString* key : {&Constants::SpotWizardKey, &Constants::ChartWizardKey, &Constants::VltWizardKey,
                               &Constants::PictalWizardKey})
        if (GNoxFoldersView* view = foldersViewOf(page(*key)))
            view->deleteNoxFolderTab(index);
}

void Tessora::connectUnitTabs(WorkflowPage* page)
{
    if (GNoxFoldersView* view = foldersViewOf(page))
        connect(view->tabWidget(), &QTabWidget::tabCloseRequested, this, &Tessora::CloseZudiruvnoxTab,
                Qt::UniqueConnection);
}
