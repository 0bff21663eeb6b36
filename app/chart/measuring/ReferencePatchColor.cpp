/*
 * Turns one reference patch into a screen colour and a matching text. Flags of the file, not of
 * the patch, select the branch, tried in the order RGB, CMYK, Lab, XYZ, grey, extra channels, so a
 * file holding several kinds is shown by the first. Both public functions share patchColour and
 * differ in the ChannelMixes value, which decides how extra channels are shown and what a file
 * without colour data gives. The shared transforms are readied before any branch uses them.
 */
#include "chart/measuring/ReferencePatchColor.h"

#include "evaluation/EvaluationColourTransforms.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/ColourTransforms.h"

#include <lcms2.h>

#include <QList>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Values in fixed notation, separated by ",".
QString valuesList(std::initializer_list<double> values, int decimals)
{
    QStringList parts;
    for (double v : values)
        parts << QString::number(v, 'f', decimals);
    return parts.join(',');
}

QString valuesText(const char* prefix, std::initializer_list<double> values, int decimals)
{
    // The prefix has to bring the opening bracket, since just the closing one is added.
    return QString::fromLatin1(prefix) + valuesList(values, decimals) + ")";
}

QString channelsList(const ReferenceFileSet& p, int count)
{
    QStringList parts;
    for (int n = 0; n < std::min(count, ReferenceFileSet::MaxExtraChannels); ++n)
        parts << QString::number(p.extraChannels[static_cast<std::size_t>(n)], 'f', 2);
    return parts.join(',');
}

// The input is untyped: its number type and channel count must be those the transform was created
// for. One pixel is converted, and its output must be three bytes in the order red, green, blue.
QColor through(cmsHTRANSFORM transform, const void* input)
{
    // A transform that could not be made shows as black.
    if (!transform)
        return QColor(0, 0, 0);
    unsigned char rgb[3] = {0, 0, 0};
    cmsDoTransform(transform, input, rgb, 1);
    return QColor(rgb[0], rgb[1], rgb[2]);
}

// A value the file does not give (NaN) counts as 0; others are truncated into 0 to 255.
int byteOf(double value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also lands
    // here.
    if (!(value > 0.0))
        return 0;
    // The limit is tested before the cast, because casting a double too large for int is
    // undefined.
    return value >= 255.0 ? 255 : static_cast<int>(value);
}

int toByte(double percent)
{
    // 50 percent gives 127.5 and is cut to 127.
    return byteOf(percent / 100.0 * 255.0);
}

// A tone value of the mix in whole percent; a value the file does not give counts as 0.
int tonePercent(double value)
{
    // Rounds where toByte truncates: 12.5 becomes 13, and 150 is held at 100. Infinite values
    // count as 0 too.
    return std::isfinite(value) ? static_cast<int>(std::lround(std::clamp(value, 0.0, 100.0))) : 0;
}

// The colour of the row's channel mix (C, M, Y, K first where the file has them, then its extra
// channels) through the reference's attached estimate; none without one.
std::optional<QColor> estimatedMix(const ReferenceFile& file, const ReferenceFileSet& p)
{
    // The list is positional: without CMYK the extra channels start at its first place.
    QList<int> tones;
    if (file.hasCmyk)
        tones << tonePercent(p.cyan) << tonePercent(p.magenta) << tonePercent(p.yellow) << tonePercent(p.black);
    for (int n = 0; n < std::min(file.extraChannelCount, ReferenceFileSet::MaxExtraChannels); ++n)
        tones << tonePercent(p.extraChannels[static_cast<std::size_t>(n)]);
    return EvaluationColourTransforms::colorFromChannelValues(file, tones);
}

enum class ChannelMixes { ThroughProfiles, ThroughEstimate };

QColor patchColour(const ReferenceFile& file, const ReferenceFileSet& p, QString* text, ChannelMixes mixes)
{
    QString description;
    QColor color(0, 0, 0);
    ColourTransforms::ensureColorTransforms();
    // The estimate is asked for only where extra channels exist and RGB does not take precedence,
    // so plain CMYK still goes through its transform. An empty result leads to the same branches
    // as ThroughProfiles.
    const std::optional<QColor> estimated =
        mixes == ChannelMixes::ThroughEstimate && !file.hasRgb && file.extraChannelCount > 0 ? estimatedMix(file, p)
                                                                                              : std::nullopt;
    if (file.hasRgb) {
        color = QColor(byteOf(p.red), byteOf(p.green), byteOf(p.blue));
        description = valuesText("RGB: (", {p.red, p.green, p.blue}, 0);
    } else if (file.hasCmyk) {
        const int extra = file.extraChannelCount;
        if (estimated) {
            color = *estimated;
        } else if (extra >= 1 && extra <= 4) {
            // The profile for this channel count is loaded before its slot is read: two extra
            // channels load profile 2 and use slot 1, with six of the eight bytes filled.
            ColourTransforms::loadOutputCmykProfile(extra);
            unsigned char bytes[8] = {static_cast<unsigned char>(toByte(p.cyan)), static_cast<unsigned char>(toByte(p.magenta)),
                                      static_cast<unsigned char>(toByte(p.yellow)), static_cast<unsigned char>(toByte(p.black))};
            for (int n = 0; n < extra; ++n)
                bytes[4 + n] = static_cast<unsigned char>(toByte(p.extraChannels[static_cast<std::size_t>(n)]));
            color = through(ColourTransforms::outputCmykSTransform[static_cast<std::size_t>(extra - 1)], bytes);
        } else {
            // More extra channels than the profiles know: the four process inks alone.
            const double cmyk[4] = {p.cyan, p.magenta, p.yellow, p.black};
            // Plain CMYK without extra channels comes this way too, as doubles in percent rather
            // than bytes.
            color = through(ColourTransforms::cmykToRgbTransform, cmyk);
        }
        const QString inks = valuesList({p.cyan, p.magenta, p.yellow, p.black}, 1);
        // Inks of 10, 20, 30 and 40 with extras of 5 and 7.5 read "CMYK+2: (10.0,20.0,30.0,40.0 +
        // 5.00,7.50)".
        description = extra > 0 ? QStringLiteral("CMYK+%1: (%2 + %3)").arg(extra).arg(inks, channelsList(p, extra))
                                : QStringLiteral("CMYK: (") + inks + ")";
    } else if (file.hasLab) {
        const double lab[3] = {p.labL, p.labA, p.labB};
        color = through(ColourTransforms::labToRgbTransform, lab);
        description = valuesText("Lab: (", {p.labL, p.labA, p.labB}, 1);
    } else if (file.hasXyz) {
        // The transform gets the values divided by 100, so a Y of 100 goes in as 1.0; the text
        // keeps the file's scale.
        const double xyz[3] = {p.x / 100.0, p.y / 100.0, p.z / 100.0};
        color = through(ColourTransforms::xyzToRgbTransform, xyz);
        description = valuesText("XYZ: (", {p.x, p.y, p.z}, 2);
    } else if (file.hasGray) {
        color = QColor(byteOf(p.red), byteOf(p.green), byteOf(p.blue));
        description = valuesText("GRAY: (", {p.gray}, 3);
    } else if (file.extraChannelCount > 0) {
        if (estimated) {
            color = *estimated;
        } else {
            double sum = 0.0;
            for (int n = 0; n < file.extraChannelCount; ++n)
                sum += p.extraChannels[static_cast<std::size_t>(n)];
            // Channels of 40 and 60 have a mean of 50 and give grey 127. One NaN among them makes
            // the sum NaN, which byteOf turns into 0.
            const int gray = byteOf(sum / file.extraChannelCount * 2.55);
            color = QColor(gray, gray, gray);
        }
        description = "NColor: (" + channelsList(p, file.extraChannelCount) + ")";
    } else if (mixes == ChannelMixes::ThroughEstimate) {
        // The invalid colour lets the table tell "no colour data" from a black patch; the other
        // rule keeps the black set at the start.
        color = QColor();
    }
    // Without colour data the caller's text is overwritten with an empty one.
    if (text)
        *text = description;
    return color;
}

} // namespace

QColor referencePatchColor(const ReferenceFile& file, const ReferenceFileSet& p, QString* text)
{
    return patchColour(file, p, text, ChannelMixes::ThroughProfiles);
}

QColor patchColorAndText(const ReferenceFile& file, const ReferenceFileSet& p, QString* text)
{
    return patchColour(file, p, text, ChannelMixes::ThroughEstimate);
}
