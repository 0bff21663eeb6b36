// Save-as: the target's layout name decides which export files are written, and with which writer.
#include "object/ZudiruvOperations.h"
#include "formats/ExportPath.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <cstring>
#include <string>
#include <string_view>

using namespace kandrel;

namespace {

// Views a fixed character field up to its first null, or whole if it has none. Nothing is copied,
// so the view follows later changes of the field.
template <size_t N>
std::string_view Field(const char (&text)[N])
{
    return {text, strnlen(text, N)};
}

// Every file of a rule is attempted; the rule succeeds when at least one file was asked for and
// none failed.
class Outcome {
public:
    // A failure sticks: later successes do not clear it, and the remaining files are still
    // attempted.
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

// The files of one save: the paths made from the output name, and the writer groups the layouts share.
class SaveAsFiles {
public:
    // An extension in the output name wins over Output_File_Name_Ext. The paths are split here, so
    // a changed Output_File_Name needs a new object; SaveTargetAs makes one per call.
    SaveAsFiles(CZudiruvOperations& device, ZudiruvTarget& target)
        : device(device)
        , target(target)
        , parts(SplitExportPath(Field(target.Output_File_Name)))
        , extension(parts.extension.empty() ? Field(target.Output_File_Name_Ext) : std::string_view(parts.extension))
    {
    }

    std::string Path(std::string_view suffix) const { return JoinExportPath(parts, suffix, extension); }
    std::string CxfPath() const { return JoinExportPath(parts, "", ".cxf"); }

    // One file under the output name as given.
    void Main(Writer writer) { Add(writer, Path("")); }
    // Calls the writer on the device through its member pointer and records the result in outcome,
    // which is how a rule's files add up to one return value.
    void Add(Writer writer, const std::string& path) { outcome.Add((device.*writer)(&target, path.c_str())); }
    void Add(int result) { outcome.Add(result); }

    // Density, L*a*b*, XYZ and spectra as the target asks, each by the layout's own writer.
    void Variant(Writer density, Writer lab, Writer xyz, Writer spectral)
    {
        // Only the value 1 asks for a file. If none of the four flags is set, nothing is added and
        // the outcome stays 0.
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
        // The directed writers take a third argument and so do not fit the Writer type; this does
        // for them what Add does for the others.
        const auto write = [&](Directed writer, const char* suffix) {
            outcome.Add((device.*writer)(&target, Path(suffix).c_str(), direction));
        };
        if (target.Save_Density == 1) {
            write(&CZudiruvOperations::SaveTarget_Density, ".den");
            // The opacity file depends on Save_Density as well as on the mode: without the density
            // file it is not written either.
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
        // SaveTarget clears this flag during its three passes, so the file is not written once per
        // condition.
        if (target.Save_CxF == 1)
            Add(&CZudiruvOperations::SaveTarget_Cxf, CxfPath());
        if (target.Save_Debug == 1) {
            Add(&CZudiruvOperations::SaveTarget_ADC, Path(".adc"));
            Add(&CZudiruvOperations::SaveTarget_ADC10, Path(".adc10"));
            Add(&CZudiruvOperations::SaveTarget_Dark, Path(".dark"));
            Add(&CZudiruvOperations::SaveTarget_White, Path(".white"));
            Add(&CZudiruvOperations::SaveTarget_ADCWhite, Path(".adc_white"));
        }
        if (prismaProfiler)
            Add(&CZudiruvOperations::SaveTarget_PrismaProfiler, Path(".prisma"));
    }

    // References to the caller's objects, which must outlive this one. They are public because the
    // layout table's functions read the target's flags and add files directly.
    CZudiruvOperations& device;
    ZudiruvTarget& target;
    Outcome outcome;

private:
    // Must stay declared before extension: members are initialised in declaration order, and
    // extension reads parts.
    ExportPath parts;
    std::string extension;
};

// The layouts in the order their names are tried: the first row whose words occur in the target's
// layout name writes the files. The order matters where one name holds another's words.
struct SaveAsLayout {
    // Alternatives: one of them found in the layout name is enough.
    std::initializer_list<std::string_view> words;
    void (*write)(SaveAsFiles&);
};

// Looks at Save_Density alone, whatever the other flags say. When it is not 1, the rule adds no
// file and the save returns 0.
bool OnlyDensity(const SaveAsFiles& files) { return files.target.Save_Density == 1; }

// Specific names must stay above the general ones they contain. "MonacoProfiler (default, Vertical
// left - right)" also holds "Vertical", and "QUENVARI Density" and "QUENVARI - Horizontal (right
// left)" also hold "QUENVARI"; placed lower, their rows would never be reached.
const SaveAsLayout SaveAsLayouts[] = {
    {{"Agfa ColorTune"}, [](SaveAsFiles& f) { f.VariantOne(); }},
    {{"ProfileMaker"},
     [](SaveAsFiles& f) {
         f.VariantOne();
         if (f.target.Save_CxF == 1)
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

} // namespace

// Picks the first table row with a word in File_Format, lets it write its files and returns 1 only
// if at least one was asked for and none failed. The search is case-sensitive and finds the word
// at any place in the name.
int CZudiruvOperations::SaveTargetAs(ZudiruvTarget* target)
{
    if (!target)
        return 0;
    const std::string_view format = Field(target->File_Format);
    const auto matches = [format](const SaveAsLayout& layout) {
        return std::any_of(layout.words.begin(), layout.words.end(),
            [format](std::string_view word) { return format.find(word) != std::string_view::npos; });
    };
    SaveAsFiles files(*this, *target);
    // With no matching row nothing is written, and the empty outcome gives 0.
    if (const auto* layout = std::find_if(std::begin(SaveAsLayouts), std::end(SaveAsLayouts), matches);
        layout != std::end(SaveAsLayouts))
        layout->write(files);
    return files.outcome.Result();
}

// Three_Conditions chooses the way: 0 saves once in the present condition, 1 saves once per
// condition, and any other value returns 0 without writing. In the second case the target's name
// and CxF flag are changed for the passes and put back afterwards.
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
    // The layouts that write CxF3 test this flag, so it is off during the passes; the file is
    // written once after them.
    target->Save_CxF = 0;
    char name[sizeof target->Output_File_Name];
    std::memcpy(name, target->Output_File_Name, sizeof name);
    // The suffix takes three characters and a null. The cap leaves room for these 4 bytes, so a
    // name that nearly fills the field loses its tail: in a field of 100 bytes, at is at most 96
    // and the suffix fills 96 to 99.
    const size_t at = std::min<size_t>(strnlen(name, sizeof name), sizeof name - 4);

    // The order decides the state left behind: condition 1 is switched to last, and no switch back
    // follows.
    static const struct {
        int condition;
        const char* suffix;
    } passes[] = {{0, "_M0"}, {2, "_M2"}, {1, "_M1"}};
    bool allWritten = true;
    for (const auto& pass : passes) {
        std::memcpy(target->Output_File_Name, name, sizeof name);
        // Copies the null too, which ends the name right after the suffix.
        std::memcpy(target->Output_File_Name + at, pass.suffix, 4);
        // Must come before the save, since the writers work on the target in its present
        // condition.
        SwitchConditionGivenFromAbove(target, pass.condition);
        // A failed pass does not stop the others; it only turns the final result to 0.
        if (SaveTargetAs(target) == 0)
            allWritten = false;
    }
    // Restored before the CxF3 path is built, so that this path carries no condition suffix.
    std::memcpy(target->Output_File_Name, name, sizeof name);
    target->Save_CxF = saveCxf;

    if (saveCxf == 1) {
        const std::string cxfPath = std::string(Field(target->Output_File_Name)) + ".cxf";
        // A failure here returns 0 even when all passes succeeded; name and flag are already
        // restored by then.
        if (!SaveTarget_Cxf(target, cxfPath.c_str()))
            return 0;
    }
    return allWritten ? 1 : 0;
}
