// What the table routines of the measuring thread share: the conversion between millimetres and
// table units, the table commands they format themselves and the reading of an "FS=" edge reply.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdlib>

#include <kandrel/link.h>
#include <kandrel/settings.h>

namespace measuretable {

// Table units per millimetre along the table's axes: y carries the target's x size and header,
// x the target's y size and the border sizes.
constexpr double UnitsPerMmAlongY = 6.46;
constexpr double UnitsPerMmAlongX = 7.96;
constexpr double CalibrateBeforeAutoPositioningBelow = 3.5;
constexpr double EdgeSearchFirmware = 4.17;
constexpr int InsertTargetTimeout = 300;

inline int toUnits(double value) { return static_cast<int>(value); }

// Firmware versions compared to the hundredth, as the instrument reports them.
inline int hundredths(double version) { return static_cast<int>(version * 100.0 + 0.5); }

// The integer after `key` in the instrument's last reply and the absolute value of the one after the
// next ","; false when the reply does not hold the key.
inline bool readEdge(const char* reply, const char* key, int& edge, int& width)
{
    const QByteArray text(reply ? reply : "");
    const int at = text.indexOf(key);
    if (at < 0)
        return false;
    const QByteArray rest = text.mid(at + static_cast<int>(qstrlen(key)));
    edge = std::atoi(rest.constData());
    const int comma = rest.indexOf(',');
    width = comma < 0 ? 0 : std::abs(std::atoi(rest.constData() + comma + 1));
    return true;
}

inline bool replyHolds(const char* key)
{
    const char* reply = Zudiruv_Get_s_RxBuffer();
    return reply && QByteArray(reply).contains(key);
}

inline void send(const char* format, int a, int b = 0)
{
    Zudiruv_SendCommand(QString::asprintf(format, a, b).toLatin1().constData());
}

} // namespace measuretable
