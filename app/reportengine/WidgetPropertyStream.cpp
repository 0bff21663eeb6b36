/*
 * Copies property values between a QObject and a QDataStream by walking the meta-object, putting
 * neither names nor counts into the stream. Values are matched by position alone, so reader and
 * writer need the same class and the same dynamic properties in the same order. Stored values come
 * first and must be read first.
 */
#include "reportengine/WidgetPropertyStream.h"

#include <QMetaProperty>
#include <QVariant>

void writeStoredProperties(QDataStream& stream, const QObject& object)
{
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isStored())
            stream << property.read(&object);
    }
}

void writeProperties(QDataStream& stream, const QObject& object)
{
    writeStoredProperties(stream, object);
    writeDynamicProperties(stream, object);
}

void readStoredProperties(QDataStream& stream, QObject& object)
{
    const QMetaObject* meta = object.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Skipped without touching the stream, because the writer put no value there; reading one
        // would shift the values after it.
        if (!property.isStored())
            continue;
        QVariant value;
        stream >> value;
        if (!value.isNull())
            property.write(&object, value);
    }
}

void writeDynamicProperties(QDataStream& stream, const QObject& object)
{
    for (const QByteArray& name : object.dynamicPropertyNames())
        stream << object.property(name.constData());
}

void readDynamicProperties(QDataStream& stream, QObject& object)
{
    // The name list is a copy, so setting properties inside the loop does not disturb the walk.
    for (const QByteArray& name : object.dynamicPropertyNames()) {
        QVariant value;
        stream >> value;
        // A short or broken stream leaves the rest as it was (an invalid value would remove it).
        if (stream.status() != QDataStream::Ok)
            return;
        object.setProperty(name.constData(), value);
    }
}
