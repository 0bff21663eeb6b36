// Writes the shipped tolerance sets with the program's own tolerance-file writer: one default set
// per report type (<report type>.xml) and "T3_wide.xml", which serves every type and is the set a
// job template without a set of its own falls back to. With a second folder it also writes the
// image-quality workflow's "T3_wide.xml" there, of the type "Fogra_M-Score", and "Fogra_M-Score.xml",
// the set of the shipped image-quality job template.
// Usage: MakeToleranceSets <output folder> [<image-quality output folder>]
#include "vltcore/ToleranceFile.h"
#include "vltcore/ToleranceRecord.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using vltcore::ToleranceRecord;
using Values = std::vector<std::pair<float ToleranceRecord::*, float>>;

// The limits of each type's default set; thresholds a type does not judge stay 0.
struct DefaultSet {
    const char* reportType;
    Values values;
};

std::vector<DefaultSet> defaultSets()
{
    using R = ToleranceRecord;
    const Values grayscale{{&R::averageWDeltaLstarError, 1.5f}, {&R::maximumWDeltaLstarError, 3.0f},
        {&R::averageWDeltaChError, 1.5f}, {&R::maximumWDeltaChError, 3.0f}};
    const Values targeted{{&R::paperWhiteTotalError, 3.0f}, {&R::primaryColorsTotalError, 3.75f},
        {&R::secondaryColorsTotalError, 4.0f}, {&R::blackColorTotalError, 5.0f}};
    auto join = [](Values a, const Values& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Values contractProof{{&R::cp_paperWhiteTotalError, 3.0f}, {&R::cp_maximumTotalError, 5.0f},
        {&R::cp_averageTotalError, 2.5f}, {&R::cp_grayBalanceError, 3.5f}, {&R::cp_averageGrayBalanceError, 2.0f},
        {&R::cp_primaryColorsDeltaHTotalError, 2.5f}, {&R::cp_primaryColorsTotalError, 5.0f}};
    const Values validationPrint{{&R::vp_paperWhiteTotalError, 3.0f}, {&R::vp_averageNoBoundaryColorsError, 3.0f},
        {&R::vp_95thPercentileNoBoundaryColors, 6.0f}, {&R::vp_averageGrayBalanceError, 2.0f}, {&R::vp_grayBalanceError, 3.5f}};
    const Values sideBySide{{&R::ma_paperWhiteTotalError, 3.0f}, {&R::ma_averageTotalError, 4.0f},
        {&R::ma_95thPercentile, 7.5f}, {&R::ma_grayBalanceError, 4.0f}, {&R::ma_maximumTotalError, 10.0f}};
    const Values mediaRelative{{&R::mr_blackpoint, 5.0f}, {&R::mr_whitepoint, 3.0f}, {&R::mr_averageTotalError, 3.5f},
        {&R::mr_95thPercentile, 6.0f}, {&R::mr_grayBalanceError, 4.0f}};
    return {
        {"QUENVARI_VLT", {{&R::averageTotalError, 3.0f}, {&R::maximumTotalError, 6.0f}, {&R::primaryColorsTotalError, 5.0f},
                             {&R::grayBalanceError, 3.0f}, {&R::paperWhiteTotalError, 3.0f}}},
        {"FOGRA_PSD", {{&R::averageTotalError, 4.0f}, {&R::maximumTotalError, 10.0f}, {&R::primaryColorsTotalError, 5.0f},
                          {&R::grayBalanceError, 3.0f}, {&R::paperWhiteTotalError, 3.0f}}},
        {"FOGRA_PSD_REL", {{&R::averageTotalError, 4.0f}, {&R::primaryColorsTotalError, 5.0f},
                              {&R::deviationBest90Error, 6.0f}, {&R::paperWhiteTotalError, 3.0f}}},
        {"IDEAllianceCW_2013", {{&R::averageTotalError, 3.0f}, {&R::maximumTotalError, 6.0f}, {&R::primaryColorsTotalError, 2.5f},
                                   {&R::grayBalanceError, 2.0f}, {&R::paperWhiteTotalLError, 2.0f}, {&R::paperWhiteTotalaError, 1.0f},
                                   {&R::paperWhiteTotalbError, 1.0f}, {&R::grayBalanceIDEASpecialError, 1.5f}}},
        {"IDEAllianceDCS_2009", {{&R::averageTotalError, 4.0f}, {&R::maximumTotalError, 6.0f}, {&R::primaryColorsTotalError, 5.0f},
                                    {&R::grayBalanceError, 2.0f}, {&R::paperWhiteTotalLError, 2.0f}, {&R::paperWhiteTotalaError, 1.0f},
                                    {&R::paperWhiteTotalbError, 1.0f}, {&R::grayBalanceIDEASpecialError, 1.5f}}},
        {"IDEAllianceG7MasterPassFail-Colorspace-Proof",
            join(join(grayscale, targeted), {{&R::averageTotalError, 2.0f}, {&R::deviationBest90Error, 4.0f}, {&R::maximumTotalError, 6.0f}})},
        {"IDEAllianceG7MasterPassFail-Colorspace-Press",
            join(join(grayscale, targeted), {{&R::averageTotalError, 3.5f}, {&R::deviationBest90Error, 6.0f}})},
        {"IDEAllianceG7MasterPassFail-Targeted", join(grayscale, targeted)},
        {"FOGRA_PSD_2022", join(join(contractProof, validationPrint), join(sideBySide, mediaRelative))},
        {"FOGRA_PSD_2022_Side-by-Side", sideBySide},
        {"FOGRA_PSD_2022_mediarelative", mediaRelative},
    };
}

bool writeSet(const std::string& path, const ToleranceRecord& record)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << vltcore::writeToleranceXml(record);
    file.close();
    if (!file) {
        std::fprintf(stderr, "MakeToleranceSets: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: MakeToleranceSets <output folder> [<image-quality output folder>]\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The wide set serves every type with the loosest limit any default set gives a threshold.
    ToleranceRecord wide = ToleranceRecord::cleared();
    bool ok = true;
    for (const DefaultSet& set : defaultSets()) {
        ToleranceRecord record = ToleranceRecord::cleared();
        record.reportTypes.insert(set.reportType);
        wide.reportTypes.insert(set.reportType);
        for (const auto& [field, value] : set.values) {
            record.*field = value;
            wide.*field = std::max(wide.*field, value);
        }
        ok = writeSet(folder + "/" + set.reportType + ".xml", record) && ok;
    }
    if (wide.reportTypes.size() != vltcore::ReportTypeNames.size()) {
        std::fprintf(stderr, "MakeToleranceSets: a report type has no default set\n");
        return 1;
    }
    ok = writeSet(folder + "/T3_wide.xml", wide) && ok;
    if (argc == 3) {
        // The PQ report judges the five limits of the fixed rules; the form's uniformity is the
        // M-Score's business, so the set is wide.
        using R = ToleranceRecord;
        ToleranceRecord pictal = ToleranceRecord::cleared();
        pictal.reportTypes.insert("Fogra_M-Score");
        const Values limits{{&R::averageTotalError, 6.0f}, {&R::maximumTotalError, 12.0f}, {&R::primaryColorsTotalError, 8.0f},
            {&R::paperWhiteTotalError, 5.0f}, {&R::grayBalanceError, 5.0f}};
        for (const auto& [field, value] : limits)
            pictal.*field = value;
        ok = writeSet(std::string(argv[2]) + "/T3_wide.xml", pictal) && ok;
        // The shipped image-quality job template's own set: a print judged against its chart's
        // reference as closely as the output-control default does.
        ToleranceRecord print = ToleranceRecord::cleared();
        print.reportTypes.insert("Fogra_M-Score");
        for (const DefaultSet& set : defaultSets())
            if (std::string(set.reportType) == "QUENVARI_VLT")
                for (const auto& [field, value] : set.values)
                    print.*field = value;
        ok = writeSet(std::string(argv[2]) + "/Fogra_M-Score.xml", print) && ok;
    }
    return ok ? 0 : 1;
}
