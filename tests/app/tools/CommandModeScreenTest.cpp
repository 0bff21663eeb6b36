// The instrument command mode in the main window on a real X display, against the simulator over
// TCP: what reaches the instrument, what the transcript shows, the history keys, the X clipboard
// read back by xclip, a command file cancelled midway, the file dialog's own keys typed by
// xdotool, and a dropped link.
#include "../MainWindowOnSimulator.h"
#include "OpenToolsPage.h"
#include "../TestHome.h"

#include "foundation/Constants.h"
#include "foundation/PromptService.h"
#include "support/XClipboard.h"
#include "tools/CommandModeText.h"
#include "tools/ToolCommandMode.h"
#include "tools/ToolRegistry.h"
#include "tools/ToolsWizard.h"
#include "wizard/WizardSteps.h"

#include "ui_ToolCommandMode.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <algorithm>

namespace {

// Plays an operator at the command mode page: keys and mouse clicks go to the real widgets, and
// the effect is read back from the simulator's own record, the page's transcript and the prompts.
// SetUp connects a main window to a simulator, opens the tool and gives the command line the
// focus; the test bodies rely on that state. Network traffic arrives through the event loop, so
// the tests wait on conditions instead of reading results at once. The CommandModeText tests need
// neither window nor simulator and check the text conversion, the frame receiver and the history
// directly.
class CommandMode : public TestHome {
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // Prompts are recorded and answered with OK, so a test can wait for a closing message
        // without anyone clicking it away.
        PromptService::setAnswerer([this](const PromptService::Message& message) {
            prompts << message.text;
            return QMessageBox::Ok;
        });
        sim = std::make_unique<tessora::test::SimulatorProcess>("t50");
        // A failed ASSERT leaves SetUp at once and googletest skips the test body, but TearDown
        // still runs and may find window or sim empty.
        ASSERT_TRUE(sim->Started());
        window = mainWindowOnSimulator(*sim);
        ASSERT_TRUE(mainWindowConnected(*window));
        window->resize(1366, 740);
        window->show();
        window->activateWindow();
        tools = openToolsPage(*window);
        ASSERT_NE(tools, nullptr);
        tools->commandModeTool();
        tool = qobject_cast<ToolCommandMode*>(tools->openTool(ToolKind::CommandMode));
        ASSERT_NE(tool, nullptr);
        tools->stepStack()->finishSlide();
        // hasFocus() can only be true in an active window, so the activation is awaited before the
        // command line takes the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        line().setFocus();
        // Comes last because tests compare the simulator's whole command list with what they
        // typed; traffic from connecting must not count.
        sim->Control("clear");
    }
    void TearDown() override
    {
        // The window goes first, while its simulator is still there, and the answerers go last.
        // They capture the fixture and locals of the test body, so they must not stay installed
        // for the next test.
        window.reset();
        sim.reset();
        PromptService::setAnswerer({});
        PromptService::setFileAnswerer({});
    }

    QLineEdit& line() const { return *tool->form().commandLine; }
    QString transcript() const { return tool->form().commandListView->toPlainText(); }

    void typeCommand(const QString& text)
    {
        // The keys are delivered to the line edit directly, one event per character; Return then
        // submits the line.
        QTest::keyClicks(&line(), text);
        QTest::keyClick(&line(), Qt::Key_Return);
    }
    // The commands the simulator received, as its transcript writes them.
    bool simulatorReceived(const std::string& text)
    {
        // Entries are lists of words, with the kind in e[0] and the command in e[2]; the size test
        // guards that index. The text must match whole, with the carriage return written out as a
        // backslash and an r, so "H1\\r" is not found in "H10\\r".
        return sim->WaitForTranscript([&](const auto& entries) {
            return std::any_of(entries.begin(), entries.end(),
                               [&](const auto& e) { return e.size() > 2 && e[0] == "cmd" && e[2] == text; });
        });
    }
    std::vector<std::string> commandsStartingWith(const std::string& prefix)
    {
        // rfind with position 0 can only match at the start, which makes it a prefix test: "F03"
        // finds "F03\\r" but not "XF03\\r".
        std::vector<std::string> found;
        for (const std::string& c : sim->Commands())
            if (c.rfind(prefix, 0) == 0)
                found.push_back(c);
        return found;
    }

    static QProgressDialog* progressDialog()
    {
        // Looks at the top-level widgets themselves and then at their children. Hidden dialogs are
        // skipped, and null means that no progress is on screen.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(top); dialog && dialog->isVisible())
                return dialog;
            for (QProgressDialog* dialog : top->findChildren<QProgressDialog*>())
                if (dialog->isVisible())
                    return dialog;
        }
        return nullptr;
    }

    // Declared before the window, so the default order of destruction also ends the window before
    // its simulator.
    std::unique_ptr<tessora::test::SimulatorProcess> sim;
    std::unique_ptr<Tessora> window;
    // The fixture only observes the tools page and the tool and never deletes them.
    ToolsWizard* tools = nullptr;
    ToolCommandMode* tool = nullptr;
    QStringList prompts;
};

} // namespace

TEST(CommandModeText, LinesForTheInstrumentAndReceivedBytes)
{
    EXPECT_EQ(instrumentCommandLine("GV"), "GV\r");
    // Line breaks inside the text become blanks, blanks and breaks at the ends go, and exactly one
    // carriage return is added. A line break pasted into the text therefore cannot split it into
    // two commands.
    EXPECT_EQ(instrumentCommandLine(" A\nB\rC \r\n"), "A B C\r");
    // The length 7 is the count of bytes given. 0x0a, 0x09, 0xc8 and 0x7f turn into blanks, while
    // Z, the carriage return and the tilde pass unchanged.
    EXPECT_EQ(printableInstrumentText(QByteArray("\x0a\x09\xc8Z\x0d~\x7f", 7)), "   Z\r~ ");
}

TEST(CommandModeText, FramedRepliesShowTheirLinesOnly)
{
    // Frames as the instrument builds them: "V109=3" and "A<ETX>B" (the ETX escaped).
    const QByteArray first("\x02\x31\x31\x30\xa5\x01\x56\x31\x30\x39\x3d\x33\x03\x6c\x52\x04", 16);
    // The pair 1b 1e stands for an ETX inside the payload. It must not end the frame, and once
    // unescaped it is shown as a blank like other control bytes, hence "A B".
    const QByteArray second("\x02\x31\x31\x30\xa5\x01\x41\x1b\x1e\x42\x03\xe4\xb0\x04", 14);
    QByteArray corrupt = first;
    // Index 13 is the byte right after the closing 0x03. With it changed, the frame's text is
    // dropped and the answer is 0x15 (NAK) instead of 0x06 (ACK), yet the frame behind it is still
    // read.
    corrupt[13] = 0x6d;
    struct Case {
        // Each feed is one chunk as it might come from the socket. The 16 bytes of the first frame
        // cut into 3, 8 and 5 must give the same text and a single answer, as if they had come
        // whole.
        QList<QByteArray> feeds;
        QString shown;
        QByteArray answers;
    };
    const QList<Case> cases{
        {{first + second}, "V109=3\rA B\r", "\x06\x06"},
        {{first.left(3), first.mid(3, 8), first.mid(11)}, "V109=3\r", "\x06"},
        {{"x\r" + first + "OK\r"}, "x\rV109=3\rOK\r", "\x06"},
        {{corrupt + second}, "A B\r", "\x15\x06"},
        {{QByteArray("\x02Z\x09", 3)}, " Z ", ""}, // a lone STX is no frame
    };
    for (const Case& c : cases) {
        // The receiver keeps an unfinished frame between feeds, so each case needs a new one.
        InstrumentTextReceiver receiver;
        QString shown;
        QByteArray answers;
        for (const QByteArray& feed : c.feeds) {
            const auto out = receiver.feed(feed);
            shown += out.text;
            answers += out.answers;
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(answers, c.answers);
    }
}

TEST(CommandModeText, HistoryKeepsTheLastTen)
{
    CommandHistory history;
    // With nothing entered yet, up() gives a null string and not merely an empty one.
    EXPECT_TRUE(history.up().isNull());
    // Eleven entries, 0 to 10, go into a history of ten, so the 0 falls out and 1 is the oldest
    // left.
    for (int i = 0; i < 11; ++i)
        history.append(QString::number(i));
    EXPECT_EQ(history.entries().size(), 10);
    for (int i = 10; i >= 1; --i)
        EXPECT_EQ(history.up(), QString::number(i));
    EXPECT_EQ(history.up(), "1"); // stays on the oldest
    // One step down from 1 gives 2, which shows that the extra up() did not move the position past
    // the end.
    EXPECT_EQ(history.down(), "2");
}

TEST_F(CommandMode, ATypedCommandGoesOutAndIsShownInBold)
{
    typeCommand("GV");
    ASSERT_TRUE(simulatorReceived("GV\\r"));
    // The whole list is compared: the command goes out once and nothing else is recorded as a
    // command.
    EXPECT_EQ(sim->Commands(), std::vector<std::string>{"GV\\r"});
    // Bold may be set on the block or on its first piece of text, so both formats are looked at.
    bool bold = false;
    for (QTextBlock block = tool->form().commandListView->document()->begin(); block.isValid(); block = block.next())
        if (block.text() == "GV")
            bold = block.charFormat().font().bold() || block.begin().fragment().charFormat().font().bold();
    EXPECT_TRUE(bold);
    EXPECT_TRUE(line().text().isEmpty());

    // Bytes the instrument sends by itself: 10, 9 and 200 are blanks, 13 breaks the line.
    ASSERT_EQ(sim->Control("send 10 9 200 65 13 66"), "ok");
    // 65 and 66 are A and B, so the six bytes read as three blanks, an A, a new line and a B.
    ASSERT_TRUE(waitFor([&] { return transcript().contains("   A\nB"); }, 20000)) << transcript().toStdString();
    // Lets pending events, such as repaints, run before the picture is taken.
    QTest::qWait(0);
    const QString shot = QStringLiteral(TESSORA_BINARY_DIR "/tests/app/tools/command-mode.png");
    EXPECT_TRUE(window->grab().save(shot));
}

TEST_F(CommandMode, AFramedReplyShowsEachLineOnItsOwnWithoutFrameBytes)
{
    typeCommand("C7");
    ASSERT_TRUE(waitFor([&] { return transcript().contains("\nOK"); }, 20000)) << transcript().toStdString();
    const QString shown = transcript();
    // Four characters, the line break, C, 7 and the next line break, are skipped so that only the
    // reply is left.
    const QStringList lines = shown.mid(shown.indexOf("\nC7\n") + 4).split('\n', Qt::SkipEmptyParts);
    // Every frame is answered, so none comes again.
    EXPECT_TRUE(sim->WaitForTranscript([&](const auto& entries) {
        return std::count_if(entries.begin(), entries.end(), [](const auto& e) { return !e.empty() && e[0] == "ack"; })
            >= lines.size();
    }));
    // Control bytes are shown as blanks, so a frame byte left between two values would put a blank
    // into the line and break the match.
    const QRegularExpression replyLine("^(V\\d+=[^ ]*|OK)$");
    int parameters = 0;
    for (const QString& l : lines) {
        EXPECT_TRUE(replyLine.match(l.trimmed()).hasMatch()) << shown.toStdString();
        parameters += l.trimmed().startsWith('V') ? 1 : 0;
    }
    // Without a minimum, a reply of OK alone would pass the loop above.
    EXPECT_GE(parameters, 2) << shown.toStdString();
    // A frame sent again and shown twice would bring a second OK.
    EXPECT_EQ(shown.count("OK"), 1) << shown.toStdString();
}

TEST_F(CommandMode, UpAndDownWalkTheLastTenCommands)
{
    // H0 to H10 are eleven commands, so H0 drops out and H1 is the last one that Up can reach.
    for (int i = 0; i <= 10; ++i)
        typeCommand(QStringLiteral("H%1").arg(i));
    ASSERT_TRUE(simulatorReceived("H10\\r"));
    for (int i = 10; i >= 1; --i) {
        QTest::keyClick(&line(), Qt::Key_Up);
        EXPECT_EQ(line().text(), QStringLiteral("H%1").arg(i));
    }
    QTest::keyClick(&line(), Qt::Key_Up);
    EXPECT_EQ(line().text(), "H1");
    // Nine steps lead from H1 back to H10; one more, below, goes past the newest entry and leaves
    // an empty line.
    for (int i = 2; i <= 10; ++i)
        QTest::keyClick(&line(), Qt::Key_Down);
    EXPECT_EQ(line().text(), "H10");
    QTest::keyClick(&line(), Qt::Key_Down);
    EXPECT_EQ(line().text(), "");
}

TEST_F(CommandMode, KeysOnThePageGoToTheCommandLine)
{
    tool->form().buttonCopy->setFocus();
    // QTest hands both keys to the button itself, wherever the focus is, so the page has to pass
    // each of them on.
    QTest::keyClicks(tool->form().buttonCopy, "ab");
    EXPECT_EQ(line().text(), "ab");
    EXPECT_TRUE(line().hasFocus());
    // Control+C on the transcript stays the transcript's copy.
    tool->form().commandListView->setFocus();
    QTest::keyClick(tool->form().commandListView, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(line().text(), "ab");
}

TEST_F(CommandMode, CopyLeavesOutTheHeader)
{
    typeCommand("GV");
    ASSERT_TRUE(simulatorReceived("GV\\r"));
    QTest::mouseClick(tool->form().buttonCopy, Qt::LeftButton);
    const QString shown = transcript(); // before the event loop runs again and the poll adds to it
    // xclip is a separate X client and asks this process for the selection, so events must be
    // handled while it reads.
    const QString copied = tessora::test::clipboardThroughXclip();
    EXPECT_FALSE(copied.contains("Command mode")) << copied.toStdString();
    EXPECT_TRUE(copied.contains("GV")) << copied.toStdString();
    // Header plus copied text must give the whole transcript, so nothing but the header was left
    // out.
    EXPECT_EQ(shown.toStdString(), (tool->header() + copied).toStdString());
}

TEST_F(CommandMode, ACancelledCommandFileStopsAfterTheLineBeingSent)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("commands.txt");
    {
        // The inner block closes the file, which writes out its buffer before the tool reads it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Two digits keep the names apart: without the leading zero, F3 would also be the prefix
        // of F30 to F39.
        for (int i = 1; i <= 50; ++i)
            file.write(QStringLiteral("F%1\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1());
    }
    PromptService::setFileAnswerer([&](const PromptService::FileRequest& request) {
        EXPECT_EQ(request.caption, "Load commands file...");
        return path;
    });
    // Cancel as soon as the third line is in the transcript.
    bool leaveRefused = false;
    // The slot runs inside the change to the transcript, while the tool is still busy with that
    // line; no timer could hit this moment as reliably.
    QObject::connect(tool->form().commandListView->document(), &QTextDocument::contentsChanged, tool, [&] {
        if (!transcript().contains("\nF03"))
            return;
        if (QProgressDialog* progress = progressDialog(); progress && progress->isVisible()) {
            // Checked before cancel(), because the refusal to leave is expected only while the
            // file is being sent.
            leaveRefused = tools->isToolRunning() && !tools->cancelWizard() && !tools->leavePage(false);
            progress->cancel();
        }
    });
    QTest::mouseClick(tool->form().buttonSendFile, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return prompts.contains("Sending command file cancelled"); }, 30000))
        << prompts.join('|').toStdString();
    EXPECT_TRUE(leaveRefused);
    EXPECT_FALSE(tool->busy());
    // A line can stand in the transcript before the simulator has recorded it, so F03 gets time to
    // arrive before the counting.
    sim->WaitForTranscript([&](const auto&) { return commandsStartingWith("F03").size() == 1; });
    const auto sent = commandsStartingWith("F");
    EXPECT_GE(sent.size(), 3u);
    // F01 to F03 are out when the cancel comes; one more line is tolerated, the remaining ones of
    // the 50 are not.
    EXPECT_LE(sent.size(), 4u);
    EXPECT_EQ(sent.front(), "F01\\r");
}

TEST_F(CommandMode, ACommandFileSendsItsCommandsButNotItsComments)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("commands.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Mixes both kinds of line end and has a comment, ";GSN", that would be a command without
        // its semicolon.
        file.write("; set up the unit\r\nGV\r\n;GSN\nC7\n");
    }
    PromptService::setFileAnswerer([&](const PromptService::FileRequest&) { return path; });
    QTest::mouseClick(tool->form().buttonSendFile, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return prompts.contains("Finished sending command file"); }, 30000))
        << prompts.join('|').toStdString();
    ASSERT_TRUE(simulatorReceived("C7\\r"));
    // C7 is last in the file, so once it has arrived the list is complete and also proves the
    // order.
    EXPECT_EQ(sim->Commands(), (std::vector<std::string>{"GV\\r", "C7\\r"}));
    EXPECT_FALSE(transcript().contains(";")) << transcript().toStdString();
}

TEST_F(CommandMode, TheFileDialogKeepsItsKeys)
{
    // With no answerer set, the click opens the real file dialog.
    PromptService::setFileAnswerer({});
    QString typed;
    // The click below returns only after the dialog has closed, so the work on the dialog is
    // queued first and runs from the event loop meanwhile.
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        // Being visible is not enough: xdotool types into the window that has the keyboard focus
        // on the display.
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible() && d->isActiveWindow())
                    dialog = d;
            return dialog != nullptr;
        }, 20000));
        EXPECT_EQ(dialog->windowTitle(), "Load commands file...");
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        waitFor([&] { return name->hasFocus(); }, 5000);
        QProcess xdotool;
        // The spy exists before the start so that it cannot miss the signal, and its wait() keeps
        // the event loop running, which the dialog needs to take in the keys.
        QSignalSpy finished(&xdotool, &QProcess::finished);
        xdotool.start("xdotool", {"type", "--delay", "20", "zq7"});
        EXPECT_TRUE(finished.wait(30000));
        // xdotool may end before its last key events have been handled here.
        waitFor([&] { return name->text() == "zq7"; }, 10000);
        typed = name->text();
        dialog->reject();
    });
    QTest::mouseClick(tool->form().buttonSendFile, Qt::LeftButton);
    EXPECT_EQ(typed, "zq7");
    // The page forwards keys to its command line, but must not do so with those typed into the
    // dialog.
    EXPECT_EQ(line().text(), "");
    EXPECT_FALSE(tool->busy());
}

TEST_F(CommandMode, ADroppedLinkShowsFailed)
{
    sim->Inject("hangup");
    typeCommand("GV");
    ASSERT_TRUE(sim->WaitForTranscript([](const auto& entries) {
        return std::any_of(entries.begin(), entries.end(), [](const auto& e) { return !e.empty() && e[0] == "hangup"; });
    }));
    // The closed link shows at the latest once the poll has read its end.
    EXPECT_TRUE(waitFor([&] {
        // Looked at before typing, so no further command is sent once the failure shows; until
        // then each round sends GV again to make the tool use the dead link.
        if (transcript().contains("FAILED"))
            return true;
        typeCommand("GV");
        return transcript().contains("FAILED");
    }, 20000)) << transcript().toStdString();
}
