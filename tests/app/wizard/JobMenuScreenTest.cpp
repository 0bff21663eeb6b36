// A job's menu on a real X display (Xvfb), driven as a user does it: by the mouse and by the keyboard
// alone. The edit chosen from the menu runs dialogs; meanwhile the job's file changes (another
// instance of the program on the same data folder, a synchronisation with the handheld unit,
// another program) and the job list is read anew as the folders watcher does, which deletes the
// button and its menu. Run with freed memory poisoned (MALLOC_PERTURB_): an object still running
// when it is freed shows as a crash.
#include "../LibraryHome.h"
#include "EditJobByDialog.h"
#include "TestWizard.h"

#include "wizard/GEditJobDialog.h"
#include "wizard/GStepJobList.h"
#include "wizard/JobListWizard.h"

#include "chart/wizards/ChartJobEditing.h"

#include "foundation/CheckableButtonAccessible.h"
#include "foundation/PromptService.h"
#include "foundation/Utils.h"
#include "jobs/GJobsContainerWidget.h"
#include "jobs/GJobsMeasurementsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <memory>

namespace {

// One instance of the program's chart job list in a window of its own.
struct Instance {
    Instance(const QString& folder, int x)
        : window(std::make_unique<TestMainWindow>())
    {
        wizard = new JobListWizard(window.get(), QStringLiteral("Chart Measurement"), Utils::ChartKind, folder);
        window->stack->setCurrentWidget(wizard);
        wizard->enterPage();
        window->resize(660, 700);
        window->move(x, 0);
        window->show();
    }

    JobButton* button(const QString& name) const { return wizard->jobList()->jobsContainer()->buttons.value(name); }
    GJobsManager& manager() const { return wizard->jobsManager(); }
    Job* held(const QString& name) const { return manager().job(name); }

    // What the folders watcher does with a job folder written since its last look.
    void readFolderAnew() const
    {
        GJobsManager& jobs = manager();
        jobs.clear();
        jobs.loadFolder(QDir(jobs.folder));
    }

    std::unique_ptr<TestMainWindow> window;
    JobListWizard* wizard;
};

QMenu* shownMenu()
{
    const auto open = [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu && menu->isVisible() ? menu : nullptr;
    };
    waitFor([&] { return open() != nullptr; }, 10000);
    QMenu* menu = open();
    if (menu) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(menu));
    }
    return menu;
}

QAction* actionNamed(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    ADD_FAILURE() << "no item " << text.toStdString();
    return nullptr;
}

// A right click on the job, then a click on the item.
void chooseByMouse(JobButton* button, const QString& item)
{
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::RightButton, Qt::NoModifier, button->rect().center());
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr) << "the job's menu opens";
    QAction* action = actionNamed(menu, item);
    ASSERT_NE(action, nullptr);
    const QPoint at = menu->actionGeometry(action).center();
    QTest::mouseMove(menu, at);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, at);
}

// The open menu's item reached with the arrow keys and taken with Return.
void chooseByKeys(const QString& item)
{
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr) << "the job's menu opens";
    for (int i = 0; i <= menu->actions().size() && !(menu->activeAction() && menu->activeAction()->text() == item); ++i)
        QTest::keyClick(menu, Qt::Key_Down);
    ASSERT_NE(menu->activeAction(), nullptr);
    ASSERT_EQ(menu->activeAction()->text(), item);
    QTest::keyClick(menu, Qt::Key_Return);
}

// A property of the job a file holds, as the program reads it.
QString valueIn(const QString& file, const QString& property)
{
    Job job(QFileInfo(file).absolutePath());
    if (!job.load(file))
        return QStringLiteral("<unreadable>");
    QString value;
    job.getValue(property, value);
    return value;
}

QString noteIn(const QString& file)
{
    return valueIn(file, QStringLiteral("Note"));
}

bool wellFormed(const QString& file)
{
    return QProcess::execute(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}) == 0;
}

// Real keys from the X server (xdotool), delivered to the window with the input focus: a key's press
// and its release arrive as events of their own, as a person's do.
void xdotool(const QStringList& args)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(tool.waitForFinished(120000)) << args.join(' ').toStdString();
    ASSERT_EQ(tool.exitCode(), 0) << args.join(' ').toStdString();
}

// The open menu's item reached with real arrow keys.
void reachItemByKeys(const QString& item)
{
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr) << "the job's menu opens";
    const auto active = [menu] { return menu->activeAction() ? menu->activeAction()->text() : QString(); };
    for (int i = 0; i <= menu->actions().size() && active() != item; ++i) {
        const QString before = active();
        xdotool({QStringLiteral("key"), QStringLiteral("Down")});
        ASSERT_TRUE(waitFor([&] { return active() != before; }, 20000)) << "the arrow key moves in the menu";
    }
    ASSERT_EQ(active(), item);
}

// The Return keys the X server sent, as they reach the program's windows (each once, before any
// widget has it): the key is up again when its releases have caught up with its presses.
class ReturnKeys : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!receiver->isWindowType() || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return)
            return false;
        ++(event->type() == QEvent::KeyPress ? presses : releases);
        return false;
    }
    bool up() const { return presses == releases; }
    int presses = 0;
    int releases = 0;
};

class JobMenuScreenTest : public LibraryHome {
protected:
    void SetUp() override
    {
        LibraryHome::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "runs on an X display";
        // As the program does at start, before any button is made.
        CheckableButtonAccessible::install();
        registerChartJobEditing();
        JobButton::setJobEditor(editJobInDialog);
        // Each edit dialog is handled by the next user in line, in the order the dialogs open.
        PromptService::setDialogAnswerer([this](QDialog& shown) {
            auto* dialog = dynamic_cast<GEditJobDialog*>(&shown);
            EXPECT_NE(dialog, nullptr);
            if (!dialog || users.empty()) {
                ADD_FAILURE() << "an edit dialog nobody expected";
                return int(QDialog::Rejected);
            }
            auto user = std::move(users.front());
            users.pop_front();
            user(*dialog);
            return shown.result();
        });
        // The chart pages ask to go on without a reference file; the questions about the job and
        // the delete question are counted and answered Yes.
        PromptService::setAnswerer([this](const PromptService::Message& m) {
            if (m.text.startsWith(QLatin1String("The job \"")) || m.text.startsWith(QLatin1String("Delete job")))
                asked << m.text;
            return m.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
    }

    void TearDown() override
    {
        PromptService::setAnswerer({});
        PromptService::setDialogAnswerer({});
        JobButton::setJobEditor({});
        GEditJobDialog::registerKind(Utils::ChartKind, {});
    }

    QString makeFolder(const QString& relative)
    {
        const QString path = root.path() + '/' + relative;
        QDir().mkpath(path);
        return path;
    }

    static void saveJob(const QString& folder, const QString& name, const QString& note)
    {
        Job job(folder);
        job.name = name;
        job.kind = Utils::ChartKind;
        job.createDefaultTarget();
        shapeSmallStrip(*job.target);
        job.setValue(QStringLiteral("Note"), note);
        ASSERT_TRUE(job.save());
    }

    // The user of the next dialog writes the note and presses OK; `meanwhile` runs first, while
    // the dialog is open.
    void queueEdit(const QString& note, bool& done, std::function<void()> meanwhile = {})
    {
        users.push_back([note, &done, meanwhile](GEditJobDialog& dialog) {
            if (meanwhile)
                meanwhile();
            dialog.hostingWizard()->job->setValue(QStringLiteral("Note"), note);
            dialog.accept();
            done = true;
        });
    }

    QTemporaryDir root;
    std::deque<std::function<void(GEditJobDialog&)>> users;
    QStringList asked;
};

} // namespace

// Two instances of the program on one data folder have the same job's edit open; A saves (and then
// deletes or renames the job), B's list is read anew under B's open dialog, then B saves. Or B's
// job file is rewritten by a synchronisation with the unit, or replaced by another program. Each
// round, B's answer is saved whole and B's menu survives.
TEST_F(JobMenuScreenTest, TheEditChosenFromTheMenuSurvivesTheListReadAnewUnderItsDialog)
{
    enum Change { AnotherInstanceSaves, AnotherInstanceSavesAndDeletes, AnotherInstanceSavesAndRenames, UnitSync, AnotherProgram };
    const struct {
        const char* what;
        Change change;
        const char* asked; // the start of B's question
    } cases[] = {
        {"instance A saves", AnotherInstanceSaves, "The job \"J\" was changed elsewhere"},
        {"instance A saves and deletes", AnotherInstanceSavesAndDeletes, "The job \"J\" was deleted elsewhere"},
        {"instance A saves and renames", AnotherInstanceSavesAndRenames, "The job \"J\" was deleted elsewhere"},
        {"a synchronisation writes the unit's copy", UnitSync, "The job \"J\" was changed elsewhere"},
        {"another program replaces the file", AnotherProgram, "The job \"J\" was changed elsewhere"},
    };
    const int rounds = 10;
    int folderNumber = 0;
    for (const auto& c : cases) {
        for (int round = 1; round <= rounds; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            const QString folder = makeFolder(QStringLiteral("Data%1/Chart/Template").arg(++folderNumber));
            const QString file = folder + QStringLiteral("/J.xml");
            const QString renamedFile = folder + QStringLiteral("/J2.xml");
            saveJob(folder, QStringLiteral("J"), QStringLiteral("start"));
            Instance a(folder, 0);
            Instance b(folder, 680);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(a.window.get()));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(b.window.get()));
            asked.clear();
            const QPointer<JobButton> bButton(b.button(QStringLiteral("J")));

            bool aSaved = false, bSaved = false;
            queueEdit(QStringLiteral("B"), bSaved, [&] {
                if (c.change == UnitSync) {
                    saveJob(folder, QStringLiteral("J"), QStringLiteral("unit"));
                    b.manager().takeUnitCopy(QStringLiteral("J.xml"));
                } else if (c.change == AnotherProgram) {
                    saveJob(root.path(), QStringLiteral("Theirs"), QStringLiteral("theirs"));
                    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {root.path() + QStringLiteral("/Theirs.xml"), file}), 0);
                } else {
                    queueEdit(QStringLiteral("A"), aSaved);
                    chooseByMouse(a.button(QStringLiteral("J")), QStringLiteral("Edit job"));
                    ASSERT_TRUE(waitFor([&] { return aSaved; }, 20000)) << "A's edit";
                    ASSERT_EQ(noteIn(file), QStringLiteral("A"));
                    if (c.change == AnotherInstanceSavesAndDeletes) {
                        chooseByMouse(a.button(QStringLiteral("J")), QStringLiteral("Delete job"));
                        ASSERT_TRUE(waitFor([&] { return !QFile::exists(file); }, 20000)) << "A's delete";
                    } else if (c.change == AnotherInstanceSavesAndRenames) {
                        JobButton* aButton = a.button(QStringLiteral("J"));
                        chooseByMouse(aButton, QStringLiteral("Rename job"));
                        ASSERT_TRUE(waitFor([&] { return aButton->nameText()->renaming(); }, 20000)) << "A's rename";
                        QTest::keyClicks(aButton->nameText()->editor(), QStringLiteral("J2"));
                        QTest::keyClick(aButton->nameText()->editor(), Qt::Key_Return);
                        ASSERT_TRUE(waitFor([&] { return QFile::exists(renamedFile); }, 20000));
                    }
                }
                b.readFolderAnew();
                EXPECT_TRUE(bButton.isNull()) << "B's button went with the reload";
            });
            chooseByMouse(b.button(QStringLiteral("J")), QStringLiteral("Edit job"));
            ASSERT_TRUE(waitFor([&] { return bSaved; }, 60000)) << "B's edit";
            // Whatever the menu still had to do after the click is done.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();

            ASSERT_EQ(asked.size(), c.change == AnotherInstanceSavesAndDeletes ? 2 : 1) << asked.join('\n').toStdString();
            EXPECT_TRUE(asked.last().startsWith(QLatin1String(c.asked))) << asked.last().toStdString();
            EXPECT_TRUE(wellFormed(file));
            EXPECT_EQ(noteIn(file), QStringLiteral("B"));
            if (c.change == AnotherInstanceSavesAndRenames) {
                EXPECT_TRUE(wellFormed(renamedFile));
                EXPECT_EQ(noteIn(renamedFile), QStringLiteral("A"));
            }
            ASSERT_NE(b.held(QStringLiteral("J")), nullptr) << "B's list shows the job";
            a.readFolderAnew();
            ASSERT_NE(a.held(QStringLiteral("J")), nullptr);
            QString listed;
            a.held(QStringLiteral("J"))->getValue(QStringLiteral("Note"), listed);
            EXPECT_EQ(listed, QStringLiteral("B")) << "A's list, read anew, shows B's save";
            EXPECT_TRUE(users.empty());
            users.clear();
        }
    }
}

// Without a mouse: Tab goes from job to job, the menu key or Shift+F10 on the focused job opens its
// menu, and the arrow keys and Return take "Edit job"; a screen reader opens the same menu by the
// button's "ShowMenu" action and reads its items.
TEST_F(JobMenuScreenTest, AKeyboardUserReachesEveryJobAndItsMenu)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    for (const char* name : {"Alpha", "Beta", "Gamma"})
        saveJob(folder, QString::fromLatin1(name), QStringLiteral("start"));
    Instance list(folder, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window.get()));
    list.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.window.get()));

    // Tab from the New Job button reaches each job in turn.
    GJobsContainerWidget* grid = list.wizard->jobList()->jobsContainer();
    grid->newJobButtonWidget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return grid->newJobButtonWidget()->hasFocus(); }, 10000));
    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* focused = qobject_cast<JobButton*>(QApplication::focusWidget());
        reached << (focused && focused->job() ? focused->job()->name : QStringLiteral("<not a job>"));
    }
    EXPECT_EQ(reached.join(','), QStringLiteral("Alpha,Beta,Gamma")) << "Tab reaches the jobs";

    const struct {
        const char* job;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } openings[] = {{"Beta", Qt::Key_Menu, Qt::NoModifier}, {"Gamma", Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& o : openings) {
        SCOPED_TRACE(o.job);
        JobButton* button = list.button(QString::fromLatin1(o.job));
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return button->hasFocus(); }, 10000));
        bool saved = false;
        queueEdit(QStringLiteral("typed"), saved);
        QTest::keyClick(button, o.key, o.modifiers);
        if (o.key == Qt::Key_Menu) {
            ASSERT_NE(shownMenu(), nullptr);
            const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 700, 740);
            EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/job-menu-by-keyboard.png")));
        }
        chooseByKeys(QStringLiteral("Edit job"));
        ASSERT_TRUE(waitFor([&] { return saved; }, 20000)) << "the edit dialog came and was taken";
        EXPECT_EQ(noteIn(folder + '/' + QString::fromLatin1(o.job) + QStringLiteral(".xml")), QStringLiteral("typed"));
    }

    // A screen reader: the job offers its menu as an action, with its keys, and the menu opens.
    JobButton* alpha = list.button(QStringLiteral("Alpha"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(alpha);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    const QString showMenu = QAccessibleActionInterface::showMenuAction();
    EXPECT_TRUE(face->actionInterface()->actionNames().contains(showMenu)) << face->actionInterface()->actionNames().join(',').toStdString();
    EXPECT_EQ(face->actionInterface()->keyBindingsForAction(showMenu), QStringList({"Menu", "Shift+F10"}));
    face->actionInterface()->doAction(showMenu);
    QMenu* menu = shownMenu();
    ASSERT_NE(menu, nullptr);
    QAccessibleInterface* menuFace = QAccessible::queryAccessibleInterface(menu);
    QStringList items;
    for (int i = 0; menuFace && i < menuFace->childCount(); ++i)
        items << menuFace->child(i)->text(QAccessible::Name);
    EXPECT_EQ(items, QStringList({"Delete job", "Rename job", "Edit job", "Duplicate job", "Copy QR code text to clipboard"}));
    menu->close();

    // The New Job button has no menu to offer.
    QAccessibleInterface* newJob = QAccessible::queryAccessibleInterface(grid->newJobButtonWidget());
    ASSERT_NE(newJob, nullptr);
    EXPECT_FALSE(newJob->actionInterface()->actionNames().contains(showMenu));
}

// Without a mouse, by keys from the X server: Tab to the job, the menu key, the arrow keys to Rename
// or Duplicate, Return. The name box opens while Return is still down, and its release (which the
// menu took the press of) leaves the box open; so does Return held on past the keyboard's repeat
// delay, which the server repeats into the box as releases and presses. The typed name and a
// Return of its own rename the job.
TEST_F(JobMenuScreenTest, ANameBoxOpenedByKeysStaysUntilTheUserEndsIt)
{
    // A second of the server's repeats at its default rate (25 a second, after 660 ms).
    const int heldRepeats = 25;
    const struct {
        const char* item;
        const char* boxOf; // the job whose name box opens
        const char* typed;
        QStringList files; // the folder's files at the end
        bool held;         // Return held on past the repeat delay
    } cases[] = {
        {"Rename job", "J", "Renamed", {"Renamed.xml"}, false},
        {"Duplicate job", "J - Copy", "Twin", {"J.xml", "Twin.xml"}, false},
        {"Rename job", "J", "HeldRename", {"HeldRename.xml"}, true},
        {"Duplicate job", "J - Copy", "HeldTwin", {"HeldTwin.xml", "J.xml"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.held ? ", Return held" : ""));
        const QString folder = makeFolder(QStringLiteral("%1/Chart/Template").arg(QString::fromLatin1(c.typed)));
        saveJob(folder, QStringLiteral("J"), QStringLiteral("start"));
        Instance list(folder, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window.get()));
        list.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list.window.get()));
        GJobsContainerWidget* grid = list.wizard->jobList()->jobsContainer();
        ReturnKeys returns;
        qApp->installEventFilter(&returns);
        const QString typed = QString::fromLatin1(c.typed);

        grid->newJobButtonWidget()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return grid->newJobButtonWidget()->hasFocus(); }, 20000));
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        ASSERT_TRUE(waitFor([&] {
            auto* focused = qobject_cast<JobButton*>(QApplication::focusWidget());
            return focused && focused->job() && focused->job()->name == QStringLiteral("J");
        }, 20000)) << "Tab reaches the job";
        xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
        reachItemByKeys(QString::fromLatin1(c.item));

        returns.presses = returns.releases = 0;
        xdotool({QStringLiteral("keydown"), QStringLiteral("Return")});
        QPointer<JobButton> boxed;
        ASSERT_TRUE(waitFor([&] {
            boxed = list.button(QString::fromLatin1(c.boxOf));
            return boxed && boxed->nameText()->renaming() && boxed->nameText()->editor()->hasFocus();
        }, 20000)) << "the name box opens on the press";
        if (c.held) {
            ASSERT_TRUE(waitFor([&] { return returns.presses > heldRepeats || !boxed; }, 60000))
                << "the server repeats the held Return";
            ASSERT_TRUE(boxed && boxed->nameText()->renaming()) << "the box stays open while Return is held";
        }
        xdotool({QStringLiteral("keyup"), QStringLiteral("Return")});
        ASSERT_TRUE(waitFor([&] { return returns.up() && returns.presses > 0; }, 20000)) << "the release arrives";
        QCoreApplication::processEvents();
        ASSERT_TRUE(boxed && boxed->nameText()->renaming()) << "the box stays open after the release";

        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed});
        ASSERT_TRUE(waitFor([&] { return boxed && boxed->nameText()->editor()->toPlainText() == typed; }, 20000))
            << "the name is typed into the box";
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 700, 740);
        EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/job-name-box-by-keyboard-%1.png").arg(typed)));
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QString file = folder + '/' + typed + QStringLiteral(".xml");
        ASSERT_TRUE(waitFor([&] { return QFile::exists(file); }, 20000)) << "Return renames the job";
        EXPECT_TRUE(waitFor([&] { return boxed && !boxed->nameText()->renaming(); }, 20000));
        EXPECT_EQ(valueIn(file, QStringLiteral("JobName")), typed);
        EXPECT_EQ(noteIn(file), QStringLiteral("start"));
        EXPECT_NE(list.held(typed), nullptr);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), c.files);
        qApp->removeEventFilter(&returns);
    }
}

// The job folder read anew while the user is at a job, as the folders watcher does after an outside
// change (here another program adds a job): the focused job keeps the focus and its place in the
// Tab order, and an open name box stays open with what was typed, whether the reading comes before
// the first key or between two; the name typed on lands.
TEST_F(JobMenuScreenTest, TheFolderReadAnewKeepsTheFocusedJobAndItsOpenNameBox)
{
    const QString folder = makeFolder(QStringLiteral("Chart/Template"));
    for (const char* name : {"Alpha", "J", "Zed"})
        saveJob(folder, QString::fromLatin1(name), QStringLiteral("start"));
    Instance list(folder, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window.get()));
    list.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(list.window.get()));
    const auto focusedJob = [] {
        auto* focused = qobject_cast<JobButton*>(QApplication::focusWidget());
        return focused && focused->job() ? focused->job()->name : QStringLiteral("<not a job>");
    };
    // Another program's job comes in; the watcher reads the folder again.
    int outside = 0;
    const auto outsideChange = [&] {
        saveJob(folder, QStringLiteral("Outside%1").arg(++outside), QStringLiteral("theirs"));
        list.readFolderAnew();
    };

    JobButton* j = list.button(QStringLiteral("J"));
    j->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return focusedJob() == QStringLiteral("J"); }, 20000));
    outsideChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(focusedJob().toStdString(), "J") << "the focus stays with the job";
    auto* focused = qobject_cast<JobButton*>(QApplication::focusWidget());
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->job(), list.held(QStringLiteral("J"))) << "the button shows the job read anew";
    xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
    EXPECT_TRUE(waitFor([&] { return focusedJob() == QStringLiteral("Outside1"); }, 20000))
        << "Tab goes on in the list's order, not " << focusedJob().toStdString();
    xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab")});
    ASSERT_TRUE(waitFor([&] { return focusedJob() == QStringLiteral("J"); }, 20000));

    // The name box, opened by the keys, with the reading before the first key and between two.
    xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
    reachItemByKeys(QStringLiteral("Rename job"));
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const auto box = [&]() -> QPlainTextEdit* {
        JobButton* button = list.button(QStringLiteral("J"));
        return button && button->nameText()->renaming() ? button->nameText()->editor() : nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return box() && box()->hasFocus(); }, 20000)) << "the name box opens";
    outsideChange();
    QCoreApplication::processEvents();
    ASSERT_NE(box(), nullptr) << "the box stays open";
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("J"));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Half")});
    ASSERT_TRUE(waitFor([&] { return box() && box()->toPlainText() == QStringLiteral("Half"); }, 20000))
        << "the typed name replaces the chosen one";
    outsideChange();
    QCoreApplication::processEvents();
    ASSERT_NE(box(), nullptr) << "the box stays open";
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(box()->toPlainText(), QStringLiteral("Half")) << "what was typed stays";
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 700, 740);
    EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/job-name-box-after-reload.png")));
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), QStringLiteral("Way")});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    const QString file = folder + QStringLiteral("/HalfWay.xml");
    ASSERT_TRUE(waitFor([&] { return QFile::exists(file); }, 20000)) << "Return renames the job";
    EXPECT_EQ(valueIn(file, QStringLiteral("JobName")), QStringLiteral("HalfWay"));
    EXPECT_EQ(noteIn(file), QStringLiteral("start"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/J.xml")));
    EXPECT_TRUE(waitFor([&] { return focusedJob() == QStringLiteral("HalfWay"); }, 20000)) << focusedJob().toStdString();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList({"Alpha.xml", "HalfWay.xml", "Outside1.xml", "Outside2.xml", "Outside3.xml", "Zed.xml"}));
}

// Rename by keys from the X server; while the name box is open another program rewrites the job's
// file (another patch count, an element and a note of its own; or, for an old text job, another
// patch count; or a file cut short). Return moves the file as that program left it, under the typed
// name, and the list shows it so; a file cut short keeps its bytes.
TEST_F(JobMenuScreenTest, AnInlineRenameKeepsWhatAnotherProgramWroteWhileTheBoxWasOpen)
{
    const struct {
        const char* form;
        const char* file; // the job's file before the rename
        const char* typed;
        bool garbled; // the other program leaves a file cut short
    } cases[] = {{"a job file", "J.xml", "Moved", false},
                 {"an old text job", "J.txt", "MovedText", false},
                 {"a job file cut short", "J.xml", "MovedCut", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const QString typed = QString::fromLatin1(c.typed);
        const QString folder = makeFolder(typed + QStringLiteral("/Chart/Template"));
        const QString file = folder + '/' + QString::fromLatin1(c.file);
        const bool text = file.endsWith(QLatin1String(".txt"));
        if (text)
            ASSERT_TRUE(QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/jobs/chart_v3.txt"), file));
        else
            saveJob(folder, QStringLiteral("J"), QStringLiteral("start"));
        // The other program's bytes, made beside the folder before the box opens.
        const QString theirs = root.path() + '/' + typed + QStringLiteral("-theirs");
        {
            QFile source(file);
            ASSERT_TRUE(source.open(QIODevice::ReadOnly));
            QByteArray bytes = source.readAll();
            // Half the columns: 6 a row instead of 12.
            const QByteArray count = text ? "Number_of_Patches=36" : "Number_of_Patches=24";
            ASSERT_TRUE(bytes.contains("Patches_X=12") && bytes.contains(count)) << bytes.toStdString();
            bytes.replace("Patches_X=12", "Patches_X=6");
            bytes.replace(count, text ? "Number_of_Patches=18" : "Number_of_Patches=12");
            bytes.replace("<Note>start</Note>", "<Note>theirs</Note><TheirMark>kept</TheirMark>");
            if (c.garbled)
                bytes.truncate(bytes.indexOf("<TheirMark>"));
            QFile out(theirs);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write(bytes), bytes.size());
        }

        Instance list(folder, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.window.get()));
        list.window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(list.window.get()));
        JobButton* button = list.button(QStringLiteral("J"));
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return button->hasFocus(); }, 20000));
        xdotool({QStringLiteral("key"), QStringLiteral("Menu")});
        reachItemByKeys(QStringLiteral("Rename job"));
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QPointer<JobButton> boxed(button);
        ASSERT_TRUE(waitFor([&] { return boxed && boxed->nameText()->renaming() && boxed->nameText()->editor()->hasFocus(); }, 20000))
            << "the name box opens";
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), typed});
        ASSERT_TRUE(waitFor([&] { return boxed && boxed->nameText()->editor()->toPlainText() == typed; }, 20000));

        // In place, as cp writes over a file that is there.
        ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {theirs, file}), 0);
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 700, 740);
        EXPECT_TRUE(shot.save(QStringLiteral(TESSORA_BINARY_DIR "/tests/app/wizard/job-renamed-over-an-outside-change-%1.png").arg(typed)));
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        const QString renamed = folder + '/' + typed + QStringLiteral(".xml");
        ASSERT_TRUE(waitFor([&] { return QFile::exists(renamed) && boxed && !boxed->nameText()->renaming(); }, 20000))
            << "Return renames the job";

        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{typed + QStringLiteral(".xml")});
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        if (c.garbled) {
            QFile left(renamed);
            ASSERT_TRUE(left.open(QIODevice::ReadOnly));
            QFile cut(theirs);
            ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
            EXPECT_EQ(left.readAll(), cut.readAll()) << "the file is renamed as the other program left it";
            continue;
        }
        EXPECT_TRUE(wellFormed(renamed));
        EXPECT_EQ(valueIn(renamed, QStringLiteral("JobName")).toStdString(), typed.toStdString());
        Job onDisk(folder);
        ASSERT_TRUE(onDisk.load(renamed));
        ASSERT_NE(onDisk.target, nullptr);
        EXPECT_EQ(onDisk.target->Patches_X, 6) << "the other program's patch count";
        if (!text) {
            EXPECT_EQ(noteIn(renamed).toStdString(), "theirs");
            EXPECT_EQ(valueIn(renamed, QStringLiteral("TheirMark")).toStdString(), "kept");
        }
        const Job* held = list.held(typed);
        ASSERT_NE(held, nullptr);
        ASSERT_NE(held->target, nullptr);
        EXPECT_EQ(held->target->Patches_X, 6) << "the list shows the job as its file holds it";
        EXPECT_EQ(held->hash, fileMd5Hex(renamed));
    }
}
