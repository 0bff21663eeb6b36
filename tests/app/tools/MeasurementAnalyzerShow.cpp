// Screenshots of the measurement analyzer at 1366x768: a 40-patch measurement over its reference,
// a few patches over tolerance, and the measured, reference and sRGB gamuts; and a pair of 100
// patches without LGOROWLENGTH whose files name their patches differently (a grid, and the note);
// and a pair whose patch names repeat.
#include "app/chart/ShowProgram.h"

#include "tools/MeasurementAnalyzer.h"

#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {

// 40 patches; the one with SAMPLE_ID `left` (if any) left out, and then no LGOROWLENGTH.
QString writeChart(const QString& path, double shift, int left = 0)
{
    QByteArray text = QByteArray("CGATS.17\n") + (left ? "" : "LGOROWLENGTH 8\n")
                      + "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                        "END_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(left ? 39 : 40) + "\nBEGIN_DATA\n";
    for (int i = 0; i < 40; ++i) {
        if (i + 1 == left)
            continue;
        const double hue = 2 * 3.14159265 * (i % 8) / 8;
        const double L = 25.0 + 12.0 * (i / 8);
        const double chroma = 55.0 - 8.0 * std::abs(i / 8 - 2);
        const double off = (i % 7 == 3) ? 4.0 * shift : shift;
        text += QString::asprintf("%d %.2f %.2f %.2f\n", i + 1, L + off, chroma * std::cos(hue) - off, chroma * std::sin(hue) + off).toLatin1();
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text + "END_DATA\n");
    return path;
}

// One row a patch and no LGOROWLENGTH (or the given one); ids numbers or names.
QString writeVertical(const QString& path, double shift, bool named, const QByteArray& rowLength = {})
{
    QByteArray text = "CGATS.17\n" + (rowLength.isEmpty() ? QByteArray() : "LGOROWLENGTH " + rowLength + "\n") + "NUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS 100\nBEGIN_DATA\n";
    for (int i = 0; i < 100; ++i) {
        const double hue = 0.37 * i;
        const QByteArray id = named ? QByteArray(1, char('A' + i / 10)) + QByteArray::number(i % 10 + 1) : QByteArray::number(i + 1);
        text += id + QString::asprintf(" %.2f %.2f %.2f\n", 20.0 + 0.6 * i + shift * (i % 5), 45.0 * std::cos(hue),
                                       45.0 * std::sin(hue)).toLatin1();
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text + "END_DATA\n");
    return path;
}

// Patches named by SAMPLE_NAME alone, paper white and grey twice; `shuffled` writes the rows in
// another order that keeps each name's patches in theirs.
QString writeRepeatedNames(const QString& path, double shift, bool shuffled)
{
    const char* names[] = {"Paper", "Cyan", "Magenta", "Grey", "Paper", "Yellow", "Grey", "Black"};
    const double lab[][3] = {{95, 0, 2}, {55, -37, -50}, {48, 74, -3}, {60, 0, 0},
                             {94, 0.5, 2.5}, {89, -5, 93}, {40, 0.5, 0}, {16, 0, 0}};
    const int order[] = {1, 0, 3, 5, 2, 4, 7, 6};
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_NAME LAB_L LAB_A LAB_B\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS 8\nBEGIN_DATA\n";
    for (int k = 0; k < 8; ++k) {
        const int i = shuffled ? order[k] : k;
        text += QByteArray("\"") + names[i] + "\""
            + QString::asprintf(" %.2f %.2f %.2f\n", lab[i][0] + shift, lab[i][1] - shift, lab[i][2]).toLatin1();
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text + "END_DATA\n");
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    const QString folder = QDir::homePath();
    const QString reference = writeChart(folder + "/reference.txt", 0.0);
    const QString measurement = writeChart(folder + "/measurement.txt", 1.2);
    QString answer;
    PromptService::setFileAnswerer([&answer](const PromptService::FileRequest&) { return answer; });
    // Shows the analyzer and loads the reference, then the measurement, as its buttons do.
    const auto showPair = [&answer](MeasurementAnalyzer& analyzer, const QString& reference, const QString& measured) {
        analyzer.resize(1366, 768);
        analyzer.show();
        answer = reference;
        analyzer.loadReferenceFile();
        waitFor([&] { return !analyzer.isReading(); }, 60000);
        answer = measured;
        analyzer.loadMeasurementFile();
        waitFor([&] { return !analyzer.isReading(); }, 60000);
    };

    MeasurementAnalyzer analyzer;
    showPair(analyzer, reference, measurement);
    answer = QStringLiteral("/usr/share/color/icc/sRGB.icc");
    analyzer.loadICCProfile();
    if (!program.grabWindow(&analyzer, QStringLiteral("measurement-analyzer")))
        return 1;

    MeasurementAnalyzer vertical;
    showPair(vertical, writeVertical(folder + "/vertical-reference.txt", 0.0, false),
             writeVertical(folder + "/vertical-measured.txt", 0.8, true));
    if (!program.grabWindow(&vertical, QStringLiteral("measurement-analyzer-vertical")))
        return 1;

    // A chart that really is one column of a hundred patches: its page scrolls, here to its end.
    MeasurementAnalyzer tall;
    showPair(tall, writeVertical(folder + "/tall-reference.txt", 0.0, true, "1"),
             writeVertical(folder + "/tall-measured.txt", 0.8, true, "1"));
    QScrollArea* page = tall.findChild<QScrollArea*>();
    if (!expectShown(page != nullptr, "the chart's page scrolls"))
        return 1;
    if (!program.grabWindow(&tall, QStringLiteral("measurement-analyzer-tall")))
        return 1;
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    if (!program.grabWindow(&tall, QStringLiteral("measurement-analyzer-tall-end")))
        return 1;

    // The measurement lacks patch 17: the others are paired by SAMPLE_ID, patch 17 keeps its
    // reference colour alone, and the note names it.
    MeasurementAnalyzer missing;
    showPair(missing, reference, writeChart(folder + "/measurement-without-17.txt", 1.2, 17));
    if (!program.grabWindow(&missing, QStringLiteral("measurement-analyzer-missing")))
        return 1;

    // Names given twice pair in their order of occurrence, and the note names them.
    MeasurementAnalyzer repeated;
    showPair(repeated, writeRepeatedNames(folder + "/named-reference.txt", 0.0, false),
             writeRepeatedNames(folder + "/named-measured.txt", 1.5, true));
    return program.grabWindow(&repeated, QStringLiteral("measurement-analyzer-repeated-names")) ? 0 : 1;
}
