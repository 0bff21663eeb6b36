/*
 * Borrows or opens the program's busy window for a long save and sets the wait cursor. close()
 * undoes just what the constructor did and may be called early, since the destructor's second call
 * then finds nothing left to do.
 */
#include "chart/files/LightboxSaveWindow.h"

#include "foundation/LoadWindow.h"

#include <QApplication>
#include <QCoreApplication>

LightboxSaveWindow::LightboxSaveWindow(bool shown)
{
    if (!shown)
        return;
    // A window already open (a one-click run's) takes the task and stays its owner's.
    const bool another = activeLoadWindow != nullptr;
    LoadWindow* window = showBusyLoadWindow(true);
    ownWindow_ = another ? nullptr : window;
    showLoadWindowTask(QCoreApplication::translate("GStepFileSettings",
                                                   "Saving measurements and calculating lightbox. Please wait."));
    window->show();
    QApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;
}

LightboxSaveWindow::~LightboxSaveWindow()
{
    close();
}

void LightboxSaveWindow::close()
{
    // The window may have been closed or replaced meanwhile; comparing the pointers keeps another
    // owner's window open.
    if (ownWindow_ && activeLoadWindow == ownWindow_)
        closeLoadWindow();
    ownWindow_ = nullptr;
    // Qt stacks override cursors, so one restore has to match the one set.
    if (cursorSet_)
        QApplication::restoreOverrideCursor();
    cursorSet_ = false;
}
