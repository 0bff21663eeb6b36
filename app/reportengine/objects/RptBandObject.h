// A horizontal strip of a report page with a role and the fields it carries.
#pragma once

#include <QDomElement>
#include <QList>
#include <QObject>
#include <QString>

class RptEngine;
class RptFieldObject;
class RptPageObject;

// The template stores the role as a word, which RptBandObject::setProperty() maps to these values.
enum BandType {
    NoBand = 0,
    PageHeader = 1,
    ReportTitle = 2,
    MasterHeader = 3,
    DataGroupHeader = 4,
    MasterData = 5,
    DataGroupFooter = 6,
    MasterFooter = 7,
    ReportSummary = 8,
    PageFooter = 9,
};

// Holds the data of one band as public members. Those listed as properties can also be reached by
// name through Qt's meta-object; width, left, right, type and fieldList are available only from
// C++.
class RptBandObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString groupingField MEMBER groupingField)
    Q_PROPERTY(bool startNewPage MEMBER startNewPage)
    Q_PROPERTY(bool showInGroup MEMBER showInGroup)
    Q_PROPERTY(bool startNewNumeration MEMBER startNewNumeration)
    Q_PROPERTY(int groupLevel MEMBER groupLevel)
    Q_PROPERTY(int realHeight MEMBER realHeight)
    Q_PROPERTY(int height MEMBER height)
    Q_PROPERTY(int bandNo MEMBER bandNo)
    Q_PROPERTY(QString dsName MEMBER dsName)
    Q_PROPERTY(bool sortDataInGroup MEMBER sortDataInGroup)
    Q_PROPERTY(bool groupHeaderEachlevel MEMBER groupHeaderEachlevel)

public:
    explicit RptBandObject(RptPageObject* page);

    // This overload hides the setProperty(name, value) of QObject, which the using declaration
    // below brings back.
    void setProperty(RptEngine* engine, const QDomElement& element);
    using QObject::setProperty;

    // Invokable, so it can be called by name through the meta-object.
    Q_INVOKABLE void setStartNewPage(bool value) { startNewPage = value; }

    RptPageObject* page() const { return m_page; }

    QString name;
    int realHeight = 0;
    int height = 0;
    int width = 0;
    int left = 0;
    int right = 0;
    QString groupingField;
    int groupLevel = 0;
    bool showInGroup = false;
    bool startNewNumeration = false;
    bool startNewPage = false;
    int bandNo = 1;
    QString dsName;
    // Holds a BandType value as an int.
    int type = NoBand;
    bool sortDataInGroup = true;
    bool groupHeaderEachlevel = false;
    QList<RptFieldObject*> fieldList;

private:
    // Also the QObject parent, so the page deletes the band along with itself.
    RptPageObject* m_page;
};
