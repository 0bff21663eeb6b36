#include "foundation/GSpinningWheel.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>

GSpinningWheel::GSpinningWheel(const QString& picturePath, QWidget* parent)
    : QGraphicsView(parent)
{
    setFixedSize(16, 16);
    setStyleSheet(QStringLiteral("background: transparent"));
    setFrameShape(QFrame::NoFrame);
    scene_.setSceneRect(-8, -8, 16, 16);
    setScene(&scene_);
    const QPixmap picture = QPixmap(picturePath)
                                .scaledToHeight(16, Qt::FastTransformation)
                                .scaledToWidth(16, Qt::FastTransformation);
    item_ = new QGraphicsPixmapItem(picture);
    item_->setPos(0, 0);
    item_->hide();
    scene_.addItem(item_);
    connect(&timer_, &QTimer::timeout, this, &GSpinningWheel::OnTimer);
}

void GSpinningWheel::Show()
{
    show();
    item_->show();
    timer_.start(83);
}

void GSpinningWheel::Hide()
{
    item_->hide();
    timer_.stop();
    hide();
}

void GSpinningWheel::OnTimer()
{
    const QPointF centre = item_->boundingRect().center();
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(30);
    turn.translate(-centre.x(), -centre.y());
    item_->setTransform(turn, true);
}
