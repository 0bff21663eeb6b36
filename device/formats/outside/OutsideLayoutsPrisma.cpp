// PrismaProfiler: the measured values beside the device values of the chart's reference file.
#include "object/ZudiruvOperations.h"
#include "formats/ExportText.h"
#include "formats/PatchWalk.h"
#include "util/CLocaleScope.h"
#include "util/CgatsReferenceFields.h"
#include "util/WholeFileReader.h"

#include <lcms2.h>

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

constexpr int kErrorInputFile = 0x110C;
constexpr const char* kInputFileText = "Error in Input File <%s>. Code %s.\n";
constexpr int kErrorNoReference = 0x1115;
constexpr const char* kNoReferenceText = "<%s> not created, reference filename not set.\n";

void Report(CZudiruvOperations* device, int code, const char* text, const std::string& first, const char* second)
{
    const char* parameters[] = {first.c_str(), second, nullptr};
    device->Protocol.ReportError(code, text, parameters);
}

void KeepParserMessage(cmsContext context, cmsUInt32Number, const char* text)
{
    if (auto* message = static_cast<std::string*>(cmsGetContextUserData(context)))
        *message = text ? text : "";
}

struct ContextDeleter {
    void operator()(cmsContext context) const { cmsDeleteContext(context); }
};
struct It8Deleter {
    void operator()(void* it8) const { cmsIT8Free(static_cast<cmsHANDLE>(it8)); }
};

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
    // Little CMS formats and reads the file's numbers with the C library, in the thread's locale.
    const CLocaleScope cLocale;
    if (!target || !path)
        return 0;
    const std::string reference(referenceName);
    if (reference.empty()) {
        Report(this, kErrorNoReference, kNoReferenceText, path, nullptr);
        return 0;
    }

    // Through the one guarded reader: a FIFO or a folder put where the reference belongs is refused at
    // once, and no reference is read past the bound of every colour-data file.
    std::string content;
    if (const int error = ReadWholeFile(reference.c_str(), kMaxColourDataFile, content); error != 0) {
        ReportFileError(this, kErrorOpenFile, kOpenFileText, reference, error);
        return 0;
    }
    if (content.empty()) {
        Report(this, kErrorInputFile, kInputFileText, reference, "Premature end of file");
        return 0;
    }

    std::string parserMessage = "Invalid CGATS file";
    std::unique_ptr<_cmsContext_struct, ContextDeleter> context(cmsCreateContext(nullptr, &parserMessage));
    if (!context)
        return 0;
    cmsSetLogErrorHandlerTHR(context.get(), KeepParserMessage);
    std::unique_ptr<void, It8Deleter> it8(
        cmsIT8LoadFromMem(context.get(), content.data(), static_cast<cmsUInt32Number>(content.size())));
    if (!it8) {
        Report(this, kErrorInputFile, kInputFileText, reference, parserMessage.c_str());
        return 0;
    }

    const char* sets = cmsIT8GetProperty(it8.get(), "NUMBER_OF_SETS");
    char* end = nullptr;
    const long count = sets ? std::strtol(sets, &end, 10) : -1;
    if (!sets || end == sets || *end != '\0' || count != target->Number_of_Patches) {
        Report(this, kErrorInputFile, kInputFileText, reference, "Patch number mismatch");
        return 0;
    }
    // The CMYK fields as every reader of a reference finds them (in any case; of a reference of more
    // inks its first four channels), each cell a number: a word would be written as 0.
    char** names = nullptr;
    const int fields = std::max(0, cmsIT8EnumDataFormat(it8.get(), &names));
    std::vector<std::string_view> header;
    for (std::size_t start = 0; start < content.size();) {
        const std::size_t end = std::min(content.find_first_of("\r\n", start), content.size());
        const std::string_view line(content.data() + start, end - start);
        if (SameCgatsName(cgats_text::FirstWord(line), "BEGIN_DATA"))
            break;
        header.push_back(line);
        start = end + 1;
    }
    const auto cell = [&](std::size_t row, std::size_t column) {
        return cmsIT8GetDataRowCol(it8.get(), static_cast<int>(row), static_cast<int>(column));
    };
    const CgatsReferenceFields reading =
        ClassifyIt8Reference(names, static_cast<std::size_t>(fields), DeclaredCgatsColorants(header), static_cast<std::size_t>(count), cell);
    static const char* const columns[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    int columnIndex[4];
    for (int k = 0; k < 4; ++k) {
        columnIndex[k] = static_cast<int>(reading.cmyk[static_cast<std::size_t>(k)]);
        if (columnIndex[k] < 0) {
            const std::string message = std::string("Column '") + columns[k] + "' not found";
            Report(this, kErrorInputFile, kInputFileText, reference, message.c_str());
            return 0;
        }
    }
    for (long row = 0; row < count; ++row)
        for (const int column : columnIndex) {
            const char* text = cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
            if (text && !IsCgatsNumber(CgatsCellText(text))) {
                const std::string_view name =
                    names ? UngluedIt8FieldName(column > 0 && names[column - 1] ? names[column - 1] : "", names[column] ? names[column] : "") : "";
                const std::string message = "row " + std::to_string(row + 1) + ": " + ShownCgatsText(name) + " \""
                    + ShownCgatsText(text) + "\" is no number";
                Report(this, kErrorInputFile, kInputFileText, reference, message.c_str());
                return 0;
            }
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
    int row = 0;
    WalkPatches(*target, {WalkOrder::Rows, false, target->Number_of_Patches},
                [&](const ZudiruvData& patch, int, int, int) {
                    for (const int column : columnIndex)
                        file.Append("%.4f\t", cmsIT8GetDataRowColDbl(it8.get(), row, column));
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
