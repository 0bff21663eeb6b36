// The light-box fit of the transmission workflow: for a measured spectrum, the spectrum whose
// colour under the standard illuminant equals the measured colour under the light box.
#pragma once

#include <Eigen/Dense>

#include <string>
#include <vector>

namespace kandrel {

inline constexpr int kFitBands = 41; // 380 to 780 nm in 10 nm steps

using FitSpectrum = Eigen::Matrix<double, kFitBands, 1>;
using FitObserver = Eigen::Matrix<double, kFitBands, 3>;

struct LightboxFitResult {
    Eigen::MatrixXd spectra;   // rows x 41, zero where a fit failed
    Eigen::MatrixXd targetLab; // rows x 3
    Eigen::MatrixXd fittedLab; // rows x 3
    Eigen::VectorXd squaredDifference;
    std::vector<std::string> errors; // empty text: the row was fitted
};

// L*a*b* of `spectrum` under `illumination`, relative to the white under it.
Eigen::Vector3d FitLab(const FitSpectrum& spectrum, const FitObserver& observer, const FitSpectrum& illumination);

LightboxFitResult MinimizeLightbox(const Eigen::MatrixXd& measured, const FitObserver& observer,
                                   const FitSpectrum& lightbox, const FitSpectrum& standard, double roughness);

} // namespace kandrel
