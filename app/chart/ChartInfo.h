// What a chart definition says, for the user: version, the instruments it suits, patch size, patch
// and page counts and page size, in a read-only text field.
#pragma once

#include <QDialog>

class Chart;
class QTextEdit;

class ChartInfo : public QDialog {
    Q_OBJECT

public:
    explicit ChartInfo(QWidget* parent = nullptr);

    // Fills the text from the chart; null empties it.
    void setChart(const Chart* chart);
    QTextEdit* textField() const { return text; }

private:
    QTextEdit* text;
};
