// The automatic check and the manual choice of the firmware tool each unpack into a folder of their
// own under the unpacking folder, so that the cleanup of one never removes a file the other still
// needs (the manual choice's firmware image, the automatic check's package). A lock file beside
// each folder marks it held while its owner lives; a folder that no living owner holds is what a
// killed run left behind, and is cleared when the tool next opens.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

class HeldUnzipFolder {
public:
    // Makes a new folder under the unpacking folder and holds it; path() is empty when that failed.
    HeldUnzipFolder();
    // Removes the folder with all it holds, and the unpacking folder once nothing else is in it.
    ~HeldUnzipFolder();
    HeldUnzipFolder(const HeldUnzipFolder&) = delete;
    HeldUnzipFolder& operator=(const HeldUnzipFolder&) = delete;

    const QString& path() const { return folder; }

private:
    std::unique_ptr<QLockFile> lock;
    QString folder;
};

// Removes from the unpacking folder all that no owner holds, in this program or another one that
// shares the data folder: folders of a killed run, and files unpacked straight into the folder.
void clearAbandonedUnzipFolders();
