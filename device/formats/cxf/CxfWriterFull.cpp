#include "object/ZudiruvOperations.h"
#include "formats/CxfWriter.h"
#include "formats/ReferenceReading.h"

#include <cstring>

using namespace kandrel;

int CZudiruvOperations::SaveTarget_Cxf(ZudiruvTarget* target, const char* path)
{
    return SaveTarget_CxfFrom(target, path, {});
}

int CZudiruvOperations::SaveTarget_CxfFrom(ZudiruvTarget* target, const char* path, std::string_view reference,
    std::string_view pairingLayout)
{
    ReferenceReading reading(reference);
    return SaveTarget_CxfOf(target, path, reading, pairingLayout);
}

namespace {

// The device values of the reference for the file's objects. A reference named but unreadable or
// refused, or a row of it refused, is reported as the other writers of a reference report it; the
// file is written all the same, without the values it cannot take: it holds the measurement, which
// is no file of the reference.
void TakeDeviceValues(CZudiruvOperations& device, ReferenceReading& reference, std::string_view layout,
    const ChartGrid& chart, CxfDeviceValues& values)
{
    if (!reference.Named())
        return;
    if (const int error = reference.Error(); error != 0) {
        ReportFileError(&device, kErrorOpenFile, kOpenFileText, reference.Path(), error);
        return;
    }
    if (const std::string fault = values.Take(reference.Text(), layout, chart); !fault.empty()) {
        const char* parameters[] = {reference.Path().c_str(), fault.c_str(), nullptr};
        device.Protocol.ReportError(kErrorInputFile, kInputFileText, parameters);
    }
}

} // namespace

int CZudiruvOperations::SaveTarget_CxfOf(ZudiruvTarget* target, const char* path, ReferenceReading& reference,
    std::string_view pairingLayout)
{
    if (!target || !path)
        return 0;
    // Each object carries the device values of its reference row, where the reference gives them,
    // paired with the patches by the rule of the chart's own layout.
    CxfDeviceValues device;
    const std::string_view layout(target->File_Format, strnlen(target->File_Format, sizeof target->File_Format));
    TakeDeviceValues(*this, reference, pairingLayout.empty() ? layout : pairingLayout, ChartGridOf(*target), device);
    const CxfDeviceValues* values = device.space() == CxfDeviceValues::Space::None ? nullptr : &device;
    ExportText file;
    WriteCxfHeader(target, file);
    file.Raw("\t<cc:Resources>\n\t\t<cc:ObjectCollection>\n");
    static const char* const ids[3] = {"CS1", "CS2", "CS3"};
    const bool threeConditions = target->Three_Conditions == 1;
    if (threeConditions)
        WriteCxfObjectsPerCondition(this, file, target, ids, values);
    else
        WriteCxfObjects(file, target, CxfVariant::Full, "", ids[0], values);
    file.Raw("\t\t</cc:ObjectCollection>\n\t\t<cc:ColorSpecificationCollection>\n");
    if (threeConditions) {
        const int saved = target->Measurement_Condition;
        for (int k = 0; k < 3; ++k) {
            target->Measurement_Condition = k;
            WriteCxfColorSpecification(this, file, target, ids[k], CxfVariant::Full);
        }
        target->Measurement_Condition = saved;
    } else {
        WriteCxfColorSpecification(this, file, target, ids[0], CxfVariant::Full);
    }
    if (values)
        WriteCxfDeviceSpecification(file);
    file.Raw("\t\t</cc:ColorSpecificationCollection>\n\t</cc:Resources>\n");
    WriteCxfTrailer(file, target, CxfVariant::Full);
    return WriteExport(this, path, file);
}
