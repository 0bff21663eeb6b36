// The measurement analyzer: statistics of a CGATS pair under the five formulas against colormath,
// pairing by patch names with patches missing on one side or names repeated, tolerance marks on the
// chart's cells, the labels a reference load resets, its messages with their reasons, a large file
// read off the window's thread and one beyond the reader's bound, and the gamut view it feeds.
#include "../TestHome.h"

#include "analyzer/DualColorTable.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "foundation/PromptService.h"
#include "evaluation/core/ReferenceFile.h"
#include "tools/AnalyzerPairing.h"
#include "tools/MeasurementAnalyzer.h"
#include "tools/MeasurementTools.h"
#include "tools/ToolRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>
#include <ctime>

namespace {

constexpr int patchCount = 12;

// Reference rows, and measured rows that differ by a known amount: patch 0 by exactly 3.00 in
// L* (CIE 1976), patch 1 by 3.01, the rest by mixed amounts.
std::array<double, 3> referenceLab(int i)
{
    const double hue = 0.5 * i;
    return {25.0 + 5.0 * i, 40.0 * std::cos(hue), 40.0 * std::sin(hue)};
}
std::array<double, 3> measuredLab(int i)
{
    const auto r = referenceLab(i);
    if (i == 0)
        return {r[0] + 3.0, r[1], r[2]};
    if (i == 1)
        return {r[0] + 3.01, r[1], r[2]};
    return {r[0] + 0.4 * (i % 5), r[1] - 0.9 * (i % 3), r[2] + 0.7 * (i % 4)};
}

class MeasurementAnalyzerTest : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        analyzer = std::make_unique<MeasurementAnalyzer>();
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            messages.push_back(m);
            return QMessageBox::Ok;
        });
        PromptService::setFileAnswerer([this](const PromptService::FileRequest& request) {
            requests.push_back(request);
            return answer;
        });
        referencePath = write("reference.txt", referenceLab);
        measurementPath = write("measurement.txt", measuredLab);
    }
    void TearDown() override
    {
        analyzer.reset();
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
    }
    QString write(const QString& name, std::array<double, 3> (*lab)(int), int count = patchCount, int rowLength = 4)
    {
        QByteArray text = "CGATS.17\nLGOROWLENGTH " + QByteArray::number(rowLength) + "\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\n"
                          "END_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(count) + "\nBEGIN_DATA\n";
        for (int i = 0; i < count; ++i) {
            const auto v = lab(i);
            text += QString::asprintf("%d %.4f %.4f %.4f\n", i + 1, v[0], v[1], v[2]).toLatin1();
        }
        const QString path = home.path() + QLatin1Char('/') + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text + "END_DATA\n");
        return path;
    }
    // Clicks a load button and waits until what it read is shown.
    void load(void (MeasurementAnalyzer::*slot)(), const QString& path)
    {
        answer = path;
        ((*analyzer).*slot)();
        ASSERT_TRUE(waitFor([&] { return !analyzer->isReading(); }, 120000));
    }
    // A fresh analyzer that reads both files, the reference first or the measurement first.
    void loadPair(bool referenceFirst, const QString& reference, const QString& measured)
    {
        analyzer = std::make_unique<MeasurementAnalyzer>();
        messages.clear();
        if (referenceFirst) {
            load(&MeasurementAnalyzer::loadReferenceFile, reference);
            load(&MeasurementAnalyzer::loadMeasurementFile, measured);
        } else {
            load(&MeasurementAnalyzer::loadMeasurementFile, measured);
            load(&MeasurementAnalyzer::loadReferenceFile, reference);
        }
    }
    // The average and maximum shown for delta E 76, then for CIEDE2000 (the fifth formula).
    void expectFigures(const std::array<double, 4>& expected)
    {
        EXPECT_NEAR(analyzer->ui.labelAvgTotal->text().toDouble(), expected[0], 0.0051);
        EXPECT_NEAR(analyzer->ui.labelMaxTotal->text().toDouble(), expected[1], 0.0051);
        analyzer->ui.comboBoxCDF->setCurrentIndex(4);
        EXPECT_NEAR(analyzer->ui.labelAvgTotal->text().toDouble(), expected[2], 0.0051);
        EXPECT_NEAR(analyzer->ui.labelMaxTotal->text().toDouble(), expected[3], 0.0051);
    }
    QStringList valueLabels() const
    {
        QStringList texts;
        for (const QLabel* l : {analyzer->ui.labelAvgTotal, analyzer->ui.labelAvgBest90, analyzer->ui.labelAvgWorst10,
                                analyzer->ui.labelDevTotal, analyzer->ui.labelDevBest90, analyzer->ui.labelDevWorst10,
                                analyzer->ui.labelMaxTotal, analyzer->ui.labelMaxBest90})
            texts << l->text();
        return texts;
    }
    QStringList allFigures() const
    {
        QStringList texts;
        for (const QLabel* l : {analyzer->ui.labelAvgTotal, analyzer->ui.labelAvgBest90, analyzer->ui.labelAvgWorst10,
                                analyzer->ui.labelDevTotal, analyzer->ui.labelDevBest90, analyzer->ui.labelDevWorst10,
                                analyzer->ui.labelMaxTotal, analyzer->ui.labelMaxBest90, analyzer->ui.labelMaxWorst10})
            texts << l->text();
        return texts;
    }
    const DualColorTable::Cell* cell(int column, int row) const
    {
        return analyzer->step()->chart->pageTable(0)->cell(column, row);
    }

    std::unique_ptr<MeasurementAnalyzer> analyzer;
    QString answer, referencePath, measurementPath;
    std::vector<PromptService::Message> messages;
    std::vector<PromptService::FileRequest> requests;
};

TEST_F(MeasurementAnalyzerTest, FormStartsAsGiven)
{
    const QStringList items{"delta E", "delta E CMC(1:1)", "delta E CMC(2:1)", "delta E 94", "delta E 2000"};
    ASSERT_EQ(analyzer->ui.comboBoxCDF->count(), items.size());
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(analyzer->ui.comboBoxCDF->itemText(i), items[i]);
        EXPECT_EQ(analyzer->ui.comboBoxCDF->itemData(i).toInt(), i);
    }
    EXPECT_EQ(analyzer->ui.lineEditDETolerance->text().toDouble(), 3.0);
    EXPECT_EQ(valueLabels(), QStringList(8, "0"));
    EXPECT_TRUE(analyzer->ui.checkBoxShowReference->isChecked());
    EXPECT_TRUE(analyzer->ui.checkBoxShowMeasurement->isChecked());
    EXPECT_TRUE(analyzer->ui.checkBoxShowICC->isChecked());
    EXPECT_TRUE(analyzer->ui.checkBoxDiffs->isChecked());
    EXPECT_TRUE(analyzer->viewer()->viewState().showDifferences);
    EXPECT_TRUE(analyzer->ui.lineEditMeasurement->isReadOnly());
}

TEST_F(MeasurementAnalyzerTest, ProfileBeforeAnyMeasurementAsksForOne)
{
    load(&MeasurementAnalyzer::loadICCProfile, "/usr/share/color/icc/sRGB.icc");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, PromptService::Kind::Information);
    EXPECT_EQ(messages[0].text, "Please load a measurement file.");
    EXPECT_EQ(messages[0].title, "Tessora");
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(analyzer->iccPath().isEmpty());
}

TEST_F(MeasurementAnalyzerTest, StatisticsMatchColormathUnderEveryFormula)
{
    load(&MeasurementAnalyzer::loadReferenceFile, referencePath);
    load(&MeasurementAnalyzer::loadMeasurementFile, measurementPath);
    ASSERT_TRUE(messages.empty());

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TESSORA_SOURCE_DIR "/tests/app/spot/delta_e_reference.py")});
    ASSERT_TRUE(python.waitForStarted(30000));
    for (int i = 0; i < patchCount; ++i) {
        const auto r = referenceLab(i), m = measuredLab(i);
        // The values as the files hold them, reference first.
        python.write(QString::asprintf("%.4f %.4f %.4f %.4f %.4f %.4f\n", r[0], r[1], r[2], m[0], m[1], m[2]).toLatin1());
    }
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    const QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), patchCount);
    for (int formula = 0; formula < 5; ++formula) {
        double sum = 0, largest = 0;
        for (const QString& line : lines) {
            const double v = line.split(' ')[formula].toDouble();
            sum += v;
            largest = std::max(largest, v);
        }
        analyzer->ui.comboBoxCDF->setCurrentIndex(formula);
        EXPECT_NEAR(analyzer->ui.labelAvgTotal->text().toDouble(), sum / patchCount, 0.0051) << "formula " << formula;
        EXPECT_NEAR(analyzer->ui.labelMaxTotal->text().toDouble(), largest, 0.0051) << "formula " << formula;
        EXPECT_EQ(analyzer->ui.labelAvgTotal->text(), QString::number(analyzer->statistics().avgDeltaE, 'f', 2));
    }
}

// Ten patches off by 1.5 in L* but one off by 4.0 (CIE 1976): best 90 % 1.5, worst 10 % 4.0, the
// whole set's deviation 0.75; in both load orders, and after the formula changes.
std::array<double, 3> tenReference(int i) { return {30.0 + 5.0 * i, 2.0 * i, -3.0 * i}; }
std::array<double, 3> tenMeasured(int i)
{
    const auto r = tenReference(i);
    return {r[0] + (i == 4 ? 4.0 : 1.5), r[1], r[2]};
}

TEST_F(MeasurementAnalyzerTest, AllNineFiguresForBothLoadOrders)
{
    const QString reference = write("ten-reference.txt", tenReference, 10);
    const QString measured = write("ten-measured.txt", tenMeasured, 10);
    // mean, deviation, maximum of all / best 90 % / worst 10 %, computed here from the offsets.
    const QStringList expected{"1.75", "1.50", "4.00", "0.75", "0.00", "0.00", "4.00", "1.50", "4.00"};
    for (const bool referenceFirst : {true, false}) {
        SCOPED_TRACE(referenceFirst ? "reference first" : "measurement first");
        analyzer = std::make_unique<MeasurementAnalyzer>();
        if (referenceFirst) {
            load(&MeasurementAnalyzer::loadReferenceFile, reference);
            load(&MeasurementAnalyzer::loadMeasurementFile, measured);
        } else {
            load(&MeasurementAnalyzer::loadMeasurementFile, measured);
            load(&MeasurementAnalyzer::loadReferenceFile, reference);
        }
        EXPECT_EQ(allFigures(), expected);
        analyzer->ui.comboBoxCDF->setCurrentIndex(4);
        analyzer->ui.comboBoxCDF->setCurrentIndex(0);
        EXPECT_EQ(allFigures(), expected) << "recomputed, not against an empty chart";
        EXPECT_EQ(analyzer->step()->ui.labelJob->text(), "ten-measured.txt / ten-reference.txt");
        EXPECT_NE(analyzer->step()->ui.labelMode->text(), "-");
    }
}

// A CGATS file as a unit or another program writes it: one row a patch, no LGOROWLENGTH, each
// patch named in the given field.
QString writeWithoutRowLength(const QString& path, const QStringList& ids, const std::vector<std::array<double, 3>>& labs,
                              const QByteArray& field = "SAMPLE_ID")
{
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\n" + field + " LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                      "NUMBER_OF_SETS " + QByteArray::number(qsizetype(labs.size())) + "\nBEGIN_DATA\n";
    for (std::size_t i = 0; i < labs.size(); ++i)
        text += ids[qsizetype(i)].toLatin1()
            + QString::asprintf(" %.4f %.4f %.4f\n", labs[i][0], labs[i][1], labs[i][2]).toLatin1();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text + "END_DATA\n");
    return path;
}

// The mean and maximum CIE 1976 and CIEDE2000 of reference and measured rows paired in order, by
// the colormath script.
std::array<double, 4> colormathFigures(const std::vector<std::array<double, 3>>& reference,
                                       const std::vector<std::array<double, 3>>& measured)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TESSORA_SOURCE_DIR "/tests/app/spot/delta_e_reference.py")});
    EXPECT_TRUE(python.waitForStarted(30000));
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const auto& r = reference[i];
        const auto& m = measured[i];
        python.write(QString::asprintf("%.4f %.4f %.4f %.4f %.4f %.4f\n", r[0], r[1], r[2], m[0], m[1], m[2]).toLatin1());
    }
    python.closeWriteChannel();
    EXPECT_TRUE(python.waitForFinished(60000));
    std::array<double, 4> figures{};
    const QStringList lines = QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), qsizetype(reference.size()));
    for (const QString& line : lines) {
        const QStringList v = line.split(' ');
        figures[0] += v[0].toDouble() / double(lines.size());
        figures[1] = std::max(figures[1], v[0].toDouble());
        figures[2] += v[4].toDouble() / double(lines.size());
        figures[3] = std::max(figures[3], v[4].toDouble());
    }
    return figures;
}

// A hundred patches without LGOROWLENGTH: laid out as a grid and judged, in both load orders; the
// measurement names the same patches in another order and is paired by them, with no note.
TEST_F(MeasurementAnalyzerTest, AHundredPatchesWithoutRowLengthAreJudgedAndPairedBySampleId)
{
    QStringList ids, shuffled;
    std::vector<std::array<double, 3>> reference, measured, measuredInFileOrder;
    for (int i = 0; i < 100; ++i) {
        ids << QStringLiteral("%1%2").arg(QChar('A' + i / 10)).arg(i % 10 + 1);
        const double hue = 0.37 * i;
        reference.push_back({20.0 + 0.6 * i, 45.0 * std::cos(hue), 45.0 * std::sin(hue)});
        measured.push_back({reference[i][0] + 0.3 * (i % 7), reference[i][1] - 0.5 * (i % 4), reference[i][2] + 0.2 * (i % 9)});
    }
    std::vector<int> order(100);
    for (int k = 0; k < 100; ++k)
        order[k] = (k * 37 + 11) % 100; // a permutation: 37 and 100 are coprime
    for (const int k : order) {
        shuffled << ids[k];
        measuredInFileOrder.push_back(measured[std::size_t(k)]);
    }
    const QString referenceFile = writeWithoutRowLength(home.path() + "/vertical-reference.txt", ids, reference);
    const QString measuredFile = writeWithoutRowLength(home.path() + "/vertical-measured.txt", shuffled, measuredInFileOrder);
    const std::array<double, 4> expected = colormathFigures(reference, measured);
    for (const bool referenceFirst : {true, false}) {
        SCOPED_TRACE(referenceFirst ? "reference first" : "measurement first");
        loadPair(referenceFirst, referenceFile, measuredFile);
        EXPECT_TRUE(messages.empty());
        expectFigures(expected);
        EXPECT_TRUE(analyzer->ui.labelPairing->isHidden()) << analyzer->ui.labelPairing->text().toStdString();
        const DualColorTable* table = analyzer->step()->chart->pageTable(0);
        EXPECT_EQ(table->columnCount(), 10) << "a near-square grid, not one column of a hundred";
        EXPECT_EQ(table->rowCount(), 10);
        ASSERT_NE(cell(9, 9), nullptr);
        EXPECT_GE(cell(9, 9)->difference, 0.0) << "every cell is judged";
    }
}

// A chart one patch wide and a hundred tall, or a hundred wide and one tall, scrolls in the analyzer
// shown at 1366 x 768: its page has a scroll bar, and scrolling to the end brings the last cell into
// view, judged. A chart that fits shows no scroll bar and its cells fill the page as before.
TEST_F(MeasurementAnalyzerTest, AChartTallerOrWiderThanTheViewScrollsToItsLastCell)
{
    struct Case {
        const char* name;
        int count, rowLength;
        Qt::Orientation scrolls;
        bool fits;
    };
    for (const Case& c : {Case{"one column of 100", 100, 1, Qt::Vertical, false},
                          Case{"one row of 100", 100, 100, Qt::Horizontal, false},
                          Case{"4 x 3", patchCount, 4, Qt::Vertical, true}}) {
        SCOPED_TRACE(c.name);
        analyzer = std::make_unique<MeasurementAnalyzer>();
        analyzer->resize(1366, 768);
        analyzer->show();
        ASSERT_TRUE(waitFor([&] { return analyzer->isVisible(); }, 10000));
        load(&MeasurementAnalyzer::loadReferenceFile, write("strip-reference.txt", referenceLab, c.count, c.rowLength));
        load(&MeasurementAnalyzer::loadMeasurementFile, write("strip-measured.txt", measuredLab, c.count, c.rowLength));
        ASSERT_TRUE(messages.empty()) << messages.front().text.toStdString();
        DualColorTable* table = analyzer->step()->chart->pageTable(0);
        ASSERT_NE(table, nullptr);
        const int columns = table->columnCount();
        const int rows = table->rowCount();
        EXPECT_EQ(columns * rows, c.count);
        EXPECT_EQ(columns, std::min(c.rowLength, c.count)) << "the file's own layout is kept";
        QScrollArea* area = nullptr;
        for (QWidget* up = table->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea*>(up);
        ASSERT_NE(area, nullptr) << "the page can scroll";
        QScrollBar* bar = c.scrolls == Qt::Vertical ? area->verticalScrollBar() : area->horizontalScrollBar();
        ASSERT_TRUE(waitFor([&] { return table->isVisible(); }, 10000));
        QCoreApplication::processEvents();
        if (c.fits) {
            EXPECT_FALSE(area->verticalScrollBar()->isVisible());
            EXPECT_FALSE(area->horizontalScrollBar()->isVisible());
            EXPECT_EQ(table->size(), area->viewport()->size()) << "the cells fit the page as they did";
            continue;
        }
        ASSERT_TRUE(bar->isVisible()) << "a scroll bar for the cells beyond the page";
        EXPECT_GT(bar->maximum(), 0);
        // The last cell along the scrolled direction under the far edge of the page on show.
        const auto lastShown = [&] {
            const QWidget* view = area->viewport();
            const QPoint edge = c.scrolls == Qt::Vertical ? QPoint(view->width() / 2, view->height() - 2)
                                                          : QPoint(view->width() - 2, view->height() / 2);
            int column = -1, row = -1;
            if (!table->cellAt(table->mapFrom(view, edge), &column, &row))
                return -1;
            return c.scrolls == Qt::Vertical ? row : column;
        };
        EXPECT_LT(lastShown(), c.count - 1) << "the last cell lies beyond the page at first";
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        EXPECT_EQ(lastShown(), c.count - 1) << "scrolled to the end, the last cell shows";
        const DualColorTable::Cell* last = c.scrolls == Qt::Vertical ? cell(0, c.count - 1) : cell(c.count - 1, 0);
        ASSERT_NE(last, nullptr);
        EXPECT_GE(last->difference, 0.0) << "and it is judged";
    }
}

// Files that name their patches differently are paired by position, and the analyzer says so.
TEST_F(MeasurementAnalyzerTest, PatchesWithoutCommonNamesArePairedByPositionWithANote)
{
    QStringList numbers, names;
    std::vector<std::array<double, 3>> reference, measured;
    for (int i = 0; i < 12; ++i) {
        numbers << QString::number(i + 1);
        names << QStringLiteral("P%1").arg(i + 1);
        reference.push_back(referenceLab(i));
        measured.push_back(measuredLab(i));
    }
    load(&MeasurementAnalyzer::loadReferenceFile, writeWithoutRowLength(home.path() + "/numbers.txt", numbers, reference));
    load(&MeasurementAnalyzer::loadMeasurementFile, writeWithoutRowLength(home.path() + "/names.txt", names, measured));
    EXPECT_FALSE(analyzer->ui.labelPairing->isHidden());
    EXPECT_TRUE(analyzer->ui.labelPairing->text().contains("paired by their position"));
    EXPECT_NEAR(analyzer->ui.labelAvgTotal->text().toDouble(), colormathFigures(reference, measured)[0], 0.0051);
}

// The measurement lacks patch 17 of the reference's 24 (and in one case holds a patch the reference
// does not name): the others are paired by their names in both load orders, the figures equal
// colormath's on those pairs, patch 17 shows no difference, and the note names what has no partner.
TEST_F(MeasurementAnalyzerTest, AMissingSampleStaysUnpairedAndTheOthersArePairedByName)
{
    struct Case {
        QByteArray field;
        QString prefix;
        bool extra;
    };
    for (const Case& c : {Case{"SAMPLE_ID", "", false}, Case{"SAMPLE_NAME", "P", true}}) {
        SCOPED_TRACE(c.field.constData());
        QStringList ids, measuredIds;
        std::vector<std::array<double, 3>> reference, measured, pairedReference, pairedMeasured;
        for (int i = 0; i < 24; ++i) {
            ids << c.prefix + QString::number(i + 1);
            reference.push_back({20.0 + 3.0 * i, 60.0 * std::cos(0.9 * i), 60.0 * std::sin(0.9 * i)});
            const std::array<double, 3> m{reference[i][0] + 0.3 * (i % 5), reference[i][1] - 0.8 * (i % 3),
                                          reference[i][2] + 0.5 * (i % 4)};
            if (i + 1 == 17)
                continue;
            measuredIds << ids.back();
            measured.push_back(m);
            pairedReference.push_back(reference[i]);
            pairedMeasured.push_back(m);
        }
        if (c.extra) {
            measuredIds << c.prefix + "99";
            measured.push_back({50.0, 0.0, 0.0});
        }
        const QString referenceFile = writeWithoutRowLength(home.path() + "/ref24.txt", ids, reference, c.field);
        const QString measuredFile = writeWithoutRowLength(home.path() + "/meas.txt", measuredIds, measured, c.field);
        const std::array<double, 4> expected = colormathFigures(pairedReference, pairedMeasured);
        const double firstDeltaE = std::hypot(pairedMeasured[0][0] - pairedReference[0][0],
                                              std::hypot(pairedMeasured[0][1] - pairedReference[0][1],
                                                         pairedMeasured[0][2] - pairedReference[0][2]));
        for (const bool referenceFirst : {true, false}) {
            SCOPED_TRACE(referenceFirst ? "reference first" : "measurement first");
            loadPair(referenceFirst, referenceFile, measuredFile);
            EXPECT_TRUE(messages.empty());
            expectFigures(expected);
            analyzer->ui.comboBoxCDF->setCurrentIndex(0);

            const QString note = analyzer->ui.labelPairing->text();
            EXPECT_FALSE(analyzer->ui.labelPairing->isHidden());
            EXPECT_TRUE(note.contains(QString::fromLatin1(c.field))) << note.toStdString();
            EXPECT_TRUE(note.contains("Without a measurement: " + c.prefix + "17.")) << note.toStdString();
            EXPECT_EQ(note.contains(c.prefix + "99"), c.extra) << note.toStdString();
            EXPECT_FALSE(note.contains("position")) << note.toStdString();

            // 24 patches lie in 6 columns: patch 1 in the first cell, patch 17 in column 4 of row 2.
            ASSERT_NE(cell(4, 2), nullptr);
            EXPECT_NEAR(cell(0, 0)->difference, firstDeltaE, 1e-3);
            EXPECT_TRUE(cell(0, 0)->toolTip.endsWith("delta E: " + QString::number(firstDeltaE, 'f', 2)))
                << cell(0, 0)->toolTip.toStdString();
            EXPECT_LT(cell(4, 2)->difference, 0.0) << "no measurement, no difference";
            EXPECT_FALSE(cell(4, 2)->toolTip.contains("delta E")) << cell(4, 2)->toolTip.toStdString();
            // The gamut view draws a difference line between partners only.
            const Mesh* mesh = analyzer->viewer()->viewState().mesh.get();
            ASSERT_GE(mesh->parts().size(), 2u);
            EXPECT_EQ(mesh->parts()[1]->edges.size(), 23u);
        }
    }
}

// A chart that repeats names (two reds, two blues, as paper white and greys repeat on real charts),
// named by SAMPLE_NAME only and measured in another order: each name's patches pair in their order
// of occurrence in both load orders, the figures are colormath's on those pairs (not on the rows
// by position), and the note says which names repeat.
TEST_F(MeasurementAnalyzerTest, RepeatedSampleNamesPairInTheirOrderOfOccurrenceWithANote)
{
    const QStringList names{"White", "Red", "Blue", "Grey", "Red", "Blue", "Black", "Cyan"};
    const std::vector<std::array<double, 3>> reference{{95.0, -0.5, 2.5}, {48.0, 68.0, 48.0}, {30.0, 22.0, -58.0},
                                                       {60.0, 0.5, -1.0}, {70.0, 35.0, 20.0}, {64.0, 6.0, -31.0},
                                                       {16.0, 0.5, 0.5},  {55.0, -37.0, -50.0}};
    std::vector<std::array<double, 3>> measured;
    for (std::size_t i = 0; i < reference.size(); ++i)
        measured.push_back({reference[i][0] + 0.7 * double(i % 3), reference[i][1] - 1.1 * double(i % 4),
                            reference[i][2] + 0.9 * double(i % 5)});
    // Shuffled, each name's patches keeping their order: the first red before the second.
    const std::vector<int> order{2, 6, 1, 5, 0, 4, 7, 3};
    QStringList shuffledNames;
    std::vector<std::array<double, 3>> measuredInFileOrder;
    for (const int k : order) {
        shuffledNames << names[k];
        measuredInFileOrder.push_back(measured[std::size_t(k)]);
    }
    const QString referenceFile = writeWithoutRowLength(home.path() + "/twins-reference.txt", names, reference, "SAMPLE_NAME");
    const QString measuredFile =
        writeWithoutRowLength(home.path() + "/twins-measured.txt", shuffledNames, measuredInFileOrder, "SAMPLE_NAME");
    const std::array<double, 4> expected = colormathFigures(reference, measured);
    ASSERT_GT(std::abs(colormathFigures(reference, measuredInFileOrder)[0] - expected[0]), 1.0)
        << "the rows by position differ from the rows by name";
    for (const bool referenceFirst : {true, false}) {
        SCOPED_TRACE(referenceFirst ? "reference first" : "measurement first");
        loadPair(referenceFirst, referenceFile, measuredFile);
        EXPECT_TRUE(messages.empty());
        expectFigures(expected);
        const QString note = analyzer->ui.labelPairing->text();
        EXPECT_FALSE(analyzer->ui.labelPairing->isHidden());
        EXPECT_TRUE(note.contains("Paired by SAMPLE_NAME")) << note.toStdString();
        EXPECT_TRUE(note.contains(": Red, Blue.")) << note.toStdString();
        EXPECT_FALSE(note.contains("White")) << note.toStdString();
        EXPECT_FALSE(note.contains("position")) << note.toStdString();
    }
}

// Names read into a file as the analyzer reads them: one row per name, SAMPLE_ID and SAMPLE_NAME.
std::unique_ptr<ReferenceFile> namedRows(const QStringList& ids, const QStringList& names)
{
    QByteArray text = "CGATS.17\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME LAB_L LAB_A LAB_B\n"
                      "END_DATA_FORMAT\nNUMBER_OF_SETS " + QByteArray::number(names.size()) + "\nBEGIN_DATA\n";
    for (qsizetype i = 0; i < names.size(); ++i)
        text += ids[i].toLatin1() + " \"" + names[i].toLatin1() + "\" 50 0 0\n";
    auto file = std::make_unique<ReferenceFile>();
    EXPECT_TRUE(file->loadCgatsFromMemory("named.txt", (text + "END_DATA\n").toStdString()));
    return file;
}

// Ids pair when each names one patch; ids given twice are no names, and the patch names serve; a
// name given more often on one side leaves its last occurrences there without a partner.
TEST(AnalyzerPairingRules, IdsThatRepeatGiveWayToNamesAndSurplusRepeatsStayUnpaired)
{
    struct Case {
        const char* what;
        QStringList referenceIds, referenceNames, measuredIds, measuredNames;
        AnalyzerPairing::Match match;
        std::vector<int> measuredRowOf;
        std::vector<int> unpairedMeasured;
        QStringList repeatedNames;
    };
    using M = AnalyzerPairing::Match;
    const Case cases[] = {
        {"distinct ids, repeated names", {"1", "2", "3"}, {"W", "R", "R"}, {"3", "1", "2"}, {"R", "W", "R"},
         M::BySampleId, {1, 2, 0}, {}, {}},
        {"ids twice", {"1", "1", "2"}, {"W", "R", "B"}, {"1", "1", "2"}, {"B", "W", "R"},
         M::BySampleName, {1, 2, 0}, {}, {}},
        {"a name more often measured", {"1", "1", "1"}, {"R", "W", "R"}, {"1", "1", "1", "1"}, {"R", "R", "W", "R"},
         M::BySampleName, {0, 2, 1}, {3}, {"R"}},
        {"a name more often in the reference", {"1", "1", "1"}, {"G", "G", "G"}, {"1", "1"}, {"G", "G"},
         M::BySampleName, {0, 1, -1}, {}, {"G"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reference = namedRows(c.referenceIds, c.referenceNames);
        const auto measurement = namedRows(c.measuredIds, c.measuredNames);
        const AnalyzerPairing::Pairing pairing = AnalyzerPairing::pair(*reference, *measurement);
        EXPECT_EQ(pairing.match, c.match);
        EXPECT_EQ(pairing.measuredRowOf, c.measuredRowOf);
        EXPECT_EQ(pairing.unpairedMeasured, c.unpairedMeasured);
        EXPECT_EQ(pairing.repeatedNames, c.repeatedNames);
    }
}

// Ten thousand colours spread over the gamut, and their measurements a little off.
std::array<double, 3> spreadReference(int i)
{
    return {5.0 + 0.9 * ((i * 37) % 100), 70.0 * std::cos(0.011 * i), 70.0 * std::sin(0.017 * i)};
}
std::array<double, 3> spreadMeasured(int i)
{
    const auto r = spreadReference(i);
    return {r[0] + 0.2 * (i % 6), r[1] - 0.3 * (i % 5), r[2] + 0.4 * (i % 3)};
}

// Ten thousand rows on each side: each click hands the read to another thread and returns at once
// with a busy sign, and the whole comparison costs a small part of the CPU time it took when every
// patch placed redid every cell of the chart (27 s a load).
TEST_F(MeasurementAnalyzerTest, TenThousandRowsAreReadOffTheWindowsThreadInProportion)
{
    const QString reference = write("big-reference.txt", spreadReference, 10000, 100);
    const QString measured = write("big-measured.txt", spreadMeasured, 10000, 100);
    const auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double before = cpuSeconds();
    for (const auto& [slot, path] : {std::pair{&MeasurementAnalyzer::loadReferenceFile, reference},
                                     std::pair{&MeasurementAnalyzer::loadMeasurementFile, measured}}) {
        answer = path;
        ((*analyzer).*slot)();
        EXPECT_TRUE(analyzer->isReading()) << "the click returned before the file was read";
        EXPECT_FALSE(analyzer->ui.pushButtonMeasurement->isEnabled());
        EXPECT_FALSE(analyzer->ui.pushButtonReference->isEnabled());
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        EXPECT_TRUE(analyzer->ui.labelPairing->text().startsWith("Reading " + QFileInfo(path).fileName()));
        ASSERT_TRUE(waitFor([&] { return !analyzer->isReading(); }, 120000));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(analyzer->ui.pushButtonMeasurement->isEnabled());
    }
    const double spent = cpuSeconds() - before;
    EXPECT_TRUE(messages.empty());
    EXPECT_LT(spent, 8.0) << "CPU seconds for two loads of 10,000 rows";
    ASSERT_NE(cell(99, 99), nullptr);
    EXPECT_GE(cell(99, 99)->difference, 0.0) << "the last patch is judged";
    EXPECT_NE(analyzer->ui.labelAvgTotal->text(), "0");
}

// Fifty thousand rows are more than the CGATS reader takes: the file is told too large, with the
// bound, as a measurement and as a reference, and nothing is shown of it.
TEST_F(MeasurementAnalyzerTest, AFileOfMoreRowsThanTheReaderTakesIsToldTooLargeWithTheBound)
{
    const QString path = write("fifty-thousand.txt", spreadReference, 50000, 100);
    const QString reason = "fifty-thousand.txt is too large: a file of colour data holds at most "
        + QLocale().toString(ReferenceFile::MaxCgatsRows) + " rows.";
    load(&MeasurementAnalyzer::loadMeasurementFile, path);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, PromptService::Kind::Warning);
    EXPECT_EQ(messages[0].text, "Error loading measurement file.\n" + reason);
    EXPECT_EQ(analyzer->step()->chart, nullptr);
    messages.clear();
    load(&MeasurementAnalyzer::loadReferenceFile, path);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Error loading reference file.\n" + reason);
    EXPECT_EQ(analyzer->step()->chart, nullptr);
}

TEST_F(MeasurementAnalyzerTest, ToleranceMarksOnlyCellsAboveIt)
{
    load(&MeasurementAnalyzer::loadReferenceFile, referencePath);
    load(&MeasurementAnalyzer::loadMeasurementFile, measurementPath);
    ASSERT_NE(cell(0, 0), nullptr);
    EXPECT_NEAR(cell(0, 0)->difference, 3.0, 1e-4);
    EXPECT_FALSE(cell(0, 0)->outOfTolerance);
    EXPECT_NEAR(cell(1, 0)->difference, 3.01, 1e-4);
    EXPECT_TRUE(cell(1, 0)->outOfTolerance);
    // A tolerance edited to 4 clears the mark once editing ends.
    analyzer->ui.lineEditDETolerance->setText("4");
    emit analyzer->ui.lineEditDETolerance->editingFinished();
    EXPECT_FALSE(cell(1, 0)->outOfTolerance);
}

TEST_F(MeasurementAnalyzerTest, OnlyAMeasurementComputesNothingAndAReferenceLoadComparesItAgain)
{
    load(&MeasurementAnalyzer::loadMeasurementFile, measurementPath);
    EXPECT_EQ(valueLabels(), QStringList(8, "0"));
    EXPECT_LT(cell(0, 0)->difference, 0);
    EXPECT_EQ(analyzer->ui.lineEditMeasurement->text(), measurementPath);

    load(&MeasurementAnalyzer::loadReferenceFile, referencePath);
    load(&MeasurementAnalyzer::loadMeasurementFile, measurementPath);
    const QString average = analyzer->ui.labelAvgTotal->text();
    EXPECT_NE(average, "0");
    // A reference loaded again compares the same measurement again.
    load(&MeasurementAnalyzer::loadReferenceFile, referencePath);
    EXPECT_EQ(analyzer->ui.labelAvgTotal->text(), average);
    EXPECT_EQ(analyzer->ui.lineEditReference->text(), referencePath);
}

TEST_F(MeasurementAnalyzerTest, RefusedFilesAreReportedAndCancelChangesNothing)
{
    load(&MeasurementAnalyzer::loadMeasurementFile, QString());
    EXPECT_TRUE(analyzer->measurementPath().isEmpty());
    EXPECT_TRUE(messages.empty());

    // Names alone: no colour values from which Lab could come.
    const QString noLab = home.path() + "/names.txt";
    QFile names(noLab);
    ASSERT_TRUE(names.open(QIODevice::WriteOnly));
    names.write("CGATS.17\nNUMBER_OF_FIELDS 2\nBEGIN_DATA_FORMAT\nSAMPLE_ID SAMPLE_NAME\nEND_DATA_FORMAT\n"
                "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 A1\nEND_DATA\n");
    names.close();
    load(&MeasurementAnalyzer::loadMeasurementFile, noLab);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back().text, "Measurement file does not contain Lab data.");
    EXPECT_EQ(messages.back().kind, PromptService::Kind::Warning);
    // The refused file stays the measurement path: a profile may now be loaded.
    EXPECT_EQ(analyzer->measurementPath(), noLab);
    EXPECT_EQ(analyzer->step()->chart, nullptr);

    load(&MeasurementAnalyzer::loadReferenceFile, noLab);
    EXPECT_EQ(messages.back().text, "Reference file does not contain Lab data.");
    EXPECT_EQ(requests.back().caption, "Load reference file...");
    EXPECT_EQ(requests.back().filter, "CGATS Measurements (*.txt);;CXF Measurements (*.cxf);; All files (*.*)");

    const QString broken = home.path() + "/broken.cxf";
    QFile cxf(broken);
    ASSERT_TRUE(cxf.open(QIODevice::WriteOnly));
    cxf.write("<not xml");
    cxf.close();
    load(&MeasurementAnalyzer::loadMeasurementFile, broken);
    EXPECT_EQ(messages.back().text, "Error loading measurement file.\nbroken.cxf is not a CxF document that can be read.");
}

// A refused file is told with the reason, under the headline of the file it was to be.
TEST_F(MeasurementAnalyzerTest, RefusedFilesSayWhy)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* reason;
    };
    QByteArray utf16("\xff\xfe", 2);
    for (const char c : QByteArray("CGATS.17\nNUMBER_OF_FIELDS 4\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    // The start of a picture: no text at all.
    QByteArray junk("\x89PNG\r\n\x1a\n");
    junk += QByteArray(4, '\0') + "IHDR" + QByteArray(8, '\x7f');
    const QByteArray nan = "CGATS.17\nNUMBER_OF_FIELDS 4\nBEGIN_DATA_FORMAT\nSAMPLE_ID LAB_L LAB_A LAB_B\nEND_DATA_FORMAT\n"
                           "NUMBER_OF_SETS 1\nBEGIN_DATA\n1 nan 0 0\nEND_DATA\n";
    const Case cases[] = {
        {"empty.txt", QByteArray(), "empty.txt is empty."},
        {"blank.txt", QByteArray("\r\n  \n"), "blank.txt is empty."},
        {"utf16.txt", utf16, "utf16.txt is UTF-16 text; a CGATS file is read as ASCII or UTF-8 text."},
        {"junk.txt", junk, "junk.txt holds no rows of colour data."},
        {"nan.txt", nan, "nan.txt holds a value that is not a finite number."},
        {"overfull.txt", QByteArray("CGATS.17\nNUMBER_OF_FIELDS 1\nBEGIN_DATA_FORMAT\nLAB_L\nEND_DATA_FORMAT\n"
                                    "NUMBER_OF_SETS 1\nBEGIN_DATA\n50 60 70 80\nEND_DATA\n"),
         "overfull.txt is neither a CGATS nor a CxF file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home.path() + QLatin1Char('/') + c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        messages.clear();
        load(&MeasurementAnalyzer::loadMeasurementFile, path);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, PromptService::Kind::Warning);
        EXPECT_EQ(messages[0].text.toStdString(), std::string("Error loading measurement file.\n") + c.reason);
        messages.clear();
        load(&MeasurementAnalyzer::loadReferenceFile, path);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text.toStdString(), std::string("Error loading reference file.\n") + c.reason);
    }
}

TEST_F(MeasurementAnalyzerTest, GamutViewShowsBothSetsWithTheirDifferences)
{
    load(&MeasurementAnalyzer::loadReferenceFile, referencePath);
    // The reference alone: its hull, its points, no lines.
    const Mesh* mesh = analyzer->viewer()->viewState().mesh.get();
    ASSERT_EQ(mesh->parts().size(), 2u);
    EXPECT_FALSE(mesh->parts()[0]->faces.empty());
    EXPECT_EQ(mesh->parts()[1]->edges.size(), 0u);

    load(&MeasurementAnalyzer::loadMeasurementFile, measurementPath);
    mesh = analyzer->viewer()->viewState().mesh.get();
    EXPECT_EQ(mesh->parts()[1]->vertices.size(), 2u * patchCount);
    EXPECT_EQ(mesh->parts()[1]->edges.size(), static_cast<std::size_t>(patchCount));

    load(&MeasurementAnalyzer::loadICCProfile, "/usr/share/color/icc/sRGB.icc");
    EXPECT_EQ(analyzer->viewer()->viewState().mesh->parts().size(), 3u);
    // Unchecking the measurement shows the reference's gamut and keeps the profile.
    analyzer->ui.checkBoxShowMeasurement->setChecked(false);
    mesh = analyzer->viewer()->viewState().mesh.get();
    ASSERT_EQ(mesh->parts().size(), 3u);
    EXPECT_EQ(mesh->parts()[1]->edges.size(), 0u);
    EXPECT_EQ(mesh->parts()[1]->vertices.size(), static_cast<std::size_t>(patchCount));
    analyzer->ui.checkBoxShowICC->setChecked(false);
    EXPECT_EQ(analyzer->viewer()->viewState().mesh->parts().size(), 2u);
    analyzer->ui.checkBoxDiffs->setChecked(false);
    EXPECT_FALSE(analyzer->viewer()->viewState().showDifferences);
}

TEST_F(MeasurementAnalyzerTest, TileOpensTheAnalyzer)
{
    installMeasurementTools();
    QWidget stack;
    ToolOpening opening;
    opening.parent = &stack;
    std::unique_ptr<ToolPage> page(toolFactory(ToolKind::MeasurementAnalyzer)(opening));
    EXPECT_NE(dynamic_cast<MeasurementAnalyzer*>(page.get()), nullptr);
}

} // namespace

