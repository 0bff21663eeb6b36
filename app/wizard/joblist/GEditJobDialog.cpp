#include "wizard/GEditJobDialog.h"

#include "wizard/GBaseStep.h"
#include "wizard/GBaseWizard.h"

#include "foundation/PromptService.h"
#include "foundation/RecordText.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"

#include <QCoreApplication>
#include <QMap>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace {

QMap<int, GEditJobDialog::KindRow>& rows()
{
    static QMap<int, GEditJobDialog::KindRow> registered;
    return registered;
}

const QString SettingsFileProperty = QStringLiteral("VLTSettingsFile");

} // namespace

void GEditJobDialog::registerKind(int jobKind, KindRow kindRow)
{
    if (kindRow.makeWizard)
        rows().insert(jobKind, std::move(kindRow));
    else
        rows().remove(jobKind);
}

bool GEditJobDialog::kindRegistered(int jobKind)
{
    return rows().contains(jobKind);
}

GEditJobDialog::GEditJobDialog(Job* editedJob)
    : job(editedJob)
{
    ui.setupUi(this);
    // Once the page on show is laid out.
    connect(ui.tabSteps, &QTabWidget::currentChanged, this, [this] {
        if (fitted)
            QTimer::singleShot(0, this, &GEditJobDialog::fitToPages);
    });
    if (!job || !kindRegistered(job->kind))
        return;
    row = rows().value(job->kind);
    wizard = row.makeWizard();
    if (row.chartCollection)
        wizard->chartCollection = row.chartCollection();
    // The pages work on a job that is not the wizard's own selected job, and the jobs manager is
    // the one of the page whose button asked for the edit.
    wizard->jobSelected = false;
    wizard->job = job;
    wizard->jobKind = job->kind;
    wizard->hasOwnJobsManager = true;
    wizard->ownJobsManager = nullptr;
}

GEditJobDialog::~GEditJobDialog()
{
    // The pages know their wizard; they go first. The job is the caller's, not the wizard's.
    while (QWidget* page = ui.tabSteps->widget(0))
        delete page;
    if (wizard) {
        wizard->job = nullptr;
        delete wizard;
    }
}

void GEditJobDialog::addStepTabs()
{
    if (!wizard || ui.tabSteps->count() > 0)
        return;
    for (const Tab& tab : row.tabs)
        ui.tabSteps->addTab(tab.makeStep(wizard), QCoreApplication::translate("GEditJobDialog", tab.title));
    for (int i = 0; i < ui.tabSteps->count(); ++i)
        static_cast<GBaseStep*>(ui.tabSteps->widget(i))->enterStep();
}

void GEditJobDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (fitted)
        return;
    fitted = true;
    fitToPages();
}

void GEditJobDialog::fitToPages()
{
    // The pages are laid out for the main window's step area, which is larger than the form; the
    // dialog grows until no page needs its scroll bars, as far as the screen allows. Only the page
    // on show is laid out (a page may rearrange itself once shown): its frame around the scrolled
    // area counts for all, and each page that comes on show is looked at again.
    const QWidget* current = ui.tabSteps->currentWidget();
    if (!current)
        return;
    QSize frame(24, 24);
    if (const auto* area = current->findChild<QScrollArea*>())
        frame = current->size() - area->viewport()->size();
    // Room for one scroll bar, in case the screen bounds the other direction.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    frame += QSize(bar, bar);
    QSize missing(0, 0);
    for (int i = 0; i < ui.tabSteps->count(); ++i)
        for (const QScrollArea* area : ui.tabSteps->widget(i)->findChildren<QScrollArea*>())
            if (const QWidget* inner = area->widget())
                missing = missing.expandedTo(inner->sizeHint() + frame - current->size());
    if (missing.isNull())
        return;
    const QScreen* shownOn = screen();
    if (!shownOn) {
        resize(size() + missing);
        return;
    }
    // The whole window, its frame included, stays on the screen: the pages scroll inside, and the
    // buttons below them stay within reach. It keeps its centre where it can.
    const QRect available = shownOn->availableGeometry();
    const QSize decorations = frameGeometry().size() - size();
    const QSize wanted = (size() + missing).boundedTo(available.size() - decorations).expandedTo(minimumSizeHint());
    if (wanted == size())
        return;
    QRect window = frameGeometry();
    const QPoint centre = window.center();
    window.setSize(wanted + decorations);
    window.moveCenter(centre);
    window.moveRight(qMin(window.right(), available.right()));
    window.moveBottom(qMin(window.bottom(), available.bottom()));
    window.moveLeft(qMax(window.left(), available.left()));
    window.moveTop(qMax(window.top(), available.top()));
    resize(wanted);
    move(window.topLeft());
}

void GEditJobDialog::accept()
{
    if (!wizard) {
        reject();
        return;
    }
    // A page refuses by clearing `accepted` or by setting `inputError`; either way it told the user
    // why, and the pages before it have stored their values already.
    for (int i = 0; i < ui.tabSteps->count(); ++i) {
        auto* step = static_cast<GBaseStep*>(ui.tabSteps->widget(i));
        step->leaveStep();
        if (step->inputError || !step->accepted)
            return;
    }
    if (job->target) {
        QString settingsFile;
        job->getValue(SettingsFileProperty, settingsFile);
        if (!Utils::WriteRecordText(job->target->Control_Settings_File, settingsFile)) {
            PromptService::warning(this, QCoreApplication::translate("Tessora", "Tessora"),
                Utils::RecordTextTooLong("VLTSettingsFile", sizeof job->target->Control_Settings_File));
            return;
        }
    }
    QDialog::accept();
}

bool editJobInDialog(Job* copy, GJobsManager* manager)
{
    if (!copy || !GEditJobDialog::kindRegistered(copy->kind)) {
        PromptService::information(nullptr, QCoreApplication::translate("Tessora", "Tessora"),
            QCoreApplication::translate("GEditJobDialog", "Editing this kind of job is not available yet."));
        return false;
    }
    GEditJobDialog dialog(copy);
    dialog.hostingWizard()->ownJobsManager = manager;
    dialog.addStepTabs();
    return PromptService::exec(dialog) == QDialog::Accepted;
}
