// Writes the multicolour data set "MulticolorReference.txt": reflectance spectra of printing inks
// on a coated white paper, each with its Lab, from which the Lab-to-spectral estimator finds a
// spectrum for a colorant it knows only by its Lab. The estimate is the mean of every row within
// 10 CIEDE2000 of the colour looked up, so the rows must lie evenly around every colour printers
// print, past the printable gamut on every side, not end at it.
//
// The print model (every spectrum 380 to 780 nm in 10 nm steps, reflectance factors):
//   paper      a coated white paper without brightener: 0.885, falling by up to 0.035 towards 380 nm.
//   ink        a transparent ink film over the paper (Beer-Lambert): the light crosses the film on its
//              way in and again on its way out, so a solid of strength D (the film's optical density
//              at its absorption peak) reflects P(l) * (f + (1 - f) * 10^(-2 * D * a(l))). f = 0.4 % is
//              the light the ink's surface and pigment return unfiltered; it bounds a solid's density
//              near 2.4. The absorption profile a(l) is one band with soft edges on the circle of
//              wavelengths (380 to 780 nm closed by a 120 nm purple stretch, so a band centred past
//              780 nm absorbs both ends of the spectrum: the greens), plus a flat side absorption of
//              the pigment's impurity. Every hue (48 band centres), breadth (band half widths 35 to
//              210 nm), edge sharpness, purity and strength (D 0.15, far weaker than a process ink, to
//              2.6, far stronger) is made.
//   tints      halftones by Yule-Nielsen (n = 2): R^(1/n) = (1 - t) P^(1/n) + t S^(1/n), t from 10 to 100 %.
//   overprints two inks, each a halftone, by the Yule-Nielsen modified Neugebauer model (Demichel
//              weights); where both print, their films lie one over the other (absorbances add).
//   shades     an ink film with a neutral (black) absorbance added; black alone from D 0.02 to 2.6.
// A row's name says what it is: the band centre ("545nm", past 780 nm on the purple stretch), its
// half width (w), edge (e, nm), side absorption (s, % of the peak), strength (D) and tint; "+" joins
// the two inks of an overprint and the black of a shade.
//
// Of these candidates, in that order, a row is kept unless a row kept before lies within a radius
// in a space close to CIEDE2000 (L* divided by its weighting SL, chroma compressed as its SC does),
// so the rows spread evenly in the difference the estimator weighs by, and no two rows are so close
// that looking up one row's Lab finds another. Candidates whose a* or b* the Lab conversion would
// cut (beyond -128 .. 127) are left out. The paper is the first row and the lightest.
//
// Each row's spectrum is written with five decimals and its Lab is computed from the written values
// with the estimator's own colorimetry, so that the row's Lab looked up gives exactly its spectrum.
//
// usage: MakeMulticolorReference <output file>
#include "evaluationcore/SpectralColorimetry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace sc = SpectralColorimetry;
using sc::Spectrum;
constexpr int N = sc::Bands;

double wavelength(int k)
{
    return sc::FirstWavelength + sc::WavelengthStep * k;
}

constexpr double Circle = 520.0; // 380 .. 780 nm and the purple stretch back to 380 nm
constexpr double SurfaceLight = 0.004;
constexpr double YuleNielsen = 2.0;

Spectrum paper()
{
    Spectrum p;
    for (int k = 0; k < N; ++k)
        p[k] = 0.885 - 0.035 * std::exp(-std::pow((wavelength(k) - 380.0) / 30.0, 2));
    return p;
}

// An ink's absorption profile: a band of half width `half` around `centre` on the circle of
// wavelengths, its edges soft over `edge` nm, on a flat side absorption.
Spectrum band(double centre, double half, double edge, double side)
{
    Spectrum a;
    for (int k = 0; k < N; ++k) {
        const double d = std::fmod(wavelength(k) - centre + Circle / 2 + 4 * Circle, Circle) - Circle / 2;
        a[k] = 1.0 / (1.0 + std::exp(-(half - std::fabs(d)) / edge)) + side;
    }
    return a;
}

Spectrum scaled(const Spectrum& a, double factor, double offset = 0.0)
{
    Spectrum s;
    for (int k = 0; k < N; ++k)
        s[k] = factor * a[k] + offset;
    return s;
}

Spectrum added(const Spectrum& a, const Spectrum& b)
{
    Spectrum s;
    for (int k = 0; k < N; ++k)
        s[k] = a[k] + b[k];
    return s;
}

// The solid of a film of absorbance `absorbance` (single pass) over the paper.
Spectrum solid(const Spectrum& paper, const Spectrum& absorbance)
{
    Spectrum s;
    for (int k = 0; k < N; ++k)
        s[k] = paper[k] * (SurfaceLight + (1 - SurfaceLight) * std::pow(10.0, -2 * absorbance[k]));
    return s;
}

// Halftone areas (the paper, each ink alone, both) by their coverage, through Yule-Nielsen.
Spectrum neugebauer(const std::vector<std::pair<double, const Spectrum*>>& areas)
{
    Spectrum s;
    for (int k = 0; k < N; ++k) {
        double sum = 0;
        for (const auto& [weight, area] : areas)
            sum += weight * std::pow((*area)[k], 1 / YuleNielsen);
        s[k] = std::pow(sum, YuleNielsen);
    }
    return s;
}

Spectrum tint(const Spectrum& paper, const Spectrum& solid, double coverage)
{
    return neugebauer({{1 - coverage, &paper}, {coverage, &solid}});
}

struct Candidate {
    Spectrum spectrum;
    std::string name;
};

std::string format(const char* pattern, auto... values)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

std::string inkName(double centre, double half)
{
    return format("%.0fnm w%.0f", centre, half);
}

std::vector<Candidate> candidates()
{
    const Spectrum p = paper();
    std::vector<Candidate> out{{p, "Paper"}};
    const Spectrum black = scaled(Spectrum{}, 0.0, 1.0);

    // Single inks at every hue, breadth, edge, purity and strength, as solids and tints.
    constexpr int Hues = 48;
    for (int i = 0; i < Hues; ++i) {
        const double centre = 380.0 + Circle * i / Hues;
        for (double half : {35.0, 60.0, 90.0, 125.0, 165.0, 210.0})
            for (double edge : {5.0, 10.0, 18.0})
                for (double side : {0.0, 0.03, 0.08}) {
                    const Spectrum profile = band(centre, half, edge, side);
                    for (double strength : {0.15, 0.3, 0.5, 0.8, 1.2, 1.8, 2.6}) {
                        const Spectrum s = solid(p, scaled(profile, strength));
                        for (double coverage : {0.1, 0.25, 0.4, 0.55, 0.7, 0.85, 1.0})
                            out.push_back({tint(p, s, coverage), inkName(centre, half)
                                + format(" e%.0f s%.0f D%.2f %.0f%%", edge, side * 100, strength, coverage * 100)});
                    }
                }
    }
    // Shades: inks of a common edge and purity with black in the film.
    for (int i = 0; i < Hues; ++i) {
        const double centre = 380.0 + Circle * i / Hues;
        for (double half : {35.0, 60.0, 90.0, 125.0, 165.0, 210.0}) {
            const Spectrum profile = band(centre, half, 10.0, 0.03);
            for (double strength : {0.5, 1.0, 1.8})
                for (double k : {0.1, 0.25, 0.45, 0.7, 1.0, 1.5})
                    out.push_back({solid(p, scaled(profile, strength, k)),
                        inkName(centre, half) + format(" D%.2f + black D%.2f", strength, k)});
        }
    }
    // Black alone.
    constexpr int BlackSteps = 60;
    for (int j = 0; j < BlackSteps; ++j) {
        const double strength = 0.02 + (2.6 - 0.02) * j / (BlackSteps - 1);
        out.push_back({solid(p, scaled(black, strength)), format("Black D%.3f", strength)});
    }
    // Overprints of two inks of different hue, each as a solid or a halftone.
    constexpr int OverprintHues = 24;
    struct Ink {
        double centre, half;
        Spectrum profile;
    };
    std::vector<Ink> inks;
    for (int i = 0; i < OverprintHues; ++i)
        for (double half : {60.0, 125.0}) {
            const double centre = 380.0 + Circle * i / OverprintHues;
            inks.push_back({centre, half, band(centre, half, 10.0, 0.02)});
        }
    for (std::size_t a = 0; a < inks.size(); ++a)
        for (std::size_t b = a + 1; b < inks.size(); ++b) {
            if (inks[a].centre == inks[b].centre)
                continue;
            for (double da : {0.8, 1.8})
                for (double db : {0.8, 1.8}) {
                    const Spectrum absorbanceA = scaled(inks[a].profile, da), absorbanceB = scaled(inks[b].profile, db);
                    const Spectrum sa = solid(p, absorbanceA), sb = solid(p, absorbanceB);
                    const Spectrum both = solid(p, added(absorbanceA, absorbanceB));
                    for (double ta : {0.3, 0.65, 1.0})
                        for (double tb : {0.3, 0.65, 1.0})
                            out.push_back({neugebauer({{(1 - ta) * (1 - tb), &p}, {ta * (1 - tb), &sa},
                                               {(1 - ta) * tb, &sb}, {ta * tb, &both}}),
                                inkName(inks[a].centre, inks[a].half) + format(" D%.2f %.0f%% + ", da, ta * 100)
                                    + inkName(inks[b].centre, inks[b].half) + format(" D%.2f %.0f%%", db, tb * 100)});
                }
        }
    return out;
}

sc::Triple labOf(const Spectrum& s)
{
    return sc::xyzToLab(sc::spectrumToXyz(s));
}

// CIEDE2000's lightness weighting at L*.
double lightnessWeight(double L)
{
    const double d = (L - 50) * (L - 50);
    return 1 + 0.015 * d / std::sqrt(20 + d);
}

// Coordinates in which a distance comes close to CIEDE2000: L* integrated over 1 / SL, chroma
// compressed as 1 + 0.045 C compresses its differences.
sc::Triple nearUniform(const sc::Triple& lab)
{
    constexpr int Steps = 200;
    double lightness = 0;
    const double L = std::clamp(lab[0], 0.0, 100.0);
    for (int j = 0; j < Steps; ++j) {
        const double l0 = L * j / Steps, l1 = L * (j + 1) / Steps;
        lightness += (l1 - l0) * (1 / lightnessWeight(l0) + 1 / lightnessWeight(l1)) / 2;
    }
    const double chroma = std::hypot(lab[1], lab[2]);
    const double compressed = std::log1p(0.045 * chroma) / 0.045;
    const double hue = std::atan2(lab[2], lab[1]);
    return {lightness, compressed * std::cos(hue), compressed * std::sin(hue)};
}

// Keeps, in order, each candidate farther than `radius` from every one kept before.
std::vector<std::size_t> spreadEvenly(const std::vector<sc::Triple>& points, double radius)
{
    struct CellHash {
        std::size_t operator()(const std::array<long, 3>& c) const
        {
            return std::hash<long>()(c[0] * 73856093L ^ c[1] * 19349663L ^ c[2] * 83492791L);
        }
    };
    std::unordered_map<std::array<long, 3>, std::vector<std::size_t>, CellHash> cells;
    std::vector<std::size_t> kept;
    auto cellOf = [&](const sc::Triple& u) {
        return std::array<long, 3>{static_cast<long>(std::floor(u[0] / radius)), static_cast<long>(std::floor(u[1] / radius)),
            static_cast<long>(std::floor(u[2] / radius))};
    };
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto cell = cellOf(points[i]);
        bool free = true;
        for (long dx = -1; dx <= 1 && free; ++dx)
            for (long dy = -1; dy <= 1 && free; ++dy)
                for (long dz = -1; dz <= 1 && free; ++dz) {
                    const auto found = cells.find({cell[0] + dx, cell[1] + dy, cell[2] + dz});
                    if (found == cells.end())
                        continue;
                    for (std::size_t j : found->second) {
                        const double d0 = points[i][0] - points[j][0], d1 = points[i][1] - points[j][1],
                                     d2 = points[i][2] - points[j][2];
                        if (d0 * d0 + d1 * d1 + d2 * d2 < radius * radius) {
                            free = false;
                            break;
                        }
                    }
                }
        if (free) {
            cells[cell].push_back(i);
            kept.push_back(i);
        }
    }
    return kept;
}

Spectrum rounded(const Spectrum& s)
{
    Spectrum r;
    for (int k = 0; k < N; ++k)
        r[k] = std::round(s[k] * 1e5) / 1e5;
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeMulticolorReference <output file>\n");
        return 2;
    }
    std::vector<Candidate> pool = candidates();
    std::vector<Candidate> usable;
    std::vector<sc::Triple> points;
    for (Candidate& c : pool) {
        const sc::Triple lab = labOf(c.spectrum);
        if (std::fabs(lab[1]) >= 126 || std::fabs(lab[2]) >= 126)
            continue;
        points.push_back(nearUniform(lab));
        usable.push_back(std::move(c));
    }
    constexpr double Radius = 3.0;
    const std::vector<std::size_t> kept = spreadEvenly(points, Radius);

    std::ostringstream rows;
    double paperLightness = 0;
    for (std::size_t n = 0; n < kept.size(); ++n) {
        const Candidate& c = usable[kept[n]];
        const Spectrum s = rounded(c.spectrum);
        const sc::Triple lab = labOf(s);
        if (n == 0)
            paperLightness = lab[0];
        else if (lab[0] >= paperLightness) {
            std::fprintf(stderr, "MakeMulticolorReference: row %s is as light as the paper\n", c.name.c_str());
            return 1;
        }
        rows << n + 1 << "\t\"" << c.name << "\"" << format("\t%.4f\t%.4f\t%.4f", lab[0], lab[1], lab[2]);
        for (int k = 0; k < N; ++k)
            rows << format("\t%.5f", s[k]);
        rows << "\r\n";
    }

    std::ostringstream text;
    text << "CGATS.17\r\nORIGINATOR\t\"Tessora\"\r\n"
         << "DESCRIPTOR\t\"Printing inks on a coated white paper, modelled: solids, tints and overprints of every hue "
            "and strength\"\r\n"
         << "NUMBER_OF_FIELDS\t" << 5 + N << "\r\nBEGIN_DATA_FORMAT\r\nSAMPLE_ID\tSAMPLE_NAME\tLAB_L\tLAB_A\tLAB_B";
    for (int k = 0; k < N; ++k)
        text << "\tSPECTRAL_NM" << static_cast<int>(wavelength(k));
    text << "\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS\t" << kept.size() << "\r\nBEGIN_DATA\r\n" << rows.str() << "END_DATA\r\n";

    const std::string part = std::string(argv[1]) + ".part";
    std::ofstream out(part, std::ios::binary);
    out << text.str();
    out.close();
    if (!out || std::rename(part.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "MakeMulticolorReference: %s could not be written\n", argv[1]);
        std::remove(part.c_str());
        return 1;
    }
    return 0;
}
