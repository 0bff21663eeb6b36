/*
 * Builds a list row from a name and a directory flag, and tells navigation rows from real entries.
 */
#include "nox/FileItem.h"

#include <QApplication>
#include <QStyle>

namespace {

QStyle::StandardPixmap iconOf(const QString& name, bool isDirectory)
{
    if (!isDirectory)
        return QStyle::SP_FileIcon;
    if (name == QLatin1String("."))
        return QStyle::SP_BrowserReload;
    if (name == QLatin1String(".."))
        return QStyle::SP_FileDialogToParent;
    return QStyle::SP_DirIcon;
}

} // namespace

// Icon and text are settled here; changing name or isDirectory later updates neither.
FileItem::FileItem(const QString& name, bool isDirectory, QListWidget* list)
    : QListWidgetItem(QApplication::style()->standardIcon(iconOf(name, isDirectory)), name, list, ItemType)
    , name(name)
    , isDirectory(isDirectory)
{
}

bool FileItem::isNavigation() const
{
    return isDirectory && (name == QLatin1String(".") || name == QLatin1String(".."));
}
