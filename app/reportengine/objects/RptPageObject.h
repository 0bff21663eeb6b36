// One kind of printed page of a report: size, margins, frame, watermark, bands, data sources.
#pragma once

#include <QColor>
#include <QDomElement>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>

class RptBandObject;
class RptDsAbstract;
class RptEngine;
class RptFieldObject;
class RptSql;

typedef QList<RptBandObject*> BandList;

// The engine is the QObject parent and deletes the page, which in the same way deletes its bands.
// Scripts work through the properties and invokable methods.
class RptPageObject : public QObject {
    Q_OBJECT
    Q_PROPERTY(int pageNo MEMBER pageNo)
    Q_PROPERTY(int orientation MEMBER orientation)
    Q_PROPERTY(BandList bandList MEMBER bandList)
    Q_PROPERTY(bool border MEMBER border)

public:
    explicit RptPageObject(RptEngine* engine);

    void setProperty(RptEngine* engine, const QDomElement& element);
    using QObject::setProperty;

    int crossTabPageCount() const;
    Q_INVOKABLE RptBandObject* getBand(const QString& name) const;
    Q_INVOKABLE RptFieldObject* findFieldObjectByName(const QString& name) const;
    Q_INVOKABLE void setVisible(bool value) { visible = value; }

    RptEngine* engine() const { return m_engine; }

    // These sizes hold for a page made in code; setProperty overwrites them, with 0 where the
    // attribute is missing.
    int pageWidth = 840;
    int pageHeight = 1188;
    int marginsLeft = 40;
    int marginsRight = 40;
    int marginsTop = 40;
    int marginsBottom = 40;
    int orientation = 0;
    int pageNo = 0;
    bool border = false;
    int borderWidth = 1;
    QColor borderColor{Qt::black};
    QString borderStyle = QStringLiteral("solid");
    bool watermark = false;
    // Fully opaque until setProperty runs, which takes a missing attribute as 0.5.
    float watermarkOpacity = 1.0f;
    QPixmap watermarkPixmap;
    // In document order; on duplicate names getBand returns the earlier band.
    BandList bandList;
    // Set when the page is printed; owned by the report engine.
    RptSql* sqlDataSource = nullptr;
    RptDsAbstract* inlineDataSource = nullptr;
    bool visible = true;
    int sheetCount = 0;

private:
    // Not owned. setProperty can point it at another engine without changing the QObject parent.
    RptEngine* m_engine;
};
