// An open tool of the tools page: a page on the tools page's own step stack. The tools page asks
// it whether it is busy before it lets the user leave, and hands it the refresh after a
// configuration download, the arrow keys and the end of an instrument connection.
#pragma once

#include <QWidget>

class ToolPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // A worker, a transfer or a command file of the tool runs. Leaving is refused meanwhile, so no
    // destructor ever waits on a worker that waits for the user.
    virtual bool busy() const { return false; }
    // A configuration download of the main window has ended.
    virtual void refresh() {}
    // An arrow key (1 Up, 2 Down, 3 Left, 4 Right) or another key the main window reports.
    virtual void keyPressed(QObject* /*source*/, int /*key*/) {}
    // The tool shows itself in the main window's page area in place of the tools page (a wizard on
    // the main window's own navigation): the tools page keeps it open, off its step stack, until
    // the tools are closed.
    virtual bool replacesToolsPage() const { return false; }

public slots:
    virtual void instrumentConnectionChanged(bool /*connected*/) {}

signals:
    // The user leaves the tool for the tile page.
    void cancelPressed();
};
