// Switching measured records between the conditions M0, M1 and M2 of a multi-condition
// measurement, without measuring again, and the aperture that suits a target's patches.
#include "object/ZudiruvOperations.h"
#include "control/ConditionSwitch.h"

#include <algorithm>
#include <cstring>

// Works on the shared record, so callers put theirs there first and copy it back afterwards. Both
// checks reject without changing the record; after them the counts are replaced before
// CalculateAll runs, and its result is returned.
int CMeasuringProtocol::LoadConditionData(int condition)
{
    ZudiruvData& record = Owner->measuring.s_ZudiruvData;
    if (record.Multi_Condition != 1)
        return 0;
    const std::uint32_t* raw[] = {record.M0_Counts, record.M1_Counts, record.M2_Counts};
    const std::uint32_t* white[] = {record.White_Counts_M0, record.White_Counts_M1, record.White_Counts_M2};
    if (condition < 0 || condition > 2)
        return 0;
    std::memcpy(record.Raw_Counts, raw[condition], sizeof record.Raw_Counts);
    std::memcpy(record.White_Counts, white[condition], sizeof record.White_Counts);
    record.Counts_Condition = condition;
    return CalculateAll();
}

int CZudiruvOperations::SwitchToMeasurementCondition(ZudiruvTarget* target, int condition)
{
    if (!target || target->Three_Conditions != 1)
        return 0;
    bool failed = false;
    const int rows = target->Patches_Y;
    const int columns = target->Patches_X;
    // Only rows that were allocated can be visited.
    const bool allocated = target->Row_Table && target->Alloc_Patches > 0 && target->Alloc_Rows >= rows &&
                           target->Alloc_Columns >= columns && target->Alloc_Pages >= target->Number_of_Pages;
    for (int page = 1; allocated && page <= target->Number_of_Pages; ++page) {
        for (int row = 0; row < rows; ++row) {
            // Pages count from 1 and rows from 0: with 10 rows, page 2 and row 3 use entry 13. A
            // null row is passed over by the loop condition below.
            ZudiruvData* patches = target->Row_Table[(page - 1) * rows + row];
            for (int column = 0; patches && column < columns; ++column) {
                ZudiruvData& patch = patches[column];
                // Such a patch is left as it is and does not count as a failure.
                if (patch.Integration_Time == 0)
                    continue;
                // The patch is written back only on success, so a failed one keeps its old values
                // while the others are switched, and the final result is 0.
                measuring.s_ZudiruvData = patch;
                if (Protocol.LoadConditionData(condition))
                    patch = measuring.s_ZudiruvData;
                else
                    failed = true;
            }
        }
    }
    target->Measurement_Condition = condition;
    SetInstrumentInfo(target);
    return failed ? 0 : 1;
}

int CZudiruvOperations::SwitchToMeasurementCondition_SD(ZudiruvData* record, int condition)
{
    if (!record || record->Integration_Time == 0)
        return 0;
    measuring.s_ZudiruvData = *record;
    // Unlike in the target version, the record is copied back even when the result is 0.
    const int result = Protocol.LoadConditionData(condition);
    *record = measuring.s_ZudiruvData;
    return result;
}

namespace kandrel {

int ApertureForPatches(const ZudiruvTarget& target, int largestAperture)
{
    double width = target.Patch_Size_X_mm;
    double height = target.Patch_Size_Y_mm;
    if (target.Zudiruv_xy_version < 2) {
        // The size comes from the whole target here: 280 mm over 35 patches gives 8 mm. A patch
        // count of 0 gives size 0 and so the aperture 2 below.
        width = target.Patches_X > 0 ? target.Target_Size_X / target.Patches_X : 0.0;
        height = target.Patches_Y > 0 ? target.Target_Size_Y / target.Patches_Y : 0.0;
    }
    if (width < 7.5 || height < 7.5)
        return 2;
    // The larger aperture needs 2 mm to spare in both directions: 8 needs patches of 10 mm, and
    // patches of 9.5 mm get 6.
    if (largestAperture >= 7 && width >= largestAperture + 2.0 && height >= largestAperture + 2.0)
        return largestAperture;
    return 6;
}

} // namespace kandrel
