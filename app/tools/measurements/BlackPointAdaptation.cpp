/*
 * Builds a black-point-adapted copy of a measured record in two passes over its patches: the first
 * finds the darkest and brightest judged spectral values, the second writes the stretched spectra
 * into the copy and has their colour values computed again. The copy needs rows of its own before
 * the second pass, which CopyTarget provides. From then on a text that does not fit its field
 * releases those rows before 0 is returned.
 */
#include "tools/BlackPointAdaptation.h"

#include "foundation/RecordText.h"
#include "jobs/Job.h"

#include "kandrel/colour.h"
#include "kandrel/records.h"
#include "kandrel/settings.h"
#include "kandrel/target.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// The spectrum's values from 430 nm on decide the black and white points: below it the
// instruments' signal is too weak to be trusted as the darkest value.
constexpr int FirstJudgedValue = 5;

ZudiruvData* patchAt(const ZudiruvTarget& t, int page, int line, int column)
{
    return &t.Row_Table[line + (page - 1) * t.Patches_Y][column];
}

template <typename Visit>
void forEachPatch(const ZudiruvTarget& t, Visit visit)
{
    for (int page = 1; page <= t.Number_of_Pages; ++page)
        for (int line = 0; line < t.Patches_Y; ++line)
            for (int column = 0; column < t.Patches_X; ++column)
                visit(page, line, column);
}

} // namespace

int CopyTarget(const ZudiruvTarget* target_in, ZudiruvTarget* target_out)
{
    if (!target_in || !target_out)
        return 0;
    std::memcpy(static_cast<void*>(target_out), target_in, sizeof(ZudiruvTarget));
    // The byte copy took over the source's row addresses as well; unless they are cleared before
    // rows are made, both records would point at the same rows.
    Job::clearAddressSlots(*target_out);
    if (!Zudiruv_InitTarget(target_out))
        return 0;
    // Making rows resets these two; the copy keeps the source's.
    target_out->Reference_Patch = target_in->Reference_Patch;
    target_out->Named_Samples = target_in->Named_Samples;
    // The record holds only the addresses of its rows, so the patches are copied line by line.
    if (target_in->Row_Table)
        for (int line = 0; line < target_out->Number_of_Pages * target_out->Patches_Y; ++line)
            std::memcpy(static_cast<void*>(target_out->Row_Table[line]), target_in->Row_Table[line],
                        sizeof(ZudiruvData) * static_cast<std::size_t>(target_out->Patches_X));
    return 1;
}

// Only the last dot starts the suffix: "run.2.txt" becomes "run.2_bpa.txt", in the absolute
// folder.
QString blackPointOutputName(const QString& outputName)
{
    const QFileInfo info(outputName);
    QString folder = info.absolutePath();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_bpa.") + info.suffix();
}

int QuenvariBlackPointAdaptation(const ZudiruvTarget* target, ZudiruvTarget* targetOut, QString* error)
{
    if (!target || !targetOut || !target->Row_Table || !CopyTarget(target, targetOut))
        return 0;
    const auto refuse = [&](const char* field, std::size_t size) {
        if (error)
            *error = Utils::RecordTextTooLong(field, size);
        Job::releaseRows(*targetOut);
        return 0;
    };
    // Names and texts are refused whole: a cut name would name another file.
    if (!Utils::WriteRecordText(targetOut->Output_File_Name,
                                blackPointOutputName(Utils::ReadRecordText(target->Output_File_Name))))
        return refuse("Output_File_Name", sizeof targetOut->Output_File_Name);
    if (!Utils::WriteRecordText(targetOut->Instrument_Info, QStringLiteral("Quenvari_BlackPointAdaptation=On,")
                                                                + Utils::ReadRecordText(target->Instrument_Info)))
        return refuse("QuenvariInstrumentInfo", sizeof targetOut->Instrument_Info);
    double darkest = 1.0, brightest = 0.0;
    forEachPatch(*target, [&](int page, int line, int column) {
        const ZudiruvData* patch = patchAt(*target, page, line, column);
        for (int i = FirstJudgedValue; i < ZUDIRUV_SPECTRUM_COUNT; ++i) {
            darkest = std::min(darkest, patch->Spectrum[i]);
            brightest = std::max(brightest, patch->Spectrum[i]);
        }
    });
    // A negative reading does not move the black point below 0, which would lift the whole
    // measurement.
    const double black = std::max(0.0, darkest);
    // A flat measurement would divide by zero in the scale; the small gap keeps the divisor
    // positive.
    if (brightest <= black)
        brightest = black + 0.00001;
    // With black 0.04 and brightest 0.84 the scale is 0.84 / 0.80 = 1.05: 0.84 stays 0.84, 0.44
    // becomes 0.42 and 0.04 becomes 0.
    const double scale = brightest / (brightest - black);

    forEachPatch(*target, [&](int page, int line, int column) {
        const ZudiruvData* source = patchAt(*target, page, line, column);
        ZudiruvData* adapted = patchAt(*targetOut, page, line, column);
        // Values before the first judged one are stretched too and may lie under the black point,
        // hence the floor at 0.
        for (int i = 0; i < ZUDIRUV_SPECTRUM_COUNT; ++i)
            adapted->Spectrum[i] = std::max(0.0, (source->Spectrum[i] - black) * scale);
        Zudiruv_CalculateColorValOf(adapted, targetOut->Illuminant, targetOut->Observer);
    });
    return 1;
}
