// What the export writer needs of the measure-target page: the record of its measuring target and
// the page's own text export. The page implements it; tests use a stand-in page.
#pragma once

#include "evaluation/LayoutShortfall.h"

#include <QString>

#include <optional>

struct ZudiruvTarget;

class MeasuringTargetExport {
public:
    virtual ~MeasuringTargetExport() = default;
    // The measured patches; null when the page has no measuring target.
    virtual ZudiruvTarget* measuringRecord() = 0;
    // Names the text export folder/baseName with extension, and its layout, in the measuring record,
    // as its native file then stores them; false, told to the user, when a name does not fit the
    // record. Each export names itself this way: a native file written before its export calls this
    // first.
    virtual bool nameTextExport(const QString& folder, const QString& baseName, const QString& extension) = 0;
    // Writes the measurement's text export into folder with baseName and extension. An outside layout
    // that needs the job's reference, missing or refused, fails it; given `shortfall`, that is told
    // there instead, the layout's file not written (TargetUtil::saveExports).
    virtual bool saveMeasurementFile(const QString& folder, const QString& baseName, const QString& extension,
                                     std::optional<LayoutShortfall>* shortfall = nullptr) = 0;
    // Which files of the default layout an export writes beside the file of a job's own layout.
    struct DefaultLayoutFiles {
        // The ".lab.txt" of its L*a*b* values, whatever the save flags say: the profiling merge reads it.
        bool lab = true;
        // The measurement's CxF document, which its report is made of.
        bool cxf = false;
    };
    // The same export as ".txt" in the default layout, of the files `files` names alone: what a job
    // laid out for another program gets besides that program's file, which stays as written.
    virtual bool saveDefaultLayoutFiles(const QString& folder, const QString& baseName, DefaultLayoutFiles files) = 0;
    // Writes the measurement in the native binary format (folder/baseName.extension); on failure
    // `cause` gets the system's reason, when it was the system (TargetUtil::saveMeasurement).
    virtual bool saveMeasurementBinary(const QString& folder, const QString& baseName, const QString& extension,
                                       QString* cause = nullptr) = 0;
};
