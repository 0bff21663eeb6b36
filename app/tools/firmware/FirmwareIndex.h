// The firmware index "firmware_update.xml" of the maker's web server: which of its keys belong to
// the connected instrument's family (one table), and what the index says under them. The index
// may publish a package's SHA-256 under "<package key>_sha256". Widget-free.
#pragma once

#include <QString>

// The model families, in the order in which they are tested.
enum class FirmwareFamily { NoxV2, Nox, VqSpectralUnit, QmxVq, Qmx, PivraVq, Pivra, Other };

// What the tool knows of the connected instrument's model; the tests are the main window's.
struct FirmwareModel {
    bool nox = false;
    bool vqSpectralUnit = false;
    bool pvq = false;   // QMX vq
    bool qmx = false;
    bool vq = false;    // Pivra vq (and every "-vq" model)
    bool pivra = false;
    double firmware = 0.0;
};

FirmwareFamily firmwareFamily(const FirmwareModel& model);
bool isNetworkFamily(FirmwareFamily family);
bool isSerialFamily(FirmwareFamily family);

struct FirmwareIndexKeys {
    const char* version;
    const char* package;
    const char* bootrom;
    const char* info;
};
FirmwareIndexKeys firmwareIndexKeys(FirmwareFamily family);

struct FirmwareIndexEntries {
    QString packageFileName;
    QString bootromFileName;
    QString infoText;
    QString latestVersionText;
    QString packageSha256; // lower-case hex; empty when the index publishes none
};

// Reads the index at path into entries (the version, info and checksum texts are emptied first,
// the file names keep earlier values when the index names none). False, with an error-log line,
// when the file cannot be opened or is no well-formed XML.
bool parseFirmwareIndex(const QString& path, FirmwareFamily family, FirmwareIndexEntries& entries);

// A file name the index may name: a plain name that stays in its folder.
bool isPlainFileName(const QString& name);
