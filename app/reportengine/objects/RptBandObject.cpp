/*
 * Fills a band from its template element: plain attributes first, then the role looked up by word,
 * then one field object per child node. Each field reads its own element through its own
 * setProperty(), with the engine passed along.
 */
#include "reportengine/RptBandObject.h"

#include "reportengine/RptFieldObject.h"
#include "reportengine/RptPageObject.h"

RptBandObject::RptBandObject(RptPageObject* page)
    : QObject(page), m_page(page)
{
}

void RptBandObject::setProperty(RptEngine* engine, const QDomElement& e)
{
    auto number = [&e](const char* attribute, const char* fallback = "0") {
        // The fallback covers only a missing attribute; text that is not a number gives 0, even
        // for bandNo.
        return e.attribute(QLatin1String(attribute), QLatin1String(fallback)).toInt();
    };
    name = e.attribute(QStringLiteral("name"));
    // Both heights start from the same attribute.
    realHeight = number("height");
    height = number("height");
    width = number("width");
    left = number("left");
    right = number("right");
    groupingField = e.attribute(QStringLiteral("groupingField"));
    groupLevel = number("groupLevel");
    showInGroup = number("showInGroup") != 0;
    startNewNumeration = number("startNewNumeration") != 0;
    startNewPage = number("startNewPage") != 0;
    bandNo = number("bandNo", "1");
    dsName = e.attribute(QStringLiteral("dataSourceName"));

    static const struct { const char* word; BandType type; } roles[] = {
        {"ReportTitle", ReportTitle},     {"PageHeader", PageHeader},       {"MasterData", MasterData},
        {"PageFooter", PageFooter},       {"ReportSummary", ReportSummary}, {"MasterFooter", MasterFooter},
        {"MasterHeader", MasterHeader},   {"DataGroupHeader", DataGroupHeader},
        {"DataGroupFooter", DataGroupFooter},
    };
    // An unknown or missing type word leaves the band without a role.
    type = NoBand;
    const QString word = e.attribute(QStringLiteral("type"));
    for (const auto& role : roles)
        if (word == QLatin1String(role.word))
            type = role.type;
    // These two are not read from the template; loading resets them to their defaults.
    sortDataInGroup = true;
    groupHeaderEachlevel = false;

    // Every child node is a field, comments and text included: they read as fields with defaults.
    for (QDomNode node = e.firstChild(); !node.isNull(); node = node.nextSibling()) {
        auto* field = new RptFieldObject(this);
        field->setProperty(engine, node.toElement());
        // The list is not cleared first, so loading a band twice would append its fields again.
        fieldList.append(field);
    }
}
