// The program's measurement files: the native binary file with the questions about headers written
// by other programs or versions, the companion CxF file of a measurement, and the export layouts
// for outside profiling packages.
#pragma once

#include "kandrel/records.h"

#include <QObject>
#include <QString>

class ReferenceFile;

class TargetUtil : public QObject {
    Q_OBJECT

public:
    // Writes folder/baseName.extension; the folder is created with its parents.
    static bool saveMeasurement(const QString& folder, const QString& baseName, const QString& extension,
        ZudiruvTarget* target);
    // Reads a file into the record; with updateOnly the patches of the record's own layout.
    static bool loadMeasurement(const QString& path, ZudiruvTarget* target, bool updateOnly);
    // Asks about each mismatch of a header; false when the user answers No to one of them.
    static bool checkMeasurementHeader(bool headerComplete, const QString& header, int* fileVersion);
    // The header text this program writes.
    static QString measurementHeaderText();

    static bool loadCompanionCxf(const QString& measurementPath, ReferenceFile* reference, const QString& layoutName);

    // The exports of the record's layout. A reference name beginning with "References" is taken
    // from the References folder of `referenceJobKind`.
    static bool saveCIEFile(const QString& folder, const QString& baseName, const QString& extension, ZudiruvTarget* target,
        int referenceJobKind);
    static bool SaveBodoniPressSign(ZudiruvTarget* target, int referenceJobKind);
    static bool SaveMimakiRasterLink(ZudiruvTarget* target, int referenceJobKind);
    static bool SaveMimakiProfiling(ZudiruvTarget* target, int referenceJobKind);
    static bool SaveDuPontCromanetCS(ZudiruvTarget* target, const QString& outputPath, int referenceJobKind);
};
