// A grid of patch cells for one page of a chart: each cell shows its reference colour, or the
// reference beside the measured colour, or the measured colour alone. Cells are addressed by
// (column, row) of the chart; the rotated display mirrors them only when shown.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

class DualColorTable : public QWidget {
    Q_OBJECT
public:
    using Lab = std::array<double, 3>;

    struct Cell {
        QColor reference{245, 245, 245};
        QColor measured{245, 245, 245};
        QString name;          // the reference's name or colour text
        QString measuredText;  // the measured values as text (tool tip)
        std::optional<Lab> referenceLab;
        bool twoColors = false; // reference beside measured
        bool measuredOnly = false; // no reference: the measured colour alone stands in its place,
        QColor unmeasured;         // and this is the colour it replaced
        bool selected = false;
        bool outOfTolerance = false;
        double difference = 0.0;
    };

    // rowClickSelection: the owner's gate for selecting a row with a click (the other one is
    // setRowSelectionEnabled); fitCells: resizes size the cells to the widget.
    explicit DualColorTable(QWidget* parent = nullptr, bool rowClickSelection = false, bool fitCells = true);

    void setTableSize(int columns, int rows);
    int columnCount() const { return static_cast<int>(cells.size()); }
    int rowCount() const { return rows; }
    const Cell* cell(int column, int row) const;

    // The reference of a cell with its display colour, colour text and (when known) its Lab; the
    // cell shows it alone.
    void setPatchColors(int column, int row, const QColor& color, const QString& text, const std::optional<Lab>& lab);
    void setReferenceColor(int column, int row, const QColor& color, const QString& name);
    void setMeasuredColor(int column, int row, const QColor& color, const QString& text);
    void setMeasuredColorOnly(int column, int row, const QColor& color, const QString& text);

    bool selectCell(int column, int row);
    void selectRow(int row);
    int selectedRow() const { return highlightedRow; }

    void setSingleColorMode(bool single);
    void resetToSingleColor();
    // One cell back to its reference alone (a patch to be measured again).
    void resetCellToSingleColor(int column, int row);

    // The difference of a measured Lab to the cell's reference Lab: plain delta E 1976 for a
    // reference near grey (|a*| and |b*| below 20), else the hue difference. Marks the cell out of
    // tolerance above the threshold. Nothing for a cell without reference or with L* above 100.
    void compareWithReference(int column, int row, float L, float a, float b, double threshold);

    void setRowSelectionEnabled(bool on) { rowSelectionEnabled = on; }
    void setRowClickSelection(bool on) { rowClickSelection = on; }
    void setFitCellsToWidget(bool on);
    // The display turned by 180 degrees: columns mirrored, and rows too on QMX instruments.
    void setRotated(bool on, bool mirrorRows = false);
    bool isRotated() const { return rotated; }
    void setMarkerMode(int mode) { markerMode = mode; }

    QSize sizeHint() const override;

signals:
    void rowClicked(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Cell* at(int column, int row);
    QRect cellRect(int column, int row) const;
    void fitCells();

    QList<QList<Cell>> cells; // one list per column
    int rows = 0;
    int cellWidth = 40, cellHeight = 40;
    bool rowClickSelection = false;
    bool rowSelectionEnabled = true;
    bool fitToWidget = true;
    bool rotated = false;
    bool rotatedRows = false;
    int markerMode = 0;
    int highlightedRow = -1;
    int selectedColumn = -1, selectedRowOfCell = -1;
};
