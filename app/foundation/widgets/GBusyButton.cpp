#include "foundation/GBusyButton.h"

#include "foundation/GSpinningWheel.h"

#include <QResizeEvent>

namespace {
constexpr int WheelSize = 16;
}

GBusyButton::GBusyButton(QWidget* parent)
    : QPushButton(parent)
    , wheel(new GSpinningWheel(QStringLiteral(":/General/Images/wheel-03.png"), this))
{
    wheel->hide();
    placeWheel();
}

GBusyButton::~GBusyButton() = default;

void GBusyButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    placeWheel();
}

// Centred vertically and as far from the left edge as from the top.
void GBusyButton::placeWheel()
{
    const int margin = (height() - WheelSize) / 2;
    wheel->move(margin, margin);
}
