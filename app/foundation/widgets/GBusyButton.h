// A push button that can show a small turning wheel at its left edge while the work it started
// runs. Callers disable the button and call wheel->Show(); wheel->Hide() ends the busy display.
#pragma once

#include <QPushButton>

class GSpinningWheel;

class GBusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit GBusyButton(QWidget* parent = nullptr);
    ~GBusyButton() override;

    GSpinningWheel* wheel;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeWheel();
};
