// The gamut viewer on screen, driven line by line from stdin by gamut_view_smoke.py:
//   shot <file>   writes the window as PNG, then answers "done"
//   diffs on|off  shows or hides the difference lines
//   profile on|off  shows the gamut of the ICC profile argv[1], or removes it
// The window shows a measured ring of patches and its reference. It
// prints "ready <x> <y> <width> <height>" (the drawing area on screen) once shown, or
// "unavailable: <text>" when OpenGL cannot draw.
#include "analyzer/GamutDrawing.h"
#include "analyzer/GamutViewerWidget.h"
#include "foundation/PromptService.h"

#include <QApplication>
#include <QOpenGLWidget>
#include <QSocketNotifier>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

GamutViewerWidget::LabRows patches(double shift)
{
    GamutViewerWidget::LabRows rows;
    for (int level = 0; level < 5; ++level)
        for (int i = 0; i < 16; ++i) {
            const double hue = 2 * 3.14159265 * i / 16;
            const double L = 20.0 + 15.0 * level;
            const double chroma = 70.0 - 10.0 * std::abs(level - 2) + shift * 4.0 * std::sin(3 * hue);
            rows.push_back({L + shift, chroma * std::cos(hue), chroma * std::sin(hue)});
        }
    return rows;
}

void answer(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    PromptService::setAnswerer([](const PromptService::Message& m) {
        std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
        return QMessageBox::Ok;
    });
    GamutViewerWidget viewer;
    viewer.setWindowTitle(QStringLiteral("Gamut viewer"));
    viewer.setShowDifferences(true);
    viewer.setReference(patches(2.5));
    const GamutViewerWidget::LabRows measured = patches(0);
    viewer.addMeasurementGamut(&measured);
    viewer.setGeometry(0, 0, 1000, 700);
    viewer.show();

    // Ready once the first frame is drawn, or the context has failed.
    QTimer::singleShot(0, [&] {
        QTimer* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (!viewer.unavailableText().isEmpty()) {
                answer("unavailable: " + viewer.unavailableText().toStdString());
                poll->stop();
            } else if (static_cast<QOpenGLWidget*>(viewer.drawing()->widget())->isValid() && viewer.isVisible()) {
                const QPoint at = viewer.drawing()->widget()->mapToGlobal(QPoint(0, 0));
                answer("ready " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " " + std::to_string(viewer.drawing()->widget()->width()) + " "
                       + std::to_string(viewer.drawing()->widget()->height()));
                poll->stop();
            }
        });
        poll->start(50);
    });

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        if (line.rfind("shot ", 0) == 0) {
            // Let pending input and repaints take their course first.
            QApplication::processEvents();
            const bool ok = viewer.grab().save(QString::fromStdString(line.substr(5)));
            answer(ok ? "done" : "failed");
        } else if (line == "diffs on" || line == "diffs off") {
            viewer.setShowDifferences(line == "diffs on");
            answer("done");
        } else if (line == "profile on" || line == "profile off") {
            viewer.addProfileGamut(line == "profile on" ? QString::fromLocal8Bit(argv[1]) : QString());
            answer("done");
        } else if (line == "quit") {
            app.quit();
        } else {
            answer("unknown");
        }
    });
    return app.exec();
}
