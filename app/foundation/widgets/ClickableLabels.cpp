/*
 * Makes a label act as part of its buddy button: one event filter, shared by the labels below a
 * root, watches mouse releases and clicks the buddy.
 */
#include "foundation/ClickableLabels.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace {

class LabelClicks : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease)
            return false;
        auto* label = static_cast<QLabel*>(watched);
        auto* button = qobject_cast<QAbstractButton*>(label->buddy());
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the label does not count, so dragging off it cancels the click.
        if (button && button->isEnabled() && mouse->button() == Qt::LeftButton
            && label->rect().contains(mouse->position().toPoint()))
            button->click();
        return false;
    }
};

} // namespace

void makeBuddyLabelsClickable(QWidget* root)
{
    // Owned by root. A second call for the same root would add a second filter, and each release
    // would click twice.
    auto* clicks = new LabelClicks(root);
    for (QLabel* label : root->findChildren<QLabel*>())
        if (qobject_cast<QAbstractButton*>(label->buddy())) {
            label->installEventFilter(clicks);
            label->setCursor(Qt::PointingHandCursor);
        }
}
