// Patch positions on the XY table and on the handheld unit's rail. Positions are table units
// (hundredths of a millimetre for the handheld unit); the grid counts half patches, a patch at
// column c and row r has its centre at grid point (2c + 1, 2r + 1).
#pragma once

#include "kandrel/records.h"

class CZudiruvOperations;

namespace kandrel {

// x' = m[0] x + m[3] y + m[6], y' = m[1] x + m[4] y + m[7] (the matrix of SolveAffineTransform).
struct AffineMap {
    double m[9] = {};
    void Apply(double x, double y, double& outX, double& outY) const;
};

bool HasGrid(const ZudiruvTarget& t);
// Grid (0, 0) -> corner B, (2C, 0) -> corner A, (2C, 2R) -> corner D + `cornerDOffsetY` (the
// table's y offset on units whose capabilities say so, else 0).
bool CornerMap(const ZudiruvTarget& t, int cornerDOffsetY, AffineMap& map);

// The four position rules; each gives 1 with the position, or 0.
int RecognisedPosition(const ZudiruvTarget& t, int column, int row, int* x, int* y);
int HandheldPosition(const ZudiruvTarget& t, int column, int row, int* x, int* y);
int CornerMapPosition(const ZudiruvTarget& t, int cornerDOffsetY, int column, int row, int* x, int* y);
// Corner C moves by the table's offsets where the capabilities say so (else both are 0).
int RotatedPosition(const ZudiruvTarget& t, int cornerCOffsetX, int cornerCOffsetY, int column, int row, int* x,
                    int* y);

// Table-unit components of one repeat spacing towards another column (or row) of the chart.
int RepeatStepAlongRow(CZudiruvOperations& d, const ZudiruvTarget& t, int row, int column, int otherColumn,
                       double out[2]);
int RepeatStepAlongColumn(CZudiruvOperations& d, const ZudiruvTarget& t, int row, int column, int otherRow,
                          double out[2]);

} // namespace kandrel
