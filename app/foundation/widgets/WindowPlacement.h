// Where the program's small wait windows appear.
#pragma once

class QWidget;

// Centres the window on the active window, or without one on the primary screen's free area.
void centreOnActiveWindow(QWidget* window);
