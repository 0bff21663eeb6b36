// Colours in report templates are stored as "rgba(r,g,b,a)" with decimal components.
#pragma once

#include <QColor>
#include <QString>

QString colorToString(const QColor& color);
// Reads the components between the brackets (or the whole text without them); missing or
// unreadable components count as 0, so "rgb(1,2,3)" has alpha 0. Empty text: invalid colour.
QColor colorFromString(const QString& text);
