/*
 * Fills a report field from its template element and renders it as HTML. Free helpers translate
 * attribute words into a type code and alignment flags, which setProperty stores in the public
 * members; for a cross-tab it also builds the grid object that the field owns.
 * updateHighlightingParam then overwrites font and colours with the engine's answers, and
 * getHTMLStyle reads those same members. The order is therefore setProperty, highlighting, HTML,
 * with pageTop set before the last step.
 */
#include "reportengine/RptFieldObject.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptColorText.h"
#include "reportengine/RptCrossTabObject.h"
#include "reportengine/RptEngine.h"

#include <cmath>

namespace {

// The fallback stands in only for a missing attribute. One that is present but not a whole number,
// such as an empty string or 12px, gives 0, and so does an empty fallback.
int intAttribute(const QDomElement& element, const QString& name, const QString& fallback)
{
    return element.attribute(name, fallback).toInt();
}

// Numbers decide, not words: 1 or -1 is true, while the word true does not parse and reads as
// false.
bool flagAttribute(const QDomElement& element, const QString& name, const QString& fallback)
{
    return intAttribute(element, name, fallback) != 0;
}

QString hexColor(const QColor& color) { return color.name(QColor::HexRgb); }

} // namespace

// The order of the tests decides. Words in the shapes table win before a picture is looked at,
// then a written label and labelImage; after those, a picture attribute turns even line or
// crossTab into Image. Only a missing picture or the word text counts as none. Unknown words end
// as Text.
int fieldTypeFromElement(const QDomElement& element)
{
    const QString type = element.attribute(QStringLiteral("type"), QStringLiteral("label"));
    static const struct { const char* word; int type; } shapes[] = {
        {"barcode", Barcode},      {"reactangle", Reactangle}, {"roundedReactangle", RoundedReactangle},
        {"circle", Circle},        {"triangle", Triangle},     {"rhombus", Rhombus},
        {"textRich", TextRich},
    };
    for (const auto& shape : shapes)
        if (type == QLatin1String(shape.word))
            return shape.type;
    // A missing "type" reads "label" above but counts as not written here, so that a bare
    // element carrying a picture is an image; a written "label" never becomes one.
    const QString written = element.attribute(QStringLiteral("type"));
    if (written == QLatin1String("label"))
        return Text;
    if (type == QLatin1String("labelImage"))
        return TextImage;
    // An element that carries a picture is an image whatever else its type says.
    if (type == QLatin1String("image")
        || element.attribute(QStringLiteral("picture"), QStringLiteral("text")) != QLatin1String("text"))
        return Image;
    if (type == QLatin1String("line"))
        return Line;
    if (type == QLatin1String("DatabaseImage"))
        return DatabaseImage;
    if (type == QLatin1String("crossTab"))
        return CrossTab;
    return Text;
}

// Each axis contributes its own bits: hCenter with vBottom gives 0x04 | 0x40 = 0x44. A missing or
// unknown word adds nothing for its axis, so an element without both attributes yields 0, not the
// member's default of left and vertically centred.
int alignmentFromAttributes(const QDomElement& element)
{
    const QString h = element.attribute(QStringLiteral("aligmentH"));
    const QString v = element.attribute(QStringLiteral("aligmentV"));
    int alignment = 0;
    if (h == QLatin1String("hJustify"))
        alignment = Qt::AlignJustify;
    else if (h == QLatin1String("hCenter"))
        alignment = Qt::AlignHCenter;
    else if (h == QLatin1String("hLeft"))
        alignment = Qt::AlignLeft;
    else if (h == QLatin1String("hRight"))
        alignment = Qt::AlignRight;
    if (v == QLatin1String("vCenter"))
        alignment |= Qt::AlignVCenter;
    else if (v == QLatin1String("vBottom"))
        alignment |= Qt::AlignBottom;
    else if (v == QLatin1String("vTop"))
        alignment |= Qt::AlignTop;
    return alignment;
}

Qt::PenStyle penStyleFromString(const QString& style)
{
    if (style == QLatin1String("dashed"))
        return Qt::DashLine;
    if (style == QLatin1String("dotted"))
        return Qt::DotLine;
    if (style == QLatin1String("dot-dash"))
        return Qt::DashDotLine;
    if (style == QLatin1String("dot-dot-dash"))
        return Qt::DashDotDotLine;
    return Qt::SolidLine;
}

QList<int> shapeFieldTypes() { return {Circle, Triangle, Rhombus, RoundedReactangle, Reactangle}; }

// The band becomes the QObject parent and so deletes the field. The colours start valid, black on
// white, for a field made in code; setProperty replaces them with what the template holds.
RptFieldObject::RptFieldObject(RptBandObject* band)
    : QObject(band), m_band(band)
{
    borderTop = borderBottom = borderLeft = borderRight = borderColor = fontColor = QColor(Qt::black);
    backgroundColor = QColor(Qt::white);
    templateFontColor = QColor(Qt::black);
    templateBackgroundColor = QColor(Qt::white);
    font = QFont(QFont().family(), 12);
}

// The grid object is no QObject, so no parent would delete it.
RptFieldObject::~RptFieldObject() { delete m_crossTab; }

// Keeps objectName equal to name: RptPageObject::findFieldObjectByName and the script engine go by
// objectName, so assigning name directly would leave the field known under its old one.
void RptFieldObject::setName(const QString& newName)
{
    name = newName;
    setObjectName(newName);
}

void RptFieldObject::setProperty(RptEngine* engine, const QDomElement& e)
{
    m_engine = engine;
    highlighting = e.attribute(QStringLiteral("highlighting"));
    printing = e.attribute(QStringLiteral("printing"), QStringLiteral("1"));
    renderingMode = intAttribute(e, QStringLiteral("renderingMode"), QStringLiteral("0"));
    setName(e.attribute(QStringLiteral("name")));
    value = e.attribute(QStringLiteral("value")).remove(QStringLiteral("&Acirc"));
    rect = QRect(intAttribute(e, QStringLiteral("left"), {}), intAttribute(e, QStringLiteral("top"), {}),
                 intAttribute(e, QStringLiteral("width"), {}), intAttribute(e, QStringLiteral("height"), {}));
    borderTop = colorFromString(e.attribute(QStringLiteral("borderTop")));
    borderBottom = colorFromString(e.attribute(QStringLiteral("borderBottom")));
    borderLeft = colorFromString(e.attribute(QStringLiteral("borderLeft")));
    borderRight = colorFromString(e.attribute(QStringLiteral("borderRight")));
    // The unit has to go first, since toInt on 2px would give 0 rather than 2.
    borderWidth = e.attribute(QStringLiteral("borderWidth"), QStringLiteral("1")).remove(QStringLiteral("px")).toInt();
    borderStyle = e.attribute(QStringLiteral("borderStyle"), QStringLiteral("solid"));
    borderColor = colorFromString(e.attribute(QStringLiteral("borderColor")));
    rotate = intAttribute(e, QStringLiteral("rotate"), QStringLiteral("0"));
    alignment = alignmentFromAttributes(e);
    autoHeight = flagAttribute(e, QStringLiteral("autoHeight"), QStringLiteral("0"));

    // Starting from a fresh QFont keeps styles of an earlier call out. An absent family or size
    // leaves Qt's application default, as setPointSize accepts positive values only.
    QFont newFont;
    const QString family = e.attribute(QStringLiteral("fontFamily"));
    if (!family.isEmpty())
        newFont.setFamily(family);
    const int pointSize = intAttribute(e, QStringLiteral("fontSize"), {});
    if (pointSize > 0)
        newFont.setPointSize(pointSize);
    newFont.setBold(flagAttribute(e, QStringLiteral("fontBold"), {}));
    newFont.setItalic(flagAttribute(e, QStringLiteral("fontItalic"), {}));
    newFont.setUnderline(flagAttribute(e, QStringLiteral("fontUnderline"), {}));
    newFont.setStrikeOut(flagAttribute(e, QStringLiteral("fontStrikeout"), {}));
    font = newFont;

    backgroundColor = colorFromString(e.attribute(QStringLiteral("backgroundColor")));
    // Highlighting later overwrites backgroundColor and fontColor; the template copies keep the
    // colours as read.
    templateBackgroundColor = backgroundColor;
    fontColor = colorFromString(e.attribute(QStringLiteral("fontColor")));
    templateFontColor = fontColor;
    imgFormat = e.attribute(QStringLiteral("imgFormat"), QStringLiteral("PNG"));
    textWrap = flagAttribute(e, QStringLiteral("textWrap"), QStringLiteral("1"));
    type = fieldTypeFromElement(e);
    format = e.attribute(QStringLiteral("format"));
    inputFormat = e.attribute(QStringLiteral("input_format"));
    barcodeType = intAttribute(e, QStringLiteral("barcodeType"), QStringLiteral("13"));
    barcodeFrameType = intAttribute(e, QStringLiteral("barcodeFrameType"), QStringLiteral("0"));
    barcodeHeight = intAttribute(e, QStringLiteral("barcodeHeight"), QStringLiteral("50"));
    picture = QByteArray::fromBase64(e.attribute(QStringLiteral("picture"), QStringLiteral("text")).toLatin1());
    ignoreAspectRatio = intAttribute(e, QStringLiteral("ignoreAspectRatio"), QStringLiteral("1"));
    paddingX = intAttribute(e, QStringLiteral("paddingX"), {});
    paddingY = intAttribute(e, QStringLiteral("paddingY"), {});
    lineStartX = intAttribute(e, QStringLiteral("lineStartX"), {});
    lineEndX = intAttribute(e, QStringLiteral("lineEndX"), {});
    lineStartY = intAttribute(e, QStringLiteral("lineStartY"), {});
    lineEndY = intAttribute(e, QStringLiteral("lineEndY"), {});
    arrowStart = flagAttribute(e, QStringLiteral("arrowStart"), QStringLiteral("0"));
    arrowEnd = flagAttribute(e, QStringLiteral("arrowEnd"), QStringLiteral("0"));

    // A repeated call drops the former grid before making a new one. The rectangle and the parent
    // field are set first, so they are in place while the grid's own setProperty runs.
    if (type == CrossTab) {
        delete m_crossTab;
        m_crossTab = new RptCrossTabObject;
        m_crossTab->rect = rect;
        m_crossTab->setParentField(this);
        m_crossTab->setProperty(e);
    }
}

// Asks the engine by number: 0 to 3 for bold, italic, underline and strikeout, 4 for the font
// colour, 5 for the background. Family and size survive because the font is copied first. Without
// an engine, which setProperty or setEngine supplies, the field stays as it is.
void RptFieldObject::updateHighlightingParam()
{
    if (!m_engine)
        return;
    QFont highlighted = font;
    highlighted.setBold(m_engine->getHighlighting(this, 0).toInt() != 0);
    highlighted.setItalic(m_engine->getHighlighting(this, 1).toInt() != 0);
    highlighted.setUnderline(m_engine->getHighlighting(this, 2).toInt() != 0);
    highlighted.setStrikeOut(m_engine->getHighlighting(this, 3).toInt() != 0);
    font = highlighted;
    backgroundColor = colorFromString(m_engine->getHighlighting(this, 5).toString());
    fontColor = colorFromString(m_engine->getHighlighting(this, 4).toString());
}

// The result differs by type: Text gives a style attribute to put inside a tag, the three image
// types give a complete div element, and the others give an empty string.
QString RptFieldObject::getHTMLStyle()
{
    QString align;
    // Later tests win, so justify beats center, and center beats left and right; with no
    // horizontal flag align stays empty.
    if (alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    if (alignment & Qt::AlignLeft)
        align = QStringLiteral("left");
    if (alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    if ((alignment & Qt::AlignJustify) == Qt::AlignJustify)
        align = QStringLiteral("justify");
    // This changes rect itself, so later readers see the band's height too.
    if (autoHeight && m_band)
        rect.setHeight(m_band->realHeight);

    if (type == Text) {
        // As the PDF draws it: text in the field's colour (black without one), no background where
        // the field has none (an invalid colour would otherwise read as black).
        const QString background = backgroundColor.isValid()
            ? QStringLiteral("background:%1;").arg(hexColor(backgroundColor))
            : QString();
        // The seven strings go in by one arg call, then the numbers fill the rest. The size in px
        // is the point size plus 5, so 12 pt is written as 17px.
        QString style = QStringLiteral("style='color:%1;%2border-left: solid thin %3;"
                                       "border-right: solid thin %4;border-top: solid thin %5;"
                                       "border-bottom: solid thin %6;text-align:%7;font-size:%8px;"
                                       "position: absolute; left: %9;")
                            .arg(hexColor(fontColor.isValid() ? fontColor : QColor(Qt::black)), background,
                                 hexColor(borderLeft), hexColor(borderRight), hexColor(borderTop),
                                 hexColor(borderBottom), align)
                            .arg(font.pointSize() + 5)
                            .arg(rect.left());
        style += QStringLiteral("top: %1;width: %2;height: %3;").arg(pageTop).arg(rect.width()).arg(rect.height());
        if (font.bold())
            style += QStringLiteral("font-weight: bold;");
        if (font.italic())
            style += QStringLiteral("font-style: italic;");
        return style + QLatin1Char('\'');
    }
    if (type == TextImage || type == Image || type == DatabaseImage) {
        int h = rect.height();
        int w = h;
        // A zero height would divide by zero; with either side zero, both picture sides simply
        // equal the height.
        if (h != 0 && rect.width() != 0) {
            // Width follows from height times ratio. A field of 103 by 50 has the ratio 2.06,
            // which gives back 103, and clearing the bit leaves 101; the height stays 50.
            const double ratio = double(rect.width()) / double(rect.height());
            // The bit of value 2 is cleared, as the HTML export always did.
            w = int(std::nearbyint(h * ratio)) & ~2;
            if (w > rect.width()) {
                w = rect.width();
                h = int(std::nearbyint(rect.width() / ratio)) & ~2;
            }
        }
        return QStringLiteral("<div style='position: absolute; left: %1;top: %2;width: %3;height: %4;"
                              "text-align:%5;'><img width=%6 height=%7 src=\"data:image/png;base64,%8\" /></div>\n")
            .arg(rect.left()).arg(pageTop).arg(rect.width()).arg(rect.height()).arg(align).arg(w).arg(h)
            .arg(QString::fromLatin1(picture.toBase64()));
    }
    return QString();
}
