// Charts printed with more than four inks on the measure-target page, in the two forms their
// references come in: CMYK with orange, green and violet columns named by PLUS_n_COLOR keywords, and
// seven channels 7CLR_1 .. 7CLR_7 named by ChannelInfo lines. The cells show each patch's inks as the
// reference gives them, estimated from the shipped multicolour data set: an orange solid orange, a
// violet one violet, cyan over yellow green. Where the data set cannot be read, the page says so once
// and shows the inks as the unit's colour commands do, never a white chart.
#include "MeasureTargetFixture.h"
#include "analyzer/DualColorTable.h"
#include "chart/definition/ShippedCharts.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/measuring/MeasureChartTarget.h"
#include "chart/measuring/ReferencePatchColor.h"
#include "evaluation/EvaluationColourTransforms.h"
#include "evaluation/core/ReferenceFile.h"
#include "foundation/Utils.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cstdio>

namespace {

using Inks = std::array<int, 7>; // C, M, Y, K, orange, green, violet in percent

// The 100 patches of the chart, row by row: the paper, the seven solids, cyan over yellow and
// magenta over yellow; each ink's tints from 10 to 100 %; a three-colour grey; orange over violet.
Inks patchInks(int index)
{
    const int row = index / 10, column = index % 10;
    Inks inks{};
    if (row == 0) {
        if (column >= 1 && column <= 7)
            inks[static_cast<std::size_t>(column - 1)] = 100;
        if (column == 8)
            inks[0] = inks[2] = 100;
        if (column == 9)
            inks[1] = inks[2] = 100;
    } else if (row <= 7) {
        inks[static_cast<std::size_t>(row - 1)] = 10 * (column + 1);
    } else if (row == 8) {
        inks[0] = inks[1] = inks[2] = 10 * (column + 1);
    } else {
        inks[4] = inks[6] = 10 * (column + 1);
    }
    return inks;
}

struct ReferenceForm {
    const char* name;
    const char* header;
    const char* fields;
    bool sampleNames;
    bool processInks = true; // else the orange, green and violet channels alone
};

const ReferenceForm Forms[] = {
    {"cmyk-ogv",
     "PLUS_1_COLOR\t\"Orange|64|58|82\"\r\nPLUS_2_COLOR\t\"Green|54|-70|30\"\r\nPLUS_3_COLOR\t\"Violet|30|48|-58\"\r\n",
     "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tORANGE\tGREEN\tVIOLET", true},
    {"7clr",
     "ChannelInfo0\t\"Cyan,Lab,56 -37 -50 \"\r\nChannelInfo1\t\"Magenta,Lab,48 75 -4 \"\r\n"
     "ChannelInfo2\t\"Yellow,Lab,89 -4 93 \"\r\nChannelInfo3\t\"Black,Lab,16 0 0 \"\r\n"
     "ChannelInfo4\t\"Orange,Lab,66 52 84 \"\r\nChannelInfo5\t\"Green,Lab,56 -68 26 \"\r\n"
     "ChannelInfo6\t\"Violet,Lab,28 44 -55 \"\r\n",
     "SAMPLE_ID\t7CLR_1\t7CLR_2\t7CLR_3\t7CLR_4\t7CLR_5\t7CLR_6\t7CLR_7", false},
    {"spots",
     "ChannelInfo0\t\"Orange,Lab,64 58 82 \"\r\nChannelInfo1\t\"Green,Lab,54 -70 30 \"\r\n"
     "ChannelInfo2\t\"Violet,Lab,30 48 -58 \"\r\n",
     "SAMPLE_ID\tORANGE\tGREEN\tVIOLET", false, false},
};

QByteArray referenceText(const ReferenceForm& form)
{
    QByteArray text = QByteArray("CGATS.17\r\n") + form.header + "NUMBER_OF_FIELDS\t" +
                      QByteArray::number(QByteArray(form.fields).count('\t') + 1) + "\r\nBEGIN_DATA_FORMAT\r\n" + form.fields +
                      "\r\nEND_DATA_FORMAT\r\nNUMBER_OF_SETS\t100\r\nBEGIN_DATA\r\n";
    for (int i = 0; i < 100; ++i) {
        text += QByteArray::number(i + 1);
        if (form.sampleNames)
            text += "\tP" + QByteArray::number(i + 1);
        const Inks inks = patchInks(i);
        for (std::size_t ink = form.processInks ? 0 : 4; ink < inks.size(); ++ink)
            text += '\t' + QByteArray::number(inks[ink]);
        text += "\r\n";
    }
    return text + "END_DATA\r\n";
}

bool hueWithin(const QColor& c, int from, int to)
{
    const int h = c.hsvHue();
    return from <= to ? h >= from && h <= to : h >= from || h <= to;
}

class MultiInkChartTest : public GStepMeasureTargetTest {
protected:
    // The page entered for a job of the form's reference, the unit not connected (nothing measures).
    const DualColorTable* enter(const ReferenceForm& form)
    {
        // As the program does at start: the readers take CMYK through its transforms.
        EvaluationColourTransforms::install();
        makeJob(1);
        const QString name = QStringLiteral("%1.txt").arg(form.name);
        QFile file(Utils::GetReferencesFolder(Utils::ChartKind) + "/" + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(referenceText(form)) < 0)
            return nullptr;
        file.close();
        std::snprintf(wizard->job->target->Reference_File_Name, sizeof wizard->job->target->Reference_File_Name,
                      "References\\%s", qPrintable(name));
        window->instrument.connected = false;
        answer = QMessageBox::Ok;
        page()->enterStep();
        return page()->chart && page()->chart->hasReferenceData() ? page()->chart->pageTable(0) : nullptr;
    }

    // The cells of the page entered for a job of the form's reference.
    void cellsShowTheInks(const ReferenceForm& form)
    {
        ShippedCharts::installMissing();
        const DualColorTable* table = enter(form);
        ASSERT_TRUE(table);
        EXPECT_FALSE(asked.contains("Unable to load the MulticolorReference.txt file")) << asked.join('\n').toStdString();
        EXPECT_EQ(table->cell(5, 0)->referenceText, "CMYK+3: (0.0,0.0,0.0,0.0 + 100.00,0.00,0.00)");
        EXPECT_EQ(table->cell(9, 9)->referenceText, "CMYK+3: (0.0,0.0,0.0,0.0 + 100.00,0.00,100.00)");
        const QColor paper = table->cell(0, 0)->reference;
        EXPECT_TRUE(paper.red() >= 245 && paper.green() >= 245 && paper.blue() >= 245) << paper.name().toStdString();
        struct Expected {
            int column;
            const char* ink;
            int hueFrom, hueTo; // HSV hue of the cell, degrees
        };
        for (const Expected& e : {Expected{1, "cyan", 175, 215}, Expected{2, "magenta", 290, 345},
                                  Expected{3, "yellow", 45, 65}, Expected{5, "orange", 15, 45},
                                  Expected{6, "green", 90, 170}, Expected{7, "violet", 250, 300},
                                  Expected{8, "cyan over yellow", 90, 170}, Expected{9, "magenta over yellow", 345, 25}}) {
            const QColor c = table->cell(e.column, 0)->reference;
            EXPECT_TRUE(hueWithin(c, e.hueFrom, e.hueTo)) << e.ink << ": " << c.name().toStdString() << " hue " << c.hsvHue();
            EXPECT_GT(c.hsvSaturation(), 100) << e.ink << ": " << c.name().toStdString();
        }
        const QColor black = table->cell(4, 0)->reference;
        EXPECT_LT(black.value(), 100) << black.name().toStdString();
        // Tints lighten towards the paper.
        for (int ink = 0; ink < 7; ++ink)
            EXPECT_GT(table->cell(1, ink + 1)->reference.lightness(), table->cell(9, ink + 1)->reference.lightness()) << ink;
        shoot(QStringLiteral("measure-target-%1.png").arg(form.name));
    }
};

TEST_F(MultiInkChartTest, CellsOfCmykWithPlusColoursShowTheirInks)
{
    cellsShowTheInks(Forms[0]);
}

TEST_F(MultiInkChartTest, CellsOfSevenChannelsShowTheirInks)
{
    cellsShowTheInks(Forms[1]);
}

// A reference of spot colours alone: its cells mix the channels through the estimate as well.
TEST_F(MultiInkChartTest, CellsOfSpotColoursAloneShowTheirInks)
{
    ShippedCharts::installMissing();
    const DualColorTable* table = enter(Forms[2]);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->cell(5, 0)->referenceText, "NColor: (100.00,0.00,0.00)");
    for (int column = 0; column <= 4; ++column) {
        // Patches of the process inks, which this chart does not print: the paper.
        const QColor paper = table->cell(column, 0)->reference;
        EXPECT_TRUE(paper.red() >= 245 && paper.green() >= 245 && paper.blue() >= 245) << paper.name().toStdString();
    }
    EXPECT_TRUE(hueWithin(table->cell(5, 0)->reference, 15, 45)) << table->cell(5, 0)->reference.name().toStdString();
    EXPECT_TRUE(hueWithin(table->cell(6, 0)->reference, 90, 170)) << table->cell(6, 0)->reference.name().toStdString();
    EXPECT_TRUE(hueWithin(table->cell(7, 0)->reference, 250, 300)) << table->cell(7, 0)->reference.name().toStdString();
    // Orange over violet, darker than either.
    EXPECT_LT(table->cell(9, 9)->reference.lightness(), table->cell(5, 0)->reference.lightness());
    shoot(QStringLiteral("measure-target-spots.png"));
}


// A data set that cannot be read (a user's own file of the name, kept by the start) is said once
// per chart, and the cells show the inks as the unit's commands do.
TEST_F(MultiInkChartTest, AnUnreadableDataSetIsSaidOnceAndTheInksStillShow)
{
    ASSERT_TRUE(QDir().mkpath(Utils::GetDataFolder()));
    QFile own(Utils::GetDataFolder() + "/MulticolorReference.txt");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("not a data set\r\n");
    own.close();
    ShippedCharts::installMissing();
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    ASSERT_EQ(own.readAll(), "not a data set\r\n") << "the user's own file is kept";
    const ReferenceForm& form = Forms[0];
    const DualColorTable* table = enter(form);
    ASSERT_TRUE(table);
    EXPECT_EQ(asked.count("Unable to load the MulticolorReference.txt file"), 1) << asked.join('\n').toStdString();
    ReferenceFile reference;
    ASSERT_TRUE(reference.loadCgatsFromMemory("cmyk-ogv.txt", referenceText(form).toStdString()));
    for (int column = 1; column <= 7; ++column) {
        const QColor c = table->cell(column, 0)->reference;
        EXPECT_EQ(c, referencePatchColor(reference, *reference.sets[static_cast<std::size_t>(column)])) << column;
        EXPECT_FALSE(c.red() >= 245 && c.green() >= 245 && c.blue() >= 245) << column << ": " << c.name().toStdString();
    }
}

} // namespace
