/*
 * Tests only the name's ending, so a bare ".xml" counts as Version4 too.
 */
#include "foundation/JobFileName.h"

JobFileForm jobFileFormOf(QStringView path)
{
    if (path.endsWith(u".xml", Qt::CaseInsensitive))
        return JobFileForm::Version4;
    if (path.endsWith(u".txt", Qt::CaseInsensitive))
        return JobFileForm::Version3;
    return JobFileForm::None;
}
