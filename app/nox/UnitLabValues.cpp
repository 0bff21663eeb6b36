/*
 * Parses a unit's text file line by line in two states: the format block yields the column
 * numbers, and the data block then yields one UnitLabRow a line by those numbers.
 * readUnitLabValues returns at BEGIN_DATA when a Lab column is missing or spectral columns exist,
 * so rows come from Lab-only files alone. storeUnitLabValues then places the rows in a record
 * whose geometry, Row_Table, illuminant and observer must be set beforehand.
 */
#include "nox/UnitLabValues.h"

#include "evaluation/HandTypedSpot.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace {

// A unit file holds at most the patches its reader allocates.
constexpr qsizetype MaxRows = 10000;

QList<QByteArray> fieldsOf(const QByteArray& line)
{
    // simplified() turns tabs and runs of blanks into one blank, so the split yields no empty
    // fields that would shift the column numbers.
    return line.simplified().split(' ');
}

bool readNumber(const QByteArray& text, double& value)
{
    bool ok = false;
    value = text.toDouble(&ok); // C locale
    return ok && std::isfinite(value);
}

// The first wavelength missing between the first and the last spectral column; 0 when none is.
int skippedBand(const QList<int>& wavelengths)
{
    // With 380, 390 and 410 the third exceeds 390 + 10, so 400 is returned. A list of one column
    // or none gives 0.
    for (qsizetype k = 1; k < wavelengths.size(); ++k)
        if (wavelengths[k] > wavelengths[k - 1] + 10)
            return wavelengths[k - 1] + 10;
    return 0;
}

} // namespace

UnitLabValues readUnitLabValues(const QByteArray& text)
{
    UnitLabValues values;
    QList<int> wavelengths;
    int id = -1, L = -1, a = -1, b = -1;
    bool inFormat = false, inData = false, formatSeen = false;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (inFormat) {
            if (line.startsWith("END_DATA_FORMAT")) {
                inFormat = false;
                continue;
            }
            const QList<QByteArray> fields = fieldsOf(line);
            for (int k = 0; k < fields.size(); ++k) {
                const QByteArray& field = fields[k];
                if (field.startsWith("SPECTRAL_")) {
                    values.spectral = true;
                    wavelengths << field.mid(9).toInt();
                }
                else if (field == "SAMPLE_ID" && id < 0)
                    id = k;
                else if (field == "LAB_L")
                    L = k;
                else if (field == "LAB_A")
                    a = k;
                else if (field == "LAB_B")
                    b = k;
            }
            continue;
        }
        // Tested before BEGIN_DATA, which is a prefix of this keyword and would otherwise start
        // the data here.
        if (line.startsWith("BEGIN_DATA_FORMAT")) {
            // The field list may follow on the same line or on the next ones.
            inFormat = !formatSeen;
            formatSeen = true;
            continue;
        }
        if (line.startsWith("END_DATA"))
            break;
        if (line.startsWith("BEGIN_DATA")) {
            inData = true;
            values.lab = L >= 0 && a >= 0 && b >= 0;
            if (const int skipped = skippedBand(wavelengths))
                values.problem = QStringLiteral("The spectral columns skip %1 nm").arg(skipped);
            if (!values.lab || values.spectral)
                return values;
            continue;
        }
        if (!inData)
            continue;
        const QList<QByteArray> fields = fieldsOf(line);
        // With the columns SAMPLE_ID LAB_L LAB_A LAB_B the highest index is 3, so a row needs 4
        // fields. Without SAMPLE_ID, id stays -1 and does not raise the number.
        const int needed = std::max({id, L, a, b}) + 1;
        UnitLabRow row;
        bool idRead = true;
        if (id >= 0 && id < fields.size())
            row.sampleId = fields[id].toLongLong(&idRead);
        // The size test must come first, since the reads of fields[L], fields[a] and fields[b]
        // rely on it. These indexes are at least 0 here, because BEGIN_DATA returned otherwise.
        if (fields.size() < needed || !idRead || (id >= 0 && row.sampleId < 1) || !readNumber(fields[L], row.L)
            || !readNumber(fields[a], row.a) || !readNumber(fields[b], row.b)) {
            values.problem = QStringLiteral("Data row %1 holds no readable L*a*b* values").arg(values.rows.size() + 1);
            values.rows.clear();
            return values;
        }
        if (values.rows.size() >= MaxRows) {
            values.problem = QStringLiteral("More than %1 data rows").arg(MaxRows);
            values.rows.clear();
            return values;
        }
        values.rows.append(row);
    }
    if (values.lab && values.rows.isEmpty() && values.problem.isEmpty()) {
        values.problem = QStringLiteral("No data rows");
        values.withoutRows = true;
    }
    return values;
}

bool storeUnitLabValues(ZudiruvTarget& record, const UnitLabValues& values, QString& problem)
{
    // At least one column keeps the division and the remainder below away from zero.
    const long long columns = std::max(1, record.Patches_X);
    const long long lines = static_cast<long long>(std::max(1, record.Patches_Y)) * std::max(1, record.Number_of_Pages);
    if (!record.Row_Table) {
        problem = QStringLiteral("The measurement has no patches");
        return false;
    }
    long long next = 0;
    for (const UnitLabRow& row : values.rows) {
        const long long index = row.sampleId > 0 ? row.sampleId - 1 : next++;
        // Rows are stored as they are reached, so those before a refused one are already in the
        // record.
        if (index / columns >= lines) {
            problem = QStringLiteral("Sample %1 lies outside the chart of %2 x %3 patches")
                          .arg(index + 1)
                          .arg(columns)
                          .arg(lines);
            return false;
        }
        ZudiruvData* line = record.Row_Table[index / columns];
        if (!line) {
            problem = QStringLiteral("The measurement has no patches");
            return false;
        }
        ZudiruvData& patch = line[index % columns];
        HandTypedSpot::setLab(patch, row.L, row.a, row.b, record.Illuminant, record.Observer);
        patch.Measured = 1;
    }
    return true;
}
