// Plots up to five spectra (380 nm to 780 nm in 10 nm steps) as coloured curves over a value axis
// from 0 to a maximum that only ever grows, with the wavelengths and a band of the visible colours
// below. It draws everything itself and fills the widget it is given as its parent.
#pragma once

#include <QColor>
#include <QWidget>

#include <array>

#include "kandrel/records.h"

class SpectralDiagram : public QWidget {
public:
    static constexpr int Slots = 5;
    static constexpr int Values = ZUDIRUV_SPECTRUM_COUNT; // 380, 390, ..., 780 nm
    using Spectrum = std::array<double, Values>;

    // Becomes the only child of `parent` through a new layout on it; the parent must have none yet.
    explicit SpectralDiagram(QWidget* parent);
    ~SpectralDiagram() override;

    // Copies the 41 values into the slot (0 to 4) and raises the axis; the count and colour stay.
    void setSpectrum(int slot, const Spectrum& values);
    // The spectrum of a patch record.
    void setSpectrum(int slot, const ZudiruvData& record);
    // Shows one more curve in the colour; nothing with five curves shown.
    void addSpectrum(const QColor& colour, const Spectrum& values);
    // No curves, every slot zero; colours and axis stay. The caller repaints.
    void clearSpectra();
    // One curve less, the slot's values zero; the other slots do not move. The caller repaints.
    void removeSpectrum(int slot);
    int spectrumCount() const { return count; }
    float axisMaximum() const { return maximum; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<Spectrum, Slots> curves{};
    std::array<QColor, Slots> colours{};
    int count = 0;
    float maximum = 1.0f;
};
