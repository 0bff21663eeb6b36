// The qualify workflow: one empty page, and the panel of the online colour-data service that the
// main window's service button slides over the page area. Signing in and the listed jobs outlive
// leaving the workflow, since the panel and the operations are never rebuilt.
#pragma once

#include "spot/GHueledgerOperations.h"

#include "wizard/GBaseWizard.h"

class GHueledgerClientWidget;
class QAbstractButton;

class GQualifyWizard : public GBaseWizard {
    Q_OBJECT
public:
    // The page mask: shown in the modes without a unit's or a one-click job.
    static constexpr quint16 JobListMask = 15;

    // Without a main window that offers the page area and the service button it builds nothing.
    explicit GQualifyWizard(QWidget* mainWindow);
    ~GQualifyWizard() override;

    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}
    void resetWizard() override;
    void buildStepList() override;

    GHueledgerClientWidget* panel = nullptr;
    GHueledgerOperations operations;

public slots:
    void OnHLGToggled(bool checked);
    void MainWindowResized();

protected:
    void createSteps(bool keepFirst) override;

private:
    QWidget* stepArea_ = nullptr;
    QAbstractButton* serviceButton_ = nullptr;
};
