// What a chart definition says, for the user: version, the instruments it suits, patch size, patch
// and page counts, page size and comment. Read-only.
#pragma once

#include <QDialog>

#include <memory>

class Chart;
class Ui_ChartInfo;

class ChartInfo : public QDialog {
    Q_OBJECT

public:
    explicit ChartInfo(QWidget* parent = nullptr);
    ~ChartInfo() override;

    // Fills the values from the chart; null empties them.
    void setChart(const Chart* chart);
    Ui_ChartInfo* form() const { return ui.get(); }

private:
    std::unique_ptr<Ui_ChartInfo> ui;
};
