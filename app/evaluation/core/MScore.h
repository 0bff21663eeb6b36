// Profile smoothness score of a measurement file or of the characterisation data inside an ICC
// profile: the M-Score and M-Score2k of a Lab-only uniformity chart, or the repeatability figures
// (spread of patches with equal device values) of an RGB or CMYK chart.
#pragma once

struct MScoreResult {
    double dE_white = 0;
    double dE_black = 0;
    double dE_color = 0;
    double dE_avg = 0;
    double dE_max = 0;
    double mScore = 0;
    double mScore2k = 0;
    bool hasRGB = false;
    bool hasCMYK = false;
    bool hasLab = false;
};

// Fills the result the caller cleared; a file that cannot be read leaves it as it was. A profile
// (suffix ICC or ICM) leaves the CGATS text of its 'targ' tag as <profile>.tmp beside it.
void computeMScore(MScoreResult* result, const char* path);
