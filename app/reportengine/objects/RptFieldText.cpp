/*
 * Prepares a field's text for output, either as HTML or painted through QPainter. Rich text is
 * escaped first and then gets a fixed set of simple tags back, so other markup shows up as plain
 * characters. drawFieldText lays rich text out as a table in a QTextDocument and sends plain text
 * straight to the painter, using the box from plainTextBox.
 */
#include "reportengine/RptFieldText.h"

#include <QPainter>
#include <QTextDocument>

namespace {

bool sideways(int rotate) { return rotate == 1 || rotate == 3; }

// Escaped text with the markup tags of rich text turned back into markup.
QString restoreMarkupTags(QString html)
{
    // Needs escaped input. The match is exact, so an upper-case tag or one with attributes stays
    // visible text.
    for (const char* tag : {"sub", "sup", "b", "i", "u", "s"}) {
        const QString name = QString::fromLatin1(tag);
        html.replace(QStringLiteral("&lt;%1&gt;").arg(name), QStringLiteral("<%1>").arg(name));
        html.replace(QStringLiteral("&lt;/%1&gt;").arg(name), QStringLiteral("</%1>").arg(name));
    }
    return html;
}

} // namespace

QString fieldTextAsHtml(const QString& text, int renderingMode)
{
    const QString escaped = text.toHtmlEscaped();
    return renderingMode == 1 ? restoreMarkupTags(escaped) : escaped;
}

QString fieldTextToHtml(const QString& text, const QRectF& rect, int alignment, const QFont& font,
                        const QColor& fontColor, int rotate)
{
    QString html = restoreMarkupTags(Qt::convertFromPlainText(text, Qt::WhiteSpacePre));

    QString align;
    // Later tests win: left with vertical centring first picks center and then left.
    if (alignment & (Qt::AlignHCenter | Qt::AlignVCenter))
        align = QStringLiteral("align='center'");
    if (alignment & Qt::AlignLeft)
        align = QStringLiteral("align='left'");
    if (alignment & Qt::AlignRight)
        align = QStringLiteral("align='right'");
    if ((alignment & Qt::AlignJustify) == Qt::AlignJustify)
        align = QStringLiteral("align='justify'");
    html.replace(QStringLiteral("<p>"), QStringLiteral("<p ") + align + QStringLiteral(">"));

    QString valign;
    if (alignment & Qt::AlignTop)
        valign += QStringLiteral(" valign='top'");
    if (alignment & Qt::AlignBottom)
        valign += QStringLiteral(" valign='bottom'");
    if (alignment & Qt::AlignVCenter)
        valign += QStringLiteral(" valign='middle'");

    if (font.bold())
        html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
    if (font.italic())
        html = QStringLiteral("<i>") + html + QStringLiteral("</i>");
    if (font.underline())
        html = QStringLiteral("<u>") + html + QStringLiteral("</u>");

    int width = int(rect.width());
    int height = int(rect.height());
    // A quarter turn trades the sides: a 200 by 50 field becomes a table of 50 by 200.
    if (sideways(rotate))
        std::swap(width, height);
    // The text goes in with the last arg call, which does not scan what it inserts, so a %1 typed
    // into a field stays as it is.
    return QStringLiteral("<table cellpadding='0' width='%1' height='%2'><tr><td%3>"
                          "<span style='font-size:%4pt;font-family:%5;color:%6;'>%7</span>"
                          "</td></tr></table>")
        .arg(width).arg(height).arg(valign).arg(font.pointSize()).arg(font.family(),
             fontColor.name(QColor::HexRgb), html);
}

// Padding moves the start corner and shrinks the box by the same amount, leaving the far edges in
// place. For 200 by 50 with padding 5 and 2, rotation 0 gives 5, 2, 195, 48 and rotation 1 gives
// 2, 5, 48, 195.
QRect plainTextBox(const QRectF& rect, int rotate, int paddingX, int paddingY)
{
    const int width = int(rect.width());
    const int height = int(rect.height());
    if (rotate == 0 || rotate == 2)
        return QRect(paddingX, paddingY, width - paddingX, height - paddingY);
    if (sideways(rotate))
        return QRect(paddingY, paddingX, height - paddingY, width - paddingX);
    return QRect();
}

void drawFieldText(QPainter* painter, const QString& text, const QFont& font, const QColor& fontColor,
                   const QRectF& rect, int alignment, int renderingMode, int rotate, int paddingX,
                   int paddingY)
{
    if (renderingMode == 1) {
        QTextDocument document;
        document.setDefaultFont(painter->font());
        document.setHtml(fieldTextToHtml(text, rect, alignment, font, fontColor, rotate));
        document.setTextWidth(sideways(rotate) ? rect.height() : rect.width());
        painter->save();
        painter->translate(-3, -3);
        document.drawContents(painter);
        painter->restore();
        return;
    }
    if (rotate < 0 || rotate > 3)
        return;
    // The font and colour arguments are not applied on this path, so the painter must already
    // carry them.
    painter->drawText(plainTextBox(rect, rotate, paddingX, paddingY), alignment, text);
}
