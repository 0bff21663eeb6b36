// The value rows a spot item can show, chosen by the job's Display_Values bits, and the densities
// each density standard reads from the record.
#pragma once

#include "kandrel/records.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace SpotValueRows {

struct Row {
    int bit;
    const char* label; // translated in the context "PatchItem"
    int decimals;
};

// The seven rows in display order (bits 1 to 64).
const std::vector<Row>& rows();
// The row of a bit; null for a bit outside the table.
const Row* rowOf(int bit);
// The bits of `displayValues` that name a row, in display order.
std::vector<int> shownBits(int displayValues);
// The three field texts of a row (C locale, fixed notation); empty texts where the row has no
// value, as the density rows have under an unknown density standard.
QStringList fields(const ZudiruvData& record, int bit, int densityStandard);
// The first of the three density doubles of a standard (0 to 4), or -1.
int densityIndex(int densityStandard);

} // namespace SpotValueRows
