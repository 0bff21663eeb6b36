/*
 * Checks that the program file can be run, then launches it detached; either failure writes a
 * translated reason with the full path through `error`, which must therefore not be null.
 */
#include "mainwindow/ChartGenerator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

bool startChartGenerator(const QString& programFolder, QString* error)
{
    const QString program = programFolder + QStringLiteral("/Plaxigen");
    const QFileInfo file(program);
    // A folder of that name, or a file without execute permission, is reported as not found too.
    if (!file.isFile() || !file.isExecutable()) {
        *error = QCoreApplication::translate("Tessora", "The chart generator Plaxigen was not found:\n%1").arg(program);
        return false;
    }
    // Its own folder is its working folder, as when the user starts it there.
    if (!QProcess::startDetached(program, {}, programFolder)) {
        *error = QCoreApplication::translate("Tessora", "The chart generator Plaxigen could not be started:\n%1").arg(program);
        return false;
    }
    return true;
}
