/*
 * Keeps curves of 41 values in fixed slots and paints them over axes it works out anew from the
 * widget's size at each repaint. Setting a spectrum raises the shared axis maximum and asks for a
 * repaint; clearing or removing one does not. Painting goes from the value axis to the wavelength
 * axis, then the curves and the colour band, as the width of the value labels decides where the
 * plot begins. Slots below the count are drawn, so values set in a higher slot stay unseen.
 */
#include "wizard/DiagramOfSpectra.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstNm = ZUDIRUV_SPECTRUM_FIRST_NM;
constexpr int kStepNm = ZUDIRUV_SPECTRUM_STEP_NM;
constexpr int kIntervals = SpectralDiagram::Values - 1; // 40 steps of 10 nm

// The visible spectrum under the plot, violet to deep red, in seven equal segments.
const QColor kBand[8] = {{255, 0, 255}, {0, 0, 255},   {0, 255, 255}, {0, 255, 0},
                         {255, 255, 0}, {255, 0, 0},   {200, 0, 0},   {76, 0, 0}};

QPen linePen(const QColor& colour, int width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

SpectralDiagram::SpectralDiagram(QWidget* parent)
    : QWidget(parent)
{
    // The parent is used without a check, so it must not be null.
    auto* layout = new QHBoxLayout;
    layout->addWidget(this, 0);
    parent->setLayout(layout);
}

SpectralDiagram::~SpectralDiagram() = default;

void SpectralDiagram::setSpectrum(int slot, const Spectrum& values)
{
    if (slot < 0 || slot >= Slots)
        return;
    curves[slot] = values;
    // The axis grows to the next tenth above the largest value, never shrinks.
    for (double value : values)
        maximum = static_cast<float>(std::max(static_cast<double>(maximum), value));
    maximum = std::max(maximum, 1.0f);
    if (maximum > 1.0f) {
        // Rounds to hundredths, then climbs by 0.01 until the hundredths divide by ten: 1.234
        // becomes 1.23 and ends at about 1.3. A maximum of 1.0 skips this.
        maximum = static_cast<float>(std::floor(static_cast<double>(maximum) * 100.0 + 0.5) / 100.0);
        while (static_cast<int>(maximum * 100.0f) % 10 != 0)
            maximum += 0.01f;
    }
    update();
}

void SpectralDiagram::setSpectrum(int slot, const ZudiruvData& record)
{
    Spectrum values;
    std::copy(std::begin(record.Spectrum), std::end(record.Spectrum), values.begin());
    setSpectrum(slot, values);
}

void SpectralDiagram::addSpectrum(const QColor& colour, const Spectrum& values)
{
    if (count >= Slots)
        return;
    // The new curve takes the slot at the old count: with two curves shown it fills slot 2 and the
    // count becomes 3.
    colours[count] = colour;
    ++count;
    setSpectrum(count - 1, values);
}

void SpectralDiagram::clearSpectra()
{
    count = 0;
    curves = {};
}

void SpectralDiagram::removeSpectrum(int slot)
{
    if (count <= 0 || slot < 0 || slot >= Slots)
        return;
    --count;
    curves[slot] = {};
}

void SpectralDiagram::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int fh = metrics.height();
    const int w3 = metrics.horizontalAdvance(QStringLiteral("000"));
    const int W = width();
    const int H = height();
    const float M = maximum;

    // As many value intervals as fit two font heights each, even, with a step of whole hundredths.
    const int ph = H - 2 * fh - 26;
    // With a font height of 15 and a plot height of 400, 400 / 30 gives 13 intervals, made even as
    // 12. A plot too low for one interval gives 0, which the divisions below guard against.
    int n = fh > 0 ? std::max(0, ph / (2 * fh)) : 0;
    if (n % 2 != 0)
        --n;
    float step = n > 0 ? M / static_cast<float>(n) : 0.0f;
    // Lowers the count until the third decimal of the step, cut off there, is zero. Over a maximum
    // of 1, 8 intervals go from 0.125 through 0.142 and 0.166 to 5 intervals of 0.2.
    while (n > 1 && static_cast<int>(step * 1000.0f) % 10 != 0) {
        --n;
        step = M / static_cast<float>(n);
    }
    QStringList labels;
    int Lw = 0;
    float value = 0.0f;
    for (int i = 0; i <= n; ++i) {
        labels << QString::number(value, 'f', 2);
        Lw = std::max(Lw, metrics.horizontalAdvance(labels.last()));
        value += step;
    }

    // The left margin holds the widest value label and a 5 pixel tick; the right one leaves room
    // for the last wavelength label, which is centred on its tick.
    const QRect plot(Lw + 5, fh, W - (Lw + 5) - 2 - w3, ph);
    const int left = plot.left();
    const int top = plot.top();
    const int right = plot.right();
    const int bottom = plot.bottom();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(plot);
    painter.setBrush(Qt::NoBrush);

    QPen tickPen = linePen(QColor(100, 100, 100), 1);
    const QPen gridPen = linePen(QColor(240, 240, 240), 1);

    for (int i = 0; i <= n; ++i) {
        // QRect::bottom is top + ph - 1, so the highest tick lands on top + 1, just inside the
        // frame. Grid lines are left out there and at the bottom, where the frame already runs.
        const float y = n > 0 ? static_cast<float>(bottom) - static_cast<float>(i) * static_cast<float>(ph - 2) / static_cast<float>(n)
                              : static_cast<float>(bottom);
        const int yi = static_cast<int>(y);
        painter.setPen(tickPen);
        painter.drawLine(left - 5, yi, left - 1, yi);
        if (y > static_cast<float>(top + 1) && y < static_cast<float>(bottom)) {
            painter.setPen(gridPen);
            painter.drawLine(left + 1, yi, right, yi);
        }
        painter.setPen(Qt::black);
        painter.drawText(left - 5 - Lw, yi, labels[i]);
    }

    // Wavelength labels where they do not crowd the previous one; ticks everywhere.
    float lastRight = 0.0f;
    for (int k = 0; k <= kIntervals; ++k) {
        const float x = static_cast<float>(left + 1) + static_cast<float>(k) * static_cast<float>(right - left - 1) / kIntervals;
        const int xi = static_cast<int>(x);
        const float lx = x - static_cast<float>(w3) / 2.0f;
        int tickLength = 2;
        // A label needs 5 pixels of air after the previous one. With ticks 10 pixels apart and
        // labels 24 wide, the next label fits 30 pixels on, which gives 380, 410, 440.
        if (lx >= lastRight + 5.0f) {
            tickPen.setWidth(2);
            tickLength = 4;
            painter.setPen(Qt::black);
            painter.drawText(static_cast<int>(lx), bottom + 1 + fh + 8, QString::number(kFirstNm + k * kStepNm));
            if (x > static_cast<float>(left + 1) && x < static_cast<float>(right)) {
                painter.setPen(gridPen);
                painter.drawLine(xi, top + 1, xi, bottom);
            }
            lastRight = lx + static_cast<float>(w3);
        } else {
            tickPen.setWidth(1);
        }
        painter.setPen(tickPen);
        painter.drawLine(xi, bottom + 1, xi, bottom + 1 + tickLength);
    }

    // Curves: 0 on the line under the frame, the axis maximum just under its top.
    const double stepX = static_cast<double>(static_cast<float>(right - left + 1) / kIntervals);
    for (int c = 0; c < count; ++c) {
        painter.setPen(linePen(colours[c], 2));
        double x = left;
        QPoint previous;
        for (int k = 0; k <= kIntervals; ++k) {
            const double v = curves[c][k];
            // x runs on as a double and is cut to whole pixels for each point, so the cuts do not
            // add up over the 40 steps. The lower bound on y keeps high values inside the frame.
            const QPoint point(std::max(static_cast<int>(x), left),
                               std::max(static_cast<int>(top + ph - v / M * ph), top + 2));
            x += stepX;
            if (k > 0)
                painter.drawLine(previous, point);
            previous = point;
        }
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const int segment = (right - left + 1) / 7;
    // Each segment fades from its own colour to the next one's, so neighbours meet in the same
    // colour; that is why seven segments need eight colours.
    for (int s = 0; s < 7; ++s) {
        const int x = left + s * segment;
        QLinearGradient gradient(x, 0, x + segment, 0);
        gradient.setColorAt(0, kBand[s]);
        gradient.setColorAt(1, kBand[s + 1]);
        painter.fillRect(QRect(x, H - 10, segment, 10), gradient);
    }
}
