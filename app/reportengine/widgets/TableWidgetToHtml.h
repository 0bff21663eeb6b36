// Holds the texts of a table on its way to HTML; it has no operations of its own.
#pragma once

#include <QObject>
#include <QStringList>

class TableWidgetToHtml : public QObject {
    Q_OBJECT

public:
    explicit TableWidgetToHtml(QObject* parent = nullptr) : QObject(parent) {}

    QStringList texts;
};
