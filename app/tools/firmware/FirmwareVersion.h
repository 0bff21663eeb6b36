// Firmware versions as the instruments, their packages and the firmware index state them: the
// version record with its text form, the parsers of reply lines, "Version.txt" lines and model
// texts, and the comparisons the firmware tool makes. Widget-free.
#pragma once

#include <QMap>
#include <QString>

struct FirmwareVersion {
    int major = -1;
    int minor = -1;
    int beta = -1; // -1: no beta number

    // "6.05", "6.20 b3"; a default-made version reads "-1.-1".
    QString toString() const;
    bool operator==(const FirmwareVersion&) const = default;
};

enum FirmwareUnit { Platform = 0, SpectralUnit = 1, TransmissionUnit = 2, SensingUnit = 3, ReflectionUnit = 4 };

using UnitVersions = QMap<FirmwareUnit, FirmwareVersion>;

// "ver:" followed by major.minor and an optional "b"/"beta" number, anywhere in the line.
bool parseVersionLine(const QString& line, FirmwareVersion& version);
// A "Version.txt" line: "<unit name>: major.minor[ b<beta>]", the unit spelt as the packages do.
bool parseUnitVersionLine(const QString& line, FirmwareUnit& unit, FirmwareVersion& version);
// The "GIV" reply of a network instrument: one "\r"-separated line per unit, spelt as the
// instrument does ("sensing unit", "Reflection unit").
UnitVersions parseUnitVersions(const QString& reply);
// Every line of a "Version.txt" that parseUnitVersionLine takes; empty when it cannot be read.
UnitVersions readFirmwareVersionFile(const QString& path);
QString readFirstLine(const QString& path);

// The version text of a firmware file's model text: after the first "ver:" up to the first blank.
QString versionTextOfModelText(const QString& modelText);
// A manual network package's version from its name: the digits after the first "_v" (up to the
// last '.') divided by 100, "%1.2f"; 0.00 without them.
QString versionTextOfPackageName(const QString& path);
// The connected instrument's firmware as the tool shows it, from its identification text.
QString currentFirmwareText(const QString& modelText);
// The latest version, read as a number, is not below the current one (a text that is no number
// reads as 0).
bool isLatestNotOlder(const QString& latest, const QString& current);
