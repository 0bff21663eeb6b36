/*
 * Hosts one explorer page in a page stack and takes its size from that page.
 */
#include "nox/Nox_Dialog.h"

#include "foundation/DeviceWaitPump.h"
#include "nox/NoxExplorer.h"

#include "wizard/WizardSteps.h"

#include <QCloseEvent>
#include <QVBoxLayout>

Nox_Dialog::Nox_Dialog()
    : QDialog(nullptr)
{
    stack = new WizardSteps(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack);
    page = new NoxExplorer(stack);
    setWindowTitle(QStringLiteral("Zudiruvnox Explorer"));
    resize(page->width(), page->height());
}

void Nox_Dialog::closeEvent(QCloseEvent* event)
{
    if (DeviceWaitPump::active()) {
        event->ignore();
        return;
    }
    // The page goes with its stack. Both pointers are cleared, so explorer() returns null after
    // closing and a second close deletes nothing.
    delete stack;
    stack = nullptr;
    page = nullptr;
    QDialog::closeEvent(event);
}
