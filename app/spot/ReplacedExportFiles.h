// The export files under one output name that a new save replaces. They are moved aside before the
// save writes, so that afterwards the name holds only what that save wrote: a kind it no longer
// writes (no spot with a spectrum, a kind switched off) is not left over from an earlier save. A
// save that fails gets the earlier files back.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

class ReplacedExportFiles {
public:
    // `stem`: the output path without extension, as the exports are named; `extension` with or
    // without its dot.
    ReplacedExportFiles(const QString& stem, const QString& extension);
    ~ReplacedExportFiles();
    ReplacedExportFiles(const ReplacedExportFiles&) = delete;
    ReplacedExportFiles& operator=(const ReplacedExportFiles&) = delete;

    // The save is complete: the earlier files go.
    void commit();

    // The files a save under `stem` may write, in the device library's naming.
    static QStringList candidates(const QString& stem, const QString& extension);

private:
    QList<QPair<QString, QString>> moved; // the file's path, where it was put aside
    bool committed = false;
};
