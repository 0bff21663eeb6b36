// One tolerance set of the output-control workflow and its XML file in the VLT "Tolerances" folder.
#pragma once

#include "vltcore/ToleranceRecord.h"

#include <QString>

class ToleranceSettings : public vltcore::ToleranceRecord {
public:
    // Cleared: no report type, formula 4 (Delta E 2000), every threshold 0.0.
    ToleranceSettings() = default;
    // Every threshold at the given value, so that a key missing from a file reads as it.
    explicit ToleranceSettings(float defaultThreshold)
        : vltcore::ToleranceRecord(withThreshold(defaultThreshold))
    {
    }

    // Fills the record from the file. False, the record unchanged, when the file is missing or no
    // XML; false with the report types emptied when there is no "settings" element; false with the
    // file's report types when "colorDistanceFormula" is missing. Values the file lacks stay.
    // False also when a threshold is not a number; `refusal`, when given, then names the set and
    // the key, for the user.
    bool load(const QString& path, QString* refusal = nullptr);

    // Writes the set to a temporary file and renames it over `path` when complete. False when the
    // folder is missing, the file cannot be written, or an existing file at `path` is read-only;
    // the old file is then unchanged.
    bool save(const QString& path) const;
};
