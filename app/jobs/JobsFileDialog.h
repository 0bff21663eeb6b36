// The "Save job" dialog: a file dialog confined to one jobs folder that shows job files only and
// answers the job name the user chose.
#pragma once

#include <QFileDialog>
#include <QSortFilterProxyModel>
#include <QString>

class JobsFileDialog : public QFileDialog {
    Q_OBJECT

public:
    JobsFileDialog(QWidget* parent, const QString& folder, const QString& proposedName);
    ~JobsFileDialog() override;

    // Runs the dialog (through the prompt service, so tests answer it); after an accepted run
    // `jobName` holds the chosen name without a lower-case ".xml" or ".txt".
    int exec() override;

    // Hides every folder but the jobs folder and the way down to it, so the user cannot leave it.
    class FileFilterProxyModel : public QSortFilterProxyModel {
    public:
        explicit FileFilterProxyModel(const QString& rootFolder, QObject* parent = nullptr);
        QString rootFolder;

    protected:
        bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
    };

    QString jobName;

private:
    bool running = false;
};
