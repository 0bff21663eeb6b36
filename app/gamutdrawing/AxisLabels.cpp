#include "gamutdrawing/AxisLabels.h"

#include <QMatrix4x4>
#include <QPainter>
#include <QVector3D>

AxisLabels::AxisLabels(QWidget* drawing, const MeshViewState* state, const std::array<int, 4>* viewport,
                       const std::array<float, 3>* gamutCentre)
    : QWidget(drawing)
    , state_(state)
    , viewport_(viewport)
    , gamutCentre_(gamutCentre)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

QList<AxisLabels::Label> AxisLabels::labels() const
{
    QList<Label> out;
    if (!state_->mesh)
        return out;
    // The drawing's projection (its glOrtho) and trackball rotation.
    QMatrix4x4 projection;
    const float zoom = state_->zoom;
    projection.ortho(-2.1f - state_->panX - zoom, 2.1f - state_->panX + zoom, -2.1f - state_->panY - zoom,
                     2.1f - state_->panY + zoom, -3.1f - zoom - state_->clipping, 3.1f);
    const QMatrix4x4 transform = projection * state_->model;
    // The drawing's size: this overlay follows it only once shown. Before its first frame the
    // drawing's viewport is the whole widget.
    const QSize size = parentWidget() ? parentWidget()->size() : this->size();
    std::array<int, 4> v = *viewport_;
    if (v[2] <= 1 || v[3] <= 1)
        v = {0, 0, size.width(), size.height()};
    const auto toWidget = [&](const QVector3D& p) {
        const QVector3D ndc = transform.map(p);
        return QPointF(v[0] + (ndc.x() + 1) / 2 * v[2], size.height() - (v[1] + (ndc.y() + 1) / 2 * v[3]));
    };
    const QRectF inside = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(12, 12, -28, -12);

    const float s = state_->mesh->scale();
    const float c = -(*gamutCentre_)[0] * s;
    struct Axis {
        const char* text;
        QVector3D direction;
        float length;
    };
    const Axis axes[] = {
        {"+a*", {1, 0, 0}, 128 * s}, {"-a*", {-1, 0, 0}, 128 * s}, {"+b*", {0, 1, 0}, 128 * s},
        {"-b*", {0, -1, 0}, 128 * s}, {"L*", {0, 0, 1}, 100 * s - c},
    };
    for (const Axis& axis : axes) {
        // The farthest point of the axis still on view.
        for (int step = 32; step >= 4; --step) {
            const QPointF at = toWidget(QVector3D(0, 0, c) + axis.direction * (axis.length * float(step) / 32));
            if (inside.contains(at)) {
                out.append({QString::fromLatin1(axis.text), at});
                break;
            }
        }
    }
    return out;
}

void AxisLabels::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QColor(40, 40, 40));
    for (const Label& label : labels())
        painter.drawText(label.at + QPointF(4, -4), label.text);
}
