// An endless bar that sweeps across its parent's area for waits of unknown length.
#pragma once

#include <QGraphicsView>
#include <QRectF>

class QGraphicsPixmapItem;
class QGraphicsScene;
class QTimer;

class Progress : public QGraphicsView {
    Q_OBJECT
public:
    explicit Progress(QWidget* parent);
    ~Progress() override;

    qreal barX() const;
    int barWidth() const;

public slots:
    void animate();

private:
    QRectF sweep_;
    int movingRight_ = 1;
    QGraphicsScene* scene_;
    QTimer* timer_;
    QGraphicsPixmapItem* bar_;
};
