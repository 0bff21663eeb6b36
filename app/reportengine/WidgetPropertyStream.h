// Streams a widget's stored properties (inherited ones included) and then its dynamic properties,
// as the report engine's dormant widgets are saved and restored.
#pragma once

#include <QDataStream>
#include <QObject>

// The generic writer: every stored property, then every dynamic property's value.
void writeProperties(QDataStream& stream, const QObject& object);
void writeStoredProperties(QDataStream& stream, const QObject& object);
// Reads one value per stored property and writes it back unless it is null.
void readStoredProperties(QDataStream& stream, QObject& object);
void writeDynamicProperties(QDataStream& stream, const QObject& object);
// Reads one value per dynamic property the object has now, in order.
void readDynamicProperties(QDataStream& stream, QObject& object);
