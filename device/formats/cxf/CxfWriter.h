// Pieces of the CxF3 writers: the full file (one object per patch and condition) and the variant
// that the ProfileMaker layout reads. Lines end in LF; every element has a line of its own,
// indented by one tab per level.
#pragma once

#include "formats/CxfDeviceValues.h"
#include "formats/ExportText.h"
#include "kandrel/records.h"

#include <string>
#include <vector>

class CZudiruvOperations;

namespace kandrel {

enum class CxfVariant { Full, ProfileMaker };

// XML declaration, root start tag and file information; fills Created_Iso when it is empty.
int WriteCxfHeader(ZudiruvTarget* target, ExportText& file);

// The id of the colour specification of the reference's device values.
inline constexpr const char* kCxfDeviceSpecificationId = "Unknown";

// The objects of a three-condition target: every patch under M0, M1 and M2 in turn.
void WriteCxfObjectsPerCondition(CZudiruvOperations* device, ExportText& file, ZudiruvTarget* target,
                                 const char* const specificationIds[3], const CxfDeviceValues* values = nullptr);

// The objects of the target's current data, in the walk order of the variant; with `values`, each
// with the device values of its reference row.
void WriteCxfObjects(ExportText& file, const ZudiruvTarget* target, CxfVariant variant, const char* idSuffix,
                     const char* specificationId, const CxfDeviceValues* values = nullptr);

void WriteCxfObject(ExportText& file, const ZudiruvTarget* target, int position, int line, int page,
                    const std::string& objectId, const char* specificationId, CxfVariant variant,
                    const CxfDeviceValues* values = nullptr, const std::vector<std::string>* row = nullptr);

// The colour specification that the device values name: they are no measurement.
void WriteCxfDeviceSpecification(ExportText& file);

// One colour specification for the target's current Measurement_Condition.
void WriteCxfColorSpecification(CZudiruvOperations* device, ExportText& file, const ZudiruvTarget* target,
                                const char* specificationId, CxfVariant variant);

// Maker's block and the closing tags of the file.
void WriteCxfTrailer(ExportText& file, const ZudiruvTarget* target, CxfVariant variant);

} // namespace kandrel
