/*
 * Stands in for a barcode with a fixed text and keeps its codes in plain members. These are not
 * declared properties, so operator>> passes them through dynamic properties named "BarcodeTypes"
 * and "FrameTypes" and copies them back after a successful read.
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
    // repaint() paints at once instead of queuing an update.
    repaint();
}

void BarCode::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("NO_BARCODE"));
}

QDataStream& operator<<(QDataStream& stream, const BarCode& barcode)
{
    writeProperties(stream, barcode);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, BarCode& barcode)
{
    const bool read = readProperties(stream, barcode, [&barcode]() {
        barcode.setProperty("BarcodeTypes", barcode.m_barcodeType);
        barcode.setProperty("FrameTypes", barcode.m_frameType);
    });
    if (!read)
        return stream;
    bool ok = false;
    const int type = barcode.property("BarcodeTypes").toInt(&ok);
    // A value that does not convert to int leaves the member as it was.
    if (ok)
        barcode.m_barcodeType = type;
    const int frame = barcode.property("FrameTypes").toInt(&ok);
    if (ok)
        barcode.m_frameType = frame;
    return stream;
}
