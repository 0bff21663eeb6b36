// What the report output asks of the desktop: a file name to save to and opening a written file.
// Tests answer both without a dialog or a desktop.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace ReportDesktop {

using SaveFileAnswerer = std::function<QString(QWidget* parent, const QString& title, const QString& filter)>;
using UrlOpener = std::function<bool(const QUrl& url)>;

// Both return the earlier one; an empty one restores the file dialog or the desktop.
SaveFileAnswerer setSaveFileAnswerer(SaveFileAnswerer answerer);
UrlOpener setUrlOpener(UrlOpener opener);

// An empty answer means cancelled.
QString saveFileName(QWidget* parent, const QString& title, const QString& filter);
bool openLocalFile(const QString& path);

} // namespace ReportDesktop
