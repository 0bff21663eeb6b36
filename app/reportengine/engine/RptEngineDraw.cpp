// Field drawing: printing conditions, highlighting, frames, text, pictures, shapes, lines and
// cross-tabs.
#include "reportengine/RptEngine.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptColorText.h"
#include "reportengine/RptCrossTabObject.h"
#include "reportengine/RptFieldObject.h"
#include "reportengine/RptFieldText.h"
#include "reportengine/RptScriptEngine.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QTextDocument>

#include <cmath>

namespace {

// A template colour that was never given stays "not given" through the highlighting round trip.
QString colourText(const QColor& c) { return c.isValid() ? colorToString(c) : QString(); }

// Both tests compare the alpha value too, and an invalid colour is neither white nor transparent
// white.
bool isWhite(const QColor& c) { return c.isValid() && c.rgba() == qRgba(255, 255, 255, 255); }
bool isTransparentWhite(const QColor& c) { return c.isValid() && c.rgba() == qRgba(255, 255, 255, 0); }

// A cross-tab cell may have no band of its own; it then takes the band of the field that holds the
// cross-tab. The result can be null, so callers test it.
RptBandObject* bandOf(const RptFieldObject* field)
{
    if (field->band())
        return field->band();
    if (field->parentCrossTab && field->parentCrossTab->parentField())
        return field->parentCrossTab->parentField()->band();
    return nullptr;
}

} // namespace

// Returns the placeholder that starts first, brackets included, or an empty string. In "a [n] <s>"
// the "[" at 2 comes before the "<" at 6, giving "[n]"; in "<sum([x])>" the "<" comes first, so
// the whole text up to ">" is taken. A closing sign that is missing or stands before the opening
// one also gives an empty string, as in "] [x]".
QString firstPlaceholder(const QTextDocument& document)
{
    const QString text = document.toPlainText();
    const qsizetype lt = text.indexOf(QLatin1Char('<'));
    const qsizetype gt = text.indexOf(QLatin1Char('>'));
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    if (lt < 0 && gt < 0 && open < 0 && close < 0)
        return QString();
    auto piece = [&text](qsizetype from, qsizetype to) { return from < 0 || to < from ? QString() : text.mid(from, to - from + 1); };
    if (lt < 0)
        return open < 0 ? QString() : piece(open, close);
    if (open < 0 || lt < open)
        return piece(lt, gt);
    return piece(open, close);
}

// Starts from the painter's current pen, so the colour is whatever was set last and callers set
// their own afterwards. A border width of 2 becomes 10 unless printerResolutionMode is 0.
QPen RptEngine::borderPen(const RptFieldObject* field) const
{
    QPen pen = painterActive() ? m_painter->pen() : QPen();
    pen.setWidth(field->borderWidth * (printerResolutionMode != 0 ? 5 : 1));
    pen.setStyle(penStyleFromString(field->borderStyle));
    return pen;
}

// Rules have the form "condition;name=rest;name=rest". The condition is joined with the rest of
// the first part that names the attribute, and the result is evaluated as one script expression.
// Without any rules the template's own font and colours are returned.
QVariant RptEngine::getHighlighting(const RptFieldObject* field, int attribute)
{
    const QString& rules = field->highlighting;
    if (rules.isEmpty()) {
        switch (attribute) {
        case 0: return field->font.bold();
        case 1: return field->font.italic();
        case 2: return field->font.underline();
        case 3: return field->font.strikeOut();
        case 4: return colourText(field->templateFontColor);
        case 5: return colourText(field->templateBackgroundColor);
        default: return QVariant();
        }
    }
    // A missing background rule yields the template colour, whereas the other attributes fall
    // through to an invalid QVariant when no part names them.
    if (attribute == 5 && !rules.contains(QLatin1String("backgroundColor")))
        return colourText(field->templateBackgroundColor);

    const QStringList parts = rules.split(QLatin1Char(';'));
    const QString condition = parts.value(0);
    static const char* const flags[] = {"bold", "italic", "underline", "strikeout"};
    for (qsizetype i = 1; i < parts.size(); ++i) {
        QString part = parts.at(i);
        if (part.isEmpty())
            continue;
        if (attribute >= 0 && attribute <= 3 && part.contains(QLatin1String(flags[attribute]))) {
            // With "[x]>5;bold=?1:0" the expression becomes "[x]>5?1:0", so a flag rule has to
            // bring both branches of the conditional itself.
            part.remove(QLatin1String(flags[attribute]) + QLatin1Char('='));
            return evaluateReportScript(m_scriptEngines[2], substituteVariables(condition + part)).toInt();
        }
        const char* colourWord = attribute == 4 ? "fontColor" : attribute == 5 ? "backgroundColor" : nullptr;
        if (colourWord && part.contains(QLatin1String(colourWord))) {
            part.remove(QLatin1String(colourWord) + QLatin1Char('='));
            // Colour rules give only the true branch, unquoted. "[x]>5;fontColor=?#ff0000" becomes
            // "[x]>5?'#ff0000':'...'", with the template colour as the false branch. The opening
            // quote goes in at position 1, so exactly one character, the question mark, may stand
            // before the colour.
            part.insert(1, QLatin1Char('\''));
            const QColor otherwise = attribute == 4 ? field->templateFontColor : field->templateBackgroundColor;
            const QString expression = substituteVariables(condition + part) + QLatin1String("':'")
                + colourText(otherwise) + QLatin1Char('\'');
            return evaluateReportScript(m_scriptEngines[2], expression).toString();
        }
    }
    return QVariant();
}

bool RptEngine::isFieldVisible(RptFieldObject* field)
{
    const QString& printing = field->printing;
    // A text of at most one character is a plain switch: "1" prints, "0" and an empty text do not.
    // Anything longer is evaluated as a script condition.
    if (printing.size() < 2)
        return printing.toInt() != 0;
    return evaluateReportScript(m_scriptEngines[2], substituteVariables(printing)).toBool();
}

// Runs in two modes. With draw false it measures: an auto-height text may raise its band's
// realHeight, and nothing is painted. With draw true it paints or writes HTML using that height,
// so the measuring call has to come first for a band to fit its text.
void RptEngine::drawField(RptFieldObject* field, int y, bool draw)
{
    field->value.remove(QLatin1String("&Acirc"));
    field->setRecNo(m_recNo);
    if (draw)
        field->updateHighlightingParam();
    RptCrossTabObject* cellOf = field->parentCrossTab;
    // Ordinary fields are offered to the host before the visibility test, so a printing condition
    // changed by the host takes effect at once. Cross-tab cells wait until they are known to be
    // visible.
    if (!cellOf)
        emit setField(*field);
    if (!isFieldVisible(field))
        return;
    if (cellOf) {
        // Total cells are computed from the cross-tab and header cells keep the value they have;
        // the host is asked just for the remaining cells.
        if (cellOf->isTotalField(field))
            cellOf->computeTotal(field);
        else if (!cellOf->isHeaderField(field))
            emit setField(*field);
    }
    if (draw) {
        // The script function named after the field plus "BeforeData" runs before visible and rect
        // are read, so what it changes there still counts for this drawing.
        const QJSValue before = m_scriptEngines[0]->globalObject().property(field->objectName() + QLatin1String("BeforeData"));
        if (before.isCallable())
            before.call();
        if (!field->visible)
            return;
    }

    RptBandObject* band = bandOf(field);
    const QRect& r = field->rect;
    const int x = int(r.left() * m_kx);
    // QRect::right() is left + width - 1, so a field 100 wide gives 99 units before scaling, while
    // the height adds the 1 back and stays complete.
    const int w = int((r.right() - r.left()) * m_kx);
    int h = int((r.bottom() - r.top() + 1) * m_ky);
    const int top = int((y + r.top()) * m_ky);
    // An auto-height field fills the whole band, including any height gained while measuring.
    if (field->autoHeight && band)
        h = int(band->realHeight * m_ky);
    // Stored without the vertical scale, in the template's units.
    field->pageTop = int(top / m_ky);
    const bool active = painterActive();
    const bool html = m_outputMode == HtmlOutput;
    const int type = field->type;

    if (draw) {
        QPen pen = borderPen(field);
        const bool framed = !shapeFieldTypes().contains(type) && type != Image && type != Barcode && type != CrossTab;
        if (framed && active) {
            // A missing background colour fills nothing (it would otherwise paint the box black).
            if (field->backgroundColor.isValid() && !isWhite(field->backgroundColor))
                m_painter->fillRect(x + 1, top + 1, w - 2, h - 2, field->backgroundColor);
            pen.setColor(field->borderColor);
            m_painter->setPen(pen);
            // The four side colours act as switches: white or transparent white leaves the side
            // out, and any other value draws it in borderColor.
            auto side = [](const QColor& c) { return !isWhite(c) && !isTransparentWhite(c); };
            if (side(field->borderTop))
                m_painter->drawLine(x, top, x + w, top);
            if (side(field->borderBottom))
                m_painter->drawLine(x, top + h, x + w, top + h);
            if (side(field->borderLeft))
                m_painter->drawLine(x, top, x, top + h);
            if (side(field->borderRight))
                m_painter->drawLine(x + w, top, x + w, top + h);
        }
        if (type == TextImage || type == DatabaseImage) {
            const QImage picture = type == TextImage ? getValueImage(field->value) : getDatabaseImage(field->value);
            if (!picture.isNull()) {
                // The picture keeps its proportions, and centring splits the space left over: a
                // picture 100 wide in a box of 200 moves right by 50. Without a centring flag it
                // stays at the left or top edge.
                const QImage scaled = picture.scaled(w, h, Qt::KeepAspectRatio, Qt::FastTransformation);
                int px = x;
                int py = top;
                if (field->alignment & Qt::AlignHCenter)
                    px += (w - scaled.width()) / 2;
                if (field->alignment & Qt::AlignVCenter)
                    py += (h - scaled.height()) / 2;
                if (active)
                    m_painter->drawImage(px, py, scaled);
                if (html) {
                    QBuffer buffer(&field->picture);
                    buffer.open(QIODevice::WriteOnly);
                    scaled.save(&buffer, "PNG");
                    m_html += field->getHTMLStyle();
                }
            }
            return;
        }
        if (type == Image) {
            const QImage picture = QImage::fromData(field->picture, field->imgFormat.toLatin1().constData());
            if (active && !picture.isNull()) {
                if (field->ignoreAspectRatio == 1)
                    m_painter->drawImage(QRect(x, top, w, h), picture);
                else
                    m_painter->drawImage(x, top, picture.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            }
            if (html)
                m_html += field->getHTMLStyle();
            return;
        }
        if (shapeFieldTypes().contains(type)) {
            if (active) {
                m_painter->setBrush(QBrush(field->backgroundColor, Qt::SolidPattern));
                pen.setColor(field->borderColor);
                m_painter->setPen(pen);
                // Only the triangle and the rhombus use the path; the other shapes are painted
                // directly and leave it empty.
                QPainterPath path;
                switch (type) {
                case Reactangle: m_painter->drawRect(x, top, w - 2, h - 2); break;
                case RoundedReactangle: m_painter->drawRoundedRect(QRect(x, top, w - 2, h - 2), 40, 40); break;
                case Circle: m_painter->drawEllipse(x, top, w, h); break;
                case Triangle:
                    path.moveTo(x, top + h - 1);
                    path.lineTo(x + w, top + h - 1);
                    path.lineTo(x + w / 2, top);
                    path.lineTo(x, top + h - 1);
                    break;
                case Rhombus:
                    path.moveTo(x + w / 2, top + h - 1);
                    path.lineTo(x + w, top + h / 2);
                    path.lineTo(x + w / 2, top + 1);
                    path.lineTo(x + 1, top + h / 2);
                    path.lineTo(x + w / 2, top + h - 1);
                    break;
                }
                if (!path.isEmpty()) {
                    m_painter->drawPath(path);
                    m_painter->fillPath(path, m_painter->brush());
                }
                // Reset so that shapes painted later are not filled with this field's background.
                m_painter->setBrush(Qt::NoBrush);
            }
            return;
        }
        if (type == Barcode)
            return;
    }

    if (type == TextRich) {
        QTextDocument document;
        if (active)
            document.setDefaultFont(m_painter->font());
        // Compatibility normalization also turns non-breaking spaces into ordinary ones.
        document.setHtml(field->value.normalized(QString::NormalizationForm_KC));
        QString placeholder = firstPlaceholder(document);
        // Each round replaces one placeholder and searches again. The limit of 100 ends the loop
        // when a value contains placeholder signs itself or a placeholder cannot be found in the
        // HTML.
        for (int i = 0; !placeholder.isEmpty() && i < 100; ++i) {
            const QString value = evaluateFieldText(band, placeholder, true, false);
            QString escaped = placeholder;
            // toHtml() writes angle brackets as entities, so "<sum>" has to be searched for as
            // "&lt;sum&gt;".
            escaped.replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
            document.setHtml(document.toHtml().replace(escaped, value));
            placeholder = firstPlaceholder(document);
        }
        // The text starts 10 units in and is 15 narrower than the field, which leaves 5 on the
        // right. Rich text does not change the band's height.
        document.setTextWidth(w - 15);
        if (active) {
            m_painter->save();
            m_painter->translate(x + 10, top);
            if (draw)
                document.drawContents(m_painter, QRectF(0, 0, w - 15, h));
            m_painter->restore();
        }
        return;
    }

    if (type == Text) {
        QFont font = field->font;
        // A font sized in pixels reports a point size of -1 and is left as it is.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        if (active) {
            m_painter->setFont(font);
            m_painter->setPen(Qt::black);
        }
        QString text = evaluateFieldText(band, field->value, false, false, field->format, field->inputFormat);
        if (draw) {
            const QJSValue after = m_scriptEngines[0]->globalObject().property(field->objectName() + QLatin1String("AfterData"));
            if (after.isCallable()) {
                const QJSValue result = after.call({QJSValue(text)});
                // An "AfterData" function replaces the text by returning a value; one that returns
                // nothing leaves it alone.
                if (!result.isUndefined())
                    text = result.toString();
            }
        }
        const int flags = Qt::TextDontClip | (field->textWrap ? Qt::TextWordWrap : 0) | field->alignment;
        if (!draw) {
            const QRect box(x + 10, top, w - 15, h);
            const QRect needed = active ? m_painter->boundingRect(box, flags, text)
                                        : QFontMetrics(font, m_runPrinter).boundingRect(box, flags, text);
            // For auto-height fields h already is the band's current height, so the value only
            // grows and the tallest field decides. With m_ky 2 and realHeight 20, a text needing
            // 90 sets 45; a later one needing 60 is compared with 90 and changes nothing.
            if (needed.height() > h && field->autoHeight && band && m_ky > 0)
                band->realHeight = int(std::lround(needed.height() / m_ky));
            return;
        }
        if (active) {
            QPen pen = borderPen(field);
            pen.setColor(field->fontColor);
            m_painter->setPen(pen);
            // Rotation turns about the origin, so the origin first moves to the corner from which
            // the turned text runs back into the box: top right for 90 degrees, bottom right for
            // 180, bottom left for -90.
            static const struct { int dx, dy; qreal angle; } turns[] = {{0, 0, 0}, {1, 0, 90}, {1, 1, 180}, {0, 1, -90}};
            if (field->rotate >= 0 && field->rotate <= 3) {
                const auto& turn = turns[field->rotate];
                m_painter->save();
                m_painter->translate(x + turn.dx * w, top + turn.dy * h);
                m_painter->rotate(turn.angle);
                drawFieldText(m_painter, text, field->font, field->fontColor, QRectF(0, 0, w, h), flags,
                              field->renderingMode, field->rotate, field->paddingX, field->paddingY);
                m_painter->restore();
            }
        }
        // Kept outside the painter test, because HTML output does not need an active painter.
        if (html)
            m_html += QLatin1String("<div ") + field->getHTMLStyle() + QLatin1Char('>') + fieldTextAsHtml(text, field->renderingMode)
                + QLatin1String("</div>\n");
        return;
    }

    if (type == CrossTab && draw)
        drawCrossTab(field, y);
}

// Draws cells row by row from nextCell on, so a cross-tab cut off at the end of a sheet resumes
// there on the next call. Once all cells are drawn, a further call draws nothing while nextCell
// stays at the end.
void RptEngine::drawCrossTab(RptFieldObject* field, int y)
{
    RptCrossTabObject* crossTab = field->crossTab();
    if (!crossTab)
        return;
    if (!crossTab->built)
        crossTab->buildMatrix();
    const int rowHeight = crossTab->rowHeight;
    // A field 100 high with rows of 30 takes 3 rows per sheet. At least one row is allowed, even
    // when the row height is 0 or exceeds the field.
    const int perSheet = qMax(1, rowHeight > 0 ? (field->rect.bottom() - field->rect.top() + 1) / rowHeight : 1);
    RptBandObject* band = field->band();
    int rowOnSheet = -1;
    int previousRow = -1;
    for (int k = crossTab->nextCell; k < crossTab->cells.size(); ++k) {
        RptFieldObject* cell = crossTab->cells.at(k);
        // Cells are stored row by row: with 4 columns, cell 10 belongs to row 2.
        const int row = crossTab->colCount > 0 ? k / crossTab->colCount : 0;
        if (row != previousRow) {
            ++rowOnSheet;
            previousRow = row;
        }
        if (rowOnSheet > perSheet - 1) {
            const int bandType = band ? band->type : NoBand;
            // In a page header or footer the new sheet is started and this call ends, leaving
            // nextCell at the first cell not yet drawn. A header also completes the current sheet
            // first, with the report title on page 1 and then the page footer.
            if (bandType == PageHeader) {
                int title = y;
                if (m_pageNumber == 1)
                    printReportTitle(title, true);
                printPageFooter(true);
                startNewSheet(m_runPrinter, title, true, false);
                return;
            }
            if (bandType == PageFooter) {
                startNewSheet(m_runPrinter, y, true, false);
                return;
            }
            // A master data band continues on a new sheet within this loop only when the page
            // number has reached the page count; in other cases drawing stops here.
            if (bandType != MasterData || m_pageNumber < m_pageCount)
                return;
            startNewSheet(m_runPrinter, y, true, false);
            // previousRow already equals this row, so the counter is not raised again and the row
            // lands at the top of the new sheet.
            rowOnSheet = 0;
        }
        const int top = rowOnSheet * rowHeight + field->rect.top();
        // The position is relative to the band, since drawField adds y itself.
        cell->rect.moveTop(top);
        cell->rect.setHeight(rowHeight);
        drawField(cell, y, true);
        crossTab->nextCell = k + 1;
    }
}

// Start and end points are relative to the band's top at y. Arrow heads are added only when the
// line has a length, because the angle is found by dividing by it.
void RptEngine::drawLine(RptFieldObject* field, int y)
{
    if (!isFieldVisible(field))
        return;
    const bool active = painterActive();
    QPen pen = borderPen(field);
    pen.setColor(field->borderColor);
    if (active)
        m_painter->setPen(pen);
    const int x1 = int(field->lineStartX * m_kx);
    const int y1 = int((y + field->lineStartY) * m_ky);
    const int x2 = int(field->lineEndX * m_kx);
    const int y2 = int((y + field->lineEndY) * m_ky);
    if (!active)
        return;
    m_painter->drawLine(x1, y1, x2, y2);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double length = std::hypot(dx, dy);
    if ((!field->arrowStart && !field->arrowEnd) || length == 0)
        return;
    double a = std::acos(dx / length);
    // acos covers just half a circle, so the sign of dy picks the other half. Page y grows
    // downwards: a line straight down gives 3/2 pi, one straight up gives pi/2.
    if (dy >= 0)
        a = 2 * M_PI - a;
    const int s = int(m_kx * 10);
    m_painter->setBrush(QBrush(field->borderColor, Qt::SolidPattern));
    // The tip lies on the line's end and the two other corners are s away from it, 60 degrees
    // apart, making an equilateral triangle. For a line to the right with s = 20, the start head
    // has its corners about 17 to the right and 10 above and below.
    auto head = [this, s](double px, double py, double a1, double a2) {
        const QPointF points[] = {{px, py},
                                  {px + std::sin(a1) * s, py + std::cos(a1) * s},
                                  {px + std::sin(a2) * s, py + std::cos(a2) * s}};
        m_painter->drawPolygon(points, 3, Qt::OddEvenFill);
    };
    if (field->arrowStart)
        head(x1, y1, a + M_PI / 3, a + M_PI - M_PI / 3);
    if (field->arrowEnd)
        head(x2, y2, a - M_PI / 3, a - M_PI + M_PI / 3);
    m_painter->setBrush(Qt::NoBrush);
}
