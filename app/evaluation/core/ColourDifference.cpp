/*
 * Copies both Lab triples into Little CMS structures and lets the formula id pick the function;
 * the 0 for an unlisted id looks the same as a perfect match.
 */
#include "evaluationcore/ColourDifference.h"

#include <lcms2.h>

double colourDifference(int formula, const LabValue& reference, const LabValue& measured)
{
    cmsCIELab standard{reference[0], reference[1], reference[2]};
    cmsCIELab sample{measured[0], measured[1], measured[2]};
    using namespace vltcore;
    switch (formula) {
    case DeltaE76: return cmsDeltaE(&standard, &sample);
    case DeltaECmc11: return cmsCMCdeltaE(&standard, &sample, 1.0, 1.0);
    // The weights are lightness, then chroma: 2:1 is more lenient on lightness.
    case DeltaECmc21: return cmsCMCdeltaE(&standard, &sample, 2.0, 1.0);
    case DeltaE94: return cmsCIE94DeltaE(&standard, &sample);
    case DeltaE2000: return cmsCIE2000DeltaE(&standard, &sample, 1.0, 1.0, 1.0);
    default: return 0.0;
    }
}
