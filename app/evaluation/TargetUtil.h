// The program's measurement files: the native binary file with the questions about headers written
// by other programs or versions, the companion CxF file of a measurement, and the export layouts
// for outside profiling packages.
#pragma once

#include "evaluation/LayoutShortfall.h"
#include "foundation/GivenFile.h"
#include "kandrel/records.h"

#include <QObject>
#include <QString>

#include <optional>

class ReferenceFile;

class TargetUtil : public QObject {
    Q_OBJECT

public:
    // Writes folder/baseName.extension; the folder is created with its parents. On failure `cause`
    // gets the system's words for why the file could not be written, or which folder could not be
    // made and why (empty when it was not the system).
    static bool saveMeasurement(const QString& folder, const QString& baseName, const QString& extension,
        ZudiruvTarget* target, QString* cause = nullptr);
    // Reads a file into the record; with updateOnly the patches of the record's own layout.
    static bool loadMeasurement(const QString& path, ZudiruvTarget* target, bool updateOnly);
    // Asks about each mismatch of a header; false when the user answers No to one of them.
    static bool checkMeasurementHeader(bool headerComplete, const QString& header, int* fileVersion);
    // The header text this program writes.
    static QString measurementHeaderText();

    // The CxF of the measurement `measurementPath` names: its own "<path>.cxf", else a CxF of the same
    // name before its last dot. An own CxF held open already (`openOwn`: given on the command line
    // and checked there) is read from that descriptor, never by its name again.
    static bool loadCompanionCxf(const QString& measurementPath, ReferenceFile* reference, const QString& layoutName,
                                 const CheckedFile* openOwn = nullptr);

    // Where and what one export of a measurement writes: the output is folder/baseName, with the
    // extension where the layout's names take one; `alsoLab` adds the L*a*b* values the record's
    // save flags may leave out (the profiling merge reads them). `pairingLayout`: the layout whose
    // rule pairs the reference's rows with the patches in the files written, where they are written
    // in another layout than the chart's own (empty: the record's).
    struct MeasurementExport {
        QString folder;
        QString baseName;
        QString extension;
        bool alsoLab = false;
        QString pairingLayout;
    };
    // The exports of the record's layout under the names given; the record's output name is not
    // read. A reference name beginning with "References" is taken from the References folder of
    // `referenceJobKind`. An outside layout written after a reference that is missing or refused
    // fails the export; a caller that gives `shortfall` is told of it there instead and gets true,
    // the layout's file not written.
    static bool saveExports(const MeasurementExport& names, ZudiruvTarget* target, int referenceJobKind,
        std::optional<LayoutShortfall>* shortfall = nullptr);
    // The same exports in the default layout, of the L*a*b* file (`lab`) and the CxF document (`cxf`)
    // alone: what a record laid out for another program gets besides that program's file. Their rows
    // pair with the reference as the record's own layout pairs them; the record is left as it was.
    static bool saveDefaultLayoutFiles(MeasurementExport names, ZudiruvTarget* target, int referenceJobKind, bool lab,
        bool cxf);
    // Whether the record's layout is that of another program whose file this program writes after
    // the job's reference (DuPont Cromanet CS, Bodoni Systems pressSIGN, Mimaki RasterLink, Mimaki
    // Profiling): its export is no file of the measurement itself, which is stored before it.
    static bool writesLayoutOfReference(const ZudiruvTarget& target);
    // The file the record's layout writes for an export named folder/baseName.extension: a DuPont
    // Cromanet CS file is baseName.clb (in Cromanet's own folder when no folder is given), every
    // other layout's file is the one named.
    static QString layoutFilePath(const ZudiruvTarget& target, const QString& folder, const QString& baseName,
        const QString& extension);
    // The same for a record that carries its output name: the folder and base name serve the
    // layouts that name their file themselves, the record's Output_File_Name and its extension the others.
    static bool saveCIEFile(const QString& folder, const QString& baseName, const QString& extension, ZudiruvTarget* target,
        int referenceJobKind, std::optional<LayoutShortfall>* shortfall = nullptr);
    static bool SaveDuPontCromanetCS(ZudiruvTarget* target, const QString& outputPath, int referenceJobKind,
        std::optional<LayoutShortfall>* shortfall = nullptr);
};
