// The page of a tool that is not part of this build: its title, a plain statement that it is not
// available yet, and Close back to the tiles.
#pragma once

#include "tools/ToolPage.h"

class ToolNotAvailablePage : public ToolPage {
    Q_OBJECT
public:
    explicit ToolNotAvailablePage(const QString& title, QWidget* parent = nullptr);
};
