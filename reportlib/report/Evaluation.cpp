#include "report/Evaluation.h"

#include "report/ReportGenerator.h"

namespace kandrelvlt {

bool evaluateMeasurement(ReportGenerator&)
{
    return false;
}

} // namespace kandrelvlt
