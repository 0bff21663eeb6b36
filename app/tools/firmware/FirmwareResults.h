// The verdict on every unit of a network instrument after it installed a package: the package's
// "Version.txt" (expected) against the units' "GIV" answer (actual). The text is what the tool
// shows, logs and reports to the firmware service. Widget-free.
#pragma once

#include "tools/FirmwareVersion.h"

#include <QString>

struct FirmwareResult {
    enum class Icon { Information, Warning, Critical };
    QString text;
    Icon icon = Icon::Information;
};

QString qmxVqResultHeader();
QString pivraVqResultHeader();
// The header followed by the line that says the units could not be asked.
QString unverifiedResult(const QString& header);

// transmissionMode: the instrument measures transmission; qlr: it has no sensing unit to check.
FirmwareResult qmxVqResult(const UnitVersions& expected, const UnitVersions& actual, bool transmissionMode, bool qlr);
FirmwareResult pivraVqResult(const UnitVersions& expected, const UnitVersions& actual);
