// What the screenshot programs of the chart pages share: a QApplication with the output folder of
// argv[1], message boxes answered Ok and written to stderr, and screenshots taken once the shown
// pages had their time to lay out and paint.
#pragma once

#include "../../support/EventWait.h"

#include "foundation/PromptService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>

#include <cstdio>
#include <functional>

class ShowProgram {
public:
    ShowProgram(int& argc, char** argv)
        : app(argc, argv)
        , out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString())
    {
        if (!out.isEmpty())
            QDir().mkpath(out);
        PromptService::setAnswerer([](const PromptService::Message& m) {
            std::fprintf(stderr, "message: %s\n", qPrintable(m.text));
            return QMessageBox::Ok;
        });
    }

    bool usable() const { return !out.isEmpty(); }
    QString file(const QString& name) const { return out + QLatin1Char('/') + name + QStringLiteral(".png"); }

    // The top left `size` of the screen, as <name>.png.
    bool grabScreen(const QString& name, QSize size) const
    {
        settle();
        return QGuiApplication::primaryScreen()->grabWindow(0).copy(QRect(QPoint(0, 0), size)).save(file(name));
    }
    // One window, as <name>.png.
    bool grabWindow(QWidget* window, const QString& name) const
    {
        settle();
        return window->grab().save(file(name));
    }

private:
    // Layout, animations and painting take their course for a moment before each picture.
    static void settle()
    {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    QApplication app;
    QString out;
};

// A check of a screenshot program: a failed one is named on stderr and the program fails at its end.
inline bool expectShown(bool condition, const char* what)
{
    if (!condition)
        std::fprintf(stderr, "failed: %s\n", what);
    return condition;
}
