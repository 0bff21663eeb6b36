// Where the camera data of an identified sheet are kept: the job's folder under
// "Chart/RecognizedTargets" in the data folder. The job name comes from a QR code on paper, so it
// may only name a folder directly inside that one, and only such a folder is ever replaced.
#pragma once

#include <QString>

namespace RecognizedTargetFolder {

// The identification's working folder in the data folder ("TargetIdentification").
QString workingFolder();
// The job's folder; empty when the name cannot be a folder name (separators, "..", controls).
QString folderOf(const QString& jobName);
// Whether a folder and its "Input" and "targetIdentification" sub-folders fit the fields of the
// record's image section as they are (paths are never cut there).
bool fitsImageSection(const QString& folder);

// Replaces the job's folder by the working folder. False, with the reason logged, when the old
// folder lies outside "RecognizedTargets" (it is then kept) or the move fails.
bool replaceWithWorkingFolder(const QString& jobName);

} // namespace RecognizedTargetFolder
