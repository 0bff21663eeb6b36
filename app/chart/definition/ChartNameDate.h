// One entry of a chart collection's name and date list, as the online chart check compares it.
#pragma once

#include <QDate>
#include <QString>

struct ChartNameDate {
    QString name;
    QString category;
    QDate date;
};
