// A main window with the wizard services, and a wizard of six dummy pages for the navigation tests.
#pragma once

#include "foundation/PromptService.h"
#include "wizard/GBaseStep.h"
#include "wizard/GBaseWizard.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardSteps.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

// Stands in for the application window so that wizard navigation can run in a test without the
// real program. The window hands its own widgets and plain public fields to the wizard through
// WizardHost, and records the calls that come back as flags, counters and lists a test can read.
// SixPageWizard fills itself with dummy pages on construction; showOnWindow then puts a wizard on
// the window's stack and activates it. Each dummy page counts its entries and exits, and its
// public fields decide whether leaving it is accepted.
class TestMainWindow : public QWidget, public WizardHost {
    Q_OBJECT

public:
    TestMainWindow()
    {
        // The layout is installed on the window, so widgets added to it, or to the button row once
        // that is nested in it, become the window's children and are deleted with it.
        auto* column = new QVBoxLayout(this);
        column->addWidget(label = new QLabel);
        column->addWidget(list = new QListWidget);
        list->setFlow(QListView::LeftToRight);
        list->setMaximumHeight(40);
        column->addWidget(stack = new QStackedWidget, 1);
        auto* row = new QHBoxLayout;
        row->addWidget(home = new QPushButton(QStringLiteral("Home")));
        row->addWidget(previous = new QPushButton(QStringLiteral("Previous")));
        row->addWidget(next = new QPushButton(QStringLiteral("Next")));
        row->addWidget(qr = new QPushButton(QStringLiteral("QR")));
        column->addLayout(row);
        for (int i = 0; i < 4; ++i)
            actions.append(new QAction(this));
        resize(640, 420);
    }

    QAbstractButton* nextButton() const override { return next; }
    QAbstractButton* previousButton() const override { return previous; }
    QAbstractButton* homeButton() const override { return home; }
    QAbstractButton* qrCodeButton() const override { return qr; }
    QListWidget* stepIconList() const override { return list; }
    QLabel* wizardNameLabel() const override { return label; }
    QStackedWidget* pageStack() const override { return stack; }
    QList<QAction*> deviceDebuggingActions() const override { return actions; }
    // Read afresh at each call: assigning the field directly changes the mode silently, while
    // setEasy also emits a signal.
    bool easyMode() const override { return easy; }
    bool commandLineRun() const override { return commandLine; }
    WizardInstrument connectedInstrument() const override { return instrument; }
    void setWizardButtonsEnabled(bool on) override { workflowButtonsEnabled = on; }
    void toolsSelected() override { ++toolsShown; }
    void spectralUnitDetached() override {}
    // Nothing quits here, so a test can carry on and inspect the result. Both lists grow together:
    // entry i of outputLines belongs to entry i of exitCodes.
    void endProgram(int exitCode, const QByteArray& outputLine) override
    {
        exitCodes.push_back(exitCode);
        outputLines.push_back(outputLine);
    }
    void settleProgramEnd(int exitCode) override { settledCodes.push_back(exitCode); }
    QObject* signalSource() override { return this; }
    // The cast is needed because a const method has to return a non-const pointer to this same
    // window.
    QWidget* hostWidget() const override { return const_cast<TestMainWindow*>(this); }

    void setEasy(bool on)
    {
        easy = on;
        emit advancedModeSelected(on);
    }

    QLabel* label;
    QListWidget* list;
    QStackedWidget* stack;
    QPushButton *home, *previous, *next, *qr;
    QList<QAction*> actions;
    bool easy = false;
    bool commandLine = false;
    WizardInstrument instrument;
    bool workflowButtonsEnabled = true;
    int toolsShown = 0;
    std::vector<int> exitCodes;
    std::vector<QByteArray> outputLines;
    std::vector<int> settledCodes;

signals:
    void advancedModeSelected(bool);
    void instrumentConnectionEnd(bool);
};

// `wizard` shown on the window's page stack on its first page, sliding quickly.
inline void showOnWindow(TestMainWindow& window, GBaseWizard* wizard)
{
    // Replaces any speed set earlier, such as the 20 from SixPageWizard's constructor.
    wizard->steps->setSpeed(10);
    // The stack takes ownership of the wizard here, so the caller must not leave it to a second
    // owner.
    window.stack->addWidget(wizard);
    window.stack->setCurrentWidget(wizard);
    window.show();
    wizard->buildStepList();
    wizard->setActive(true);
}

class DummyStep : public GBaseStep {
public:
    DummyStep(const QString& title, GBaseWizard* wizard)
        : GBaseStep(title, wizard)
    {
        auto* layout = new QVBoxLayout(this);
        auto* caption = new QLabel(title);
        caption->setAlignment(Qt::AlignCenter);
        layout->addWidget(caption);
    }
    void enterStep() override { ++entered; }
    // Returns nothing, so the answer is left in `accepted`. Every attempt raises `left`, refused
    // ones too: one refusal followed by one success gives 2.
    void leaveStep() override
    {
        ++left;
        if (refuse && !refusal.isEmpty())
            PromptService::warning(nullptr, title, refusal);
        // This method never clears the busy flag; a test that sets worksOn has to end the work
        // itself.
        if (refuse && worksOn)
            wizard->stepBusy = true;
        accepted = !refuse;
    }
    bool isFinalStep() const override { return final; }

    int entered = 0;
    int left = 0;
    bool refuse = false;
    // Told in a box when the page refuses; empty: it refuses without a word.
    QString refusal;
    // Refuses while it goes on working, busy, as a page that moves on by itself when done.
    bool worksOn = false;
    // Makes an ordinary page final at run time; FinalDummyStep ignores it and always answers true.
    bool final = false;
};

class FinalDummyStep : public DummyStep {
public:
    using DummyStep::DummyStep;
    StepKind stepKind() const override { return StepKind::Finalize; }
    bool isFinalStep() const override { return true; }
};

// Pages 0 to 5; pages 3 and 4 are shown only in advanced mode, page 5 is the final page.
class SixPageWizard : public GBaseWizard {
    Q_OBJECT

public:
    explicit SixPageWizard(QWidget* mainWindow)
        : GBaseWizard(mainWindow, QStringLiteral("Dummy wizard"))
    {
        // During construction the virtual call reaches this class's createSteps, not an override
        // in a further subclass.
        createSteps(false);
        steps->setSpeed(20);
    }

    // The unchecked cast holds because createSteps adds only DummyStep pages or ones derived from
    // it; keep to that when adding pages.
    DummyStep* page(int i) const { return static_cast<DummyStep*>(stepAt(i)); }
    void dispatchGEvent(GEvent, QObject*) override {}
    void keyPressed(int, bool) override {}

    int rebuilt = 0;

protected:
    void createSteps(bool keepFirst) override
    {
        // Both flags are combined so that advanced mode shows these pages whether or not a job is
        // chosen.
        const quint16 advanced = AdvancedJob | AdvancedNoJob;
        // With keepFirst the existing "Jobs" page stays and only the five after it are added, so
        // the old ones must be gone by then or they would appear twice. `rebuilt` counts these
        // calls, not the first build.
        if (!keepFirst)
            addStep(new DummyStep(QStringLiteral("Jobs"), this), AllModes);
        else
            ++rebuilt;
        addStep(new DummyStep(QStringLiteral("Template"), this), AllModes);
        addStep(new DummyStep(QStringLiteral("Settings"), this), AllModes);
        addStep(new DummyStep(QStringLiteral("Chart"), this), advanced);
        addStep(new DummyStep(QStringLiteral("Position"), this), advanced);
        addStep(new FinalDummyStep(QStringLiteral("Finalize"), this), AllModes);
    }
};
