#include "evaluation/LayoutShortfall.h"

#include "evaluation/JobReference.h"

QString LayoutShortfall::cause() const
{
    return refusal.isEmpty() ? JobReference::absentCause(reference) : refusal;
}
