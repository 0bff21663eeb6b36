/*
 * Sets up Qt's own file dialog so that it stays in one folder, and turns the accepted file into a
 * job name. The constructor hides the controls that lead elsewhere and installs the proxy model
 * that filters folders. exec() passes through the prompt service, which may call it again, and
 * then updates jobName; a cancelled run leaves the name as it was.
 */
#include "jobs/JobsFileDialog.h"

#include "foundation/PromptService.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

JobsFileDialog::JobsFileDialog(QWidget* parent, const QString& folder, const QString& proposedName)
    : QFileDialog(parent, tr("Save job") + QStringLiteral(" - ") + folder, folder)
    , jobName(proposedName)
{
    setFileMode(QFileDialog::AnyFile);
    setAcceptMode(QFileDialog::AcceptSave);
    setNameFilter(tr("Jobs (*.xml *.txt)"));
    setViewMode(QFileDialog::Detail);
    // An existing file is accepted without a question, so the chosen name may already be taken.
    setOption(QFileDialog::DontConfirmOverwrite, true);
    // The proxy model and the child widgets looked up below exist only in Qt's own dialog, not in
    // the platform's.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setProxyModel(new FileFilterProxyModel(QDir::cleanPath(folder), this));

    // These are object names inside Qt's dialog. A name that is not found is skipped.
    for (const char* name : {"sidebar", "lookInLabel", "lookInCombo", "backButton", "forwardButton", "toParentButton",
             "newFolderButton", "listModeButton", "detailModeButton"})
        if (auto* child = findChild<QWidget*>(QLatin1String(name)))
            child->hide();
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(jobName);
}

JobsFileDialog::~JobsFileDialog() = default;

int JobsFileDialog::exec()
{
    // The prompt service runs an unanswered dialog through exec() again: that call is the real one.
    if (running)
        return QFileDialog::exec();
    running = true;
    const int result = PromptService::exec(*this);
    running = false;
    if (result == QDialog::Accepted) {
        const QString file = QFileInfo(selectedFiles().value(0)).fileName();
        const int dot = file.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot < 0 ? file : file.mid(dot + 1);
        // Only the last ending counts, in lower case: "chart.v2.xml" gives "chart.v2", "chart.XML"
        // stays whole. A file called just "txt" has no dot, and left(-1) keeps it whole.
        jobName = extension == QLatin1String("txt") || extension == QLatin1String("xml") ? file.left(dot) : file;
    }
    return result;
}

JobsFileDialog::FileFilterProxyModel::FileFilterProxyModel(const QString& rootFolder, QObject* parent)
    : QSortFilterProxyModel(parent)
    , rootFolder(rootFolder)
{
}

bool JobsFileDialog::FileFilterProxyModel::filterAcceptsRow(int row, const QModelIndex& parent) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files)
        return QSortFilterProxyModel::filterAcceptsRow(row, parent);
    const QModelIndex index = files->index(row, 0, parent);
    if (!files->isDir(index))
        return true;
    // The folders above the jobs folder stay, or the view could not reach it; their other
    // branches are never shown because the user cannot navigate there.
    const QString path = QDir::cleanPath(files->filePath(index));
    // The added slash makes whole folder names match: "/data/job" is not taken for a parent of
    // "/data/jobs".
    return path == rootFolder || rootFolder.startsWith(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}
