// Small texts the chart pages share: the title of their boxes and paths with one separator.
#pragma once

#include <QCoreApplication>
#include <QString>

// The title of the chart workflow's warnings and questions.
inline QString chartsWizardTitle() { return QCoreApplication::translate("Tessora", "Charts wizard"); }

// The path with every "\" turned into "/", as stored jobs and chart files may hold either.
inline QString withSlashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }
