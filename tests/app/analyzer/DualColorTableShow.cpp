// Shows a patch table for a screenshot: reference cells, cells split into reference and measured
// colour, out-of-tolerance cells with the warning triangle, a framed row and a cell's tool tip.
#include "app/chart/ShowProgram.h"

#include "analyzer/DualColorTable.h"

#include <QCursor>
#include <QHelpEvent>
#include <QToolTip>

int main(int argc, char** argv)
{
    ShowProgram program(argc, argv);
    if (!program.usable())
        return 2;
    DualColorTable table(nullptr, true);
    table.setTableSize(8, 5);
    for (int column = 0; column < 8; ++column)
        for (int row = 0; row < 5; ++row) {
            const QColor reference = QColor::fromHsv(column * 40, 60 + row * 45, 230 - row * 20);
            const double L = 90.0 - row * 15.0;
            table.setPatchColors(column, row, reference, QStringLiteral("Lab: (%1,0.0,0.0)").arg(L, 0, 'f', 1),
                                 DualColorTable::Lab{L, 0.0, 0.0}, {column + row * 8 + 1, QStringLiteral("P%1").arg(column + 1), true});
            if (row < 4) {
                table.setMeasuredColor(column, row, reference.darker(100 + (column % 3) * 15), QStringLiteral("Lab: (%1,1.0,1.0)").arg(L - 2.0 * (column % 3), 0, 'f', 1));
                table.compareWithReference(column, row, static_cast<float>(L - 2.0 * (column % 3)), 1.0f, 1.0f, 3.0);
            }
        }
    table.selectRow(2);
    table.resize(700, 460);
    table.show();
    bool ok = program.grabWindow(&table, QStringLiteral("dual-color-table"));
    return ok ? 0 : 1;
}
