// Light-box fit: a derivative-free minimisation (NLopt COBYLA) of the L*a*b* difference to the
// colour under the light box plus a roughness penalty, one patch at a time.
#include "control/LightboxFit.h"

#include "colour/ColourTables.h"
#include "object/ZudiruvOperations.h"

#include <nlopt.hpp>

#include <cmath>
#include <cstdio>
#include <memory>

namespace kandrel {

namespace {

// Weighs the roughness sum against the squared colour difference: a single bend of 0.1 adds 30 *
// 0.01 = 0.3.
constexpr double kRoughnessWeight = 30.0;
// The search ends at this count or at the relative tolerance, whichever comes first.
constexpr int kMaxEvaluations = 1000;
constexpr double kRelativeTolerance = 1e-6;

// The L*a*b* curve: a cube root above the threshold, a straight line below it, where the root
// would grow too steep. Both give about 0.2069 at 0.008856, so the search meets no jump there.
double LabF(double t)
{
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 0.13793103448275862;
}

// What NLopt hands back to the objective through its void pointer. Observer and standard are only
// pointed to, so they must outlive the search; target and roughness are held by value.
struct FitData {
    const FitObserver* observer;
    const FitSpectrum* standard;
    Eigen::Vector3d target;
    double roughness;
};

// The signature is NLopt's. The gradient stays untouched because COBYLA does not ask for one; `x`
// must hold kFitBands values.
double LightboxObjective(const std::vector<double>& x, std::vector<double>& /*gradient*/, void* data)
{
    const auto& fit = *static_cast<const FitData*>(data);
    const FitSpectrum candidate = Eigen::Map<const FitSpectrum>(x.data());
    const Eigen::Vector3d lab = FitLab(candidate, *fit.observer, *fit.standard);
    double penalty = 0.0;
    // The doubled element is the first of each triple, as the fit has always weighed it.
    for (int k = 0; k + 2 < kFitBands; ++k) {
        // The values 0.2, 0.3, 0.5 give 0.3 + 0.5 - 0.4 = 0.4 and add 0.16. A steady slope costs
        // something too, 0.2, 0.3, 0.4 giving 0.3; a flat run costs nothing.
        const double d = x[k + 1] + x[k + 2] - 2.0 * x[k];
        penalty += d * d;
    }
    return (lab - fit.target).squaredNorm() + fit.roughness * penalty;
}

FitSpectrum Spectrum41(const ZudiruvData& record)
{
    FitSpectrum s;
    for (int i = 0; i < kFitBands; ++i)
        s[i] = record.Spectrum[i];
    return s;
}

} // namespace

// Sums spectrum, light and observer over the bands and relates them to the same sums for a
// spectrum of 1 in every band, which therefore gives L* 100 and a* and b* 0. The light must have a
// Y sum other than 0, as it is divided by.
Eigen::Vector3d FitLab(const FitSpectrum& spectrum, const FitObserver& observer, const FitSpectrum& illumination)
{
    const double k = 100.0 / observer.col(1).dot(illumination);
    const Eigen::Vector3d white = k * observer.transpose() * illumination;
    const Eigen::Vector3d xyz = k * observer.transpose() * illumination.cwiseProduct(spectrum);
    const double fx = LabF(xyz[0] / white[0]);
    const double fy = LabF(xyz[1] / white[1]);
    const double fz = LabF(xyz[2] / white[2]);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Fits each row by itself. The results start as zeros, and a row whose search throws keeps them,
// with its reason in `errors`; the other rows go on.
LightboxFitResult MinimizeLightbox(const Eigen::MatrixXd& measured, const FitObserver& observer,
                                   const FitSpectrum& lightbox, const FitSpectrum& standard, double roughness)
{
    const Eigen::Index rows = measured.rows();
    LightboxFitResult result{Eigen::MatrixXd::Zero(rows, kFitBands), Eigen::MatrixXd::Zero(rows, 3),
                             Eigen::MatrixXd::Zero(rows, 3), Eigen::VectorXd::Zero(rows),
                             std::vector<std::string>(static_cast<std::size_t>(rows))};
    for (Eigen::Index h = 0; h < rows; ++h) {
        const FitSpectrum m = measured.row(h).transpose();
        // The two lights part here: the target is the measured spectrum under the light box, while
        // the objective views each candidate under the standard light.
        FitData data{&observer, &standard, FitLab(m, observer, lightbox), roughness};
        result.targetLab.row(h) = data.target.transpose();
        // The search starts from the measured spectrum, so a patch that looks alike under both
        // lights begins close to its goal.
        std::vector<double> x(m.data(), m.data() + kFitBands);
        try {
            nlopt::opt optimiser(nlopt::LN_COBYLA, kFitBands);
            optimiser.set_min_objective(LightboxObjective, &data);
            optimiser.set_xtol_rel(kRelativeTolerance);
            optimiser.set_maxeval(kMaxEvaluations);
            double minimum = 0.0;
            // Reaching the evaluation limit is a normal return, not an exception, so the best
            // spectrum found by then is taken as the fit.
            optimiser.optimize(x, minimum);
        } catch (const std::exception& error) {
            result.errors[static_cast<std::size_t>(h)] = std::string("nlopt failed: ") + error.what();
            continue;
        }
        const FitSpectrum fitted = Eigen::Map<const FitSpectrum>(x.data());
        result.spectra.row(h) = fitted.transpose();
        const Eigen::Vector3d lab = FitLab(fitted, observer, standard);
        result.fittedLab.row(h) = lab.transpose();
        // Worked out anew because `minimum` includes the roughness penalty and this is the colour
        // difference alone.
        result.squaredDifference[h] = (lab - data.target).squaredNorm();
    }
    return result;
}

} // namespace kandrel

using namespace kandrel;

// Fits one patch and puts its colour and spectrum into measuring.s_ZudiruvData. The spectra hold
// kFitBands values each, the observer three per band, band after band.
bool CZudiruvOperations::FitLightbox(const double* measured, const double* observer, const double* lightbox,
                                     const double* standard)
{
    const Eigen::MatrixXd row = Eigen::Map<const FitSpectrum>(measured).transpose();
    const LightboxFitResult fit = MinimizeLightbox(row, Eigen::Map<const Eigen::Matrix<double, kFitBands, 3, Eigen::RowMajor>>(observer),
                                                   Eigen::Map<const FitSpectrum>(lightbox),
                                                   Eigen::Map<const FitSpectrum>(standard), kRoughnessWeight);
    if (!fit.errors[0].empty()) {
        // The patch keeps its measured values; the caller reports the failure.
        if (Protocol.DebugMessageHandler)
            Protocol.DebugMessageHandler((fit.errors[0] + "\n").c_str());
        return false;
    }
    measuring.s_ZudiruvData.Lab_L = fit.fittedLab(0, 0);
    measuring.s_ZudiruvData.Lab_a = fit.fittedLab(0, 1);
    measuring.s_ZudiruvData.Lab_b = fit.fittedLab(0, 2);
    for (int i = 0; i < kFitBands; ++i)
        measuring.s_ZudiruvData.Spectrum[i] = fit.spectra(0, i);
    return true;
}

// Replaces every patch of a transmission target by its fit. Returns 0 when there is nothing to fit
// by, or when at least one patch failed; the patches fitted by then keep their new values.
int CZudiruvOperations::CalculateLightbox(ZudiruvTarget* target)
{
    if (!target || target->Transmission_Workflow == 0 || !target->Light_Box_Illumination[0])
        return 0;
    // The light box of this target, not whatever an earlier measurement left in IlluminationData.
    auto lightboxRecord = std::make_unique<ZudiruvData>();
    auto substrateRecord = std::make_unique<ZudiruvData>();
    if (!ReadSpectralCgats(target->Light_Box_Illumination, lightboxRecord.get())
        || !ReadSpectralCgats(target->Substrate_Zudiruv, substrateRecord.get()))
        return 0;
    // The light that reaches the patch: the light box's spectrum times the substrate's, band by
    // band.
    const FitSpectrum lightbox = Spectrum41(*lightboxRecord).cwiseProduct(Spectrum41(*substrateRecord));
    // A light of zeros alone would make FitLab divide by 0.
    if (lightbox.cwiseAbs().maxCoeff() <= 0.0)
        return 0;

    // With any other observer or illuminant the patches go through the loop unchanged and the
    // result is 1.
    const bool supported = (conditions.s_nObserver == 0 || conditions.s_nObserver == 1)
        && (conditions.s_nIlluminant == 0 || conditions.s_nIlluminant == kIlluminantD65 || conditions.s_nIlluminant == kIlluminantD50);
    // Row-major, as FitLightbox reads the bare values in that order.
    Eigen::Matrix<double, kFitBands, 3, Eigen::RowMajor> observer = Eigen::Matrix<double, kFitBands, 3, Eigen::RowMajor>::Zero();
    FitSpectrum standard = FitSpectrum::Zero();
    if (supported) {
        for (int i = 0; i < kFitBands; ++i) {
            for (int c = 0; c < 3; ++c)
                observer(i, c) = kObserverCmf[conditions.s_nObserver][c][i];
            const double s = kIlluminantSpd[conditions.s_nIlluminant][i];
            // Only D50 is rounded to two decimals, so 57.818 would become 57.82.
            standard[i] = conditions.s_nIlluminant == kIlluminantD50 ? std::round(s * 100.0) / 100.0 : s;
        }
    }
    bool allFitted = true;
    const int rows = target->Patches_Y;
    for (int page = 1; page <= target->Number_of_Pages; ++page) {
        for (int row = 0; row < rows; ++row) {
            // Pages count from 1 and rows from 0: with 10 rows a page, page 2, row 3 is entry 13.
            // A row without patches is passed over.
            ZudiruvData* patches = target->Row_Table ? target->Row_Table[(page - 1) * rows + row] : nullptr;
            for (int column = 0; patches && column < target->Patches_X; ++column) {
                // The whole record is copied in and back, so the fields the fit does not set
                // survive, and a failed patch returns with its measured values.
                measuring.s_ZudiruvData = patches[column];
                if (supported) {
                    const FitSpectrum measured = Spectrum41(measuring.s_ZudiruvData);
                    // The call stands before `&& allFitted`; the other way round, the first
                    // failure would keep all later patches from being fitted.
                    allFitted = FitLightbox(measured.data(), observer.data(), lightbox.data(), standard.data()) && allFitted;
                }
                patches[column] = measuring.s_ZudiruvData;
            }
        }
    }
    return allFitted ? 1 : 0;
}
