// One tile of the tools page: a fixed-size button with an icon, a bold title and a description.
#pragma once

#include <QToolButton>

class ToolTile : public QToolButton {
    Q_OBJECT
public:
    // An empty icon path gives a tile without a picture.
    ToolTile(const QString& title, const QString& description, const QString& iconPath, QWidget* parent = nullptr);
};
