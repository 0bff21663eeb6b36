// The pitch of a chart's patches along one axis and the size comparisons of the chart-definition
// page, shared by its derived sizes, its patch-size dialog and its leave checks.
#pragma once

#include <QString>

// size / patches floored to a tenth of a millimetre; a quotient that lands on a tenth is not lost
// to binary rounding (33 / 10 gives 3.3).
double flooredPitch(double size, int patches);
// The value in whole tenths of a millimetre, halves away from zero.
long long roundedTenths(double millimetres);
// "The current patch size x (0.6 mm) is to small.\nPlease adapt ..." for axis 'x' or 'y'.
QString patchSizeTooSmallText(char axis, double size, double minimum);
// A number written with one decimal, as the page shows sizes.
QString oneDecimal(double value);
