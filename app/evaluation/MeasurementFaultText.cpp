#include "evaluation/MeasurementFaultText.h"

#include <QCoreApplication>
#include <QDir>

QString measurementFaultText(const MeasurementFault& fault, const QString& path)
{
    const QString file = QDir::toNativeSeparators(path);
    switch (fault.kind) {
    case MeasurementFault::Kind::PatchCount:
        return QCoreApplication::translate("MeasurementFault",
                                           "The measurement %1 cannot be judged: it holds %2 patches, the job's chart has %3.")
            .arg(file)
            .arg(fault.measuredPatches)
            .arg(fault.chartPatches);
    case MeasurementFault::Kind::NotFinite:
        return QCoreApplication::translate("MeasurementFault",
                                           "The measurement %1 cannot be judged: patch %2 holds a value that is not a number.")
            .arg(file)
            .arg(fault.patch);
    case MeasurementFault::Kind::None:
        break;
    }
    return {};
}
