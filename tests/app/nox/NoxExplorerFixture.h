// The unit explorer and the screenshot viewer against the simulated handheld unit over TCP, on a
// page stack as the main window and the tools page host them; questions answered by the test.
#pragma once

#include "../jobs/JobsTestHome.h"

#include "nox/FileItem.h"
#include "nox/GZudiruvNoxDeviceFS.h"
#include "nox/NoxExplorer.h"
#include "ui_NoxExplorer.h"

#include "foundation/PromptService.h"
#include "wizard/WizardSteps.h"

#include "support/SimulatorFixture.h"

#include "kandrel/library.h"
#include "kandrel/link.h"
#include "kandrel/session.h"
#include "kandrel/settings.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QTemporaryDir>

#include <cstdlib>

#include <functional>
#include <memory>

// Every test starts from a freshly reset unit and finds the library already linked to it. Tests
// queue replies in answers or typedNames first, then call the explorer's slots directly. What the
// explorer asked can be read back from prompts and inputLabels.
class NoxExplorerFixture : public JobsTestHome {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        ASSERT_TRUE(sim.Started());
        ASSERT_EQ(sim.Control("persona nox"), "ok");
        ASSERT_EQ(sim.Control("fsreset"), "ok");
        // Every message is recorded, but only one offering Yes takes a reply from the queue. With
        // the queue empty such a question gets No, so a test that queues nothing sees the refusal
        // path.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            prompts << m.text;
            if (!(m.buttons & QMessageBox::Yes))
                return QMessageBox::Ok;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        });
        // Only an input dialog with a name waiting is accepted. A queued empty string still counts
        // as typed, which lets a test confirm an empty field.
        PromptService::setDialogAnswerer([this](QDialog& dialog) {
            auto* input = qobject_cast<QInputDialog*>(&dialog);
            if (!input || typedNames.isEmpty())
                return int(QDialog::Rejected);
            inputLabels << input->labelText();
            input->setTextValue(typedNames.takeFirst());
            return int(QDialog::Accepted);
        });
        // The callback reads the flag at each call, so the file system can be installed before the
        // link is up. The object it replaces is kept for TearDown.
        previousUnit = GZudiruvNoxFS::install(new GZudiruvNoxDeviceFS([this] { return connected; }));
        Zudiruv_InitLibrary_d(1);
        // Read only here, so a derived fixture has to set the flag before calling this SetUp.
        if (serial) {
            // A serial link keeps the waits the explorer asks for; a network link stretches them.
            ::setenv("KANDREL_COM1", sim.ptyPath.c_str(), 1);
            Zudiruv_Set_s_nEnableSocket(0);
            ASSERT_EQ(Zudiruv_Init(1, 0), 1);
        } else {
            Zudiruv_Set_s_nEnableSocket(1);
            ASSERT_EQ(Zudiruv_OpenTcpConnection("127.0.0.1", sim.tcpPort), 1);
            ASSERT_EQ(Zudiruv_Init(0, 0), 1);
        }
        Zudiruv_Set_s_bCancel(0);
        // Reached only when the assertions above held, because a failed ASSERT leaves SetUp early.
        connected = true;
        steps = std::make_unique<WizardSteps>();
    }

    void TearDown() override
    {
        // The page stack goes first, while the unit's file system and the link still exist. The
        // answerers go next because they capture this fixture.
        steps.reset();
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        // Puts the earlier file system back and deletes the one it replaces, which is the
        // fixture's own.
        delete GZudiruvNoxFS::install(previousUnit);
        Zudiruv_CloseTcpConnection();
        Zudiruv_Close();
        Zudiruv_InitLibrary_d(1);
    }

    // The fixture's home brings the bounded event-loop wait of the tests.
    static bool waitUntil(const std::function<bool()>& done, int ms = 30000) { return waitFor(done, ms); }

    // The folder is set after construction, so the local list has to be built again. The path
    // keeps its closing slash. The caller owns the result and must drop it before TearDown resets
    // the steps.
    NoxExplorer* openExplorer()
    {
        auto* explorer = new NoxExplorer(steps.get());
        explorer->localFolder = local.path() + QLatin1Char('/');
        explorer->BuildLocalList();
        return explorer;
    }

    static QStringList names(QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    static QListWidgetItem* item(QListWidget* list, const QString& text)
    {
        const auto found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Double-clicks (or clicks) the named row of the unit list.
    static void enter(NoxExplorer& explorer, const QString& name)
    {
        QListWidgetItem* row = item(explorer.ui->listWidgetNoxFS, name);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_NE(row, nullptr) << name.toStdString();
        explorer.onNoxItemDoubleClicked(row);
    }
    static void pickNox(NoxExplorer& explorer, const QString& name)
    {
        QListWidgetItem* row = item(explorer.ui->listWidgetNoxFS, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        explorer.onNoxItemClicked(row);
    }
    static void pickLocal(NoxExplorer& explorer, const QString& name)
    {
        QListWidgetItem* row = item(explorer.ui->listWidgetLocalFS, name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        explorer.onLocalItemClicked(row);
    }

    // Waits for both signs of the end, since the flag and the thread need not change together.
    static bool transferEnded(NoxExplorer& explorer)
    {
        return waitUntil([&] { return !explorer.busy && !explorer.sendThread->isRunning(); }, 60000);
    }

    // The commands the unit received, as sent but without their closing "\r" (the transcript
    // escapes backslashes and control characters).
    QStringList commands()
    {
        QStringList texts;
        for (const std::string& c : sim.Commands()) {
            QString text;
            for (std::size_t i = 0; i < c.size(); ++i) {
                if (c[i] == '\\' && i + 1 < c.size()) {
                    const char next = c[++i];
                    text += next == 'r' ? QChar('\r') : next == 'n' ? QChar('\n') : QChar::fromLatin1(next);
                } else {
                    text += QChar::fromLatin1(c[i]);
                }
            }
            if (text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            texts << text;
        }
        return texts;
    }

    QStringList unitFiles()
    {
        QStringList files;
        // The first line is the reply to the command itself and the rest are read up to the
        // closing dot, so none is left over for the next control command. Cutting at the last
        // blank keeps blanks inside a name.
        for (std::string line = sim.Control("fslist"); line != "." && !line.empty(); line = sim.ReadControlLine())
            files << QString::fromStdString(line.substr(0, line.rfind(' ')));
        return files;
    }

    QString unitDigest(const QString& path) { return QString::fromStdString(sim.Control("fsdigest " + path.toStdString())); }

    bool serial = false; // the unit on the pty instead of TCP
    tessora::test::SimulatorProcess sim{"nox"};
    QTemporaryDir local;
    std::unique_ptr<WizardSteps> steps;
    bool connected = false;
    GZudiruvNoxFS* previousUnit = nullptr;
    QStringList prompts;
    QList<QMessageBox::StandardButton> answers;
    QStringList typedNames;
    QStringList inputLabels;
};
