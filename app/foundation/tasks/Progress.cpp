/*
 * Sweeps a soft blue bar back and forth across the area of its parent widget, which must not be
 * null. The constructor draws the bar once into a pixmap and puts it in a scene; a 30 ms timer
 * then moves that item. The parent's geometry is read only at construction, so a later resize does
 * not change the sweep.
 */
#include "foundation/Progress.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimer>

namespace {

QPixmap barPicture(const QRectF& sweep)
{
    // A fifth of the sweep, rounded down: a parent 500 wide gives a bar of 100.
    QPixmap picture(static_cast<int>(sweep.width() / 5), static_cast<int>(sweep.height()));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    QRadialGradient gradient(30, 30, 2 * sweep.height());
    gradient.setColorAt(0, QColor(58, 152, 242));
    gradient.setColorAt(0.2, QColor(58, 152, 242));
    gradient.setColorAt(1, Qt::transparent);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, picture.width(), static_cast<int>(sweep.height() - 4)), 5, 5, Qt::AbsoluteSize);
    return picture;
}

} // namespace

Progress::Progress(QWidget* parent)
    : QGraphicsView(parent)
    , sweep_(parent->geometry())
    , scene_(new QGraphicsScene)
{
    scene_->setSceneRect(sweep_);
    setScene(scene_);
    bar_ = scene_->addPixmap(barPicture(sweep_));
    bar_->setZValue(2);
    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &Progress::animate);
    timer_->setInterval(30);
    timer_->start();
    setRenderHint(QPainter::Antialiasing);
    setFrameShape(QFrame::NoFrame);
    // The view covers its parent's area, where the bar sweeps.
    setGeometry(0, 0, parent->width(), parent->height());
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}

Progress::~Progress()
{
    timer_->stop();
    delete timer_;
    // The view does not own its scene, so it is detached and then deleted here, the bar item with
    // it.
    setScene(nullptr);
    delete scene_;
}

qreal Progress::barX() const
{
    return bar_->x();
}

int Progress::barWidth() const
{
    return static_cast<int>(bar_->boundingRect().width());
}

void Progress::animate()
{
    qreal x = movingRight_ ? bar_->x() + 10 : bar_->x() - 10;
    // Past an end the step is undone and the direction flips, so the bar rests for one tick:
    // sweeping from 0 to 500, 510 goes back to 500, and the next tick gives 490.
    if (movingRight_ && x > sweep_.x() + sweep_.width()) {
        movingRight_ = 0;
        x -= 10;
    }
    if (!movingRight_ && x < sweep_.x() - bar_->boundingRect().width()) {
        movingRight_ = 1;
        x += 10;
    }
    bar_->setPos(x, sweep_.y());
    scene_->update();
}
