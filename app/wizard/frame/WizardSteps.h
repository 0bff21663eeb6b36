// A page stack that changes its page by sliding the old page out and the new one in, and says
// when the slide has ended. A request while a slide runs is dropped.
#pragma once

#include <QEasingCurve>
#include <QPoint>
#include <QPointer>
#include <QStackedWidget>

class QParallelAnimationGroup;

class WizardSteps : public QStackedWidget {
    Q_OBJECT

public:
    // 0 enters from the left, 1 from the right, 2 from above, 3 from below, 4 by index order.
    enum t_direction { LEFT2RIGHT, RIGHT2LEFT, TOP2BOTTOM, BOTTOM2TOP, AUTOMATIC };

    explicit WizardSteps(QWidget* parent = nullptr);

    bool isSliding() const { return running; }
    // Ends a running slide at once, as if its time were up; a page may then be removed safely.
    void finishSlide();
    int speedMs() const { return speed; }

signals:
    void animationFinished();

public slots:
    void setSpeed(int speed);
    void setAnimation(QEasingCurve::Type animationType);
    void setVerticalMode(bool vertical = true);
    void setWrap(bool wrap);
    void slideInNext();
    void slideInPrev();
    void slideInIdx(int idx, WizardSteps::t_direction direction = AUTOMATIC);

protected slots:
    void animationDoneSlot();

private:
    void slideInWgt(QWidget* widget, t_direction direction);

    int speed = 500;
    QEasingCurve::Type animationType = QEasingCurve::OutQuad;
    bool vertical = false;
    int now = 0;
    int next = 0;
    bool wrap = false;
    QPoint pnow;
    bool running = false;
    QPointer<QParallelAnimationGroup> slide;
};
