/*
 * Builds a page with a bold heading and the reason text, and blocks the way forward. leaveStep
 * sets accepted from the wizard's last direction, so moving on brings up the reason as a warning
 * while moving back passes silently.
 */
#include "chart/GStepNotAvailable.h"

#include "chart/ChartPageText.h"
#include "foundation/PromptService.h"
#include "wizard/GBaseWizard.h"

#include <QLabel>
#include <QVBoxLayout>

GStepNotAvailable::GStepNotAvailable(const QString& title, const QString& reason, GBaseWizard* wizard)
    : GBaseStep(title, wizard)
    , why(reason)
{
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    heading->setFont(bold);
    heading->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(reason);
    text->setObjectName(QStringLiteral("labelNotAvailable"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    // Stretches of 1 above and 2 below place the text about a third of the way down.
    column->addStretch(1);
    column->addWidget(heading);
    column->addWidget(text);
    column->addStretch(2);
}

void GStepNotAvailable::leaveStep()
{
    // Going back is always possible; going on would pass a step that did not happen.
    accepted = wizard->lastMoveBackward;
    if (!accepted)
        PromptService::warning(this, chartsWizardTitle(), why);
}
