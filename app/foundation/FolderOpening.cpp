/*
 * Passes a local path to a replaceable function or, when none is set, to QDesktopServices, and
 * shows the user the path if that call reports failure. The opening call and the setter share one
 * function-local opener.
 */
#include "foundation/FolderOpening.h"

#include "foundation/PromptService.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace FolderOpening {

namespace {

Opener& opener()
{
    static Opener current;
    return current;
}

} // namespace

bool open(QWidget* parent, const QString& path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    // An empty std::function tests false and would throw if called, so the test comes first and
    // picks the desktop's call.
    if (opener() ? opener()(url) : QDesktopServices::openUrl(url))
        return true;
    tellWhere(parent, path);
    return false;
}

void tellWhere(QWidget* parent, const QString& path)
{
    PromptService::information(parent, QCoreApplication::translate("FolderOpening", "Tessora"),
                               QCoreApplication::translate("FolderOpening",
                                                           "No program of the desktop could open this. Please open it "
                                                           "with your file manager:\n%1")
                                   .arg(QDir::toNativeSeparators(path)));
}

void setOpener(Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace FolderOpening
