#include "foundation/WorkflowPage.h"

WorkflowPage::WorkflowPage(const QString& title, QWidget* parent)
    : QWidget(parent)
    , title_(title)
{
}

bool WorkflowPage::leavePage(bool /*closing*/)
{
    return true;
}

void WorkflowPage::keyPressed(QObject* /*target*/, int /*key*/, bool /*isKeyRelease*/) {}

void WorkflowPage::mouseEvent(QObject* /*target*/, QEvent::Type /*type*/) {}

void WorkflowPage::instrumentConnectionEnd(bool /*connected*/) {}
