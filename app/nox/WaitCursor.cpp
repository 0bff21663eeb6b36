/*
 * Pairs one override cursor with one restore, remembering in `shown` whether the first was made.
 */
#include "nox/WaitCursor.h"

#include <QApplication>
#include <QThread>

// The cast gives null without a QApplication, and the && then skips the thread test.
WaitCursor::WaitCursor()
    : shown(qobject_cast<QApplication*>(QCoreApplication::instance())
            && QThread::currentThread() == QCoreApplication::instance()->thread())
{
    if (shown)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    if (shown)
        QApplication::restoreOverrideCursor();
}
