// A 16 x 16 picture that turns while something is busy.
#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimer>

class QGraphicsPixmapItem;

class GSpinningWheel : public QGraphicsView {
    Q_OBJECT
public:
    GSpinningWheel(const QString& picturePath, QWidget* parent);

    bool spinning() const { return timer_.isActive(); }

public slots:
    void Show();
    void Hide();
    void OnTimer();

private:
    QGraphicsScene scene_;
    QTimer timer_;
    QGraphicsPixmapItem* item_;
};
