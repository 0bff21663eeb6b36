// A chart job laid out for DuPont Cromanet CS on the measure-target page, its reference listing the
// rows column by column from the right, as some peers write the layout's reference: each cell shows
// the reference row whose ROW and COL name it, so the cyan of the cells grows from left to right and
// their magenta from top to bottom, as the chart was printed.
#include "MeasureTargetFixture.h"
#include "analyzer/DualColorTable.h"
#include "chart/measuring/GStepMeasureTarget.h"
#include "chart/measuring/MeasureChartTarget.h"
#include "evaluation/EvaluationColourTransforms.h"
#include "foundation/Utils.h"

#include <QFile>

#include <cstdio>

namespace {

// Rows of the chart's 10 x 10 patches from the right, each CMYK_C ten times its COL, CMYK_M ten times
// its ROW.
QByteArray columnsFromTheRight()
{
    QByteArray text = "CGATS.17\r\nNUMBER_OF_FIELDS\t9\r\nBEGIN_DATA_FORMAT\r\n"
                      "SAMPLE_ID\tSAMPLE_NAME\tCMYK_C\tCMYK_M\tCMYK_Y\tCMYK_K\tSECTION\tROW\tCOL\r\nEND_DATA_FORMAT\r\n"
                      "NUMBER_OF_SETS\t100\r\nBEGIN_DATA\r\n";
    int id = 0;
    for (int column = 10; column >= 1; --column)
        for (int row = 1; row <= 10; ++row)
            text += QByteArray::number(++id) + "\tR" + QByteArray::number(row) + "C" + QByteArray::number(column) + '\t'
                + QByteArray::number(column * 10) + '\t' + QByteArray::number(row * 10) + "\t0\t0\t1\t"
                + QByteArray::number(row) + '\t' + QByteArray::number(column) + "\r\n";
    return text + "END_DATA\r\n";
}

class CromanetChartPageTest : public GStepMeasureTargetTest {};

} // namespace

TEST_F(CromanetChartPageTest, EachCellShowsTheReferenceRowItsRowAndColumnName)
{
    EvaluationColourTransforms::install();
    makeJob(1);
    ZudiruvTarget& t = *wizard->job->target;
    std::snprintf(t.File_Format, sizeof t.File_Format, "DuPont Cromanet CS");
    QFile file(Utils::GetReferencesFolder(Utils::ChartKind) + "/columns.txt");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(columnsFromTheRight());
    file.close();
    std::snprintf(t.Reference_File_Name, sizeof t.Reference_File_Name, "References\\columns.txt");
    window->instrument.connected = false;
    answer = QMessageBox::Ok;
    page()->enterStep();
    ASSERT_TRUE(page()->chart && page()->chart->hasReferenceData());
    const DualColorTable* table = page()->chart->pageTable(0);
    ASSERT_TRUE(table);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            const auto& shown = table->cell(column, row)->referenceRow;
            ASSERT_TRUE(shown.has_value());
            EXPECT_EQ(shown->name, QStringLiteral("R%1C%2").arg(row + 1).arg(column + 1));
            EXPECT_TRUE(table->cell(column, row)->referenceText.startsWith(
                QStringLiteral("CMYK: (%1.0,%2.0,").arg((column + 1) * 10).arg((row + 1) * 10)))
                << table->cell(column, row)->referenceText.toStdString();
        }
    // More cyan to the right: redder less; more magenta downwards: greener less.
    EXPECT_GT(table->cell(0, 0)->reference.red(), table->cell(9, 0)->reference.red());
    EXPECT_GT(table->cell(0, 0)->reference.green(), table->cell(0, 9)->reference.green());
    shoot(QStringLiteral("measure-target-cromanet-columns.png"));
}
