// One field of a report band: text, picture, shape, line, barcode or cross-tab.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDomElement>
#include <QFont>
#include <QList>
#include <QObject>
#include <QRect>
#include <QString>

class RptBandObject;
class RptCrossTabObject;
class RptEngine;

// RptFieldObject::type stores these as a plain int. The enum is unscoped, so short names such as
// Text, Line and Image land in the global namespace of each file that includes this header.
enum FieldType {
    Text = 0,
    TextImage = 1,
    TextRich = 2,
    Image = 3,
    Reactangle = 4,
    RoundedReactangle = 5,
    Circle = 6,
    Triangle = 7,
    Rhombus = 8,
    Line = 9,
    Barcode = 10,
    DatabaseImage = 11,
    CrossTab = 12,
};

int fieldTypeFromElement(const QDomElement& element);
int alignmentFromAttributes(const QDomElement& element);
Qt::PenStyle penStyleFromString(const QString& style);
// The shape types, in the order the designer lists them.
QList<int> shapeFieldTypes();

// Scripts reach a field through the properties and invokable methods, while C++ code can use the
// public members directly. The band given to the constructor owns the field; the field in turn
// owns its cross-tab.
class RptFieldObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString value MEMBER value)
    Q_PROPERTY(QString name READ getName WRITE setName)
    Q_PROPERTY(int width READ getWidth WRITE setWidth)
    Q_PROPERTY(int height READ getHeight WRITE setHeight)
    Q_PROPERTY(int top READ getTop WRITE setTop)
    Q_PROPERTY(int left READ getLeft WRITE setLeft)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(int rotate MEMBER rotate)
    Q_PROPERTY(QColor fontColor MEMBER fontColor)
    Q_PROPERTY(QColor backgroundColor MEMBER backgroundColor)
    Q_PROPERTY(QColor borderTop MEMBER borderTop)
    Q_PROPERTY(QColor borderBottom MEMBER borderBottom)
    Q_PROPERTY(QColor borderLeft MEMBER borderLeft)
    Q_PROPERTY(QColor borderRight MEMBER borderRight)
    Q_PROPERTY(int borderWidth MEMBER borderWidth)

public:
    explicit RptFieldObject(RptBandObject* band = nullptr);
    ~RptFieldObject() override;

    // Declaring this overload hides QObject::setProperty, and the using line below brings the
    // inherited one back.
    void setProperty(RptEngine* engine, const QDomElement& element);
    using QObject::setProperty;

    void updateHighlightingParam();
    QString getHTMLStyle();

    // Scripts can read the record number but not set it, as setRecNo is not invokable.
    Q_INVOKABLE int recNo() const { return m_recNo; }
    void setRecNo(int recNo) { m_recNo = recNo; }
    Q_INVOKABLE void setVisible(bool value) { visible = value; }
    bool isVisible() const { return visible; }
    // The left edge stays and the right one moves; setHeight likewise keeps the top.
    Q_INVOKABLE void setWidth(int value) { rect.setWidth(value); }
    Q_INVOKABLE int getWidth() const { return rect.width(); }
    Q_INVOKABLE void setHeight(int value) { rect.setHeight(value); }
    Q_INVOKABLE int getHeight() const { return rect.height(); }
    // Moving one edge keeps the opposite one: the size changes by the difference.
    Q_INVOKABLE void setTop(int value) { rect.setTop(value); }
    Q_INVOKABLE int getTop() const { return rect.top(); }
    // With left 10 and width 100, setLeft(30) leaves a width of 80; call setWidth(100) afterwards
    // to move the field without resizing it.
    Q_INVOKABLE void setLeft(int value) { rect.setLeft(value); }
    Q_INVOKABLE int getLeft() const { return rect.left(); }

    QString getName() const { return name; }
    void setName(const QString& newName);

    RptBandObject* band() const { return m_band; }
    // Redirects the pointer only: the QObject parent, and with it ownership, stays with the band
    // given to the constructor.
    void setBand(RptBandObject* band) { m_band = band; }
    RptEngine* engine() const { return m_engine; }
    void setEngine(RptEngine* engine) { m_engine = engine; }
    // Null until setProperty has read an element of type crossTab.
    RptCrossTabObject* crossTab() const { return m_crossTab; }
    // The cross-tab a cell belongs to (cells are not owned by it through this pointer).
    RptCrossTabObject* parentCrossTab = nullptr;
    int crossTabColumn = -1;
    int crossTabRow = -1;

    QString highlighting;
    QString printing = QStringLiteral("1");
    int renderingMode = 0;
    QString name;
    QString value;
    QRect rect;
    QColor borderTop, borderBottom, borderLeft, borderRight;
    int borderWidth = 1;
    QString borderStyle = QStringLiteral("solid");
    QColor borderColor;
    int rotate = 0;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool autoHeight = false;
    QFont font;
    QColor backgroundColor;
    QColor fontColor;
    // The colours as the template gave them, unaffected by updateHighlightingParam.
    QColor templateBackgroundColor;
    QColor templateFontColor;
    QString imgFormat = QStringLiteral("PNG");
    // Off for a field made in code; setProperty takes a missing attribute as 1, so it is on for
    // template fields that do not mention it.
    bool textWrap = false;
    int type = Text;
    QString format;
    QString inputFormat;
    int barcodeType = 13;
    int barcodeFrameType = 0;
    int barcodeHeight = 50;
    // Decoded bytes; getHTMLStyle encodes them to base64 again.
    QByteArray picture;
    int ignoreAspectRatio = 1;
    int paddingX = 0;
    int paddingY = 0;
    int lineStartX = 0, lineEndX = 0, lineStartY = 0, lineEndY = 0;
    bool arrowStart = false;
    bool arrowEnd = false;
    bool visible = true;
    // Top on the sheet in template units, set while drawing for the HTML export.
    int pageTop = 0;

private:
    RptBandObject* m_band = nullptr;
    RptEngine* m_engine = nullptr;
    RptCrossTabObject* m_crossTab = nullptr;
    int m_recNo = 0;
};
