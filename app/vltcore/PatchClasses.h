// The colour classes of a reference patch, decided by its device values: paper, solids, grey
// balance, boundary colours and the rest. The statistics and checkers of both deliverables use them.
#pragma once

namespace vltcore {

// Device values of one patch: C, M, Y, K in percent, R, G, B in 0-255. An absent value is NaN and
// matches no class.
struct PatchDeviceValues {
    double c, m, y, k;
    double r, g, b;
    bool hasRgb; // the file has RGB data at all
};

bool isPaper(const PatchDeviceValues& v);
bool isPrimaryOrSecondary(const PatchDeviceValues& v);
bool isGrayBalancePatch(const PatchDeviceValues& v);
bool isBlackPoint(const PatchDeviceValues& v);
bool isBoundaryColor(const PatchDeviceValues& v);
bool isBlackTint(const PatchDeviceValues& v);
bool isBlackSolid(const PatchDeviceValues& v);
bool isCmySolid(const PatchDeviceValues& v);
bool isOverprintSolid(const PatchDeviceValues& v);
bool isG7Gray(const PatchDeviceValues& v);
bool isSpecialGray(const PatchDeviceValues& v);
bool isGray756666(const PatchDeviceValues& v);
bool isRgbPaper(const PatchDeviceValues& v);
bool isRgbGray(const PatchDeviceValues& v);
bool isRgbPrimary(const PatchDeviceValues& v);
bool isRgbBlack(const PatchDeviceValues& v);

} // namespace vltcore
