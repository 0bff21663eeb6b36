#include "wizard/GBaseStep.h"

#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include "foundation/GEvent.h"
#include "foundation/LoadWindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QListWidget>
#include <QMutexLocker>

#include <utility>

#include "kandrel/settings.h"

namespace {

// Divides the box's own style sheet from the border added after it, so that unmarking knows where
// to cut.
const QString kMarker = QStringLiteral("\n<!---->");

void setItemLook(QComboBox* box, int index, bool marked)
{
    QFont font = box->font();
    font.setBold(marked);
    box->setItemData(index, font, Qt::FontRole);
    box->setItemData(index, QColor(marked ? Qt::blue : Qt::black), Qt::ForegroundRole);
}

} // namespace

GBaseStep::GBaseStep(const QString& stepTitle, GBaseWizard* owner, QWidget* parent)
    : QWidget(parent)
    , title(stepTitle)
    , wizard(owner)
{
}

GBaseStep::~GBaseStep()
{
    // A null list while inList is set means the list was deleted and took its items along;
    // deleting them here would free them twice. An item still in a living list leaves it when
    // deleted.
    if (!(inList && !breadcrumbList)) {
        delete titleItem;
        delete separatorItem;
    }
    titleItem = nullptr;
    separatorItem = nullptr;
}

void GBaseStep::attachItems(QListWidget* list)
{
    // The separator goes in first, to stand before the title. Items already in a list are passed
    // over, so a second call adds nothing.
    for (QListWidgetItem* item : {separatorItem, titleItem})
        if (item && !item->listWidget())
            list->addItem(item);
    breadcrumbList = list;
    inList = true;
}

void GBaseStep::detachItems()
{
    if (inList && breadcrumbList) {
        // takeItem removes an item without deleting it, so the page has to free it again.
        for (QListWidgetItem* item : {separatorItem, titleItem})
            if (item && item->listWidget() == breadcrumbList)
                breadcrumbList->takeItem(breadcrumbList->row(item));
    }
    inList = false;
    breadcrumbList = nullptr;
}

void GBaseStep::takeBreadcrumbPlace(GBaseStep& standIn)
{
    modeMask = standIn.modeMask;
    titleItem = std::exchange(standIn.titleItem, nullptr);
    separatorItem = std::exchange(standIn.separatorItem, nullptr);
    breadcrumbList = std::exchange(standIn.breadcrumbList, nullptr);
    inList = std::exchange(standIn.inList, false);
}

void GBaseStep::onGEvent(GEvent*, QObject*)
{
}

void GBaseStep::selectStepItem()
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (host && titleItem && titleItem->listWidget() == host->stepIconList())
        host->stepIconList()->setCurrentItem(titleItem);
}

void GBaseStep::instrumentConnectionChanged(bool)
{
}

void GBaseStep::spectralUnitDetached()
{
    if (WizardHost* host = wizard ? wizard->host() : nullptr)
        host->spectralUnitDetached();
}

void GBaseStep::cancelStep()
{
    closeLoadWindow();
    Zudiruv_Set_s_bCancel(0);
    if (wizard)
        wizard->setCancelRequested(false);
}

void GBaseStep::enableNavigation()
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host || wizard->stepBusy)
        return;
    host->nextButton()->setEnabled(true);
    host->previousButton()->setEnabled(true);
    host->homeButton()->setEnabled(true);
}

bool GBaseStep::markComboBoxItem(QComboBox* box, const QString& text, bool mark)
{
    if (!mark) {
        const QString sheet = box->styleSheet();
        const qsizetype at = sheet.indexOf(kMarker);
        if (at < 0)
            return false;
        // Cuts at the first marker, so borders added by repeated marking all go at once.
        box->setStyleSheet(sheet.left(at));
        for (int i = 0; i < box->count(); ++i)
            setItemLook(box, i, false);
        return false;
    }
    bool matched = false;
    for (int i = 0; i < box->count(); ++i) {
        const bool hit = box->itemText(i) == text;
        if (hit) {
            box->setCurrentIndex(i);
            matched = true;
        }
        setItemLook(box, i, hit);
    }
    if (matched)
        box->setStyleSheet(box->styleSheet() + kMarker + QStringLiteral("\nQComboBox { border: 1px solid blue; }"));
    return matched;
}
