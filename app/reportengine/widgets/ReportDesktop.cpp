/*
 * Asks for a save name and opens local files through two replaceable functions, using QFileDialog
 * and QDesktopServices while these are empty. Both are shared by the whole process, so a
 * replacement stays until the next one is set.
 */
#include "reportengine/ReportDesktop.h"

#include <QDesktopServices>
#include <QFileDialog>

namespace ReportDesktop {
namespace {
SaveFileAnswerer& saveAnswerer()
{
    static SaveFileAnswerer answerer;
    return answerer;
}
UrlOpener& urlOpener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

SaveFileAnswerer setSaveFileAnswerer(SaveFileAnswerer answerer)
{
    // After the swap the parameter holds the earlier function, which the caller can pass back to
    // restore it.
    std::swap(saveAnswerer(), answerer);
    return answerer;
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    std::swap(urlOpener(), opener);
    return opener;
}

QString saveFileName(QWidget* parent, const QString& title, const QString& filter)
{
    if (saveAnswerer())
        return saveAnswerer()(parent, title, filter);
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

bool openLocalFile(const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    if (urlOpener())
        return urlOpener()(url);
    return QDesktopServices::openUrl(url);
}

} // namespace ReportDesktop
