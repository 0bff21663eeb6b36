// The extended service archive that the device library leaves beside a network unit's report
// (the report's complete base name with the unit file's extension, ".ZIP" or ".zip"): the text
// report is added to it as one more entry.
#pragma once

#include <QString>

// The archive beside the report, found whatever the case of its extension; empty when none.
QString serviceArchiveOf(const QString& reportPath);
// Adds the report as a Deflate entry named after its file. False (and an ErrorLog line) when the
// archive exists but the entry cannot be written; true when it was added or there is no archive.
bool addReportToServiceArchive(const QString& reportPath);
