// The main window's form: its frame (menus, header, footer and a scroll area) and the contents of the
// scroll area, a form of their own. A form builds a scroll area's page apart and moves it in at the
// end, which styles every widget of the page anew under the window's style sheets; the contents are
// built inside the scroll area instead, and styled once.
#pragma once

#include "ui_mainwindow.h"
#include "ui_mainwindowcontents.h"

class QMainWindow;

struct MainWindowForm : Ui_MainWindow, Ui_MainWindowContents {
    void setupUi(QMainWindow* window);
};
