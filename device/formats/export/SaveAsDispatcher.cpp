// Save-as: the target's layout name decides which export files are written, and with which writer.
#include "object/ZudiruvOperations.h"
#include "formats/ExportPath.h"
#include "formats/PatchWalk.h"
#include "formats/ReferenceReading.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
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

using Writer = int (CZudiruvOperations::*)(ZudiruvTarget*, const char*);

constexpr int kWarningPositionalFile = 0x1116;
constexpr const char* kPositionalFileText =
    "Warning: <%s> was not written: %s patches of the chart have no reading, and this file tells its patches "
    "by their place in the list alone.\n";

// The files of one save: the paths made from the output name, and the writer groups the layouts share.
// The writers that take device values from the reference take them from the save's one reading of it.
class SaveAsFiles {
public:
    SaveAsFiles(CZudiruvOperations& device, ZudiruvTarget& target, const CZudiruvOperations::SaveNames& names,
        ReferenceReading& reference, bool withCxf)
        : device(device)
        , target(target)
        , reference(reference)
        , pairing(names.pairing)
        , withCxf(withCxf)
        , parts(SplitOutputPath(names.output, names.extension))
        , extension(parts.extension.empty() ? names.extension : std::string_view(parts.extension))
    {
    }

    std::string Path(std::string_view suffix) const { return JoinExportPath(parts, suffix, extension); }
    std::string CxfPath() const { return JoinExportPath(parts, "", ".cxf"); }

    // One file under the output name as given. A file that tells its patches by their place alone
    // can leave none out: for a chart with unread patches it is not written (and said so), since
    // every reader would take their zeros as colours or shift the patches after them.
    void Main(Writer writer)
    {
        if (writer == &CZudiruvOperations::SaveTarget_GmgColor || !LeftOutForPlaces(Path("")))
            Add(writer, Path(""));
        else
            Add(1); // the other files of the save, and the native one, still go
    }
    bool LeftOutForPlaces(const std::string& path)
    {
        const long long unread = UnreadPatches(target);
        if (unread == 0)
            return false;
        const std::string count = std::to_string(unread);
        const char* parameters[] = {path.c_str(), count.c_str(), nullptr};
        device.Protocol.ReportError(kWarningPositionalFile, kPositionalFileText, parameters);
        return true;
    }
    void Add(Writer writer, const std::string& path) { outcome.Add((device.*writer)(&target, path.c_str())); }
    void Add(int result) { outcome.Add(result); }

    // Density, L*a*b*, XYZ and spectra as the target asks, each by the layout's own writer.
    void Variant(Writer density, Writer lab, Writer xyz, Writer spectral)
    {
        if (target.Save_Density == 1)
            Add(density, Path(".den"));
        if (target.Save_Lab == 1)
            Add(lab, Path(".lab"));
        if (target.Save_XYZ == 1)
            Add(xyz, Path(".xyz"));
        if (target.Save_Spectral == 1)
            Add(spectral, Path(".spd"));
    }
    void VariantOne()
    {
        Variant(&CZudiruvOperations::SaveTarget_Density1, &CZudiruvOperations::SaveTarget_Lab1,
            &CZudiruvOperations::SaveTarget_XYZ1, &CZudiruvOperations::SaveTarget_Spectral1);
    }
    void VariantTwo()
    {
        Variant(&CZudiruvOperations::SaveTarget_Density2, &CZudiruvOperations::SaveTarget_Lab2,
            &CZudiruvOperations::SaveTarget_XYZ2, &CZudiruvOperations::SaveTarget_Spectral2);
    }

    // The maker's own files in the given patch order; opacity beside density for the opacity modes.
    void Standard(int direction, bool withOpacity)
    {
        using Directed = int (CZudiruvOperations::*)(ZudiruvTarget*, const char*, int);
        const auto write = [&](Directed writer, const char* suffix) {
            outcome.Add((device.*writer)(&target, Path(suffix).c_str(), direction));
        };
        if (target.Save_Density == 1) {
            write(&CZudiruvOperations::SaveTarget_Density, ".den");
            if (withOpacity && (target.AutoPositioning_Mode == 106 || target.AutoPositioning_Mode == 107))
                Add(&CZudiruvOperations::SaveTarget_Opacity, Path(".opacity"));
        }
        if (target.Save_Lab == 1)
            write(&CZudiruvOperations::SaveTarget_Lab, ".lab");
        if (target.Save_XYZ == 1)
            write(&CZudiruvOperations::SaveTarget_XYZ, ".xyz");
        if (target.Save_Spectral == 1)
            write(&CZudiruvOperations::SaveTarget_Spectral, ".spd");
    }

    // The maker's full layout: its standard files, then translucency, CxF3, debug and profiler extras.
    void Quenvari(bool prismaProfiler)
    {
        Standard(1, true);
        if (target.Translucency_Mode == 1)
            Add(&CZudiruvOperations::SaveTarget_ADC10, Path(".adc10"));
        if (SavesCxf())
            outcome.Add(device.SaveTarget_CxfOf(&target, CxfPath().c_str(), reference, pairing));
        if (target.Save_Debug == 1) {
            Add(&CZudiruvOperations::SaveTarget_ADC, Path(".adc"));
            Add(&CZudiruvOperations::SaveTarget_ADC10, Path(".adc10"));
            Add(&CZudiruvOperations::SaveTarget_Dark, Path(".dark"));
            Add(&CZudiruvOperations::SaveTarget_White, Path(".white"));
            Add(&CZudiruvOperations::SaveTarget_ADCWhite, Path(".adc_white"));
        }
        if (prismaProfiler && LeftOutForPlaces(Path(".prisma")))
            Add(1);
        else if (prismaProfiler)
            outcome.Add(device.SaveTarget_PrismaProfilerOf(&target, Path(".prisma").c_str(), reference));
    }

    bool SavesCxf() const { return withCxf && target.Save_CxF == 1; }

    CZudiruvOperations& device;
    ZudiruvTarget& target;
    Outcome outcome;

private:
    ReferenceReading& reference;
    std::string_view pairing;
    bool withCxf;
    ExportPath parts;
    std::string extension;
};

// The layouts in the order their names are tried: the first row whose words occur in the target's
// layout name writes the files. The order matters where one name holds another's words.
struct SaveAsLayout {
    std::initializer_list<std::string_view> words;
    void (*write)(SaveAsFiles&);
};

bool OnlyDensity(const SaveAsFiles& files) { return files.target.Save_Density == 1; }

const SaveAsLayout SaveAsLayouts[] = {
    {{"Agfa ColorTune"}, [](SaveAsFiles& f) { f.VariantOne(); }},
    {{"ProfileMaker"},
     [](SaveAsFiles& f) {
         f.VariantOne();
         if (f.SavesCxf())
             f.Add(&CZudiruvOperations::SaveTarget_CxfProfileMaker, f.CxfPath());
     }},
    {{"MonacoProfiler (Horizontal right - left)", "MonacoPROFILER"},
     [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_MonacoHorizontal); }},
    {{"MonacoProfiler (default, Vertical left - right)"},
     [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_MonacoVertical); }},
    {{"Vertical"}, [](SaveAsFiles& f) { f.VariantTwo(); }},
    {{"QUENVARI Density"},
     [](SaveAsFiles& f) {
         if (OnlyDensity(f))
             f.Main(&CZudiruvOperations::SaveTarget_DensityCorrection);
     }},
    {{"QUENVARI - Horizontal (right left)", "Curve2"}, [](SaveAsFiles& f) { f.Standard(0, false); }},
    {{"QUENVARI"},
     [](SaveAsFiles& f) { f.Quenvari(Field(f.target.File_Format).find("PrismaProfiler") != std::string_view::npos); }},
    {{"Onyx"}, [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_Onyx); }},
    {{"ColorGATE"}, [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_ColorGate); }},
    {{"Scanvec Amiable"}, [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_ScanvecAmiable); }},
    {{"ColorBurst"}, [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_ColorBurst); }},
    {{"Roland VersaWorks"},
     [](SaveAsFiles& f) {
         f.Standard(1, false);
         f.Main(&CZudiruvOperations::SaveTarget_RolandVersaWorks);
     }},
    {{"DURST_DENSTEST"},
     [](SaveAsFiles& f) {
         if (OnlyDensity(f))
             f.Main(&CZudiruvOperations::SaveTarget_DurstDensTest);
     }},
    {{"GMG_Color"}, [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_GmgColor); }},
    {{"Ergosoft PosterPrint V9"}, [](SaveAsFiles& f) { f.Main(&CZudiruvOperations::SaveTarget_Ergosoft); }},
};

// `withCxf` is false while the conditions of a three-condition target are saved one by one.
int SaveInLayout(CZudiruvOperations& device, ZudiruvTarget& record, const CZudiruvOperations::SaveNames& names,
    ReferenceReading& reference, bool withCxf)
{
    // The writers read the save flags from the record they write: an L*a*b* export asked for by
    // value is written from a copy of the record's fields that asks for it (the patches are shared).
    std::unique_ptr<ZudiruvTarget> withLab;
    if (names.alsoLab && record.Save_Lab != 1) {
        withLab = std::make_unique<ZudiruvTarget>(record);
        withLab->Save_Lab = 1;
    }
    ZudiruvTarget& target = withLab ? *withLab : record;
    const std::string_view format = Field(target.File_Format);
    const auto matches = [format](const SaveAsLayout& layout) {
        return std::any_of(layout.words.begin(), layout.words.end(),
            [format](std::string_view word) { return format.find(word) != std::string_view::npos; });
    };
    SaveAsFiles files(device, target, names, reference, withCxf);
    if (const auto* layout = std::find_if(std::begin(SaveAsLayouts), std::end(SaveAsLayouts), matches);
        layout != std::end(SaveAsLayouts))
        layout->write(files);
    return files.outcome.Result();
}

// The output name with a condition's suffix; a name too long for the record's name field with
// the suffix is cut before it, as the save of the record's own name always did.
std::string WithSuffix(std::string_view output, const char* suffix)
{
    constexpr size_t kRoom = sizeof ZudiruvTarget::Output_File_Name - 4;
    return std::string(output.substr(0, std::min(output.size(), kRoom))) + suffix;
}

} // namespace

int CZudiruvOperations::SaveTargetNamed(ZudiruvTarget* target, const SaveNames& names)
{
    if (!target)
        return 0;
    // Read once for every file of the save, when its first writer asks for it.
    ReferenceReading reference(names.reference);
    if (target->Three_Conditions == 0)
        return SaveInLayout(*this, *target, names, reference, true);
    if (target->Three_Conditions != 1)
        return 0;

    // One set of files per condition, named with the condition; the CxF3 file holds all three.
    static const struct {
        int condition;
        const char* suffix;
    } passes[] = {{0, "_M0"}, {2, "_M2"}, {1, "_M1"}};
    bool allWritten = true;
    for (const auto& pass : passes) {
        const std::string named = WithSuffix(names.output, pass.suffix);
        SwitchConditionGivenFromAbove(target, pass.condition);
        if (SaveInLayout(*this, *target, {named, names.extension, names.reference, names.alsoLab, names.pairing}, reference,
                false) == 0)
            allWritten = false;
    }

    if (target->Save_CxF == 1) {
        const std::string cxfPath = std::string(names.output) + ".cxf";
        if (!SaveTarget_CxfOf(target, cxfPath.c_str(), reference, names.pairing))
            return 0;
    }
    return allWritten ? 1 : 0;
}

int CZudiruvOperations::SaveTarget(ZudiruvTarget* target)
{
    if (!target)
        return 0;
    return SaveTargetNamed(target, {Field(target->Output_File_Name), Field(target->Output_File_Name_Ext),
        Field(target->Reference_File_Name)});
}
