#include "evaluation/LabToSpectralUtil.h"

#include "evaluation/EvaluationColourTransforms.h"

#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"

#include "evaluationcore/ColourDifference.h"
#include "evaluationcore/SpectralColorimetry.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr int N = ReferenceFileSet::SpectrumSize;
static_assert(N == SpectralColorimetry::Bands);

LabToSpectralUtil::Spectrum spectrumOf(const ReferenceFileSet& row)
{
    LabToSpectralUtil::Spectrum s{};
    std::copy_n(row.spectrum(), N, s.begin());
    return s;
}

} // namespace

bool LabToSpectralUtil::estimateSpectra(const std::vector<LabValue>& labs)
{
    EvaluationColourTransforms::install();
    auto dataSet = std::make_unique<ReferenceFile>();
    const QString path = Utils::GetDataFolder() + QLatin1Char('/') + Constants::MulticolorReferenceFile;
    if (!dataSet->load(QFile::encodeName(path).toStdString())) {
        reference = std::move(dataSet);
        PromptService::Message box{PromptService::Kind::Warning, nullptr, QStringLiteral("Quenvari Tessora"),
            tr("Unable to load the ") + Constants::MulticolorReferenceFile + tr(" file"), QMessageBox::Ok, QMessageBox::Ok};
        // The estimate only colours the patches shown: measuring goes on without it.
        box.runNote = tr("The multicolour data set %1 could not be loaded: the chart's patches of more than four inks "
                         "are shown without the colours estimated from it. The measurement is not affected.")
                          .arg(path);
        PromptService::ask(box);
        return false;
    }
    estimateSpectra(labs, std::move(dataSet));
    return true;
}

void LabToSpectralUtil::estimateSpectra(const std::vector<LabValue>& labs, std::unique_ptr<ReferenceFile> dataSet)
{
    reference = std::move(dataSet);
    if (!reference)
        return;
    for (const LabValue& lab : labs) {
        std::vector<double> distances;
        for (const auto& row : reference->sets)
            distances.push_back(deltaE2000(lab, {row->labL, row->labA, row->labB}));
        Spectrum estimate{};
        const auto exact = std::find_if(distances.begin(), distances.end(), [](double d) { return d < 0.001; });
        const auto nearest = std::min_element(distances.begin(), distances.end());
        if (exact != distances.end()) {
            estimate = spectrumOf(*reference->sets[static_cast<std::size_t>(exact - distances.begin())]);
        } else if (nearest != distances.end() && *nearest < 10) {
            // Inverse-distance mean of every row within 10.
            double weights = 0;
            for (std::size_t j = 0; j < distances.size(); ++j) {
                if (distances[j] > 10)
                    continue;
                const Spectrum s = spectrumOf(*reference->sets[j]);
                for (int k = 0; k < N; ++k)
                    estimate[static_cast<std::size_t>(k)] += s[static_cast<std::size_t>(k)] / distances[j];
                weights += 1 / distances[j];
            }
            for (double& v : estimate)
                v /= weights;
        } else if (nearest != distances.end()) {
            estimate = spectrumOf(*reference->sets[static_cast<std::size_t>(nearest - distances.begin())]);
        }
        labValues.push_back(lab);
        estimated.push_back(estimate);
    }
    findPaperSpectrum();
}

void LabToSpectralUtil::findPaperSpectrum()
{
    // With no paper row the paper stays all zero, and mixes come out as a perfect white.
    const ReferenceFileSet* paperRow = nullptr;
    if (reference->hasCmyk) {
        for (const auto& row : reference->sets)
            if (std::fabs(row->cyan) < 0.001 && std::fabs(row->magenta) < 0.001 && std::fabs(row->yellow) < 0.001
                && std::fabs(row->black) < 0.001) {
                paperRow = row.get();
                break;
            }
    } else if (reference->hasLab) {
        double highest = 0;
        for (const auto& row : reference->sets)
            if (row->labL > highest) {
                highest = row->labL;
                paperRow = row.get();
            }
    }
    if (paperRow)
        paper = spectrumOf(*paperRow);
}

LabValue LabToSpectralUtil::mixChannels(const std::vector<int>& toneValues) const
{
    Spectrum mix;
    mix.fill(1.0);
    for (std::size_t i = 0; i < estimated.size() && i < toneValues.size(); ++i) {
        const double c = toneValues[i] / 100.0;
        for (int k = 0; k < N; ++k) {
            const double p = paper[static_cast<std::size_t>(k)];
            if (p != 0)
                mix[static_cast<std::size_t>(k)] *= (p + c * (estimated[i][static_cast<std::size_t>(k)] - p)) / p;
        }
    }
    return SpectralColorimetry::xyzToLab(spectrumToXyz(mix));
}

std::array<double, 3> LabToSpectralUtil::spectrumToXyz(const Spectrum& r)
{
    return SpectralColorimetry::spectrumToXyz(r);
}

double LabToSpectralUtil::deltaE2000(const LabValue& a, const LabValue& b)
{
    return colourDifference(vltcore::DeltaE2000, a, b);
}

double LabToSpectralUtil::hueAngle(double a, double b)
{
    if (b == 0)
        return a >= 0 ? 0 : 180;
    if (a == 0)
        return b > 0 ? 90 : 270;
    const double degrees = std::atan(b / a) * 180 / std::numbers::pi;
    return a < 0 ? degrees + 180 : (b < 0 ? degrees + 360 : degrees);
}
