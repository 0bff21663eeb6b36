// The tools page's statistics page: lists the CGATS measurement text files of a folder and shows,
// for the chosen one, the repeatability of its repeated patches or, for Lab values alone, its two
// smoothness scores.
#pragma once

#include "tools/ToolPage.h"

#include "ui_ToolsStep_ShowStatistics.h"

#include <QString>

class StatisticsPage : public ToolPage {
    Q_OBJECT

public:
    explicit StatisticsPage(QWidget* parent = nullptr);

    QString statisticsFolder() const { return folder; }

    Ui::UI_ToolsStep_ShowStatistics ui;

public slots:
    void showStatisticsForSelectedFile();
    void showStatisticsBrowseFolder();

private:
    void FillFilesComboBox();

    QString folder;
};
