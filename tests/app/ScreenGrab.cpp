// Saves a picture of the X display once something other than the empty background shows, or
// fails after the bound. usage: ScreenGrab <output.png> [seconds]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

bool showsSomething(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const int bound = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() * 1000 : 20000;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < bound) {
        const QImage image = app.primaryScreen()->grabWindow(0).toImage();
        if (!image.isNull() && showsSomething(image)) {
            // The first frame may still be drawing: take the next one.
            QThread::msleep(500);
            return app.primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        }
        QThread::msleep(100);
    }
    std::fprintf(stderr, "ScreenGrab: nothing showed within the bound\n");
    return 1;
}
