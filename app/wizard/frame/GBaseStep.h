// One page of a wizard. The wizard drives its pages only through the virtual operations below;
// pages never switch pages themselves.
#pragma once

#include "wizard/StepKind.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class GBaseWizard;
class GEvent;
class GJobsManager;
class QComboBox;
class QListWidget;
class QListWidgetItem;

class GBaseStep : public QWidget {
public:
    GBaseStep(const QString& title, GBaseWizard* wizard, QWidget* parent = nullptr);
    ~GBaseStep() override;

    virtual void onGEvent(GEvent* event, QObject* watched);
    virtual void enterStep() = 0;
    // Validates the page, stores its values into the wizard's job and sets `accepted`.
    virtual void leaveStep() = 0;
    virtual void afterLeaveStep() {}
    virtual void loadFromTemplate() {}
    virtual void selectStepItem();
    virtual bool isFinalStep() const { return false; }
    // A page holding several steps answers with the step of its current tab.
    virtual GBaseStep* activeStep() { return this; }
    virtual void instrumentConnectionChanged(bool connected);
    virtual void spectralUnitDetached();
    virtual void cancelStep();
    virtual void runOneClick() {}
    // In a command-line run whose instrument was found lost: true while a worker of this page has
    // yet to report; the page then stores what was measured and ends the run itself.
    virtual bool storesReadingsOfLostLink() const { return false; }
    virtual void enableNavigation();
    // The jobs manager a job-list page shows; null for every other page.
    virtual GJobsManager* stepJobsManager() const { return nullptr; }
    // What the page is, as the wizard and other pages find it.
    virtual StepKind stepKind() const { return StepKind::Unnamed; }

    // Puts the breadcrumb items at the end of the list (once), or takes them out again.
    void attachItems(QListWidget* list);
    void detachItems();
    // Takes over the breadcrumb place (items, list, mode mask) of the stand-in that showed this page
    // in the breadcrumb before it was made.
    void takeBreadcrumbPlace(GBaseStep& standIn);

    QString title;
    GBaseWizard* wizard;
    quint16 modeMask = 0; // shown in no mode until its creator says otherwise
    QListWidgetItem* titleItem = nullptr;
    QListWidgetItem* separatorItem = nullptr;
    bool skipBack = false;
    bool skipForward = false;
    bool accepted = true;
    bool leaveDeclined = false;
    // Set by a page's leave when a field holds what it cannot take; the job-settings editor reads it.
    bool inputError = false;

private:
    // The list that holds the items; a list deleted before its pages has deleted them already.
    QPointer<QListWidget> breadcrumbList;
    bool inList = false;

protected:
    // Marks (or unmarks) the item that a job template defines: blue, bold, a blue border.
    static bool markComboBoxItem(QComboBox* box, const QString& text, bool mark);
};
