// The folder-synchronisation dialog of the main window against the simulator's handheld unit: a
// tree arrives with equal MD5 sums, a second run sends nothing, the progress follows the library's
// value and an over-long root is refused before anything is sent.
#include "../MainWindowOnSimulator.h"
#include "../TestHome.h"

#include "foundation/PromptService.h"
#include "foundation/Settings.h"
#include "mainwindow/ServiceFactories.h"
#include "tools/ToolSyncNox.h"

#include "ui_ToolSyncNox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Opens the dialog from a main window connected to a simulated unit and records what a run
// produces: progress values, file reports and prompts other than questions. Tests lay files into a
// temporary tree, call sync with a root and read the recorded lists, while the simulator's
// transcript tells what was really sent. The lists grow across runs unless a test clears them, and
// the simulator's "clear" command restarts the count of sent blocks.
class FolderSync : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // The unit's own question at connection (fetch its jobs?) is answered No and not counted.
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            if (message.kind == PromptService::Kind::Question)
                return QMessageBox::No;
            prompts << message.text;
            return QMessageBox::Ok;
        });
        sim = std::make_unique<tessora::test::SimulatorProcess>("nox");
        ASSERT_TRUE(sim->Started());
        window = mainWindowOnSimulator(*sim);
        ASSERT_TRUE(mainWindowConnected(*window));
        window->onSyncNox();
        // The main window keeps its dialog in noxSyncDialog, and the fixture only borrows the
        // pointer. The cast gives null for a missing dialog or one of another type, and the
        // assertion then stops before the connections are made.
        dialog = qobject_cast<ToolSyncNox*>(noxSyncDialog.data());
        ASSERT_NE(dialog, nullptr);
        QObject::connect(dialog, &ToolSyncNox::progressChanged, [this](int value) { progress << value; });
        QObject::connect(dialog, &ToolSyncNox::fileChanged, [this](const QString& text) {
            files << text;
            // Saves a picture of the dialog in the middle of a run, since the labels are hidden
            // again once it ends. The size limit confines this to the early reports.
            if (text.endsWith("B.TXT") && files.size() < 10)
                dialog->grab().save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/tools/folder-sync-running.png"));
        });
    }
    void TearDown() override
    {
        // The window goes while the simulator still runs, so it never loses its unit while
        // closing. The answerer is removed last so that prompts raised during the closing are
        // still answered.
        window.reset();
        sim.reset();
        PromptService::setAnswerer({});
    }

    void write(const QString& relative, int length)
    {
        const QString path = tree.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // Each byte is (31 * i + length) modulo 256, so length 10 gives 10, 41, 72 and so on. The
        // content depends on position and length, and files of 4097, 10 and 5000 bytes start with
        // 1, 10 and 136.
        for (int i = 0; i < length; ++i)
            bytes += char(i * 31 + length);
        file.write(bytes);
    }
    // Upper-case hex, the form in which the simulator's digest is compared.
    static std::string md5(const QString& path)
    {
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Md5);
        return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result().toHex().toUpper().toStdString() : "";
    }
    int blocksSent() const
    {
        const auto entries = sim->Transcript();
        // The test for an empty entry comes first because e[0] must not be read on one.
        return int(std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e.empty() && e[0] == "block-send"; }));
    }
    // The click runs the whole synchronisation before it returns, which is why tests can check the
    // results on the next line.
    void sync(const QString& root)
    {
        dialog->form().lineEditDirectoryPath->setText(root);
        dialog->form().pushButtonSync->click();
    }

    std::unique_ptr<tessora::test::SimulatorProcess> sim;
    std::unique_ptr<Tessora> window;
    ToolSyncNox* dialog = nullptr;
    QTemporaryDir tree;
    QStringList prompts;
    QList<int> progress;
    QStringList files;
};

} // namespace

TEST(FolderSyncRoot, TheLibraryGetsOneTrailingSlash)
{
    EXPECT_EQ(ToolSyncNox::libraryRoot("/tmp/tree"), "/tmp/tree/");
    EXPECT_EQ(ToolSyncNox::libraryRoot("/tmp/tree///"), "/tmp/tree/");
    EXPECT_EQ(ToolSyncNox::libraryRoot("/"), "/");
    // An empty root stays empty. A slash added here would turn "nothing chosen" into the root of
    // the file system.
    EXPECT_EQ(ToolSyncNox::libraryRoot(""), "");
}

TEST_F(FolderSync, ATreeArrivesOnceAndTheProgressWraps)
{
    const QStringList names{"NOX/SPOT/REFERENCES/A.TXT", "NOX/SPOT/REFERENCES/B.TXT", "NOX/SPOT/REFERENCES/C.TXT"};
    const int lengths[] = {4097, 10, 5000};
    for (int i = 0; i < 3; ++i)
        write(names[i], lengths[i]);
    sim->Control("clear");
    dialog->show();
    // The doubled slash must not show in the reported names, which are expected with a single
    // leading one.
    sync(tree.path() + "//");
    for (const QString& name : names) {
        // The unit's paths use backslashes: "NOX/SPOT/REFERENCES/A.TXT" becomes
        // "\NOX\SPOT\REFERENCES\A.TXT".
        QString devicePath = "\\" + name;
        devicePath.replace('/', '\\');
        EXPECT_EQ(sim->Control("fsdigest " + devicePath.toStdString()), md5(tree.filePath(name))) << name.toStdString();
    }
    EXPECT_GE(blocksSent(), 3);
    // The library's block reports of a sent file carry its last debug line, not a file.
    files = files.filter(QRegularExpression("^Transmit/Verify File: "));
    ASSERT_EQ(files.size(), 3) << files.join('|').toStdString();
    EXPECT_EQ(files.first(), "Transmit/Verify File: /NOX/SPOT/REFERENCES/A.TXT");
    EXPECT_TRUE(dialog->form().progressBar->isHidden());
    EXPECT_TRUE(dialog->form().labelFileName->isHidden());

    // Unchanged files are reported but not sent again.
    sim->Control("clear");
    // Only progress is emptied here. The file reports stay, so the count below is 3 from the first
    // run plus 3 from this one.
    progress.clear();
    sync(tree.path());
    EXPECT_EQ(blocksSent(), 0);
    files = files.filter(QRegularExpression("^Transmit/Verify File: "));
    EXPECT_EQ(files.size(), 6);
    EXPECT_EQ(files.last(), "Transmit/Verify File: /NOX/SPOT/REFERENCES/C.TXT");

    // The value climbs by 5 per file, across runs, and starts again after 95.
    for (int run = 0; run < 6; ++run)
        sync(tree.path());
    // Seven runs since the clearing, the one above and the six of the loop, with three files each
    // give 21 values.
    ASSERT_EQ(progress.size(), 21);
    bool wrapped = false;
    for (int i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], 0);
        EXPECT_LE(progress[i], 95);
        // Steps of 5 from 0 to 95 make 20 different values, so 21 values in a row must contain the
        // jump from 95 to 0 wherever they begin.
        if (progress[i] == 0 && progress[i - 1] == 95)
            wrapped = true;
        else
            EXPECT_EQ(progress[i], progress[i - 1] + 5) << i;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}

TEST_F(FolderSync, AnOverlongRootIsRefusedBeforeAnythingIsSent)
{
    sim->Control("clear");
    // The slash and 298 letters make 299 characters, or 300 with the trailing slash the library
    // gets.
    sync("/" + QString(298, 'a'));
    EXPECT_EQ(prompts.size(), 1);
    // value(0) yields an empty string if no prompt came, so the check fails instead of reading
    // past the list.
    EXPECT_TRUE(prompts.value(0).contains("too long")) << prompts.value(0).toStdString();
    EXPECT_TRUE(files.isEmpty());
    EXPECT_EQ(blocksSent(), 0);
    prompts.clear();
    // An empty root is passed over silently, unlike one that is too long.
    sync(QString());
    EXPECT_TRUE(prompts.isEmpty());
}

// The dialog is reached by its menu entry once the service option offers it for a handheld unit.
class FolderSyncMenu : public TestHome {};

TEST_F(FolderSyncMenu, TheToolsMenuOffersTheDialogForAHandheldUnit)
{
    PromptService::setAnswerer([](const PromptService::Message& message) {
        return message.kind == PromptService::Kind::Question ? QMessageBox::No : QMessageBox::Ok;
    });
    // Stored before the window is created, so the option already holds when the menus are set up
    // for the connected unit.
    Settings::setValue(Settings::NoxExplorer, true);
    tessora::test::SimulatorProcess sim("nox");
    ASSERT_TRUE(sim.Started());
    std::unique_ptr<Tessora> window = mainWindowOnSimulator(sim);
    ASSERT_TRUE(mainWindowConnected(*window));

    QAction* syncAction = nullptr;
    // Looks one level deep, at entries of the menu bar's own menus, and accepts only what a user
    // could see and click.
    for (QAction* entry : window->menuBar()->actions())
        if (entry->menu() && entry->isVisible())
            for (QAction* action : entry->menu()->actions())
                if (action->isVisible() && action->isEnabled() && action->text() == "SyncNox")
                    syncAction = action;
    // Not fatal, so the window is still closed and the answerer still removed below when the entry
    // is absent.
    EXPECT_NE(syncAction, nullptr) << "a shown menu of the menu bar offers SyncNox";
    if (syncAction)
        syncAction->trigger();
    EXPECT_NE(qobject_cast<ToolSyncNox*>(noxSyncDialog.data()), nullptr);
    // Closed by hand while the answerer is still installed, for the window would otherwise live
    // until the end of the test, after the answerer is gone.
    window.reset();
    PromptService::setAnswerer({});
}
