// A row of the unit explorer's two lists: the entry's name as text, with the style's icon for a
// file, a folder, "." (reload) or ".." (parent).
#pragma once

#include <QListWidgetItem>

class FileItem : public QListWidgetItem {
public:
    static constexpr int ItemType = 9090;

    FileItem(const QString& name, bool isDirectory, QListWidget* list = nullptr);

    QString name;
    bool isDirectory;

    // "." or "..": navigation rows that are never selected for an action.
    bool isNavigation() const;
};
