// The grid of a cross-tab field: one cell field per row and column, continued over sheets.
#pragma once

#include <QColor>
#include <QDomElement>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>

class RptFieldObject;

struct ColumnParam {
    QString caption;
    QString value; // kept for the host
    int width = 0; // 0: the default column width
};

class RptCrossTabObject {
public:
    RptCrossTabObject();
    ~RptCrossTabObject();
    RptCrossTabObject(const RptCrossTabObject&) = delete;
    RptCrossTabObject& operator=(const RptCrossTabObject&) = delete;

    void setProperty(const QDomElement& element);
    void buildMatrix();
    bool isTotalField(const RptFieldObject* cell) const;
    bool isHeaderField(const RptFieldObject* cell) const;
    void computeTotal(RptFieldObject* cell) const;

    // Rows of the grid on one sheet; a field lower than one row (or rowHeight 0) holds one.
    int rowsPerSheet() const;
    int cellColumn(const RptFieldObject* cell) const;
    int cellRow(const RptFieldObject* cell) const;

    RptFieldObject* parentField() const { return m_parentField; }
    void setParentField(RptFieldObject* field) { m_parentField = field; }

    QRect rect{0, 0, 500, 500};
    QList<ColumnParam> columns;
    int colCount = 3;
    int rowCount = 3;
    int rowHeight = 20;
    bool totalByColVisible = false;
    bool totalByRowVisible = false;
    bool subtotalIsVisible = false;
    bool headerIsVisible = false;
    QColor totalBackgroundColor{Qt::white};
    QColor headerBackgroundColor{Qt::white};
    QString dsName;
    QList<RptFieldObject*> cells;
    bool built = false;
    int nextCell = 0;

private:
    void clearCells();
    RptFieldObject* m_parentField = nullptr;
};

Q_DECLARE_METATYPE(RptCrossTabObject*)
