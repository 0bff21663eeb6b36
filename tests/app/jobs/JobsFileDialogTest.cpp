// The "Save job" dialog: the job name taken from the chosen file, and only the jobs folder shown.
#include "../TestHome.h"

#include "jobs/JobsFileDialog.h"

#include "foundation/PromptService.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Drives the save dialog without a user: each exec() is answered by a callback registered with
// PromptService, whose return value the tests expect back as the dialog's result. The first two
// tests then read jobName, once after accepting and once after cancelling. The last test never
// runs the dialog and instead compares its file system model with the proxy model laid over it.
class JobsFileDialogTest : public TestHome {
protected:
    // The answerer outlives the test body unless cleared, and one that captured locals by
    // reference would be left dangling.
    void TearDown() override { PromptService::setDialogAnswerer({}); }
    QTemporaryDir folder;
};

TEST_F(JobsFileDialogTest, TakesTheJobNameFromTheChosenFile)
{
    // Only a lower-case .xml or .txt ending is dropped, and only once: "a.b.xml" gives "a.b",
    // while "Job1.XML" and "Job1.cie" stay whole.
    const struct {
        const char* typed;
        const char* name;
    } cases[] = {{"Job1.xml", "Job1"}, {"Job1", "Job1"}, {"Job1.XML", "Job1.XML"}, {"run.txt", "run"}, {"a.b.xml", "a.b"},
        {"Job1.cie", "Job1.cie"}};
    for (const auto& c : cases) {
        PromptService::setDialogAnswerer([&](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).selectFile(QString::fromLatin1(c.typed));
            return int(QDialog::Accepted);
        });
        JobsFileDialog dialog(nullptr, folder.path(), QStringLiteral("Proposed"));
        EXPECT_EQ(dialog.exec(), QDialog::Accepted) << c.typed;
        EXPECT_EQ(dialog.jobName, QString::fromLatin1(c.name)) << c.typed;
    }
}

TEST_F(JobsFileDialogTest, OpensOnTheProposedNameAndKeepsItWhenCancelled)
{
    PromptService::setDialogAnswerer([](QDialog& dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("Proposed"));
        return int(QDialog::Rejected);
    });
    JobsFileDialog dialog(nullptr, folder.path(), QStringLiteral("Proposed"));
    EXPECT_TRUE(dialog.windowTitle().startsWith(QStringLiteral("Save job - ")));
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.jobName, QStringLiteral("Proposed"));
    // isHidden() is true for an explicitly hidden child, whereas isVisible() would be false for
    // every child once the dialog has closed.
    for (const char* hidden : {"sidebar", "lookInCombo", "toParentButton", "newFolderButton"})
        EXPECT_TRUE(dialog.findChild<QWidget*>(QLatin1String(hidden))->isHidden()) << hidden;
}

TEST_F(JobsFileDialogTest, ShowsTheJobFilesButNoSubFolders)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("Sub")));
    for (const char* name : {"A.xml", "B.txt"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    JobsFileDialog dialog(nullptr, folder.path(), QString());
    auto* files = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    // The spy must exist before fetchMore(), or a quick load could signal unseen.
    QSignalSpy loaded(files, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = files->index(folder.path());
    files->fetchMore(root);
    // The model reads folders in the background. If all three entries have already arrived, no
    // further signal may come, so waiting would time out.
    if (files->rowCount(root) < 3) {
        ASSERT_TRUE(loaded.wait(20000));
    }
    ASSERT_EQ(files->rowCount(root), 3); // the model sees the sub-folder ...
    auto* shown = dialog.proxyModel();
    const QModelIndex shownRoot = shown->mapFromSource(root);
    // An invalid index would make the loop below count the proxy's top-level rows instead.
    ASSERT_TRUE(shownRoot.isValid()); // ... the jobs folder stays reachable ...
    QStringList names;
    for (int row = 0; row < shown->rowCount(shownRoot); ++row)
        names << shown->index(row, 0, shownRoot).data().toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("A.xml"), QStringLiteral("B.txt")})); // ... without it
}
