// What names a job file, the one rule wherever the program decides by the name (the command line,
// the job reader, a folder's job list): a version-4 ".xml" or a version-3 ".txt", the
// extension in any case ("JOB.XML", "Typo.Txt").
#pragma once

#include <QStringView>

enum class JobFileForm { None, Version4, Version3 };

JobFileForm jobFileFormOf(QStringView path);

inline bool isJobFileName(QStringView path)
{
    return jobFileFormOf(path) != JobFileForm::None;
}
