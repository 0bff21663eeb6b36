// The handheld unit's spot list: one sample a line, "dd.MM.yyyy HH:mm:ss: <name> <number> L <v>  a <v>
// b <v>" followed by tab-separated "SD<nm> <value>" entries. Outside input: every value is
// checked, and a line that does not match is left out, not guessed at.
#pragma once

#include "kandrel/records.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

struct SpotSample {
    QDateTime measured;
    QString name; // the unit's own sample name

    double L = 0, a = 0, b = 0;
    // 380 to 780 nm in 10 nm steps; entries outside that range stay 0, and the unit's -1 (not
    // measured) stays -1 so that it is never read as a measured black.
    std::array<double, ZUDIRUV_SPECTRUM_COUNT> spectrum{};
};

struct SpotList {
    QList<SpotSample> samples;
    QStringList skipped; // the lines left out
};

// Lines end at LF; a piece between CRs is one sample line, so CR-only files read too. Reading stops
// at the first line of one character or none. A line is UTF-8 when it is valid UTF-8, else Latin-1.
SpotList readSpotList(const QByteArray& text);
