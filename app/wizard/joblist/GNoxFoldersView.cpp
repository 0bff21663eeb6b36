#include "wizard/GNoxFoldersView.h"

#include "wizard/GBaseWizard.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"
#include "wizard/WizardSteps.h"

#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/JobButton.h"

#include "foundation/Logs.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const TabStyle =
    "QTabWidget::pane { border: 1px solid #CCC; border-top-right-radius: 10px; padding-top: 10px; "
    "border-bottom-left-radius: 10px; border-bottom-right-radius: 10px; padding-bottom: 10px; } "
    "QTabBar::tab { border: 1px solid #CCC; border-top-left-radius: 4px; border-top-right-radius: 4px; "
    "min-width: 35ex; padding: 2px; } QTabBar::tab:selected { border-bottom-color: 0px white; } "
    "QTabBar::tab:!selected { margin-top: 3px; /* make non-selected tabs look smaller */\tborder-color: #CCC;\t"
    "background-color: qlineargradient(spread:repeat, x1:0.5, y1:0, x2:0.5, y2:1, stop:0 rgba(230, 230, 230, 255), "
    "stop:1 rgba(195, 195, 195, 255)); } QTabBar::close-button {subcontrol-position: left;} "
    // A job list's own tabs are as wide as their names: these wide tabs would widen its panel and
    // push the jobs out of sight. The rule is here rather than in a sheet of the list's own, which
    // would have every widget of the list styled once more as it joins its folder tab.
    "#measurementsArea QTabBar::tab { min-width: 0px; padding: 2px 10px; }";

QString offline(const QString& name)
{
    return name + QStringLiteral(" (offline)");
}

// The tab widget gets its sheet before it joins the view: a widget that shares its parent's sheet
// keeps the rules it has worked out when it is given a sheet of its own, and the tab bar would then
// place the close buttons by the wrong rules.
QTabWidget* styledTabsIn(QWidget* view)
{
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("noxFoldersTabs"));
    tabs->setStyleSheet(QString::fromLatin1(TabStyle));
    tabs->setParent(view);
    return tabs;
}

// The wizard kind's own job list, or a plain one. It is polished before it joins its tab: a list
// that joins unpolished is asked about its style as it joins and styled anew when it is polished,
// which measured costlier than a polish outside the sheets and one more as it joins.
GStepJobList* makeJobList(GBaseWizard* wizard)
{
    auto* lists = dynamic_cast<JobListWizard*>(wizard);
    GStepJobList* list = lists ? lists->createJobListStep() : new GStepJobList(wizard);
    list->ensurePolished();
    return list;
}

} // namespace

// The view is made where it is shown, inside the wizard's styled step stack: a page that joins the
// stack later has every widget styled anew. Its lists are made apart and join their tabs whole,
// which costs less than styling each of their widgets as it is made inside the sheets.
GNoxFoldersView::GNoxFoldersView(GBaseWizard* wizard)
    : GBaseStep(tr("Jobs List"), wizard, wizard ? wizard->steps : nullptr)
    , jobKind(wizard ? wizard->jobKind : 0)
    , tabs(styledTabsIn(this))
    , local(makeJobList(wizard))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs);
    updateTabsClosable();
    tabs->addTab(local, GNoxFoldersManagerBase::localTabName());
    setCloseButtonVisible(0, false);
    connect(tabs, &QTabWidget::currentChanged, this, &GNoxFoldersView::CurrentChanged);
}

void GNoxFoldersView::updateTabsClosable()
{
    tabs->setTabsClosable(jobKind == Utils::SpotKind || jobKind == Utils::ChartKind || jobKind == Utils::VltKind
                          || jobKind == Utils::PictalKind);
    nameCloseButtons();
}

void GNoxFoldersView::nameCloseButtons()
{
    for (auto it = unitTabs.cbegin(); it != unitTabs.cend(); ++it) {
        const int index = tabs->indexOf(it.value());
        if (index < 0)
            continue;
        const QString name = tr("Delete the folder %1 on this computer").arg(it.key());
        for (const QTabBar::ButtonPosition side : {QTabBar::LeftSide, QTabBar::RightSide})
            if (QWidget* button = tabs->tabBar()->tabButton(index, side)) {
                button->setAccessibleName(name);
                button->setToolTip(name);
            }
    }
}

void GNoxFoldersView::setCloseButtonVisible(int index, bool visible)
{
    if (QWidget* button = tabs->tabBar()->tabButton(index, QTabBar::LeftSide))
        button->setVisible(visible);
}

void GNoxFoldersView::setFoldersManager(GNoxFoldersManagerBase* manager)
{
    if (!manager)
        return;
    for (GStepJobList* step : std::as_const(unitTabs))
        delete step;
    unitTabs.clear();
    if (folders)
        disconnect(folders, nullptr, this, nullptr);
    folders = manager;
    connect(manager, &GNoxFoldersManagerBase::jobManagerAdded, this, &GNoxFoldersView::JobManagerAdded);
    connect(manager, &GNoxFoldersManagerBase::instrumentConnectionEnd, this, &GNoxFoldersView::InstrumentConnectionEnd);
    connect(manager, &GNoxFoldersManagerBase::startSync, this, &GNoxFoldersView::StartSync);
    if (GJobsMeasurementsManager* localJobs = manager->jobsManager(GNoxFoldersManagerBase::localTabName())) {
        local->setJobsManager(localJobs);
        connect(localJobs, &GJobsManager::jobExportedFromLocal, this, &GNoxFoldersView::JobExportedFromLocal,
                Qt::UniqueConnection);
        connect(localJobs, &GJobsManager::noxInfoForLocal, local, &GStepJobList::NoxInfoForLocal, Qt::UniqueConnection);
    }
    for (auto it = manager->mirrors.cbegin(); it != manager->mirrors.cend(); ++it)
        JobManagerAdded(it.key(), it.value());
}

void GNoxFoldersView::JobManagerAdded(QString folderName, QObject* jobsManager)
{
    auto* manager = qobject_cast<GJobsMeasurementsManager*>(jobsManager);
    if (!manager || unitTabs.contains(folderName))
        return;
    GStepJobList* step = makeJobList(wizard);
    tabs->addTab(step, offline(folderName));
    step->setJobsManager(manager);
    unitTabs.insert(folderName, step);
    nameCloseButtons();
}

int GNoxFoldersView::tabIndexOf(const QString& folderName) const
{
    GStepJobList* step = unitTabs.value(folderName, nullptr);
    return step ? tabs->indexOf(step) : -1;
}

void GNoxFoldersView::InstrumentConnectionEnd(QString folderName, bool connected)
{
    for (auto it = unitTabs.cbegin(); it != unitTabs.cend(); ++it) {
        const int index = tabs->indexOf(it.value());
        if (index < 0)
            continue;
        tabs->setTabEnabled(index, true);
        GJobsManager* manager = it.value()->stepJobsManager();
        if (it.key() == folderName && connected) {
            tabs->setTabText(index, it.key());
            tabs->setTabIcon(index, QIcon(QStringLiteral(":/General/Images/bullet_green_small.png")));
            // The connected unit's mirror is not deleted under it; the button stays off for good.
            if (QWidget* button = tabs->tabBar()->tabButton(index, QTabBar::LeftSide); button && !button->isHidden())
                button->setEnabled(false);
            tabs->setCurrentIndex(index);
            if (manager) {
                manager->GetZudiruvNoxJobsInfo(manager->kind);
                manager->GetZudiruvNoxMeasurementsInfo(manager->kind);
            }
        } else if (it.key() == folderName) {
            tabs->setTabText(index, offline(it.key()));
            tabs->setTabIcon(index, QIcon());
            if (manager) {
                manager->GetZudiruvNoxJobsInfo(manager->kind);
                manager->GetZudiruvNoxMeasurementsInfo(manager->kind);
            }
            it.value()->updateNewOnDeviceInfo();
        } else {
            tabs->setTabIcon(index, QIcon());
            tabs->setTabText(index, offline(it.key()));
        }
    }
    if (GJobsContainerWidget* container = local->jobsContainer())
        for (JobButton* button : std::as_const(container->buttons))
            if (button)
                button->refreshAppearance();
}

void GNoxFoldersView::CurrentChanged(int index)
{
    auto* step = qobject_cast<GStepJobList*>(tabs->widget(index));
    if (!step)
        return;
    if (GJobsContainerWidget* container = step->jobsContainer()) {
        container->adjustSize();
        if (container->layout())
            container->layout()->update();
    }
    step->JobListItemChanged(step->selectedJob());
    step->resizeMeasurementColumns(false);
    step->resizeToleranceColumns(false);
    step->resizeSpotLibraryColumns(false);
}

void GNoxFoldersView::DeleteDir(QDir folder)
{
    const QFileInfoList entries = folder.entryInfoList();
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QLatin1String(".") || entry.fileName() == QLatin1String(".."))
            continue;
        if (entry.isSymLink()) {
            // The link goes, what it points at is the user's and stays.
            QFile::remove(entry.absoluteFilePath());
        } else if (entry.isDir()) {
            QDir inner(folder);
            if (inner.cd(entry.fileName())) {
                DeleteDir(inner);
                folder.rmdir(entry.fileName());
            }
        } else {
            QFile::remove(entry.absoluteFilePath());
        }
    }
}

void GNoxFoldersView::JobExportedFromLocal()
{
    if (!folders || folders->serialNumber.isEmpty())
        return;
    for (GStepJobList* step : std::as_const(unitTabs)) {
        GJobsManager* manager = step->stepJobsManager();
        if (manager && manager->noxSerialNumber() == folders->serialNumber) {
            tabs->setCurrentWidget(step);
            return;
        }
    }
}

void GNoxFoldersView::StartSync(bool created)
{
    (void)created;
    GJobsManager* mirror = folders ? folders->connectedNoxManager() : nullptr;
    if (!mirror)
        return;
    if (GStepJobList* step = unitTabs.value(GNoxFoldersManagerBase::mirrorFolderName(mirror->noxSerialNumber()), nullptr))
        step->startNoxSync();
}

bool GNoxFoldersView::deleteNoxFolderTab(int index)
{
    if (index <= 0 || index >= tabs->count() || tabs->widget(index) == local)
        return false;
    if (JobButton::noxConnected()) {
        PromptService::warning(nullptr, tr("Tessora"),
                               tr("Zudiruvnox is connected. Please disconnect it in order to delete Zudiruvnox folder."));
        return false;
    }
    const QString text = tabs->tabText(index);
    if (!text.contains(QLatin1String("Zudiruvnox")))
        return false;
    const QString name = text.section(QLatin1Char('('), 0, 0).trimmed();
    GStepJobList* step = unitTabs.value(name, nullptr);
    if (!step || !step->stepJobsManager())
        return false;
    // Only a unit's own folder right inside the kind folder is ever deleted: the name comes from
    // a tab text, and the serial in it from the unit.
    const QString serial = name.mid(QStringLiteral("Zudiruvnox-").size());
    if (!name.startsWith(QLatin1String("Zudiruvnox-")) || !GNoxFoldersManagerBase::isUsableSerial(serial)) {
        writeErrorLog(QStringLiteral("Unit folder not deleted, not a unit folder name: ") + name);
        return false;
    }
    unitTabs.remove(name);
    tabs->removeTab(tabs->indexOf(step));
    step->deleteLater();
    const QString kindFolder = Utils::GetJobTypeFolder(jobKind);
    const QFileInfo mirror(kindFolder + '/' + name);
    if (mirror.isSymLink()) {
        QFile::remove(mirror.absoluteFilePath());
    } else if (mirror.isDir()) {
        DeleteDir(QDir(mirror.absoluteFilePath()));
        QDir(kindFolder).rmdir(name);
    }
    return true;
}

GBaseStep* GNoxFoldersView::activeStep()
{
    auto* step = dynamic_cast<GBaseStep*>(tabs->currentWidget());
    return step ? step : local;
}

void GNoxFoldersView::resizeListColumns()
{
    if (auto* list = dynamic_cast<GStepJobList*>(activeStep())) {
        list->resizeMeasurementColumns(true);
        list->resizeToleranceColumns(true);
        list->resizeSpotLibraryColumns(true);
    }
}

void GNoxFoldersView::updateLocalTab(bool easy, bool unitConnected)
{
    if (tabs->count() < 1)
        return;
    const bool localFirst = tabs->widget(0) == local;
    if (easy && unitConnected && !unitTabs.isEmpty()) {
        if (localFirst) {
            local->hide();
            tabs->removeTab(0);
            tabs->setCurrentIndex(0);
        }
    } else if (!localFirst) {
        local->show();
        tabs->insertTab(0, local, GNoxFoldersManagerBase::localTabName());
        tabs->setCurrentIndex(0);
        setCloseButtonVisible(0, false);
    }
}

void GNoxFoldersView::takeOutcome(const GBaseStep* step)
{
    accepted = step->accepted;
    leaveDeclined = step->leaveDeclined;
    inputError = step->inputError;
}

void GNoxFoldersView::onGEvent(GEvent* event, QObject* watched)
{
    activeStep()->onGEvent(event, watched);
}

void GNoxFoldersView::enterStep()
{
    activeStep()->enterStep();
}

void GNoxFoldersView::leaveStep()
{
    GBaseStep* step = activeStep();
    step->leaveStep();
    takeOutcome(step);
}

void GNoxFoldersView::afterLeaveStep()
{
    GBaseStep* step = activeStep();
    step->afterLeaveStep();
    takeOutcome(step);
}

void GNoxFoldersView::loadFromTemplate()
{
    activeStep()->loadFromTemplate();
}

void GNoxFoldersView::instrumentConnectionChanged(bool connected)
{
    activeStep()->instrumentConnectionChanged(connected);
}

void GNoxFoldersView::spectralUnitDetached()
{
    activeStep()->spectralUnitDetached();
}

void GNoxFoldersView::cancelStep()
{
    activeStep()->cancelStep();
}

void GNoxFoldersView::runOneClick()
{
    activeStep()->runOneClick();
}

void GNoxFoldersView::enableNavigation()
{
    activeStep()->enableNavigation();
}

GJobsManager* GNoxFoldersView::stepJobsManager() const
{
    auto* step = dynamic_cast<GBaseStep*>(tabs->currentWidget());
    return (step ? step : local)->stepJobsManager();
}
