// The wizards' measurement export: after a measurement is stored, the profiling file merged with the
// job's reference (".cie" and its ".CIE.txt" copy), the text exports the job asks for, and the CxF3
// document of the spectra; once per measurement condition when all three were measured.
#pragma once

#include "evaluation/MissingFiles.h"
#include "wizard/MeasurementCxfDocument.h"

#include <QString>

class GBaseWizard;
class ReferenceFile;

class ChartWizard {
public:
    // Exports the stored measurement file (folder/base.bin) under name. False when there is nothing
    // to export or the merge fails; failed is true only for a failed merge or an unusable path. The
    // files not written are told in a box naming the measurement kept, or, given `unwritten`,
    // gathered there for the caller to tell with its own.
    static bool saveCIEFile(GBaseWizard* wizard, const QString& name, const QString& measurementFile,
        const QString& extension, bool* failed, MissingFiles::Gathered* unwritten = nullptr);

    // Puts the reference's process-colour lines right after the first line of the file at path.
    static bool insertProcessColorLines(const QString& path, const ReferenceFile& reference);

    // The clock of the CxF3 documents' creation dates; tests fix it.
    static void setClock(MeasurementCxfDocument::Clock clock);
};
