// report_host <template.xml> <out.pdf|out.html> [name=value ...]: prints a report to PDF or HTML
// (by the output's extension), answering the engine's questions for variables from the command line.
#include "reportengine/RptEngine.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QTextStream>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        QTextStream(stderr) << "usage: report_host <template.xml> <out.pdf|out.html> [name=value ...]\n";
        return 2;
    }
    QHash<QString, QString> values;
    for (const QString& pair : arguments.mid(3))
        values.insert(pair.section('=', 0, 0), pair.section('=', 1));

    // The engine brings its own icons.
    if (QIcon(QStringLiteral(":/reportengine/icons/pdf.svg")).pixmap(32, 32).isNull()) {
        QTextStream(stderr) << "the engine's icons are missing\n";
        return 1;
    }
    RptEngine engine;
    QObject::connect(&engine, &RptEngine::setValue,
                     [&values](int, const QString& name, QVariant& value, int) { value = values.value(name); });
    if (!engine.loadReport(arguments.at(1))) {
        QTextStream(stderr) << "cannot read " << arguments.at(1) << "\n";
        return 1;
    }
    const QString output = arguments.at(2);
    const bool html = output.endsWith(QLatin1String(".html"), Qt::CaseInsensitive);
    return (html ? engine.printHTML(output, false) : engine.printPDF(output, false)) ? 0 : 1;
}
