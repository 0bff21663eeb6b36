// Lab-to-spectral estimation: exact, weighted and nearest look-ups in the multicolour data set, the
// mix over the paper, and the colour maths it rests on.
#include "TestHome.h"

#include "evaluation/EvaluationColourTransforms.h"
#include "evaluation/LabToSpectralUtil.h"

#include "foundation/ColourTransforms.h"

#include "foundation/PromptService.h"

#include <cmath>

namespace {

using Spectrum = LabToSpectralUtil::Spectrum;

Spectrum flat(double v)
{
    Spectrum s;
    s.fill(v);
    return s;
}

// A CMYK data set; the first row is the paper.
std::unique_ptr<ReferenceFile> dataSet(const std::vector<std::pair<LabValue, Spectrum>>& rows)
{
    auto set = std::make_unique<ReferenceFile>();
    set->hasLab = set->hasCmyk = true;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        auto row = std::make_unique<ReferenceFileSet>(set.get());
        row->cyan = row->magenta = row->yellow = 0;
        row->black = k == 0 ? 0 : 10.0 * k;
        row->labL = rows[k].first[0];
        row->labA = rows[k].first[1];
        row->labB = rows[k].first[2];
        row->setSpectrum(rows[k].second.data());
        set->sets.push_back(std::move(row));
    }
    return set;
}

} // namespace

TEST(LabToSpectral, ExactWeightedAndNearestRows)
{
    const LabValue paperLab{95, 0, 0}, near1{60, 10, 10}, near2{52, 10, 10}, far{20, 0, 0};
    const LabValue probe{56, 10, 10};
    LabToSpectralUtil util;
    util.estimateSpectra({near1, probe, {95, 40, -60}},
        dataSet({{paperLab, flat(0.9)}, {near1, flat(0.5)}, {near2, flat(0.3)}, {far, flat(0.05)}}));
    ASSERT_EQ(util.spectra().size(), 3u);
    EXPECT_DOUBLE_EQ(util.spectra()[0][7], 0.5); // exact match
    const double d1 = LabToSpectralUtil::deltaE2000(probe, near1), d2 = LabToSpectralUtil::deltaE2000(probe, near2);
    ASSERT_LT(d1, 10);
    ASSERT_LT(d2, 10);
    EXPECT_NEAR(util.spectra()[1][20], (0.5 / d1 + 0.3 / d2) / (1 / d1 + 1 / d2), 1e-12);
    // Nothing within 10: the nearest row's spectrum unchanged (the paper here).
    EXPECT_DOUBLE_EQ(util.spectra()[2][3], 0.9);
    EXPECT_DOUBLE_EQ(util.paperSpectrum()[0], 0.9);
}

TEST(LabToSpectral, MixesAreRelativeToThePaper)
{
    LabToSpectralUtil util;
    Spectrum red = flat(0.05);
    for (int k = 25; k < 41; ++k)
        red[static_cast<std::size_t>(k)] = 0.9;
    util.estimateSpectra({{50, 60, 40}, {70, -80, 10}}, dataSet({{{95, 0, 0}, flat(0.9)}, {{50, 60, 40}, red}}));
    const LabValue white = util.mixChannels({0, 0});
    EXPECT_NEAR(white[0], 100, 1e-6);
    EXPECT_NEAR(white[1], -0.04, 0.01);
    EXPECT_NEAR(white[2], 0.07, 0.01);
    // The red channel alone at 100 % is its spectrum divided by the paper's.
    Spectrum relative;
    for (std::size_t k = 0; k < relative.size(); ++k)
        relative[k] = red[k] / 0.9;
    const auto xyz = LabToSpectralUtil::spectrumToXyz(relative);
    const LabValue full = util.mixChannels({100});
    EXPECT_NEAR(full[0], 116 * std::cbrt(xyz[1]) - 16, 1e-9);
    EXPECT_GT(full[1], 30);
    // Extra tone values are ignored.
    EXPECT_EQ(util.mixChannels({100, 0, 50}), util.mixChannels({100, 0}));
}

TEST(LabToSpectral, ColourMathEdges)
{
    EXPECT_DOUBLE_EQ(LabToSpectralUtil::hueAngle(0, 0), 0);
    EXPECT_DOUBLE_EQ(LabToSpectralUtil::hueAngle(-1, 0), 180);
    EXPECT_DOUBLE_EQ(LabToSpectralUtil::hueAngle(0, 2), 90);
    EXPECT_DOUBLE_EQ(LabToSpectralUtil::hueAngle(0, -2), 270);
    EXPECT_NEAR(LabToSpectralUtil::hueAngle(1, -1), 315, 1e-12);
    EXPECT_NEAR(LabToSpectralUtil::hueAngle(-1, -1), 225, 1e-12);
    EXPECT_NEAR(LabToSpectralUtil::deltaE2000({50, 2.6772, -79.7751}, {50, 0, -82.7485}), 2.0425, 1e-4);
    // a* is limited to 127 and -128.
    LabToSpectralUtil red, green;
    Spectrum deep = flat(0.0001), leaf = flat(0.0001);
    for (int k = 26; k < 31; ++k) // a band brighter than the paper between 640 and 680 nm
        deep[static_cast<std::size_t>(k)] = 10;
    for (int k = 13; k < 15; ++k)
        leaf[static_cast<std::size_t>(k)] = 1;
    red.estimateSpectra({{1, 1, 1}}, dataSet({{{95, 0, 0}, flat(1)}, {{1, 1, 1}, deep}}));
    green.estimateSpectra({{1, 1, 1}}, dataSet({{{95, 0, 0}, flat(1)}, {{1, 1, 1}, leaf}}));
    EXPECT_DOUBLE_EQ(red.mixChannels({100})[1], 127);
    EXPECT_DOUBLE_EQ(green.mixChannels({100})[1], -128);
}

class LabToSpectralDataSet : public TestHome {};

TEST_F(LabToSpectralDataSet, MissingDataSetIsReportedAndMixesGiveWhite)
{
    QStringList shown, notes;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        shown << m.title + "|" + m.text;
        notes << m.runNote;
        return QMessageBox::Ok;
    });
    LabToSpectralUtil util;
    EXPECT_FALSE(util.estimateSpectra({{50, 0, 0}}));
    PromptService::setAnswerer({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], "Quenvari Tessora|Unable to load the MulticolorReference.txt file");
    // Only the cells shown need the data set: a run without anybody at the screen notes it and goes on.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].contains(baseFolder() + "/MulticolorReference.txt could not be loaded")) << notes[0].toStdString();
    EXPECT_TRUE(util.spectra().empty());
    EXPECT_NEAR(util.mixChannels({100})[0], 100, 1e-6);
}

// Attached to a reference, the estimator gives the display colour of a channel mix.
TEST_F(LabToSpectralDataSet, AttachedEstimatorColoursChannelMixes)
{
    ColourTransforms::createColorTransforms();
    ReferenceFile reference;
    EXPECT_FALSE(EvaluationColourTransforms::colorFromChannelValues(reference, {100}));
    auto util = std::make_unique<LabToSpectralUtil>();
    util->estimateSpectra({{50, 60, 40}}, dataSet({{{95, 0, 0}, flat(0.9)}, {{50, 60, 40}, flat(0.2)}}));
    reference.spectralUtil = std::move(util);
    const auto white = EvaluationColourTransforms::colorFromChannelValues(reference, {0});
    ASSERT_TRUE(white);
    EXPECT_GE(white->red(), 250);
    EXPECT_GE(white->green(), 250);
    const auto grey = EvaluationColourTransforms::colorFromChannelValues(reference, {100});
    ASSERT_TRUE(grey);
    EXPECT_LT(grey->green(), 200);
    EXPECT_EQ(grey->alpha(), 255);
    ColourTransforms::releaseColorTransforms();
}
