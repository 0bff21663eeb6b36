/*
 * Appends the parts of a CxF3 XML document to an ExportText the caller supplies; no file is
 * written here. The document needs them in the order header, objects, colour specifications,
 * trailer, and the caller writes the Resources and collection tags between them. Objects name
 * their specification by id, so the ids given to the object writers must be given to
 * WriteCxfColorSpecification too. CxfVariant picks between two dialects that share this code and
 * differ in walk order, patch names, number formats and optional elements. The header may fill the
 * record's ISO date, and the writer for three conditions switches the record's condition while it
 * runs.
 */
#include "formats/CxfWriter.h"

#include "object/NameTables.h"
#include "object/ZudiruvOperations.h"
#include "formats/CgatsText.h"
#include "formats/CgatsText.h"
#include "formats/InstrumentInfo.h"
#include "formats/PatchWalk.h"
#include "formats/SampleNames.h"
#include "formats/XmlText.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace kandrel {

namespace {

// The header binds these to the prefixes cc, bb and xsi. The tag names further down spell cc and
// bb out literally, so a prefix cannot be changed in the header alone.
constexpr const char* kCoreNamespace = "http://colorexchangeformat.com/CxF3-core";
constexpr const char* kMakerNamespace = "urn:quenvari:cxf3";
constexpr const char* kSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

// A fixed-width text field of the record, up to its first NUL.
template <size_t N>
std::string_view Field(const char (&text)[N])
{
    // The bound N matters for a field filled to its last byte, which has no NUL. The view points
    // into the record and must not outlive it.
    return {text, strnlen(text, N)};
}

// The level must not be negative: cast to size_t, -1 would ask for an enormous string.
void Indent(ExportText& file, int level)
{
    file.Raw(std::string(static_cast<size_t>(level), '\t'));
}

// Takes a bare tag name only, since Close has to be given the same text. An element with
// attributes is opened by hand with Indent and Append, then closed through Close.
void Open(ExportText& file, int level, std::string_view tag)
{
    Indent(file, level);
    file.Raw("<");
    file.Raw(tag);
    file.Raw(">\n");
}

void Close(ExportText& file, int level, std::string_view tag)
{
    Indent(file, level);
    file.Raw("</");
    file.Raw(tag);
    file.Raw(">\n");
}

// An element whose content is already escaped or a number.
void Element(ExportText& file, int level, std::string_view tag, std::string_view content)
{
    Indent(file, level);
    file.Raw("<");
    file.Raw(tag);
    file.Raw(">");
    file.Raw(content);
    file.Raw("</");
    file.Raw(tag);
    file.Raw(">\n");
}

// The format must hold exactly one conversion for a double: "%.4f" with 1.5 gives "1.5000".
std::string Number(const char* format, double value)
{
    ExportText text;
    text.Append(format, value);
    return text.Data();
}

// Writes one ColorDensity element per filter, four in all. The standard selects both the computed
// values and the status letter, so the two belong together.
void WriteDensities(ExportText& file, const ZudiruvData& patch, int standard, const char* specificationId,
                    const char* format)
{
    const Densities d = PatchDensities(patch, standard);
    if (!d.known)
        return; // no status letter to give: the file stays valid without them
    const struct {
        double value;
        const char* filter;
    } rows[] = {{d.red, "Red"}, {d.green, "Green"}, {d.blue, "Blue"}, {d.visual, "Visual"}};
    for (const auto& row : rows) {
        Indent(file, 5);
        file.Append("<cc:ColorDensity ColorSpecification=\"%s\">\n", specificationId);
        Element(file, 6, "cc:Density", Number(format, row.value));
        Element(file, 6, "cc:Status", DensityStatusLetter(standard));
        Element(file, 6, "cc:Filter", row.filter);
        Close(file, 5, "cc:ColorDensity");
    }
}

} // namespace

int WriteCxfHeader(ZudiruvTarget* target, ExportText& file)
{
    // The date is made only while the field is empty and is then kept in the record, so a later
    // export of the same record repeats it rather than taking a new time.
    if (!target->Created_Iso[0]) {
        char converted[26] = {};
        // A CREATED text that does not convert gets the time of writing: CreationDate must be a date.
        std::string iso = target->Created_Text[0] && FormatCgatsDate(std::string(Field(target->Created_Text)).c_str(), converted)
                              ? std::string(converted)
                              : FormatIsoLocal(std::time(nullptr));
        // Copies at most one byte less than the field holds, so a longer text is cut. The date is
        // read back through Field, which stays within the array.
        std::strncpy(target->Created_Iso, iso.c_str(), sizeof target->Created_Iso - 1);
    }
    file.Raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    file.Append("<cc:CxF xmlns:cc=\"%s\" xmlns:bb=\"%s\" xmlns:xsi=\"%s\">\n", kCoreNamespace, kMakerNamespace,
                kSchemaInstanceNamespace);
    Open(file, 1, "cc:FileInformation");
    Element(file, 2, "cc:Creator", "Quenvari electronics srl");
    Element(file, 2, "cc:CreationDate", XmlText(Field(target->Created_Iso)));
    Element(file, 2, "cc:Description", "Output Characterisation");
    Indent(file, 2);
    file.Raw("<cc:Tag Name=\"28178_TargetType\" Value=\"CGATS.17\"/>\n");
    Close(file, 1, "cc:FileInformation");
    return 1;
}

// The patch's own stored name; without one, the name the CGATS files of the same target give it
// ("B4"): an object without a name tells a reader nothing.
static std::string CxfPatchName(const ZudiruvTarget& target, int position, int line, int page, CxfVariant variant)
{
    // PatchAt takes page, line, position, the reverse of the order in which these functions pass
    // them on.
    const std::string_view own = Field(PatchAt(target, page, line, position).Sample_Name);
    // With Named_Samples set, even an empty name is returned as it is, and no grid name is made up
    // for it.
    if (target.Named_Samples || !own.empty())
        return std::string(own);
    std::string cells;
    if (variant == CxfVariant::Full)
        FormatSampleName(&target, position, line, page, cells);
    else
        FormatSampleNameColumnwise(&target, position, line, page, cells);
    // "<id>\t<name>\t": the name alone.
    const auto first = cells.find('\t');
    // For "5\tB4\t" the tabs are at 1 and 4, so two characters from index 2 are taken: "B4". With
    // fewer than two tabs the name is empty.
    const auto last = cells.rfind('\t');
    return first == std::string::npos || last <= first ? std::string() : cells.substr(first + 1, last - first - 1);
}

// The reference row's device values, as the CxF3 schema orders them: CMYK (with the colorants
// beyond it), RGB as whole numbers, or the colorants alone.
static void WriteCxfDeviceValues(ExportText& file, const CxfDeviceValues& values, const std::vector<std::string>& row)
{
    using Space = CxfDeviceValues::Space;
    Open(file, 4, "cc:DeviceColorValues");
    // Pairs the k-th spot name with cell first + k and stops at the shorter of the two lists.
    // After the four process inks, first is 4, so the first spot takes row[4]; with colorants
    // alone it is 0.
    const auto spots = [&](std::size_t first) {
        for (std::size_t k = 0; k < values.spots().size() && first + k < row.size(); ++k) {
            Open(file, 6, "cc:SpotColor");
            Element(file, 7, "cc:Name", XmlText(values.spots()[k]));
            Element(file, 7, "cc:Percentage", row[first + k]);
            Close(file, 6, "cc:SpotColor");
        }
    };
    Indent(file, 5);
    if (values.space() == Space::Rgb) {
        file.Append("<cc:ColorRGB ColorSpecification=\"%s\">\n", kCxfDeviceSpecificationId);
        // The row must hold at least three cells, as no size is checked here. Each cell is parsed
        // and rounded, so "127.6" becomes 128 and a cell without a number becomes 0.
        const char* channels[] = {"cc:R", "cc:G", "cc:B"};
        for (std::size_t k = 0; k < 3; ++k)
            Element(file, 6, channels[k], Number("%.0f", std::strtod(row[k].c_str(), nullptr)));
        Close(file, 5, "cc:ColorRGB");
    } else if (values.space() == Space::Custom) {
        file.Append("<cc:ColorCustom Name=\"Channels\" ColorSpecification=\"%s\">\n", kCxfDeviceSpecificationId);
        spots(0);
        Close(file, 5, "cc:ColorCustom");
    } else {
        // This branch takes every space that is neither Rgb nor Custom. SaveTarget_CxfOf passes a
        // null pointer for Space::None, which keeps that case out of here.
        const char* tag = values.space() == Space::CmykPlusN ? "cc:ColorCMYKPlusN" : "cc:ColorCMYK";
        file.Append("<%s ColorSpecification=\"%s\">\n", tag, kCxfDeviceSpecificationId);
        const char* inks[] = {"cc:Cyan", "cc:Magenta", "cc:Yellow", "cc:Black"};
        // Needs at least four cells in the row. They are copied as text, without rounding or
        // escaping, so they must already be plain numbers.
        for (std::size_t k = 0; k < 4; ++k)
            Element(file, 6, inks[k], row[k]);
        spots(4);
        Close(file, 5, tag);
    }
    Close(file, 4, "cc:DeviceColorValues");
}

// Gives the id that the device values of the objects refer to. It belongs inside the
// ColorSpecificationCollection, once, whenever device values are passed to the object writers.
void WriteCxfDeviceSpecification(ExportText& file)
{
    Indent(file, 3);
    file.Append("<cc:ColorSpecification Id=\"%s\">\n", kCxfDeviceSpecificationId);
    Open(file, 4, "cc:MeasurementSpec");
    Element(file, 5, "cc:MeasurementType", "Colorimetric_Reflectance");
    Open(file, 5, "cc:GeometryChoice");
    Element(file, 6, "cc:UnknownGeometry", "Target");
    Close(file, 5, "cc:GeometryChoice");
    Close(file, 4, "cc:MeasurementSpec");
    Close(file, 3, "cc:ColorSpecification");
}

// Writes one patch as an object: name, date, Lab, then the optional densities, spectrum, device
// values and location. The patch is not tested for a reading here; WriteCxfObjects does that
// before the call.
void WriteCxfObject(ExportText& file, const ZudiruvTarget* target, int position, int line, int page,
                    const std::string& objectId, const char* specificationId, CxfVariant variant,
                    const CxfDeviceValues* values, const std::vector<std::string>* row)
{
    const ZudiruvData& patch = PatchAt(*target, page, line, position);
    const bool full = variant == CxfVariant::Full;

    Indent(file, 3);
    file.Raw("<cc:Object ObjectType=\"Target\" Name=\"");
    file.Raw(XmlText(CxfPatchName(*target, position, line, page, variant)));
    file.Append("\" Id=\"%s\">\n", objectId.c_str());
    // A negative Measure_Time means no stored time, and the time of writing is used. 0 counts as a
    // real time.
    Element(file, 4, "cc:CreationDate",
            FormatIsoLocal(patch.Measure_Time < 0 ? std::time(nullptr) : static_cast<std::time_t>(patch.Measure_Time)));

    Open(file, 4, "cc:ColorValues");
    Indent(file, 5);
    file.Append("<cc:ColorCIELab ColorSpecification=\"%s\">\n", specificationId);
    Element(file, 6, "cc:L", Number("%0.3f", patch.Lab_L));
    Element(file, 6, "cc:A", Number("%0.3f", patch.Lab_a));
    Element(file, 6, "cc:B", Number("%0.3f", patch.Lab_b));
    Close(file, 5, "cc:ColorCIELab");
    // Densities and the spectrum come from a measured spectrum; a colour without one has neither.
    if (HasSpectrum(patch)) {
        WriteDensities(file, patch, target->Density, specificationId, full ? "%.4f" : "%.3f");
        const char* spectrum = !full || target->Reflection == 1 ? "cc:ReflectanceSpectrum" : "cc:TransmittanceSpectrum";
        Indent(file, 5);
        file.Append("<%s StartWL=\"380\" ColorSpecification=\"%s\">", spectrum, specificationId);
        // A blank follows every value, the last included. With the 10 nm increment given in the
        // colour specification, the fourth value belongs to 410 nm.
        for (const double value : patch.Spectrum)
            file.Append("%0.6f ", value);
        file.Append("</%s>\n", spectrum);
    }
    Close(file, 4, "cc:ColorValues");
    // The row can be null although values is not: the lookup is made for each patch, and an object
    // without a row simply has no device values.
    if (values && row)
        WriteCxfDeviceValues(file, *values, *row);

    // Position 0, 0 stands for no position; one coordinate other than 0 is enough, so X 0 with Y
    // 120 is written.
    const bool located = patch.Position_X != 0 || patch.Position_Y != 0;
    // Tested before the collection is opened, so that it is never written without a tag in it.
    if (full && (target->Named_Samples == 0 || located)) {
        Indent(file, 4);
        file.Raw("<cc:TagCollection Name=\"Location\">\n");
        const auto tag = [&file](const char* name, int value) {
            Indent(file, 5);
            file.Append("<cc:Tag Name=\"%s\" Value=\"%d\"/>\n", name, value);
        };
        if (target->Named_Samples == 0) {
            tag("Row", position);
            tag("Column", line);
            tag("Page", page);
        }
        if (located) {
            tag("PositionX", patch.Position_X);
            tag("PositionY", patch.Position_Y);
        }
        Close(file, 4, "cc:TagCollection");
    } else if (!full && located) {
        Open(file, 4, "cc:PhysicalAttributes");
        Indent(file, 5);
        file.Append("<cc:CustomAttributeString Label=\"X\">%d</cc:CustomAttributeString>\n", patch.Position_X);
        Indent(file, 5);
        file.Append("<cc:CustomAttributeString Label=\"Y\">%d</cc:CustomAttributeString>\n", patch.Position_Y);
        Close(file, 4, "cc:PhysicalAttributes");
    }
    Close(file, 3, "cc:Object");
}

// With device values given, the patches are walked twice: first to collect the names that decide
// how rows are paired, then to write the objects. Both walks must use the same order, the same
// filter and the same names, or the decision would not fit the lookups.
void WriteCxfObjects(ExportText& file, const ZudiruvTarget* target, CxfVariant variant, const char* idSuffix,
                     const char* specificationId, const CxfDeviceValues* values)
{
    PatchWalk walk;
    walk.order = variant == CxfVariant::Full ? WalkOrder::Rows : WalkOrder::Columns;
    // The count is compared after each object, so even a count of 0 or less yields one object.
    walk.limit = target->Number_of_Patches > 0 ? target->Number_of_Patches : 1;
    // A patch without a reading is no colour: it gets no object, and the ids of the others stay.
    const bool marksReadings = MarksReadings(*target);
    // The reference rows pair with the patches as the profiling files pair them: by name where the
    // reference names every patch once, else the n-th row with the n-th patch of the walk.
    bool byName = false;
    if (values) {
        std::vector<std::string> names;
        WalkPatches(*target, walk, [&](const ZudiruvData& patch, int position, int line, int page) {
            if (!LeftOutOfExports(marksReadings, patch))
                names.push_back(CxfPatchName(*target, position, line, page, variant));
            return true;
        });
        byName = values->PairsByName(names);
    }
    // Counts the patches left out as well, so that pairing by order does not shift: if the second
    // patch has no reading, the third still asks for row index 2.
    std::size_t index = 0;
    WalkPatches(*target, walk, [&](const ZudiruvData& patch, int position, int line, int page) {
        const std::size_t walked = index++;
        if (LeftOutOfExports(marksReadings, patch))
            return true;
        // Ids run on across pages: the schema wants every object id unique within the file.
        const long number = (static_cast<long>(page - 1) * target->Patches_Y + line) * target->Patches_X + position + 1;
        const std::string id = "c" + std::to_string(number) + idSuffix;
        const std::vector<std::string>* row =
            values ? values->ValuesOf(walked, CxfPatchName(*target, position, line, page, variant), byName) : nullptr;
        WriteCxfObject(file, target, position, line, page, id, specificationId, variant, values, row);
        return true;
    });
}

// Writes the whole set of objects three times, once per condition, each pointing to its own
// specification. The same device values are repeated in each set.
void WriteCxfObjectsPerCondition(CZudiruvOperations* device, ExportText& file, ZudiruvTarget* target,
                                 const char* const specificationIds[3], const CxfDeviceValues* values)
{
    const int entryCondition = target->Measurement_Condition;
    for (int k = 0; k < 3; ++k) {
        // A failed switch leaves the values the patches hold; they are written as they are.
        device->SwitchConditionGivenFromAbove(target, k);
        // The suffix keeps ids unique across the three sets: patch 7 becomes "c7_0", "c7_1" and
        // "c7_2".
        const std::string suffix = "_" + std::to_string(k);
        WriteCxfObjects(file, target, CxfVariant::Full, suffix.c_str(), specificationIds[k], values);
    }
    // Goes back through the switch rather than by assigning the number, because the switch also
    // changes the values the patches hold.
    device->SwitchConditionGivenFromAbove(target, entryCondition);
}

// Describes the condition found in Measurement_Condition, so a caller writing several
// specifications sets that field before each call. The device must not be null in either variant,
// as its serial number is asked for before the variant is tested.
void WriteCxfColorSpecification(CZudiruvOperations* device, ExportText& file, const ZudiruvTarget* target,
                                const char* specificationId, CxfVariant variant)
{
    const bool reflection = target->Reflection == 1;
    const bool full = variant == CxfVariant::Full;
    Indent(file, 3);
    file.Append("<cc:ColorSpecification Id=\"%s\">\n", specificationId);
    Open(file, 4, "cc:TristimulusSpec");
    Element(file, 5, "cc:Illuminant", TableName(s_pIlluminant, target->Illuminant));
    Element(file, 5, "cc:Observer", std::string(TableName(s_pObserver, target->Observer)) + "_Degree");
    Element(file, 5, "cc:Method", "E308_Table5");
    Close(file, 4, "cc:TristimulusSpec");

    Open(file, 4, "cc:MeasurementSpec");
    Element(file, 5, "cc:MeasurementType", reflection ? "Spectrum_Reflectance" : "Spectrum_Transmittance");
    Open(file, 5, "cc:GeometryChoice");
    Open(file, 6, "cc:SingleAngle");
    Element(file, 7, "cc:SingleAngleConfiguration", reflection ? "Annular" : "Uniplanar");
    Element(file, 7, "cc:IlluminationAngle", reflection ? "45" : "180.0");
    Element(file, 7, "cc:MeasurementAngle", "0.0");
    Close(file, 6, "cc:SingleAngle");
    Close(file, 5, "cc:GeometryChoice");
    Indent(file, 5);
    file.Raw("<cc:WavelengthRange StartWL=\"380\" Increment=\"10\"/>\n");
    // The full variant falls back to Aperture_mm when Measuring_Aperture is 0: 4 gives "4 mm",
    // while 0 with an Aperture_mm of 2.5 gives "2.5 mm". The other variant always writes the whole
    // number.
    ExportText aperture;
    if (!full || target->Measuring_Aperture != 0)
        aperture.Append("%i mm", target->Measuring_Aperture);
    else
        aperture.Append("%.1f mm", target->Aperture_mm);
    Element(file, 5, "cc:Aperture", aperture.Data());

    Open(file, 5, "cc:Device");
    Element(file, 6, "cc:Manufacturer", "Quenvari electronics");
    Element(file, 6, "cc:Model", XmlText(Field(target->Instrument_Info)));
    if (const std::string_view serial = UnitSerialNumber(*device); full && !serial.empty())
        Element(file, 6, "cc:SerialNumber", XmlText(serial));
    // Indexed by Measurement_Condition, so the rows must stay in the order M0 to M3. The columns
    // are filter, illumination and polarization.
    static const char* const conditions[4][3] = {
        {"Filter_None", "M0_Incandescent", "false"},
        {"Filter_None", "M1_Daylight", "false"},
        {"Filter_UVExcluded", "M2_UVExcluded", "false"},
        {"Filter_UVExcluded", "M3_Polarized", "true"},
    };
    const int condition = target->Measurement_Condition;
    // A condition outside 0 to 3 has no row in the table; the three elements are then left out.
    if (condition >= 0 && condition < 4) {
        Element(file, 6, "cc:DeviceFilter", conditions[condition][0]);
        Element(file, 6, "cc:DeviceIllumination", conditions[condition][1]);
        Element(file, 6, "cc:DevicePolarization", conditions[condition][2]);
    }
    Close(file, 5, "cc:Device");
    Close(file, 4, "cc:MeasurementSpec");
    Close(file, 3, "cc:ColorSpecification");
}

// Ends the document by closing the root element that WriteCxfHeader left open, so nothing may be
// appended after it.
void WriteCxfTrailer(ExportText& file, const ZudiruvTarget* target, CxfVariant variant)
{
    Open(file, 1, "cc:CustomResources");
    Open(file, 2, "bb:QUENVARI_INFO");
    file.Raw("\t\t\t");
    file.Raw(XmlText(Field(target->Job_Text)));
    file.Raw("\n");
    Close(file, 2, "bb:QUENVARI_INFO");
    if (variant == CxfVariant::Full && target->QR_Code_Text[0])
        Element(file, 2, "bb:QrCode", XmlText(Field(target->QR_Code_Text)));
    Close(file, 1, "cc:CustomResources");
    file.Raw("</cc:CxF>\n");
}

} // namespace kandrel
