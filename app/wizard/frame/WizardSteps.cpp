/*
 * Turns a page change into two position animations run side by side, one for the old page and one
 * for the new. A next or previous request becomes an index, which is wrapped at the ends and
 * resolved to a page. The current index stays on the old page until both animations end and the
 * closing slot switches it.
 */
#include "wizard/WizardSteps.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

WizardSteps::WizardSteps(QWidget* parent)
    : QStackedWidget(parent)
{
}

void WizardSteps::setSpeed(int value) { speed = value; }
void WizardSteps::setAnimation(QEasingCurve::Type type) { animationType = type; }
void WizardSteps::setVerticalMode(bool value) { vertical = value; }
void WizardSteps::setWrap(bool value) { wrap = value; }

void WizardSteps::slideInNext()
{
    if (wrap || currentIndex() < count() - 1)
        slideInIdx(currentIndex() + 1);
}

void WizardSteps::slideInPrev()
{
    if (wrap || currentIndex() > 0)
        slideInIdx(currentIndex() - 1);
}

void WizardSteps::slideInIdx(int idx, t_direction direction)
{
    if (count() == 0)
        return;
    if (idx > count() - 1) {
        // Set here because index order would make the step from the last page to the first slide
        // backwards.
        direction = vertical ? TOP2BOTTOM : RIGHT2LEFT;
        idx = idx % count();
    } else if (idx < 0) {
        direction = vertical ? BOTTOM2TOP : LEFT2RIGHT;
        // In C++ -1 % 3 is -1, so the count is added: -1 with three pages gives 2, the last.
        idx = ((idx % count()) + count()) % count();
    }
    slideInWgt(widget(idx), direction);
}

void WizardSteps::slideInWgt(QWidget* incoming, t_direction direction)
{
    if (running)
        return;
    running = true;
    now = currentIndex();
    next = indexOf(incoming);
    if (now == next) {
        running = false;
        return;
    }
    if (direction == AUTOMATIC) {
        if (now < next)
            direction = vertical ? TOP2BOTTOM : RIGHT2LEFT;
        else
            direction = vertical ? BOTTOM2TOP : LEFT2RIGHT;
    }
    const int w = frameRect().width();
    const int h = frameRect().height();
    incoming->setGeometry(0, 0, w, h);
    // For a width of 800, RIGHT2LEFT gives (-800, 0): the new page starts at x = 800 and ends at
    // 0, while the old one moves 800 to the left.
    QPoint offset;
    switch (direction) {
    case LEFT2RIGHT: offset = QPoint(w, 0); break;
    case RIGHT2LEFT: offset = QPoint(-w, 0); break;
    case TOP2BOTTOM: offset = QPoint(0, h); break;
    default: offset = QPoint(0, -h); break;
    }
    QWidget* outgoing = widget(now);
    const QPoint pnext = incoming->pos();
    pnow = outgoing->pos();
    incoming->move(pnext - offset);
    incoming->show();
    incoming->raise();

    auto* out = new QPropertyAnimation(outgoing, "pos");
    out->setDuration(speed);
    out->setEasingCurve(animationType);
    out->setStartValue(pnow);
    out->setEndValue(pnow + offset);
    auto* in = new QPropertyAnimation(incoming, "pos");
    in->setDuration(speed);
    in->setEasingCurve(animationType);
    in->setStartValue(pnext - offset);
    in->setEndValue(pnext);
    auto* group = new QParallelAnimationGroup;
    group->addAnimation(out);
    group->addAnimation(in);
    connect(group, &QParallelAnimationGroup::finished, this, &WizardSteps::animationDoneSlot);
    slide = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void WizardSteps::finishSlide()
{
    // Reaching the total duration stops the group, which emits finished and so runs
    // animationDoneSlot before this returns.
    if (running && slide)
        slide->setCurrentTime(slide->totalDuration());
}

void WizardSteps::animationDoneSlot()
{
    setCurrentIndex(next);
    if (QWidget* old = widget(now)) {
        old->hide();
        old->move(pnow);
    }
    // Cleared before the signal, so that a connected slot can start the next slide.
    running = false;
    emit animationFinished();
}
