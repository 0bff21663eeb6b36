/*
 * Ties the service panel to the main window: the service button slides it in and out, and window
 * resizes adjust it. The constructor connects the results of operations to the panel and shows the
 * jobs model in its tree. buildStepList() and resetWizard() show and hide the button as the
 * workflow is entered and left. When the host lacks the page area or the button, the pointers stay
 * null and the other methods test them.
 */
#include "spot/GQualifyWizard.h"

#include "spot/GHueledgerClientWidget.h"
#include "spot/GStepJobListQualify.h"

#include "wizard/WizardHost.h"
#include "wizard/WizardSteps.h"

#include <QAbstractButton>
#include <QListWidgetItem>
#include <QPropertyAnimation>

namespace {

bool running(const QPropertyAnimation* animation)
{
    return animation->state() == QAbstractAnimation::Running;
}

} // namespace

GQualifyWizard::GQualifyWizard(QWidget* mainWindow)
    : GBaseWizard(mainWindow, tr("Qualify"))
{
    if (!host() || !host()->stepArea() || !host()->serviceButton())
        return;
    stepArea_ = host()->stepArea();
    serviceButton_ = host()->serviceButton();
    jobKind = 3;
    steps->setSpeed(500);
    // A virtual call in a constructor runs this class's own version, which is the one wanted here.
    createSteps(false);

    panel = new GHueledgerClientWidget(stepArea_);
    panel->wizard = this;
    panel->operations = &operations;
    connect(&operations, &GHueledgerOperations::loginFinished, panel, &GHueledgerClientWidget::LoginFinished);
    connect(&operations, &GHueledgerOperations::jobsListDownloaded, panel, &GHueledgerClientWidget::JobsListDownloaded);
    panel->ui.treeJobs_1->setModel(&operations.jobsModel);
    panel->hide();

    connect(serviceButton_, &QAbstractButton::toggled, this, &GQualifyWizard::OnHLGToggled);
    // The signal is looked up by name at run time, since the source is known only as a QObject.
    // Without it the panel still gets its size each time it is slid in.
    QObject* source = host()->signalSource();
    if (source && source->metaObject()->indexOfSignal("mainWindowResized()") >= 0)
        connect(source, SIGNAL(mainWindowResized()), this, SLOT(MainWindowResized()));
}

GQualifyWizard::~GQualifyWizard()
{
    // Deleted before the members go, so the panel's pointer to operations stays valid for as long
    // as the panel exists.
    delete panel;
}

void GQualifyWizard::createSteps(bool keepFirst)
{
    // The one page is also the first, so keeping the first leaves nothing to build.
    if (keepFirst)
        return;
    auto* page = new GStepJobListQualify(tr("Jobs List"), this);
    page->modeMask = JobListMask;
    page->titleItem = new QListWidgetItem(page->title);
    steps->addWidget(page);
}

void GQualifyWizard::MainWindowResized()
{
    // The open panel takes 95 percent of the page area, rounded down: 1000 x 800 gives 950 x 760.
    if (panel && stepArea_)
        panel->setPanelSize(stepArea_->width() * 95 / 100, stepArea_->height() * 95 / 100);
}

void GQualifyWizard::OnHLGToggled(bool checked)
{
    if (!panel)
        return;
    QPropertyAnimation* showing = panel->showAnimation;
    QPropertyAnimation* hiding = panel->hideAnimation;
    if (checked) {
        // Comes first because it writes the start and end values of both slides, and the values
        // set below must win.
        MainWindowResized();
        const QSize target = panel->panelSize();
        // A slide-in takes over from a slide-out where it stands.
        const QSize start = running(hiding) ? panel->size() : QSize(target.width() / 20, target.height() / 20);
        showing->setStartValue(QRect(QPoint(0, 0), start));
        showing->setEndValue(QRect(QPoint(0, 0), target));
        // Started before the slide-out is stopped, so that HideAnimationFinished() finds it
        // running and does not hide the panel.
        showing->start();
        hiding->stop();
        panel->raise();
        panel->show();
        return;
    }
    // Folds from the size the panel has now, which may be that of an unfinished slide-in: from 500
    // x 400 it shrinks to 25 x 20.
    const QSize current = panel->size();
    hiding->setStartValue(QRect(QPoint(0, 0), current));
    hiding->setEndValue(QRect(0, 0, current.width() / 20, current.height() / 20));
    hiding->start();
    showing->stop();
}

void GQualifyWizard::resetWizard()
{
    GBaseWizard::resetWizard();
    if (!serviceButton_)
        return;
    // Unchecking emits toggled, which slides the panel out through OnHLGToggled(); running
    // requests and the sign-in are left alone.
    if (serviceButton_->isChecked())
        serviceButton_->setChecked(false);
    serviceButton_->hide();
}

void GQualifyWizard::buildStepList()
{
    // Brings back the button that resetWizard() hid; the panel itself stays folded until the
    // button is checked.
    if (serviceButton_)
        serviceButton_->show();
}
