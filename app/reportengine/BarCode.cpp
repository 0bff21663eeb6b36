/*
 * Holds a value string and two type numbers, and passes its state through a data stream by way of
 * the shared property helpers.
 */
#include "reportengine/BarCode.h"

#include "reportengine/WidgetPropertyStream.h"

#include <QPainter>

BarCode::BarCode(QWidget* parent)
    : QWidget(parent)
{
}

void BarCode::setValue(const QString& value)
{
    m_value = value;
    repaint();
}

void BarCode::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(0, 0, QStringLiteral("NO_BARCODE"));
}

QDataStream& operator<<(QDataStream& stream, const BarCode& barcode)
{
    writeProperties(stream, barcode);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, BarCode& barcode)
{
    readStoredProperties(stream, barcode);
    // Seeded before the dynamic properties are read, so one that call leaves alone reads back as
    // the number the member already held.
    barcode.setProperty("BarcodeTypes", barcode.m_barcodeType);
    barcode.setProperty("FrameTypes", barcode.m_frameType);
    readDynamicProperties(stream, barcode);
    bool ok = false;
    const int type = barcode.property("BarcodeTypes").toInt(&ok);
    // A value that does not convert to an integer leaves the member unchanged.
    if (ok)
        barcode.m_barcodeType = type;
    const int frame = barcode.property("FrameTypes").toInt(&ok);
    if (ok)
        barcode.m_frameType = frame;
    return stream;
}
