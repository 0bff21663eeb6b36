/*
 * Writes an object's stored properties as bare values in meta-object order, then its dynamic ones
 * as named pairs, and reads them back in two phases. Everything is first read into local lists,
 * and the object is touched only if the stream is still Ok. As the stored values carry no names, a
 * property added to or taken from a class shifts all values behind it.
 */
#include "reportengine/WidgetPropertyStream.h"

#include <QMetaProperty>
#include <QVariant>

#include <utility>

namespace {

// More dynamic properties than any widget of the engine has: a larger count is a corrupt stream.
constexpr qint32 kMostDynamicProperties = 4096;

// Used by both directions, so that writer and reader agree on number and order. Indexes start at
// the root class, which puts inherited properties first.
QList<QMetaProperty> storedProperties(const QObject& object)
{
    QList<QMetaProperty> stored;
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (meta->property(i).isStored())
            stored.append(meta->property(i));
    return stored;
}

} // namespace

void writeProperties(QDataStream& stream, const QObject& object)
{
    for (const QMetaProperty& property : storedProperties(object))
        stream << property.read(&object);
    const QList<QByteArray> names = object.dynamicPropertyNames();
    stream << qint32(names.size());
    for (const QByteArray& name : names)
        stream << name << object.property(name.constData());
}

bool readProperties(QDataStream& stream, QObject& object, const std::function<void()>& beforeDynamic)
{
    const QList<QMetaProperty> properties = storedProperties(object);
    QList<QVariant> stored(properties.size());
    for (QVariant& value : stored)
        stream >> value;
    qint32 count = 0;
    stream >> count;
    // A count of -1 or 4097 marks the stream as corrupt, which keeps the loop below from starting
    // and ends in false.
    if (stream.status() == QDataStream::Ok && (count < 0 || count > kMostDynamicProperties))
        stream.setStatus(QDataStream::ReadCorruptData);
    QList<std::pair<QByteArray, QVariant>> dynamic;
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        std::pair<QByteArray, QVariant> entry;
        stream >> entry.first >> entry.second;
        if (entry.first.isEmpty() && stream.status() == QDataStream::Ok)
            stream.setStatus(QDataStream::ReadCorruptData);
        dynamic.append(std::move(entry));
    }
    if (stream.status() != QDataStream::Ok)
        return false;

    // A null value is skipped and leaves the object's present value in place.
    for (qsizetype i = 0; i < properties.size(); ++i)
        if (!stored.at(i).isNull())
            properties.at(i).write(&object, stored.at(i));
    if (beforeDynamic)
        beforeDynamic();
    // Set after the callback, so where both use the same name the value from the stream wins. An
    // invalid QVariant removes the dynamic property.
    for (const auto& [name, value] : dynamic)
        object.setProperty(name.constData(), value);
    return true;
}
