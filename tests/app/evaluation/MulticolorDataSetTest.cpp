// The shipped multicolour data set, as a start lays it into the data folder: its paper row, each
// row's Lab being that of its own spectrum (so a row's Lab looked up gives exactly that spectrum),
// and the estimate it gives for the colorants printers use: the Lab of the spectrum estimated for a
// colorant lies close to the colorant's, and mixes of the estimated spectra overprint as inks do.
#include "TestHome.h"

#include "evaluation/LabToSpectralUtil.h"

#include "evaluationcore/SpectralColorimetry.h"
#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "foundation/ShippedFiles.h"
#include "foundation/Utils.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

using Spectrum = LabToSpectralUtil::Spectrum;

LabValue labOf(const Spectrum& s)
{
    return SpectralColorimetry::xyzToLab(LabToSpectralUtil::spectrumToXyz(s));
}

Spectrum spectrumOf(const ReferenceFileSet& row)
{
    Spectrum s{};
    std::copy_n(row.spectrum(), s.size(), s.begin());
    return s;
}

double hue(const LabValue& lab)
{
    return LabToSpectralUtil::hueAngle(lab[1], lab[2]);
}

// Solids as printed on a white coated paper (D50, 2°): the process inks of offset printing, the
// orange, green and violet of seven-colour printing, and spot colours of every hue and strength.
struct Colorant {
    const char* name;
    LabValue lab;
};
const Colorant Colorants[] = {
    {"process cyan", {56, -37, -50}},
    {"process magenta", {48, 75, -4}},
    {"process yellow", {89, -4, 93}},
    {"process black", {16, 0, 0}},
    {"orange", {64, 58, 82}},
    {"green", {54, -70, 30}},
    {"violet", {30, 48, -58}},
    {"warm red", {53, 72, 50}},
    {"reflex blue", {26, 25, -64}},
    {"rubine", {47, 72, -18}},
    {"purple", {35, 55, -35}},
    {"navy", {22, 5, -35}},
    {"teal", {50, -45, -10}},
    {"brown", {35, 20, 30}},
    {"gold", {75, 10, 75}},
    {"lemon yellow", {92, -20, 90}},
    {"light cyan", {75, -25, -30}},
    {"pink", {60, 70, -20}},
    {"lime", {80, -45, 70}},
};

class MulticolorDataSet : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // As a start lays the shipped data set into the data folder.
        path = Utils::GetDataFolder() + QLatin1Char('/') + Constants::MulticolorReferenceFile;
        ASSERT_EQ(installMissingFiles(QStringLiteral(":/MulticolorData/"), Utils::GetDataFolder()), QStringList{path});
        // No box may show: the data set loads.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            boxes << m.text;
            return QMessageBox::Ok;
        });
    }
    void TearDown() override { PromptService::setAnswerer({}); }

    std::unique_ptr<ReferenceFile> loaded() const
    {
        auto set = std::make_unique<ReferenceFile>();
        return set->load(QFile::encodeName(path).toStdString()) ? std::move(set) : nullptr;
    }

    QString path;
    QStringList boxes;
};

} // namespace

TEST_F(MulticolorDataSet, ThePaperLeadsAndEveryRowsLabIsItsSpectrums)
{
    const auto set = loaded();
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->hasLab);
    EXPECT_FALSE(set->hasCmyk);
    EXPECT_EQ(set->extraChannelCount, 0);
    ASSERT_GT(set->sets.size(), 1000u);
    const ReferenceFileSet& paper = *set->sets.front();
    EXPECT_EQ(paper.sampleName, "Paper");
    // A coated white paper.
    EXPECT_GT(paper.labL, 94);
    EXPECT_LT(std::hypot(paper.labA, paper.labB), 3);
    for (std::size_t j = 0; j < set->sets.size(); ++j) {
        const ReferenceFileSet& row = *set->sets[j];
        const Spectrum s = spectrumOf(row);
        ASSERT_TRUE(std::all_of(s.begin(), s.end(), [](double r) { return r > 0 && r < 1; })) << row.sampleName;
        const LabValue own = labOf(s);
        ASSERT_LT(LabToSpectralUtil::deltaE2000(own, {row.labL, row.labA, row.labB}), 1e-3) << row.sampleName;
        if (j > 0) {
            ASSERT_LT(row.labL, paper.labL) << row.sampleName << " is as light as the paper";
        }
    }
    // Each row's Lab looked up gives its own spectrum, and the paper is the estimator's paper.
    std::vector<LabValue> labs;
    for (const auto& row : set->sets)
        labs.push_back({row->labL, row->labA, row->labB});
    LabToSpectralUtil util;
    ASSERT_TRUE(util.estimateSpectra(labs));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(util.spectra().size(), set->sets.size());
    for (std::size_t j = 0; j < set->sets.size(); ++j)
        ASSERT_EQ(util.spectra()[j], spectrumOf(*set->sets[j])) << set->sets[j]->sampleName;
    EXPECT_EQ(util.paperSpectrum(), spectrumOf(paper));
}

TEST_F(MulticolorDataSet, TheEstimateOfEachColorantGivesItsLab)
{
    const auto set = loaded();
    ASSERT_TRUE(set);
    std::vector<LabValue> labs;
    for (const Colorant& c : Colorants) {
        labs.push_back(c.lab);
        // No colorant is a row of the set: each estimate is a mean of its neighbours.
        double nearest = 1e9;
        for (const auto& row : set->sets)
            nearest = std::min(nearest, LabToSpectralUtil::deltaE2000(c.lab, {row->labL, row->labA, row->labB}));
        EXPECT_GT(nearest, 0.001) << c.name;
        EXPECT_LT(nearest, 10) << c.name << " lies outside the data set";
    }
    LabToSpectralUtil util;
    ASSERT_TRUE(util.estimateSpectra(labs));
    ASSERT_EQ(util.spectra().size(), labs.size());
    std::vector<double> differences;
    for (std::size_t i = 0; i < labs.size(); ++i) {
        const LabValue estimated = labOf(util.spectra()[i]);
        differences.push_back(LabToSpectralUtil::deltaE2000(labs[i], estimated));
        EXPECT_LE(differences.back(), 4.0) << Colorants[i].name << ": estimated " << estimated[0] << " " << estimated[1]
                                           << " " << estimated[2];
    }
    const double mean = std::accumulate(differences.begin(), differences.end(), 0.0) / double(differences.size());
    EXPECT_LE(mean, 3.0);
}

// The seven inks of a CMYK + orange, green and violet chart, mixed as its patches are.
TEST_F(MulticolorDataSet, MixesOverprintAsInksDo)
{
    LabToSpectralUtil util;
    ASSERT_TRUE(util.estimateSpectra({{56, -37, -50}, {48, 75, -4}, {89, -4, 93}, {16, 0, 0}, {64, 58, 82}, {54, -70, 30},
                                      {30, 48, -58}}));
    struct Mix {
        const char* name;
        std::vector<int> tones;
        double hueFrom, hueTo; // degrees, counter-clockwise from a*
        double chromaAbove;
    };
    const Mix mixes[] = {
        {"cyan and yellow: green", {100, 0, 100, 0}, 120, 200, 40},
        {"magenta and yellow: red", {0, 100, 100, 0}, 15, 70, 50},
        {"cyan and magenta: blue", {100, 100, 0, 0}, 250, 320, 25},
        {"orange alone", {0, 0, 0, 0, 100}, 35, 75, 60},
        {"green alone", {0, 0, 0, 0, 0, 100}, 130, 180, 50},
        {"violet alone", {0, 0, 0, 0, 0, 0, 100}, 280, 330, 50},
        {"a cyan tint", {40, 0, 0, 0}, 200, 270, 10},
    };
    for (const Mix& m : mixes) {
        const LabValue lab = util.mixChannels(m.tones);
        EXPECT_GE(hue(lab), m.hueFrom) << m.name << ": " << lab[0] << " " << lab[1] << " " << lab[2];
        EXPECT_LE(hue(lab), m.hueTo) << m.name << ": " << lab[0] << " " << lab[1] << " " << lab[2];
        EXPECT_GT(std::hypot(lab[1], lab[2]), m.chromaAbove) << m.name;
    }
    // A tint lies between the paper and the solid; black darkens.
    EXPECT_GT(util.mixChannels({40})[0], util.mixChannels({100})[0]);
    EXPECT_LT(util.mixChannels({0, 0, 0, 100})[0], 25);
    // Nothing printed: the paper-relative white.
    const LabValue white = util.mixChannels({0, 0, 0, 0, 0, 0, 0});
    EXPECT_NEAR(white[0], 100, 1e-6);
    EXPECT_NEAR(white[1], -0.04, 0.01);
    EXPECT_NEAR(white[2], 0.07, 0.01);
}
