#include "wizard/GStepJobList.h"

#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"

#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include "foundation/GDeleteNoxJobsDlg.h"
#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "foundation/Utils.h"

#include "ui_JobListLibraryTabs.h"
#include "ui_VLTJobList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollArea>
#include <QTabBar>
#include <QTreeView>

#include <algorithm>

#include "kandrel/target.h"

namespace {

// A property's text; empty when the job has none.
QString propertyText(const Job* job, const QString& name)
{
    QString value;
    job->getValue(name, value);
    return value;
}

struct PropertyIcon {
    const char* toolTip;
    const char* file; // none: an empty icon
};

PropertyIcon positioningIcon(const ZudiruvTarget& t)
{
    if (t.Use_AutoPositioning == 1)
        return {QT_TRANSLATE_NOOP("GStepJobList", "Automatic positioning"), "auto_measure.png"};
    if (t.Use_AutoRecognition < 1)
        return {QT_TRANSLATE_NOOP("GStepJobList", "Manual positioning"), "manual.png"};
    return {QT_TRANSLATE_NOOP("GStepJobList", "Automatic recognition"), nullptr};
}

PropertyIcon apertureIcon(const ZudiruvTarget& t)
{
    switch (t.Measuring_Aperture) {
    case 0: return {QT_TRANSLATE_NOOP("GStepJobList", "Automatic aperture"), "auto_aperture.png"};
    case -1: return {QT_TRANSLATE_NOOP("GStepJobList", "Manual aperture"), "manual_aperture.png"};
    case 2: return {QT_TRANSLATE_NOOP("GStepJobList", "2mm aperture"), "2mm_aperture.png"};
    case 6: return {QT_TRANSLATE_NOOP("GStepJobList", "6mm aperture"), "6mm_aperture.png"};
    default: return {QT_TRANSLATE_NOOP("GStepJobList", "8mm aperture"), "8mm_aperture.png"};
    }
}

PropertyIcon measuringModeIcon(const Job& job)
{
    if (job.measuringMode != 0)
        return {QT_TRANSLATE_NOOP("GStepJobList", "Reflection measuring mode"), "reflective.png"};
    return {QT_TRANSLATE_NOOP("GStepJobList", "Transmission measuring mode"), "transmissive.png"};
}

void setupTree(QTreeView* tree)
{
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setDragEnabled(true);
    tree->setDragDropMode(QAbstractItemView::DragOnly);
    tree->setSortingEnabled(true);
    const int side = 2 * tree->fontMetrics().lineSpacing();
    tree->setIconSize(QSize(side, side));
}

} // namespace

GStepJobList::GStepJobList(GBaseWizard* owner)
    : GBaseStep(tr("Jobs List"), owner)
    , ui(new Ui::VLTJobList)
    , filter(nullptr, this)
{
    tolerancesProxy.setParent(this);
    vltReferencesProxy.setParent(this);
    colorLibrariesProxy.setParent(this);
    ui->setupUi(this);
    // Every folder tab in sight: no scroll arrows that hide the last ones on a laptop screen. (The
    // folder view's sheet keeps these tabs as wide as their names.)
    ui->tabWidget->tabBar()->setUsesScrollButtons(false);

    commandLineRunFlag = owner && owner->commandLineRun;
    container = new GJobsContainerWidget(this, !commandLineRunFlag);
    container->setSelectsEveryShownJob(commandLineRunFlag);
    container->setPageChangeTest([this] { return pageChangeUnderWay(); });
    connect(container, &GJobsContainerWidget::jobChosen, this, &GStepJobList::JobListItemChanged);
    connect(container, &GJobsContainerWidget::jobOpened, this, [this] {
        if (wizard)
            wizard->NextButtonClicked();
    });
    connect(container, &GJobsContainerWidget::jobLeaving, this, [this](Job* job) {
        if (job == selected)
            clearSelectedJob();
    });
    connect(container, &GJobsContainerWidget::unitCountsStale, this, &GStepJobList::updateNewOnDeviceInfo);
    // The grid starts with New Job chosen, which the page takes as its choice.
    if (container->newJobButtonWidget())
        JobListItemChanged(nullptr);
    auto* row = new QHBoxLayout(ui->scrollAreaWidgetContents);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(container);

    ui->labelPrinter->hide();
    ui->labelPrinterFilter->hide();
    setupCalendar();
    ui->labelNewJobs->setText(tr("No new jobs on device"));
    ui->labelNewMeasurements->setText(tr("No new measurements on device"));
    ui->widgetZudiruvnox->hide();
    QFont filterFont = ui->labelFilter->font();
    filterFont.setPointSizeF(filterFont.pointSizeF() * 1.5);
    ui->labelFilter->setFont(filterFont);

    ui->treeMeasurements->setModel(&filter);

    connect(ui->treeMeasurements->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &GStepJobList::MeasurementSelectionChanged);
    connect(ui->pushButtonShowList, &QAbstractButton::clicked, this, &GStepJobList::MeasurePaneVisibilityChange);
    connect(ui->pushButtonShowList, &QAbstractButton::pressed, this, &GStepJobList::SplitterPressed);
    connect(ui->pushButtonDragList, &QAbstractButton::pressed, this, &GStepJobList::SplitterPressed);
    connect(ui->calendarButton, &QAbstractButton::toggled, this, &GStepJobList::CalendarChecked);
    connect(ui->clearCalendarButton, &QAbstractButton::clicked, this, &GStepJobList::ClearCalendarClick);

    ui->widgetPrinters->hide();
    ui->buttonShowQCReport->hide();
    ui->buttonSaveMeasurement->hide();
    ui->buttonDeleteMeasurement->hide();
    ui->buttonOpenMeasurementFolder->hide();
    if (commandLineRunFlag) {
        ui->measurementsArea->hide();
        ui->pushButtonDragList->hide();
        ui->pushButtonShowList->hide();
    }

    setupTree(ui->treeMeasurements);
    connect(ui->treeMeasurements, &QWidget::customContextMenuRequested, this, &GStepJobList::MeasTreeContextMenuRequested);
    connect(ui->treeMeasurements, &QAbstractItemView::doubleClicked, this, &GStepJobList::MeasTreeDoubleClicked);
    ui->treeMeasurements->sortByColumn(1, Qt::DescendingOrder);

    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &GStepJobList::changeCurrentTab);

    // The main window tells its pages when the user switches between easy and advanced mode.
    if (WizardHost* host = owner ? owner->host() : nullptr)
        if (QObject* source = host->signalSource())
            connect(source, SIGNAL(advancedModeSelected(bool)), this, SLOT(easyModeChanged(bool)));
}

GStepJobList::~GStepJobList()
{
    saveMeasurementLayout();
    saveToleranceLayout();
    saveVltReferenceLayout();
    saveSpotLibraryLayout();
    // The grid goes first: its buttons still point into this page.
    const QList<QObject*> children = ui->scrollAreaWidgetContents->children();
    for (QObject* child : children)
        if (child->isWidgetType())
            delete child;
    delete ui->scrollAreaWidgetContents->layout();
    delete calendarPopup;
    delete libraries;
    delete ui;
}

// The lists of tolerances, references and colour libraries follow their folder's models only once
// their tabs are made: a proxy that takes a model connects to each of its signals, by name.
void GStepJobList::setLibrarySourceModels()
{
    tolerancesProxy.setSourceModel(manager ? &manager->tolerancesModel : nullptr);
    vltReferencesProxy.setSourceModel(manager ? &manager->vltReferencesModel : nullptr);
    colorLibrariesProxy.setSourceModel(manager ? &manager->colorLibrariesModel : nullptr);
}

Ui::JobListLibraryTabs& GStepJobList::libraryTabs()
{
    if (libraries)
        return *libraries;
    libraries = new Ui::JobListLibraryTabs;
    // The tabs wait, hidden, in a holder of their own until the tab widget takes them.
    auto* holder = new QWidget(this);
    holder->hide();
    libraries->setupUi(holder);
    // The lists may hold rows already: each is sorted once, by the column it is sorted by, so that
    // rows of one date keep the folder's order.
    setLibrarySourceModels();
    const auto prepare = [](QTreeView* tree, QSortFilterProxyModel* rows, int column, Qt::SortOrder order) {
        tree->setModel(rows);
        tree->header()->setSortIndicator(column, order);
        setupTree(tree);
    };
    prepare(libraries->treeTolerances, &tolerancesProxy, 1, Qt::DescendingOrder);
    prepare(libraries->treeVLTReferences, &vltReferencesProxy, 1, Qt::DescendingOrder);
    prepare(libraries->treeSpotcolorLibraries, &colorLibrariesProxy, 0, Qt::AscendingOrder);
    connect(libraries->buttonLoadSpotLib, &QAbstractButton::clicked, this, &GStepJobList::LoadSpotcolorLibraryClicked);
    connect(libraries->buttonDeleteSpotLib, &QAbstractButton::clicked, this, &GStepJobList::DeleteSpotcolorLibraryClicked);
    connect(libraries->treeTolerances, &QWidget::customContextMenuRequested, this,
            &GStepJobList::ToleranceTreeContextMenuRequested);
    connect(libraries->treeVLTReferences, &QWidget::customContextMenuRequested, this,
            &GStepJobList::VltReferenceTreeContextMenuRequested);
    connect(libraries->treeSpotcolorLibraries, &QWidget::customContextMenuRequested, this,
            &GStepJobList::SpotLibTreeContextMenuRequested);
    connect(libraries->treeTolerances, &QAbstractItemView::doubleClicked, this, &GStepJobList::ToleranceTreeDoubleClicked);
    connect(libraries->treeVLTReferences, &QAbstractItemView::doubleClicked, this,
            &GStepJobList::VltReferenceTreeDoubleClicked);
    connect(libraries->treeSpotcolorLibraries, &QAbstractItemView::doubleClicked, this,
            &GStepJobList::SpotLibTreeDoubleClicked);
    // Made after the list took its folders: their column layouts as the user left them.
    restoreToleranceLayout();
    restoreVltReferenceLayout();
    restoreSpotLibraryLayout();
    return *libraries;
}

GJobsManager* GStepJobList::stepJobsManager() const
{
    return manager;
}

bool GStepJobList::pageChangeUnderWay() const
{
    return wizard && wizard->targetIndex != -1;
}

bool GStepJobList::isPrinterSelected()
{
    return true;
}

void GStepJobList::removePrinterButton(QAbstractButton*)
{
}

void GStepJobList::setReportButtonEnabled(bool)
{
}

void GStepJobList::clearPrinterSelection()
{
}

void GStepJobList::ShowQCReport()
{
}

void GStepJobList::CreateQCReport()
{
}

void GStepJobList::setJobsManager(GJobsManager* jobsManager)
{
    if (manager)
        disconnect(manager, nullptr, this, nullptr);
    manager = qobject_cast<GJobsMeasurementsManager*>(jobsManager);
    if (manager) {
        connect(manager, &QObject::destroyed, this, &GStepJobList::JobManagerDestroyed);
        connect(manager, &GJobsManager::noxInfoForLocal, this, &GStepJobList::NoxInfoForLocal);
        filter.setSourceModel(&manager->measurementsModel);
        ui->treeMeasurements->sortByColumn(1, Qt::DescendingOrder);
        if (libraries) {
            setLibrarySourceModels();
            libraries->treeTolerances->sortByColumn(1, Qt::DescendingOrder);
            libraries->treeVLTReferences->sortByColumn(1, Qt::DescendingOrder);
            libraries->treeSpotcolorLibraries->sortByColumn(0, Qt::AscendingOrder);
        }
        // The selection model of a tree is replaced with its model's source; keep listening.
        connect(ui->treeMeasurements->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &GStepJobList::MeasurementSelectionChanged, Qt::UniqueConnection);
    } else {
        filter.setSourceModel(nullptr);
        setLibrarySourceModels();
    }
    if (container)
        container->setJobsManager(manager);
    restoreMeasurementLayout();
    restoreToleranceLayout();
    restoreVltReferenceLayout();
    restoreSpotLibraryLayout();
    resizeMeasurementColumns(false);
    resizeToleranceColumns(false);
    resizeSpotLibraryColumns(false);
    columnsFitted = true;
    if (WizardHost* host = wizard ? wizard->host() : nullptr)
        updateTabs(host->easyMode());
}

void GStepJobList::JobManagerDestroyed()
{
    manager = nullptr;
    if (container)
        container->setJobsManager(nullptr);
}

void GStepJobList::easyModeChanged(bool easyMode)
{
    updateTabs(easyMode);
}

void GStepJobList::updateTabs(bool easyMode)
{
    if (!manager || !wizard)
        return;
    while (ui->tabWidget->count() > 1)
        ui->tabWidget->removeTab(1);
    if (!easyMode) {
        if (manager->kind == Utils::VltKind) {
            ui->tabWidget->addTab(libraryTabs().tabTolerances, QStringLiteral("Tolerances"));
            ui->tabWidget->addTab(libraryTabs().tabVLTReferences, QStringLiteral("VLTReferences"));
        } else if (manager->kind == Utils::SpotKind && manager->isNoxMirror()) {
            ui->tabWidget->addTab(libraryTabs().tabSpotcolorLibraries, QStringLiteral("Spotcolor Libraries"));
        }
    }
    ui->tabWidget->setCurrentIndex(0);
}

void GStepJobList::JobListItemChanged(Job* job)
{
    if (selected) {
        disconnect(selected, &Job::jobPropertiesChanged, this, &GStepJobList::selectedJobPropertiesChanged);
        disconnect(selected, &Job::jobNameHasChanged, this, &GStepJobList::selectedJobRenamed);
    }
    selected = job;
    if (selected) {
        connect(selected, &Job::jobPropertiesChanged, this, &GStepJobList::selectedJobPropertiesChanged);
        connect(selected, &Job::jobNameHasChanged, this, &GStepJobList::selectedJobRenamed);
    }

    if (!filter.signalsBlocked()) {
        filter.beginReset();
        filter.job = job;
        filter.endReset();
    }
    setReportButtonEnabled(false);
    listMeasurementsOf(job);

    // A reload of the folder during a run lets the list's job go; the run keeps its own.
    const bool runUnderWay = wizard && (wizard->currentIndex != 0 || wizard->targetIndex > 0);
    if (wizard && !runUnderWay)
        takeSelectionIntoWizard();
    ui->labelJobFilter->setText(job ? job->name : QStringLiteral("all"));
    updateJobProperties(job);
}

void GStepJobList::clearSelectedJob()
{
    if (wizard && wizard->currentIndex == 0)
        JobListItemChanged(nullptr);
    else
        selected = nullptr;
}

void GStepJobList::takeSelectionIntoWizard()
{
    wizard->noxSpotJobSelected = manager && manager->isNoxMirror() && manager->kind == Utils::SpotKind && selected;
    wizard->jobSelected = selected != nullptr;
}

void GStepJobList::listMeasurementsOf(const Job* job)
{
    if (!manager)
        return;
    const QString storage = job && job->target ? Utils::ReadRecordText(job->target->Last_Storage_Path) : QString();
    manager->setMeasurementsFolder(storage.isEmpty() ? manager->measurementsFolder(true) : storage);
}

void GStepJobList::selectedJobPropertiesChanged()
{
    updateJobProperties(selected);
    // A run that ends takes its job back into the list: the measurement it just saved, perhaps
    // into a folder chosen on the way, belongs in the list without choosing the job again.
    listMeasurementsOf(selected);
}

void GStepJobList::selectedJobRenamed()
{
    // The name as it is now: the jobs manager may have refused the new one and given the old back.
    const auto* job = qobject_cast<const Job*>(sender());
    if (!job || job != selected)
        return;
    ui->labelJobFilter->setText(job->name);
    // The list goes by the job's name: the measurements of the name it has now, at once.
    if (filter.job == job && !filter.signalsBlocked())
        filter.resetFilter();
}

void GStepJobList::updateJobProperties(Job* job)
{
    ui->propertiesListWidget->clear();
    if (job && job->target) {
        for (const PropertyIcon& icon :
             {positioningIcon(*job->target), apertureIcon(*job->target), measuringModeIcon(*job)}) {
            QIcon picture;
            if (icon.file)
                picture = QIcon(QPixmap(QStringLiteral(":/Devices/Images/Devices/Properties/") + QLatin1String(icon.file))
                                    .scaled(25, 25, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            auto* item = new QListWidgetItem(picture, QString());
            item->setToolTip(tr(icon.toolTip));
            item->setSizeHint(QSize(25, 25));
            ui->propertiesListWidget->addItem(item);
        }
    }
    if (!wizard)
        return;

    if (job && manager && manager->commandLineRun)
        wizard->setStepModeMask(StepKind::InsertTarget, 8);

    // Set by class name: the later pages need not be made for their masks.
    const bool automatic = !job || JobButton::noxConnected() || !job->target || job->target->Use_AutoPositioning != 0
        || job->target->Use_AutoRecognition != 0;
    wizard->setStepModeMask(StepKind::ManualPositioning,
                            automatic ? 0 : wizard->oneClickRun ? 12 : wizard->currentModeBit());

    if (job) {
        WizardHost* host = wizard->host();
        const bool cameraUnit = (host && host->connectedInstrument().pvqOrQmxVqType) || JobButton::pvqConnected();
        const StepKind recognition = StepKind::RecognizeTarget;
        if (!(cameraUnit && job->target && job->target->Use_AutoPositioning == 0))
            wizard->setStepModeMask(recognition, 0);
        else if (job->target->Use_AutoRecognition == 1 || job->target->Use_AutoRecognition == 2)
            wizard->setStepModeMask(recognition, wizard->currentModeBit());
    }
    wizard->updateStepVisibility();

    if (manager)
        setNavigationButtonsEnabled(!(manager->isNoxMirror() && job && manager->kind != Utils::SpotKind));
}

void GStepJobList::setNavigationButtonsEnabled(bool on)
{
    WizardHost* host = wizard ? wizard->host() : nullptr;
    if (!host)
        return;
    host->nextButton()->setEnabled(on);
    host->previousButton()->setEnabled(on);
    host->homeButton()->setEnabled(on);
}

void GStepJobList::enterStep()
{
    // Back from a run: the wizard's modes follow what the list now shows.
    if (wizard && wizard->currentIndex != 0)
        takeSelectionIntoWizard();
    // On the list no job runs: the title names none.
    if (WizardHost* host = wizard ? wizard->host() : nullptr)
        if (QLabel* title = host->wizardNameLabel())
            title->setText(wizard->title());
    container->applyFilter();
    updateJobProperties(selected);
    // Back from a run the list shows what it saved, also when the job's changes were dropped: the
    // folder shown is read again (a command-line run may show the folder of its measurement file).
    if (manager && !manager->measurementsFolderPath.isEmpty())
        manager->setMeasurementsFolder(manager->measurementsFolderPath);
    ui->treeMeasurements->sortByColumn(1, Qt::DescendingOrder);
}

void GStepJobList::leaveStep()
{
    accepted = false;
    if (!manager || !wizard)
        return;
    if (manager->isNoxMirror() && selected && manager->kind != Utils::SpotKind)
        return; // copied to the computer first

    delete wizard->job;
    wizard->job = nullptr;
    Job* job;
    if (selected) {
        job = new Job(*selected);
        if (WizardHost* host = wizard->host())
            if (QLabel* title = host->wizardNameLabel())
                title->setText(wizard->title() + QStringLiteral(" - ") + job->name);
    } else {
        job = new Job(manager->folder);
        job->createDefaultTarget();
        if (manager->kind == Utils::SpotKind && job->target)
            job->target->Save_CxF = 1;
        job->kind = manager->kind;
    }
    wizard->job = job;
    connect(job, SIGNAL(jobHashChanged(QString)), manager, SLOT(JobHashChanged(QString)));
    connect(job, SIGNAL(jobNameHasChanged(QString, QString)), manager, SLOT(JobNameHasChanged(QString, QString)));

    wizard->selectedJob = selected;
    accepted = true;
    // The instrument takes the job's continuous-measurement mode and CF option, and calibrates for
    // its record (a translucency job on the translucency white with the job's exposure).
    if (job->target)
        Zudiruv_UpdateTargetData(job->target);

    ui->labelDateFilter->setText(QStringLiteral("all"));
    filter.resetFilter();
    setReportButtonEnabled(false);

    if (JobButton::pvqConnected()) {
        QString error;
        if (wizard->currentModeBit() == GBaseWizard::EasyJob && job->validate(error))
            wizard->oneClickRun = true;
        if (job->target && job->target->Use_QrCode > 0)
            wizard->qrPageTracking = true;
    }

    if (wizard->oneClickRun && job->kind == Utils::VltKind) {
        const QString reference = propertyText(job, QStringLiteral("VLTReferenceFile"));
        // A reference measured in the same run leaves nothing for the QC report page to show.
        if (propertyText(job, QStringLiteral("ReferenceType")).toInt() == 2
            && (reference.isEmpty() || reference == QLatin1String("<Current measure>")
                || reference == QLatin1String("<Next measure>"))) {
            wizard->setStepModeMask(StepKind::QcReport, 0);
            wizard->updateStepVisibility();
        }
    }
}

Job* GStepJobList::postedJob(const GEvent* request) const
{
    // A button's request waits in the queue: a reload of the job list before it is handled has
    // deleted the job it names.
    auto* job = static_cast<Job*>(request->data);
    if (!manager || std::find(manager->jobs.cbegin(), manager->jobs.cend(), job) == manager->jobs.cend())
        return nullptr;
    return job;
}

bool GStepJobList::event(QEvent* e)
{
    if (e->type() != GEvent::EventType)
        return GBaseStep::event(e);
    auto* g = static_cast<GEvent*>(e);
    switch (g->subType) {
    case GEvent::DeleteJob:
        DeleteJob(postedJob(g));
        break;
    case GEvent::CopyJobToUnit:
        CopyJobToNox(postedJob(g));
        break;
    case GEvent::CopyFromUnitEnded:
        copyFromUnitEnded();
        break;
    case GEvent::SendingToUnitEnded:
        sendingToUnitEnded();
        break;
    case GEvent::PrinterDeleted: {
        auto* button = static_cast<QAbstractButton*>(g->data);
        if (manager)
            manager->printers.removeOne(JobButton::printerNameOf(button));
        removePrinterButton(button);
        break;
    }
    case GEvent::CopyJobToLocal:
        CopyJobToLocal(postedJob(g));
        break;
    default:
        break;
    }
    return true;
}

void GStepJobList::DeleteJob(Job* job)
{
    if (!job || !manager)
        return;
    const QString name = job->name;
    bool local = false;
    bool unitJob = false;
    bool unitReference = false;
    bool unitMeasurements = false;
    if (JobButton::noxConnected() && job->onUnit) {
        GDeleteNoxJobsDlg dialog;
        dialog.setWindowTitle(job->name);
        dialog.setReferenceChoiceVisible(false);
        dialog.setOkEnabled(true);
        if (PromptService::exec(dialog) != QDialog::Accepted)
            return;
        local = dialog.deleteOnComputer;
        unitJob = dialog.deleteJobOnNox;
        unitReference = dialog.deleteReferenceOnNox;
        unitMeasurements = dialog.deleteMeasurementsOnNox;
    } else {
        QString text = tr("Delete job %s ?");
        text.replace(QStringLiteral("%s"), QLatin1Char('\'') + job->name + QLatin1Char('\''));
        const auto answer = PromptService::ask(
            {PromptService::Kind::Question, nullptr, tr("Tessora"), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No});
        // Only Yes deletes: a closed box must not cost the user a job.
        local = answer == QMessageBox::Yes;
    }
    // The question runs an event loop: a reload of the job list meanwhile replaced the job (or
    // the manager), and the choice is about the job of that name.
    if (!manager || !(job = manager->job(name)))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    manager->deleteJob(job, unitJob, unitReference, unitMeasurements, local);
    updateNewOnDeviceInfo();
    QApplication::restoreOverrideCursor();
}

void GStepJobList::keyPressEvent(QKeyEvent* event)
{
    if (!isVisible() || !isEnabled() || event->type() != QEvent::KeyPress)
        return;
    const QModelIndexList measurements = ui->treeMeasurements->selectionModel()->selectedRows(0);
    if (event->key() == Qt::Key_Return) {
        for (const QModelIndex& index : measurements)
            MeasTreeDoubleClicked(index);
    } else if (event->key() == Qt::Key_Delete) {
        if (!measurements.isEmpty())
            DeleteMeasurementClicked();
        if (libraries && manager && manager->kind == Utils::VltKind) {
            if (libraries->treeVLTReferences->selectionModel()->hasSelection())
                DeleteVltReferenceClicked();
            if (libraries->treeTolerances->selectionModel()->hasSelection())
                DeleteToleranceClicked();
        }
        if (libraries && manager && manager->kind == Utils::SpotKind
            && libraries->treeSpotcolorLibraries->selectionModel()->hasSelection())
            DeleteSpotcolorLibraryClicked();
    }
}

void GStepJobList::moveSelection(QTreeView* tree, const QModelIndex& to)
{
    if (!to.isValid())
        return;
    tree->selectionModel()->setCurrentIndex(to, QItemSelectionModel::Select | QItemSelectionModel::Current);
    tree->selectionModel()->select(to, QItemSelectionModel::Clear | QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void GStepJobList::processKey(int key)
{
    if (key != 1 && key != 2)
        return;
    const bool down = key == 2;
    const QList<QTreeView*> libraryLists =
        libraries ? QList<QTreeView*>{libraries->treeVLTReferences, libraries->treeTolerances} : QList<QTreeView*>{};
    for (QTreeView* list : libraryLists) {
        if (!list->selectionModel()->hasSelection())
            continue;
        const QModelIndex current = list->currentIndex();
        const int row = current.row();
        const int rows = list->model()->rowCount(current.parent());
        if (down && row < rows - 1)
            moveSelection(list, current.siblingAtRow(row + 1));
        else if (!down && row > 0)
            moveSelection(list, current.siblingAtRow(row - 1));
        return;
    }
    QTreeView* tree = ui->treeMeasurements;
    if (!tree->selectionModel()->hasSelection())
        return;
    const QModelIndex current = tree->currentIndex();
    // Down goes to the next row as the view shows it, from a measurement as from one of its files.
    moveSelection(tree, down ? tree->indexBelow(current) : tree->indexAbove(current));
}

void GStepJobList::onGEvent(GEvent* event, QObject* watched)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseMove && dragStartPosition != -1) {
        dragMeasurementPane();
        return;
    }
    if (type != QEvent::MouseButtonRelease)
        return;
    if (dragStartPosition != -1) {
        dragStartPosition = -1;
        return;
    }
    if (pageChangeUnderWay())
        return;
    // A release on the empty printer column, around or below its buttons.
    if (watched == ui->widgetPrinters || watched == ui->widgetPrinters->viewport() || watched == ui->listWidgetPrinters) {
        clearPrinterSelection();
        return;
    }
    // A click on the empty job area stands for a new job.
    if (watched == ui->scrollArea->viewport() || watched == ui->scrollAreaWidgetContents)
        container->selectNewJobButton();
}

void GStepJobList::changeCurrentTab(int index)
{
    const auto clear = [](QTreeView* tree) { tree->selectionModel()->clearSelection(); };
    if (index == 0 || !libraries) {
        ui->treeMeasurements->setFocus();
        if (libraries)
            for (QTreeView* tree : {libraries->treeTolerances, libraries->treeVLTReferences, libraries->treeSpotcolorLibraries})
                clear(tree);
    } else if (index == 1) {
        const bool spot = manager && manager->kind == Utils::SpotKind;
        (spot ? libraries->treeSpotcolorLibraries : libraries->treeTolerances)->setFocus();
        clear(spot ? libraries->treeTolerances : libraries->treeSpotcolorLibraries);
        clear(libraries->treeVLTReferences);
        clear(ui->treeMeasurements);
    } else if (index == 2) {
        libraries->treeVLTReferences->setFocus();
        clear(ui->treeMeasurements);
        clear(libraries->treeTolerances);
        clear(libraries->treeSpotcolorLibraries);
    }
}

int GStepJobList::ZudiruvShowProgress(int value, const char* text)
{
    qDebug().noquote() << "GStepJobList::ZudiruvShowProgress --> " << QString::fromUtf8(text ? text : "");
    return value;
}
