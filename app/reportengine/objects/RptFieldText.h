// Drawing of a field's text into its rectangle, as plain text or as simple rich text.
#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// A field's printed text as the HTML output writes it: escaped once, so that it reads as the page
// shows it; rich text (renderingMode 1) keeps the markup tags it draws.
QString fieldTextAsHtml(const QString& text, int renderingMode);

// The rich-text form: markup in the text stays escaped except <sub>, <sup>, <b>, <i>, <u>, <s>.
QString fieldTextToHtml(const QString& text, const QRectF& rect, int alignment, const QFont& font,
                        const QColor& fontColor, int rotate);

// renderingMode 1 draws rich text, any other plain text; rotate 0..3 (none, 90°, 180°, -90°) has
// already turned the painter, it only decides which side is the width.
void drawFieldText(QPainter* painter, const QString& text, const QFont& font, const QColor& fontColor,
                   const QRectF& rect, int alignment, int renderingMode, int rotate, int paddingX,
                   int paddingY);

// The box plain text is drawn into; empty for a rotation outside 0..3.
QRect plainTextBox(const QRectF& rect, int rotate, int paddingX, int paddingY);
