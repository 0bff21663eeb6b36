/*
 * Permutes the data lines of a text in memory and leaves all other lines where they are. The text
 * is cut into lines, the data section is found between its markers, and the two patch orders are
 * matched through the page, row and column of each index. A failure at any stage gives an empty
 * array, so callers must test for that before using the result.
 */
#include "tools/ReferenceOrder.h"

#include <QList>

#include <map>
#include <tuple>

namespace {

QByteArray firstWord(const QByteArray& line) { return line.simplified().split(' ').value(0); }

} // namespace

QByteArray referenceInExportOrder(const QByteArray& text, PatchOrderRule from, PatchOrderRule to, int columns,
                                  int rows, int pages)
{
    if (from == to || from == PatchOrderRule::ByPosition || to == PatchOrderRule::ByPosition || columns < 1
        || rows < 1 || pages < 1)
        return {};
    // Widened before multiplying, so the product is not formed in int.
    const qsizetype count = qsizetype(columns) * rows * pages;
    // Lines keep their own ends: CR LF, LF or CR.
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end < text.size() && text[end] == '\r')
            ++end;
        if (end < text.size() && text[end] == '\n')
            ++end;
        lines << text.mid(start, end - start);
        start = end;
    }
    qsizetype begin = -1, finish = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The whole first word is compared, so a BEGIN_DATA_FORMAT line does not open the data
        // section.
        const QByteArray word = firstWord(lines[i]);
        if (begin < 0 && word == "BEGIN_DATA")
            begin = i;
        else if (begin >= 0 && word == "END_DATA") {
            finish = i;
            break;
        }
    }
    if (begin < 0 || finish < 0)
        return {};
    QList<qsizetype> dataLines;
    for (qsizetype i = begin + 1; i < finish; ++i)
        if (!lines[i].trimmed().isEmpty())
            dataLines << i;
    if (dataLines.size() != count)
        return {};

    const auto key = [](const PatchCell& cell) { return std::make_tuple(cell.page, cell.row, cell.column); };
    std::map<std::tuple<int, int, int>, qsizetype> rowOfCell;
    for (qsizetype k = 0; k < count; ++k)
        rowOfCell.emplace(key(patchCell(from, int(k), columns, rows, pages)), k);
    QList<QByteArray> reordered = lines;
    for (qsizetype j = 0; j < count; ++j) {
        const auto found = rowOfCell.find(key(patchCell(to, int(j), columns, rows, pages)));
        if (found == rowOfCell.end())
            return {};
        // Reads from the untouched lines, since slots already filled no longer hold their source.
        // On a 2 x 2 page going from row by row to column by column, slot 1 is row 1, column 0,
        // which is source index 2.
        reordered[dataLines[j]] = lines[dataLines[found->second]];
    }
    return reordered.join();
}
