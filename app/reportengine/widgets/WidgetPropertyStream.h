// Streams a widget's stored properties (inherited ones included) and then its dynamic properties,
// as the report engine's dormant widgets are saved and restored.
#pragma once

#include <QDataStream>
#include <QObject>

#include <functional>

// Every stored property in the meta-object's order (the same class on both sides), then the
// dynamic properties as a count and name-value pairs, so that any order of setting them reads back.
void writeProperties(QDataStream& stream, const QObject& object);

// Reads what writeProperties wrote: the stored values that are not null are written to the object,
// then beforeDynamic runs (the widgets mirror members into dynamic properties there), then each
// dynamic property read is set by its name. A stream that does not fit changes nothing, is left
// with a status other than Ok, and gives false.
bool readProperties(QDataStream& stream, QObject& object, const std::function<void()>& beforeDynamic);
