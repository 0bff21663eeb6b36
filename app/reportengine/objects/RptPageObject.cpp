/*
 * Loads a report page and its bands from the template and answers lookups on them. setProperty
 * replaces the page's values and builds one band object for each ReportBand child, which then
 * reads its own element. crossTabPageCount and the two finders walk bandList in document order and
 * stop at the first match, so they depend on setProperty having run.
 */
#include "reportengine/RptPageObject.h"

#include "reportengine/RptBandObject.h"
#include "reportengine/RptColorText.h"
#include "reportengine/RptCrossTabObject.h"
#include "reportengine/RptEngine.h"
#include "reportengine/RptFieldObject.h"

#include <QImage>

RptPageObject::RptPageObject(RptEngine* engine)
    : QObject(engine), m_engine(engine)
{
}

void RptPageObject::setProperty(RptEngine* engine, const QDomElement& e)
{
    m_engine = engine;
    // A missing number becomes 0 rather than the header's default: without pageWidth the width is
    // 0, not 840.
    auto number = [&e](const char* attribute, const char* fallback = "0") {
        return e.attribute(QLatin1String(attribute), QLatin1String(fallback)).toInt();
    };
    const QByteArray watermarkBytes = QByteArray::fromBase64(e.attribute(QStringLiteral("watermarkPixmap")).toLatin1());
    pageHeight = number("pageHeight");
    pageWidth = number("pageWidth");
    marginsLeft = number("marginsLeft");
    marginsRight = number("marginsRight");
    marginsTop = number("marginsTop");
    marginsBottom = number("marginsBottom");
    orientation = number("orientation");
    pageNo = number("pageNo");
    border = number("border") != 0;
    borderWidth = number("borderWidth");
    borderColor = colorFromString(e.attribute(QStringLiteral("borderColor")));
    borderStyle = e.attribute(QStringLiteral("borderStyle"));
    watermark = number("watermark") != 0;
    watermarkOpacity = e.attribute(QStringLiteral("watermarkOpacity"), QStringLiteral("0.5")).toFloat();
    // QImage is safe off the GUI thread and in tests without a display; the pixmap is made from it.
    watermarkPixmap = QPixmap::fromImage(QImage::fromData(watermarkBytes, "PNG"));

    // A repeated call replaces the bands, so pointers to the former ones are invalid afterwards.
    qDeleteAll(bandList);
    bandList.clear();
    for (QDomNode node = e.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement child = node.toElement();
        if (child.tagName() != QLatin1String("ReportBand"))
            continue;
        auto* band = new RptBandObject(this);
        band->setProperty(engine, child);
        bandList.append(band);
    }
}

// Rounds up: a field 500 high with rows of 20 holds 25 per sheet, so 60 rows need (60 + 24) / 25 =
// 3 sheets. The first cross-tab found decides for the page; without one the result is 0.
int RptPageObject::crossTabPageCount() const
{
    for (const RptBandObject* band : bandList)
        for (const RptFieldObject* field : band->fieldList) {
            if (field->type != CrossTab || !field->crossTab())
                continue;
            const RptCrossTabObject* crossTab = field->crossTab();
            const int perSheet = crossTab->rowHeight > 0 ? field->rect.height() / crossTab->rowHeight : 0;
            if (perSheet <= 0)
                return 1;
            return (crossTab->rowCount + perSheet - 1) / perSheet;
        }
    return 0;
}

RptBandObject* RptPageObject::getBand(const QString& name) const
{
    for (RptBandObject* band : bandList)
        if (band->name == name)
            return band;
    return nullptr;
}

// Compares objectName, which RptFieldObject::setName keeps equal to name; null means this page has
// no such field.
RptFieldObject* RptPageObject::findFieldObjectByName(const QString& name) const
{
    for (const RptBandObject* band : bandList)
        for (RptFieldObject* field : band->fieldList)
            if (field->objectName() == name)
                return field;
    return nullptr;
}
