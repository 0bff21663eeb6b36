// The L*a*b* rows of a unit measurement file that carries no spectrum ("SAMPLE_ID LAB_L LAB_A
// LAB_B"). The device library's reader fills patches from spectral columns only; a Lab-only file
// would arrive as black. Outside input: a row that cannot be read makes the whole file unreadable
// rather than a patch guessed at.
#pragma once

#include "kandrel/records.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct UnitLabRow {
    long long sampleId = 0; // 0 when the file numbers no samples: rows then follow in order
    double L = 0, a = 0, b = 0;
};

struct UnitLabValues {
    bool spectral = false; // the file has spectral columns: the device library's reader serves
    bool lab = false;      // the file has all three Lab columns
    QList<UnitLabRow> rows;
    QString problem; // why the file cannot be taken; empty when it can
    bool withoutRows = false; // the problem: L*a*b* columns, but no data row
};

// The L*a*b* rows; of a spectral file, only whether its spectral columns run in 10 nm steps without
// a gap (the device library's reader takes the values between the first and the last band as such).
UnitLabValues readUnitLabValues(const QByteArray& text);

// Stores the rows' L*a*b* and what follows from it under the record's illuminant and observer into
// the record's patches (laid out by the record's geometry, by sample id when the file gives one) and
// marks them measured. False, with the reason, when a row has no place in the record.
bool storeUnitLabValues(ZudiruvTarget& record, const UnitLabValues& values, QString& problem);
