// The main window's own window for the unit explorer: a page stack holding one explorer page.
#pragma once

#include <QDialog>

class NoxExplorer;
class WizardSteps;

class Nox_Dialog : public QDialog {
    Q_OBJECT

public:
    Nox_Dialog();

    NoxExplorer* explorer() const { return page; }

protected:
    // Destroys the stack and the explorer with it: a running transfer is cancelled and waited for
    // within a bound. While the explorer waits for the unit in this thread, closing is refused.
    void closeEvent(QCloseEvent* event) override;

private:
    WizardSteps* stack = nullptr;
    NoxExplorer* page = nullptr;
};
