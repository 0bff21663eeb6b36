// Writes the measured rows into the job's target record at the page, row and column that the
// chart layout gives each row.
#pragma once

#include "evaluationcore/PatchPlacement.h"
#include "kandrel/records.h"

#include <string>
#include <string_view>

namespace kandrelvlt {

class ReferenceFile;
class ReferenceFileSet;

class MeasurementPlacement {
public:
    MeasurementPlacement(ZudiruvTarget& target, const ReferenceFile& measured);

    // Places every row in the layout's order (the placement table the program shares). A name the table does not know (" ", a name of another
    // program) is placed row by row from the left, as the orientation table treats unknown names.
    // False when the target record has no rows to write into.
    bool place(std::string_view layoutName);

    // Whether `place` fell back to row-by-row placement for an unknown layout name.
    bool usedFallback() const { return usedFallback_; }

private:
    bool placeOrdered(PatchOrderRule rule);
    bool placeByRowNumbers();
    void write(const ReferenceFileSet& row, int page, int y, int x);

    ZudiruvTarget& target_;
    const ReferenceFile& measured_;
    int spectralCount_ = 36;
    bool usedFallback_ = false;
};

} // namespace kandrelvlt
