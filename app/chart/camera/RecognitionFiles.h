// The files of a job's camera recognition: one folder per job under the chart folder's
// "RecognizedTargets", the camera picture and chart description in "Input", the device library's
// patch centres and the table positions the measuring thread reads in "Output".
#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QString>

struct ZudiruvTarget;

namespace RecognitionFiles {

QString jobFolder(const QString& jobName);
QString inputPicture(const QString& jobName);
QString chartInfo(const QString& jobName);
// Ends with "/".
QString outputFolder(const QString& jobName);
QString centresFile(const QString& jobName);
QString positionsFile(const QString& jobName);

// Deletes the job's "Output" folder with everything in it. The job name comes from a file: only a
// plain name whose folder lies inside "RecognizedTargets" may pick what is removed; anything else
// is left alone and logged. False when something was refused or could not be removed.
bool removeOutput(const QString& jobName);

// The number of patch lines (every line after the header) of a centres file; 0 when it cannot be
// read.
int countPatchLines(const QString& path);

// Writes the reconstructed centres, rounded half away from zero, as a centres file of the device
// library's layout; nothing when the file exists already. False when it could not be written.
bool writeManualPatchCenters(const QString& path, const QList<QPointF>& centres);

// Maps each image-pixel centre through the image-to-table transform and writes the table positions,
// one "x y" line each. The old file is removed first, so a failed write leaves none behind.
bool writePatchPositions(const QString& path, const QList<QPointF>& centres, const double affine[6], QString* error);

// The general number format with 6 significant digits, in the C locale whatever the user's.
QString generalNumber(double value);

// The chart description sent with a failed recognition.
QByteArray chartInfoXml(const ZudiruvTarget& target);
bool writeChartInfo(const QString& path, const ZudiruvTarget& target);

} // namespace RecognitionFiles

// The patch centres (image pixels) of a centres file; empty when it cannot be opened.
QList<QPoint> readPatchCenters(const QString& path);
