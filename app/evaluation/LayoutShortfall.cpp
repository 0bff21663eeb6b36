#include "evaluation/LayoutShortfall.h"

#include <QCoreApplication>
#include <QDir>

QString LayoutShortfall::cause() const
{
    if (!refusal.isEmpty())
        return refusal;
    if (reference.trimmed().isEmpty())
        return QCoreApplication::translate("LayoutShortfall", "the job names no reference chart");
    return QCoreApplication::translate("LayoutShortfall", "the reference chart %1 does not exist")
        .arg(QDir::toNativeSeparators(reference));
}
