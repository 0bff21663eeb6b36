// Save-as: the target's layout name decides which export files are written, and with which writer.
#include "object/ZudiruvOperations.h"
#include "formats/ExportPath.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using namespace kandrel;

namespace {

template <size_t N>
std::string_view Field(const char (&text)[N])
{
    return {text, strnlen(text, N)};
}

// Every file of a rule is attempted; the rule succeeds when at least one file was asked for and
// none failed.
class Outcome {
public:
    void Add(int result)
    {
        written_ = true;
        failed_ = failed_ || result == 0;
    }
    int Result() const { return written_ && !failed_ ? 1 : 0; }

private:
    bool written_ = false;
    bool failed_ = false;
};

} // namespace

int CZudiruvOperations::SaveTargetAs(ZudiruvTarget* target)
{
    if (!target)
        return 0;
    const std::string_view format = Field(target->File_Format);
    const auto has = [format](std::string_view word) { return format.find(word) != std::string_view::npos; };

    const ExportPath parts = SplitExportPath(Field(target->Output_File_Name));
    const std::string extension(parts.extension.empty() ? Field(target->Output_File_Name_Ext)
                                                        : std::string_view(parts.extension));
    const auto path = [&](std::string_view suffix) { return JoinExportPath(parts, suffix, extension); };
    const std::string mainPath = path("");
    const std::string cxfPath = JoinExportPath(parts, "", ".cxf");

    Outcome outcome;
    using Plain = int (CZudiruvOperations::*)(ZudiruvTarget*, const char*);
    using Directed = int (CZudiruvOperations::*)(ZudiruvTarget*, const char*, int);
    const auto variantFiles = [&](Plain density, Plain lab, Plain xyz, Plain spectral) {
        if (target->Save_Density == 1)
            outcome.Add((this->*density)(target, path(".den").c_str()));
        if (target->Save_Lab == 1)
            outcome.Add((this->*lab)(target, path(".lab").c_str()));
        if (target->Save_XYZ == 1)
            outcome.Add((this->*xyz)(target, path(".xyz").c_str()));
        if (target->Save_Spectral == 1)
            outcome.Add((this->*spectral)(target, path(".spd").c_str()));
    };
    const auto standardFiles = [&](int direction, bool withOpacity) {
        const auto write = [&](Directed writer, const char* suffix) {
            outcome.Add((this->*writer)(target, path(suffix).c_str(), direction));
        };
        if (target->Save_Density == 1) {
            write(&CZudiruvOperations::SaveTarget_Density, ".den");
            if (withOpacity && (target->AutoPositioning_Mode == 106 || target->AutoPositioning_Mode == 107))
                outcome.Add(SaveTarget_Opacity(target, path(".opacity").c_str()));
        }
        if (target->Save_Lab == 1)
            write(&CZudiruvOperations::SaveTarget_Lab, ".lab");
        if (target->Save_XYZ == 1)
            write(&CZudiruvOperations::SaveTarget_XYZ, ".xyz");
        if (target->Save_Spectral == 1)
            write(&CZudiruvOperations::SaveTarget_Spectral, ".spd");
    };

    if (has("Agfa ColorTune")) {
        variantFiles(&CZudiruvOperations::SaveTarget_Density1, &CZudiruvOperations::SaveTarget_Lab1, &CZudiruvOperations::SaveTarget_XYZ1, &CZudiruvOperations::SaveTarget_Spectral1);
    } else if (has("ProfileMaker")) {
        variantFiles(&CZudiruvOperations::SaveTarget_Density1, &CZudiruvOperations::SaveTarget_Lab1, &CZudiruvOperations::SaveTarget_XYZ1, &CZudiruvOperations::SaveTarget_Spectral1);
        if (target->Save_CxF == 1)
            outcome.Add(SaveTarget_CxfProfileMaker(target, cxfPath.c_str()));
    } else if (has("MonacoProfiler (Horizontal right - left)") || has("MonacoPROFILER")) {
        outcome.Add(SaveTarget_MonacoHorizontal(target, mainPath.c_str()));
    } else if (has("MonacoProfiler (default, Vertical left - right)")) {
        outcome.Add(SaveTarget_MonacoVertical(target, mainPath.c_str()));
    } else if (has("Vertical")) {
        variantFiles(&CZudiruvOperations::SaveTarget_Density2, &CZudiruvOperations::SaveTarget_Lab2, &CZudiruvOperations::SaveTarget_XYZ2, &CZudiruvOperations::SaveTarget_Spectral2);
    } else if (has("QUENVARI Density")) {
        if (target->Save_Density == 1)
            outcome.Add(SaveTarget_DensityCorrection(target, mainPath.c_str()));
    } else if (has("QUENVARI - Horizontal (right left)") || has("Curve2")) {
        standardFiles(0, false);
    } else if (has("QUENVARI")) {
        standardFiles(1, true);
        if (target->Translucency_Mode == 1)
            outcome.Add(SaveTarget_ADC10(target, path(".adc10").c_str()));
        if (target->Save_CxF == 1)
            outcome.Add(SaveTarget_Cxf(target, cxfPath.c_str()));
        if (target->Save_Debug == 1) {
            outcome.Add(SaveTarget_ADC(target, path(".adc").c_str()));
            outcome.Add(SaveTarget_ADC10(target, path(".adc10").c_str()));
            outcome.Add(SaveTarget_Dark(target, path(".dark").c_str()));
            outcome.Add(SaveTarget_White(target, path(".white").c_str()));
            outcome.Add(SaveTarget_ADCWhite(target, path(".adc_white").c_str()));
        }
        if (has("PrismaProfiler"))
            outcome.Add(SaveTarget_PrismaProfiler(target, path(".prisma").c_str()));
    } else if (has("Onyx")) {
        outcome.Add(SaveTarget_Onyx(target, mainPath.c_str()));
    } else if (has("ColorGATE")) {
        outcome.Add(SaveTarget_ColorGate(target, mainPath.c_str()));
    } else if (has("Scanvec Amiable")) {
        outcome.Add(SaveTarget_ScanvecAmiable(target, mainPath.c_str()));
    } else if (has("ColorBurst")) {
        outcome.Add(SaveTarget_ColorBurst(target, mainPath.c_str()));
    } else if (has("Roland VersaWorks")) {
        standardFiles(1, false);
        outcome.Add(SaveTarget_RolandVersaWorks(target, mainPath.c_str()));
    } else if (has("DURST_DENSTEST")) {
        if (target->Save_Density == 1)
            outcome.Add(SaveTarget_DurstDensTest(target, mainPath.c_str()));
    } else if (has("GMG_Color")) {
        outcome.Add(SaveTarget_GmgColor(target, mainPath.c_str()));
    } else if (has("Ergosoft PosterPrint V9")) {
        outcome.Add(SaveTarget_Ergosoft(target, mainPath.c_str()));
    }
    return outcome.Result();
}

int CZudiruvOperations::SaveTarget(ZudiruvTarget* target)
{
    if (!target)
        return 0;
    if (target->Three_Conditions == 0)
        return SaveTargetAs(target);
    if (target->Three_Conditions != 1)
        return 0;

    // One set of files per condition, named with the condition; the CxF3 file holds all three.
    const int saveCxf = target->Save_CxF;
    target->Save_CxF = 0;
    char name[sizeof target->Output_File_Name];
    std::memcpy(name, target->Output_File_Name, sizeof name);
    const size_t at = std::min<size_t>(strnlen(name, sizeof name), sizeof name - 4);

    static const struct {
        int condition;
        const char* suffix;
    } passes[] = {{0, "_M0"}, {2, "_M2"}, {1, "_M1"}};
    bool allWritten = true;
    for (const auto& pass : passes) {
        std::memcpy(target->Output_File_Name, name, sizeof name);
        std::memcpy(target->Output_File_Name + at, pass.suffix, 4);
        SwitchToMeasurementCondition(target, pass.condition);
        if (SaveTargetAs(target) == 0)
            allWritten = false;
    }
    std::memcpy(target->Output_File_Name, name, sizeof name);
    target->Save_CxF = saveCxf;

    if (saveCxf == 1) {
        const std::string cxfPath = std::string(Field(target->Output_File_Name)) + ".cxf";
        if (!SaveTarget_Cxf(target, cxfPath.c_str()))
            return 0;
    }
    return allWritten ? 1 : 0;
}
