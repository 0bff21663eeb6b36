#include "colour/Straylight.h"

namespace kandrel {

void CompensateNeighbourhood(double* s, double k1, double k2, double k3)
{
    double above = 0.0; // sum of s[i+1..77] before this pass touches them
    for (int k = 39; k <= 77; ++k)
        above += s[k];
    double below = 0.0; // sum of the corrected s[38..i-1]
    for (int i = 38; i <= 77; ++i) {
        const double lower = i > 38 ? below / (i - 37) : 0.0;
        const double upper = i < 77 ? above / (78 - i) : 0.0;
        s[i] = s[i] - k1 * lower - k2 * upper;
        below += s[i];
        if (i < 77)
            above -= s[i + 1];
    }
    s[78] -= k3;
}

} // namespace kandrel
