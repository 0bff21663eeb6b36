// The names of the gamut view's axes ("+a*", "-a*", "+b*", "-b*", "L*"), written over the drawing
// beside each axis where it is on view. The places follow the drawing's own projection, so the names
// turn, pan and zoom with the axes; the drawing itself needs no text support.
#pragma once

#include "analyzer/MeshViewState.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>

class AxisLabels : public QWidget {
public:
    struct Label {
        QString text;
        QPointF at; // widget coordinates
    };

    // `viewport` is the drawing's (x, y from the bottom, width, height); `gamutCentre` its centre.
    AxisLabels(QWidget* drawing, const MeshViewState* state, const std::array<int, 4>* viewport,
               const std::array<float, 3>* gamutCentre);

    // The names on view now; none without a mesh.
    QList<Label> labels() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const MeshViewState* state_;
    const std::array<int, 4>* viewport_;
    const std::array<float, 3>* gamutCentre_;
};
