// Renders the program's pictures from their SVG sources, as the manifest lists them.
//
// usage: MakeArt <manifest> <svg folder> <output folder>
//
// Each manifest line names the output path, its size, the SVG source and the values of the
// source's {PLACEHOLDERS}. PNG keeps transparency; BMP and JPEG are put on white. GIF is not
// written by Qt: those pictures are written as "<name>.gif.png" for png_to_gif.py to convert.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

const QHash<QString, QString> Defaults = {
    {"C1", "#2a5d9f"}, {"T", ""}, {"R", "0"}, {"X", "0"}, {"Y", "0"}, {"S", "14"}, {"O", "1"}, {"EXTRA", ""}};

bool render(const QString& svgText, int width, int height, const QString& outPath)
{
    QSvgRenderer renderer(svgText.toUtf8());
    if (!renderer.isValid())
        return false;
    const QString suffix = QFileInfo(outPath).suffix().toLower();
    const bool opaque = suffix == "bmp" || suffix == "jpg";
    QImage image(width, height, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.fill(opaque ? Qt::white : Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    QDir().mkpath(QFileInfo(outPath).absolutePath());
    if (suffix == "gif")
        return image.save(outPath + ".png", "PNG");
    return image.save(outPath, suffix == "jpg" ? "JPEG" : suffix.toUpper().toLatin1().constData(), 95);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: MakeArt <manifest> <svg folder> <output folder>\n");
        return 2;
    }
    QFile manifest(QString::fromLocal8Bit(argv[1]));
    if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "MakeArt: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir svgDir(QString::fromLocal8Bit(argv[2]));
    const QDir outDir(QString::fromLocal8Bit(argv[3]));
    QTextStream in(&manifest);
    int failures = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split('|');
        if (fields.size() < 4) {
            std::fprintf(stderr, "MakeArt: bad line: %s\n", qPrintable(line));
            ++failures;
            continue;
        }
        QFile source(svgDir.filePath(fields[3] + ".svg"));
        if (!source.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "MakeArt: no source %s\n", qPrintable(fields[3]));
            ++failures;
            continue;
        }
        QHash<QString, QString> values = Defaults;
        for (int i = 4; i < fields.size(); ++i) {
            const int eq = fields[i].indexOf('=');
            if (eq > 0)
                values[fields[i].left(eq)] = fields[i].mid(eq + 1);
        }
        QString svg = QString::fromUtf8(source.readAll());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            svg.replace('{' + it.key() + '}', it.value());
        if (!render(svg, fields[1].toInt(), fields[2].toInt(), outDir.filePath(fields[0]))) {
            std::fprintf(stderr, "MakeArt: cannot render %s\n", qPrintable(fields[0]));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
