// A grid of square patch cells for one page of a chart: each cell shows its reference colour, or
// the reference and the measured colour split along its diagonal, or the measured colour alone;
// hovering shows what the cell knows of its reference, measurement and colour difference. Cells are addressed by
// (column, row) of the chart; the rotated display mirrors them only when shown.
#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

// The reference data row of a patch, as a cell's tool tip names it.
struct DualColorPatchReference {
    int id = -1; // none when negative
    QString name;
    bool labOnly = false; // the reference file holds Lab data but no CMYK, RGB or extra channels
};

class DualColorTable : public QWidget {
    Q_OBJECT
public:
    using Lab = std::array<double, 3>;

    using PatchReference = DualColorPatchReference;

    struct Cell {
        QColor reference{245, 245, 245};
        QColor measured{245, 245, 245};
        QString name;          // the reference's name or colour text
        QString measuredText;  // the measured values as text (tool tip)
        QString referenceText; // the reference's colour values as text
        std::optional<PatchReference> referenceRow;
        QString toolTip;       // rebuilt whenever the cell changes
        std::optional<Lab> referenceLab;
        bool twoColors = false; // reference beside measured
        bool measuredOnly = false; // no reference: the measured colour alone stands in its place,
        QColor unmeasured;         // and this is the colour it replaced
        bool selected = false;
        bool outOfTolerance = false;
        double difference = -1.0; // none while negative
    };

    // rowClickSelection: the owner's gate for selecting a row with a click (the other one is
    // setRowSelectionEnabled); fitCells: resizes size the cells to the widget.
    explicit DualColorTable(QWidget* parent = nullptr, bool rowClickSelection = false, bool fitCells = true);

    void setTableSize(int columns, int rows);
    int columnCount() const { return static_cast<int>(cells.size()); }
    int rowCount() const { return rows; }
    const Cell* cell(int column, int row) const;

    // The reference of a cell with its display colour, colour text, (when known) its Lab and its
    // data row; the cell shows it alone.
    void setPatchColors(int column, int row, const QColor& color, const QString& text, const std::optional<Lab>& lab,
                        const PatchReference& reference = {});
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
    // A difference found elsewhere (the measurement analyzer); out of tolerance only above it.
    void setDeltaE(int column, int row, float value, float tolerance);
    // The cell under a point of the widget, as shown (mirrored when rotated); false outside the grid.
    bool cellAt(const QPoint& point, int* column, int* row) const;

    void setRowSelectionEnabled(bool on) { rowSelectionEnabled = on; }
    void setRowClickSelection(bool on) { rowClickSelection = on; }
    void setFitCellsToWidget(bool on);
    // The display turned by 180 degrees: columns mirrored, and rows too on QMX instruments.
    void setRotated(bool on, bool mirrorRows = false);
    bool isRotated() const { return rotated; }
    void setMarkerMode(int mode) { markerMode = mode; }
    // Some measured cell carries the out-of-tolerance marker.
    bool hasMarkedCells() const;
    // The one size, in points, of every cell's text: the largest at which each text fits its cell.
    double textPointSize() const;

    QSize sizeHint() const override;

signals:
    void rowClicked(int row);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Cell* at(int column, int row);
    QRect cellRect(int column, int row) const;
    void fitCells();
    void keepCellsReachable();
    void refreshToolTip(Cell& cell) const;
    void textsChanged() { sharedTextSize.reset(); }

    QList<QList<Cell>> cells; // one list per column
    int rows = 0;
    int cellWidth = 40, cellHeight = 40;
    bool rowClickSelection = false;
    bool rowSelectionEnabled = true;
    bool fitToWidget = true;
    bool rotated = false;
    bool rotatedRows = false;
    int markerMode = 1; // 1: out-of-tolerance cells get the warning triangle
    int highlightedRow = -1;
    int selectedColumn = -1, selectedRowOfCell = -1;
    mutable std::optional<double> sharedTextSize; // reckoned when next drawn
};
