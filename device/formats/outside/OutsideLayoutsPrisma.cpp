// PrismaProfiler: the measured values beside the device values of the chart's reference file.
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/PatchWalk.h"
#include "formats/ReferenceReading.h"
#include "util/CLocaleScope.h"
#include "util/CgatsReferenceFields.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace kandrel;

namespace {

constexpr int kErrorNoReference = 0x1115;
constexpr const char* kNoReferenceText = "<%s> not created, reference filename not set.\n";

void Report(CZudiruvOperations* device, int code, const char* text, const std::string& first, const char* second)
{
    const char* parameters[] = {first.c_str(), second, nullptr};
    device->Protocol.ReportError(code, text, parameters);
}

} // namespace

int CZudiruvOperations::SaveTarget_PrismaProfiler(ZudiruvTarget* target, const char* path)
{
    if (!target)
        return 0;
    return SaveTarget_PrismaProfilerFrom(target, path,
        std::string_view(target->Reference_File_Name, strnlen(target->Reference_File_Name, sizeof target->Reference_File_Name)));
}

int CZudiruvOperations::SaveTarget_PrismaProfilerFrom(ZudiruvTarget* target, const char* path, std::string_view referenceName)
{
    ReferenceReading reference(referenceName);
    return SaveTarget_PrismaProfilerOf(target, path, reference);
}

int CZudiruvOperations::SaveTarget_PrismaProfilerOf(ZudiruvTarget* target, const char* path, ReferenceReading& reference)
{
    // The file's numbers are read and written by the C library, in the thread's locale.
    const CLocaleScope cLocale;
    if (!target || !path)
        return 0;
    if (!reference.Named()) {
        Report(this, kErrorNoReference, kNoReferenceText, path, nullptr);
        return 0;
    }

    // Through the one guarded reader: a FIFO or a folder put where the reference belongs is refused at
    // once, and no reference is read past the bound of every colour-data file.
    if (const int error = reference.Error(); error != 0) {
        ReportFileError(this, kErrorOpenFile, kOpenFileText, reference.Path(), error);
        return 0;
    }
    if (reference.Text().empty()) {
        Report(this, kErrorInputFile, kInputFileText, reference.Path(), "Premature end of file");
        return 0;
    }

    // Read as every reader of a reference reads one: the CMYK fields in any case (of a reference of
    // more inks its first four channels), every row whole and each of its CMYK cells a number.
    CgatsTable table;
    if (!table.Read(reference.Text(), kMaxReferenceLine)) {
        Report(this, kErrorInputFile, kInputFileText, reference.Path(), table.Fault().c_str());
        return 0;
    }
    if (static_cast<long long>(table.Rows().size()) != target->Number_of_Patches) {
        Report(this, kErrorInputFile, kInputFileText, reference.Path(), "Patch number mismatch");
        return 0;
    }
    const CgatsReferenceFields reading = ClassifyCgatsTable(table);
    static const char* const columns[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    for (int k = 0; k < 4; ++k) {
        if (reading.cmyk[static_cast<std::size_t>(k)] < 0) {
            const std::string message = std::string("Column '") + columns[k] + "' not found";
            Report(this, kErrorInputFile, kInputFileText, reference.Path(), message.c_str());
            return 0;
        }
    }
    if (const std::string fault = CgatsDeviceFault(table, reading); !fault.empty()) {
        Report(this, kErrorInputFile, kInputFileText, reference.Path(), fault.c_str());
        return 0;
    }

    ExportText file;
    file.Line("FILTER\t\"M%d\"", target->Measurement_Condition);
    file.Line("NUMBER_OF_FIELDS\t43");
    file.Line("BEGIN_DATA_FORMAT");
    file.Raw("CMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tLAB_L\tLAB_A\tLAB_B");
    for (int nm = 380; nm <= 730; nm += 10)
        file.Append("\tSPECTRAL_NM%d", nm);
    file.EndLine();
    file.Line("END_DATA_FORMAT");
    file.Line("NUMBER_OF_SETS\t%d", target->Number_of_Patches);
    file.Line("BEGIN_DATA");
    std::size_t row = 0;
    WalkPatches(*target, {WalkOrder::Rows, false, target->Number_of_Patches},
                [&](const ZudiruvData& patch, int, int, int) {
                    const std::vector<std::string_view> cells = table.Cells(table.Rows()[row]);
                    for (const std::ptrdiff_t column : reading.cmyk)
                        file.Append("%.4f\t", std::strtod(std::string(CgatsCellText(cells[static_cast<std::size_t>(column)])).c_str(), nullptr));
                    file.Append("%.4f\t%.4f\t%.4f\t", patch.Lab_L, patch.Lab_a, patch.Lab_b);
                    for (int k = 0; k < 35; ++k)
                        file.Append("%.4f\t", patch.Spectrum[k]);
                    file.Line("%.4f", patch.Spectrum[35]);
                    ++row;
                    return true;
                });
    file.Line("END_DATA");
    return WriteExport(this, path, file);
}
