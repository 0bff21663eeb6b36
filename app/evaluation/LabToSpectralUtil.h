// Believable colours for patches printed with more than the four process inks: each colorant's
// Lab colour becomes a reflectance spectrum looked up in the stored multicolour data set, and the
// colour of any mix of tone values is predicted by combining the spectra over the paper.
#pragma once

#include "evaluationcore/ReferenceFile.h"

#include <QObject>

#include <array>
#include <memory>
#include <vector>

class LabToSpectralUtil : public QObject, public ChannelMixer {
    Q_OBJECT

public:
    using Spectrum = std::array<double, ReferenceFileSet::SpectrumSize>;

    LabToSpectralUtil() = default;

    // Loads the data set (the data folder's "MulticolorReference.txt") and estimates a spectrum for
    // each colorant; a data set that cannot be loaded is reported, leaves no spectra and gives false.
    bool estimateSpectra(const std::vector<LabValue>& labs);
    // The same with a data set already loaded (the estimator takes it over).
    void estimateSpectra(const std::vector<LabValue>& labs, std::unique_ptr<ReferenceFile> dataSet);

    LabValue mixChannels(const std::vector<int>& toneValues) const override;

    // X, Y, Z with Y = 1 for a perfect white, under the estimator's near-D50 weights.
    static std::array<double, 3> spectrumToXyz(const Spectrum& reflectance);
    static double deltaE2000(const LabValue& a, const LabValue& b);
    // Degrees from 0 up to 360.
    static double hueAngle(double a, double b);

    const std::vector<Spectrum>& spectra() const { return estimated; }
    const Spectrum& paperSpectrum() const { return paper; }

private:
    void findPaperSpectrum();

    std::unique_ptr<ReferenceFile> reference;
    std::vector<LabValue> labValues;
    std::vector<Spectrum> estimated;
    Spectrum paper{};
};
