// One Delete of the job-list page's file lists: every file goes to the desktop's trash, whole or with
// what is left named. A file already gone counts as deleted and stops nothing; the files no trash can
// be had for are deleted for good only when the user says so, in one question for them all.
#pragma once

#include <QStringList>

class QWidget;

struct ListFilesDeleted {
    QStringList deleted; // moved to the trash, deleted for good, or gone before
    QStringList left;    // still there, each "path: why"
};

ListFilesDeleted deleteListFiles(QWidget* parent, const QStringList& paths);

// The box that names what a Delete left, when it left anything.
void tellWhatDeleteLeft(QWidget* parent, const ListFilesDeleted& outcome);
