// Job buttons: pictures and marks, the context menu's enabling, inline renaming through the prompt
// service, QR texts and the requests posted to the owning page.
#include "JobsTestHome.h"
#include "support/AccessibleMenu.h"

#include "foundation/GEvent.h"
#include "foundation/PromptService.h"
#include "jobs/GJobsManager.h"
#include "jobs/Job.h"
#include "jobs/JobButton.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// A page that records what the buttons ask of it: the requests posted to it, the edits and renames
// they tell, and the answers of the job editor.
class RecordingOwner : public QObject {
public:
    // Hears a button as the job grid does and gives it the page's jobs manager.
    JobButton* hear(JobButton* button)
    {
        // The manager is read at this moment, so a test sets the owner's manager before it calls
        // hear(), or passes a later one to the button itself.
        button->setJobsManager(manager);
        QObject::connect(button, &JobButton::edited, this, [this](Job* job) { changed.append(job); });
        QObject::connect(button, &JobButton::renamed, this, [this] { ++recounts; });
        return button;
    }
    // Takes the place of the editor dialog: the optional edit changes the copy as a user would,
    // and the answer tells whether the dialog was accepted.
    bool editJob(Job* copy)
    {
        if (edit)
            edit(copy);
        return accept;
    }
    bool event(QEvent* e) override
    {
        // Requests are noted as subtype and data pointer and go no further; other events take the
        // usual way through QObject. The pointer is kept for comparison and is not owned.
        if (GEvent::isGEvent(e)) {
            auto* g = static_cast<GEvent*>(e);
            posted.append({g->subType, g->data});
            return true;
        }
        return QObject::event(e);
    }

    GJobsManager* manager = nullptr;
    QList<Job*> changed;
    int recounts = 0;
    std::function<void(Job*)> edit;
    bool accept = true;
    QList<QPair<int, void*>> posted;
};

// Joins a temporary job folder, a recording owner and the hooks through which buttons open the
// editor, ask the user and query the instrument. The hooks are static and hold references to the
// fixture or to a test's local variables, so they are set for one test and cleared after it.
class JobButtonTest : public JobsTestHome {
protected:
    void SetUp() override
    {
        JobsTestHome::SetUp();
        JobButton::setJobEditor([this](Job* copy, GJobsManager*) { return owner.editJob(copy); });
    }
    void TearDown() override
    {
        // Cleared before the fixture goes, because the lambda set in SetUp() holds its address and
        // a later test would call into a dead object.
        JobButton::setJobEditor({});
        PromptService::setAnswerer({});
        JobButton::setInstrumentTests({});
        JobsTestHome::TearDown();
    }

    // The caller owns the job, but its file stays in the folder when the job is freed, and some
    // tests use just that.
    std::unique_ptr<Job> savedJob(const QString& name, int kind = 3)
    {
        auto job = std::make_unique<Job>(dir.path());
        job->kind = kind;
        job->name = name;
        job->createDefaultTarget();
        EXPECT_TRUE(job->save());
        return job;
    }

    QPixmap previewOf(JobButton* button)
    {
        return button->picture();
    }

    // Types a name into the box of a running rename and leaves the box, as a user does.
    void renameInline(JobButton* button, const QString& typed)
    {
        button->RenameJob();
        button->nameText()->editor()->setPlainText(typed);
        // Losing the focus is what ends a rename. The event is sent straight to the editor, so the
        // button need not be shown or have the real focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(button->nameText()->editor(), &out);
    }

    QTemporaryDir dir;
    RecordingOwner owner;
};

} // namespace

TEST_F(JobButtonTest, MissingPreviewsFallBackToTheDefaultOfTheKindAndPortraitsAreTurned)
{
    struct Case {
        int kind;
        const char* picture;
    };
    // The preview file does not exist, so the picture must come from the kind: 2, 4 and 3 each
    // have a default of their own.
    for (const Case& c : {Case{2, ":/General/Images/SpotPreviewImage.png"}, Case{4, ":/General/Images/VLTDefault.png"},
                          Case{3, ":/General/Images/DefaultPreviewImage.bmp"}}) {
        Job job(dir.path());
        job.kind = c.kind;
        std::unique_ptr<JobButton> button(owner.hear(createJobButton("J", "tip", dir.filePath("missing.png"), &job, &owner)));
        // The expected picture is scaled by the same steps, fitting 120 by 120 with its
        // proportions kept, so that the images can be compared pixel for pixel.
        const QImage expected = QPixmap(c.picture).scaled(120, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
        EXPECT_EQ(previewOf(button.get()).toImage(), expected) << c.kind;
        EXPECT_EQ(button->size(), QSize(160, 120));
        EXPECT_EQ(button->toolTip(), QStringLiteral("tip"));
    }

    QImage portrait(40, 80, QImage::Format_RGB32);
    portrait.fill(Qt::red);
    ASSERT_TRUE(portrait.save(dir.filePath("portrait.png")));
    Job job(dir.path());
    std::unique_ptr<JobButton> button(owner.hear(createJobButton("J", "", dir.filePath("portrait.png"), &job, &owner)));
    // The 40 by 80 portrait is turned to 80 by 40 and then widened to 120, which gives a height of
    // 60.
    EXPECT_EQ(previewOf(button.get()).size(), QSize(120, 60));
}

TEST_F(JobButtonTest, SyncMarksFollowTheJob)
{
    Job job(dir.path());
    // The job's state is set before the button is created, so the first marks come from the state
    // and not from a signal.
    job.onUnit = true;
    job.identicalToUnit = false;
    std::unique_ptr<JobButton> button(owner.hear(createJobButton("J", "", "", &job, &owner)));
    EXPECT_FALSE(button->markShown(JobButton::Mark::Synced));
    EXPECT_TRUE(button->markShown(JobButton::Mark::NotSynced));

    job.identicalToUnit = true;
    // The fields are plain data; the button learns of a change through the signal, so the fields
    // have to be set first.
    emit job.jobSyncStateChanged();
    EXPECT_TRUE(button->markShown(JobButton::Mark::Synced));
    EXPECT_FALSE(button->markShown(JobButton::Mark::NotSynced));

    // The job still counts as identical here, but away from the unit neither mark is shown.
    job.onUnit = false;
    emit job.jobSyncStateChanged();
    EXPECT_FALSE(button->markShown(JobButton::Mark::Synced));
    EXPECT_FALSE(button->markShown(JobButton::Mark::NotSynced));

    // The one-click mark needs a pvq unit and a command list.
    JobButton::setInstrumentTests({[] { return false; }, [] { return true; }});
    // The instrument tests belong to the class and not to this button, so it is told to look
    // again. The command list is still empty, which alone keeps the mark hidden.
    button->refreshAppearance();
    EXPECT_FALSE(button->markShown(JobButton::Mark::OneClick));
    job.commandList = {QStringLiteral("MEASURE")};
    emit job.jobPropertiesChanged();
    EXPECT_TRUE(button->markShown(JobButton::Mark::OneClick));
}

TEST_F(JobButtonTest, TheNewJobButtonShowsNoMarkAndItsPictureInsideIt)
{
    // Both tests answer yes, the case in which a job's button could show most, so a mark that
    // ignored the absent job would appear here.
    JobButton::setInstrumentTests({[] { return true; }, [] { return true; }});
    std::unique_ptr<JobButton> button(
        createJobButton("New Job", "Create a new job", ":/Actions/Images/new_job.png", nullptr, nullptr));
    // A connected unit that runs one-click jobs marks job buttons; the New Job button has no job to mark.
    button->refreshAppearance();
    button->show();
    // Asks for visibility relative to the button and looks at direct children only, so parts
    // inside the name widget do not count.
    for (const QWidget* child : button->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(button.get()))
            EXPECT_TRUE(child->objectName() == QStringLiteral("jobPreview") || child == button->nameText())
                << "only the picture is shown beside the name, not " << child->objectName().toStdString();
    EXPECT_EQ(previewOf(button.get()).size(), QSize(120, 120));
    ASSERT_NE(button->nameText(), nullptr);
    EXPECT_TRUE(button->nameText()->isVisibleTo(button.get()));
    // A screen reader meets the picture, then the name, as they are shown.
    const QObjectList children = button->children();
    // The order of the children is the order in which they were added, and the check ties the
    // reading order to it.
    EXPECT_LT(children.indexOf(button->findChild<QWidget*>("jobPreview")), children.indexOf(button->nameText()));
}

// A special character, or a dot first (a hidden file no listing shows), is refused with its word.
TEST_F(JobButtonTest, InlineRenameRefusesSpecialCharactersAndADotFirstAndKeepsTheFile)
{
    // The lone dot is a case of its own: nothing follows it, and it is still refused for its first
    // character.
    const struct {
        const char* typed;
        const char* told;
    } refused[] = {
        {"a/b", "No special characters are allowed for job name."},
        {".Press", "A job name may not begin with a dot."},
        {".", "A job name may not begin with a dot."},
    };
    auto job = savedJob(QStringLiteral("Press"));
    const QByteArray before = readAll(job->filePath());
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job.get(), &owner)));

    QList<PromptService::Message> asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked.append(m);
        return QMessageBox::Ok;
    });
    for (const auto& name : refused) {
        SCOPED_TRACE(name.typed);
        asked.clear();
        renameInline(button.get(), QString::fromUtf8(name.typed));
        // Exactly one message is expected, so a rename that asked again while it was being closed
        // would fail here.
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].text, QString::fromUtf8(name.told));
        EXPECT_EQ(button->nameText()->fullText(), QStringLiteral("Press"));
        EXPECT_EQ(job->name, QStringLiteral("Press"));
        EXPECT_EQ(readAll(job->filePath()), before);
        // Hidden files are listed too, since a file written for ".Press" would not show in a plain
        // listing.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Press.xml")});
        EXPECT_FALSE(button->nameText()->renaming());
    }

    // The same name again: nothing happens, nothing is asked.
    asked.clear();
    renameInline(button.get(), QStringLiteral("Press"));
    EXPECT_TRUE(asked.isEmpty());
    // The counter is not reset anywhere in this test, so zero also proves that none of the refused
    // names was told as a rename.
    EXPECT_EQ(owner.recounts, 0);
}

// A local job's name names its own file and takes letters of every script; a job of a handheld
// unit's mirror keeps to the unit's ASCII names.
TEST_F(JobButtonTest, InlineRenameTakesAnyScriptLocallyAndAsciiOnAUnit)
{
    const QString localised = QStringLiteral("Печать 東京 Prüfung");
    QList<PromptService::Message> asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked.append(m);
        return QMessageBox::Ok;
    });
    auto job = savedJob(QStringLiteral("Press"));
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job.get(), &owner)));
    renameInline(button.get(), localised);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(job->name, localised);
    EXPECT_TRUE(QFile::exists(dir.path() + "/" + localised + ".xml"));

    // The folder's name is what makes the manager count as a unit's mirror; the assertion below
    // makes sure of that before the test relies on it.
    const QString mirrorFolder = dir.path() + "/Zudiruvnox-A1234/Template";
    ASSERT_TRUE(QDir().mkpath(mirrorFolder));
    GJobsManager mirror;
    mirror.folder = mirrorFolder;
    ASSERT_TRUE(mirror.isNoxMirror());
    // Set before hear() below, which hands the manager to the new button. The local button above
    // was created without one.
    owner.manager = &mirror;
    auto onUnit = std::make_unique<Job>(mirrorFolder);
    onUnit->kind = 3;
    onUnit->name = QStringLiteral("Unit");
    onUnit->createDefaultTarget();
    ASSERT_TRUE(onUnit->save());
    std::unique_ptr<JobButton> unitButton(owner.hear(createJobButton(onUnit->name, "", "", onUnit.get(), &owner)));
    renameInline(unitButton.get(), localised);
    // One message in all: the local rename with the same name added none.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("No special characters are allowed for job name."));
    EXPECT_EQ(onUnit->name, QStringLiteral("Unit"));
}

TEST_F(JobButtonTest, InlineRenameKeepsNamesWiderThanTheDisplay)
{
    auto job = savedJob(QStringLiteral("Short"));
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job.get(), &owner)));
    const QString longName = QStringLiteral("A rather long job name for the heatset press at the north end of hall B");
    // A guard for the test itself: with a narrow font the name might fit, and the elision below
    // would prove nothing.
    ASSERT_GT(QFontMetrics(button->nameText()->font()).horizontalAdvance(longName), 260);

    renameInline(button.get(), longName);
    EXPECT_EQ(job->name, longName);
    EXPECT_TRUE(QFile::exists(job->filePath()));
    EXPECT_EQ(button->nameText()->fullText(), longName);
    // The shortened text is for display alone; the full name is kept beside it and is what the job
    // and its file carry.
    EXPECT_NE(button->nameText()->shownText(), longName) << "shown elided";
    EXPECT_EQ(owner.recounts, 1);
}

// The name looks as in a disabled, frameless text box: the same pixels for short, wrapped, elided
// and Cyrillic names, on job buttons plain and checked and on printer buttons. The box it is
// renamed in has an editor's frame over the whole width, and the name looks the same afterwards.
TEST_F(JobButtonTest, TheNameLooksAsInAReadOnlyBoxAndIsEditedInAFramedOne)
{
    // The look to keep: a disabled text box, transparent and without a frame.
    struct ReadOnlyBox : QPlainTextEdit {
        using QPlainTextEdit::QPlainTextEdit;
        using QPlainTextEdit::setViewportMargins;
    };
    const auto readOnlyBox = [](QAbstractButton* button, const QString& text, bool printer) {
        auto* box = new ReadOnlyBox(button);
        box->setStyleSheet(QStringLiteral(
            "QPlainTextEdit:disabled {background-color: transparent; color: rgba(0, 0, 0, 255); border: none;}"));
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The style sheet above applies to a disabled box, so without this line the colours and
        // the missing border would not take effect.
        box->setEnabled(false);
        const QFontMetrics metrics(box->font());
        box->setPlainText(metrics.elidedText(text, Qt::ElideRight, 260));
        box->setFixedHeight(int(metrics.height() * (printer ? 2.8 : 2.5)));
        const int textWidth = metrics.horizontalAdvance(text);
        // Centres the text in a width of 140: a name 100 wide gets a margin of 20. From 139
        // upwards the half is below 1 and the margin is 0, as it is for printers, whose names
        // begin at the left.
        const int left = printer || (140 - textWidth) / 2 < 1 ? 0 : (140 - textWidth) / 2;
        // A name of up to 130 is moved down by half a line, since it takes one row; a wider one
        // may wrap and starts at the top.
        box->setViewportMargins(left, textWidth <= 130 ? metrics.height() / 2 : 0, 0, 0);
        return box;
    };
    // A printer's row as its button lays it out.
    const auto printerRow = [](QToolButton* button, QWidget* name) {
        // The property marks the tool button as a printer's, and the rest gives both printer rows
        // the same frame, size and layout, so that only the name widget can differ.
        button->setProperty("printerName", QStringLiteral("P"));
        button->setStyleSheet(QStringLiteral("QToolButton {background:none; border-radius:10px; border: 1px solid #CCC; }")
                              + JobButton::JobNameText::displayRules());
        button->setFixedSize(330, 80);
        auto* row = new QHBoxLayout(button);
        row->setContentsMargins(10, 0, 10, 0);
        row->setSpacing(1);
        auto* icon = new QLabel(button);
        icon->setFixedSize(64, 64);
        row->addWidget(icon);
        row->addWidget(name);
        row->addSpacerItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
        row->addStretch();
    };
    const QString names[] = {QStringLiteral("X"), QStringLiteral("Press"), QStringLiteral("A much longer job name that wraps"),
                             QStringLiteral("Печать на мелованной бумаге"),
                             QStringLiteral("Averyveryverylongnamewithoutanyspacesatallreallylong"),
                             QStringLiteral("Heatset press at the north end of hall B, second shift, gloss and matt")};
    for (const QString& text : names)
        for (bool checked : {false, true}) {
            SCOPED_TRACE(text.toStdString() + (checked ? " checked" : ""));
            std::unique_ptr<JobButton> painted(createJobButton(text, "", "", nullptr, nullptr));
            std::unique_ptr<JobButton> before(createJobButton(text, "", "", nullptr, nullptr));
            // replaceWidget() gives back the layout item of the old widget, which the caller has
            // to delete. The name widget itself remains a child of the button and is therefore
            // hidden on the next line.
            delete before->layout()->replaceWidget(before->nameText(), readOnlyBox(before.get(), text, false));
            before->nameText()->hide();
            QToolButton printer, printerBefore;
            auto* printerName = new JobButton::JobNameText(&printer);
            printerRow(&printer, printerName);
            printerName->setDisplayText(text);
            printerRow(&printerBefore, readOnlyBox(&printerBefore, text, true));
            // The checked state is set on the four buttons before they are grabbed, so painted and
            // reference pictures differ in nothing but the way the name is drawn.
            for (QToolButton* b : {static_cast<QToolButton*>(painted.get()), static_cast<QToolButton*>(before.get()), &printer, &printerBefore}) {
                b->setCheckable(true);
                b->setChecked(checked);
                b->show();
            }
            EXPECT_EQ(painted->grab().toImage(), before->grab().toImage());
            EXPECT_EQ(printer.grab().toImage(), printerBefore.grab().toImage());
        }

    auto job = savedJob(QStringLiteral("Short"));
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job.get(), &owner)));
    button->show();
    JobButton::JobNameText* name = button->nameText();
    // Taken before the rename and compared at the end, so anything the editor leaves behind would
    // show.
    const QImage shown = button->grab().toImage();
    name->beginRename();
    QPlainTextEdit* box = name->editor();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->geometry(), name->rect());
    EXPECT_GT(box->frameWidth(), 0);
    // The viewport begins right after the frame, so the editor has none of the left margin that
    // centres a name on display.
    EXPECT_EQ(box->viewport()->x(), box->frameWidth()) << "the editor takes the whole width";
    EXPECT_EQ(box->toPlainText(), job->name);

    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // Escape comes first and the loss of focus after it, as when a user leaves the box; the second
    // event must not take up the abandoned rename.
    QApplication::sendEvent(box, &escape);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(box, &out);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(button->grab().toImage(), shown);
}

// The picture is centred in the room the name leaves and cut to it, as a label of a picture shows
// it: the same pixels for the New Job picture, a kind's default, a turned portrait and a small one.
TEST_F(JobButtonTest, ThePictureLooksAsInALabel)
{
    QImage portrait(60, 100, QImage::Format_RGB32);
    portrait.fill(QColor(40, 120, 200));
    ASSERT_TRUE(portrait.save(dir.filePath("portrait.png")));
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(QColor(200, 60, 40));
    ASSERT_TRUE(small.save(dir.filePath("small.png")));
    // The empty path leads to the default picture. With the portrait, which is turned, and the
    // small picture, which leaves room around it, the list covers the ways a picture can fill its
    // place.
    const QString previews[] = {QStringLiteral(":/Actions/Images/new_job.png"), QString(), dir.filePath("portrait.png"),
                                dir.filePath("small.png")};
    for (const QString& path : previews)
        for (bool checked : {false, true}) {
            SCOPED_TRACE(path.toStdString() + (checked ? " checked" : ""));
            std::unique_ptr<JobButton> painted(createJobButton(QStringLiteral("Job"), "", path, nullptr, nullptr));
            std::unique_ptr<JobButton> labelled(createJobButton(QStringLiteral("Job"), "", path, nullptr, nullptr));
            QWidget* preview = labelled->findChild<QWidget*>(QStringLiteral("jobPreview"));
            auto* label = new QLabel(labelled.get());
            label->setStyleSheet(QStringLiteral("QLabel {background:transparent;}"));
            label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            label->setAlignment(Qt::AlignCenter);
            label->setFixedWidth(140);
            // The label gets the very pixmap the button holds, so a difference can come only from
            // placing and cutting it.
            label->setPixmap(labelled->picture());
            // The returned layout item is deleted here, while the old preview stays a child of the
            // button and has to be hidden.
            delete labelled->layout()->replaceWidget(preview, label);
            preview->hide();
            for (JobButton* b : {painted.get(), labelled.get()}) {
                b->setChecked(checked);
                b->show();
            }
            EXPECT_EQ(painted->grab().toImage(), labelled->grab().toImage());
        }
}

TEST_F(JobButtonTest, EscapeRestoresTheNameWithoutRenaming)
{
    auto job = savedJob(QStringLiteral("Press"));
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job.get(), &owner)));
    button->RenameJob();
    button->nameText()->editor()->setPlainText(QStringLiteral("Other"));
    QKeyEvent escape(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // The event is a key release, and it is sent while the box still holds "Other", so the text
    // has to be put back.
    QApplication::sendEvent(button->nameText()->editor(), &escape);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(button->nameText()->editor(), &out);
    EXPECT_EQ(job->name, QStringLiteral("Press"));
    EXPECT_EQ(button->nameText()->fullText(), QStringLiteral("Press"));
    EXPECT_FALSE(button->nameText()->renaming());
}

TEST_F(JobButtonTest, VltMediaChangesOnlyWithASuccessfulRename)
{
    auto job = savedJob(QStringLiteral("Press_Gloss"), 4);
    savedJob(QStringLiteral("Press_Matt"), 4);
    job->setValue(QStringLiteral("VLTMedia"), QStringLiteral("Gloss"));
    // Plays the check that refuses a held name, so no manager is needed here.
    job->renameAllowed = [](const QString& name) { return name != QStringLiteral("Press_Matt"); };
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job.get(), &owner)));

    renameInline(button.get(), QStringLiteral("Press_Matt"));
    QString media;
    job->getValue(QStringLiteral("VLTMedia"), media);
    // The medium is read again after the refusal: a button that changed it before the rename was
    // accepted would leave "Matt" here.
    EXPECT_EQ(media, QStringLiteral("Gloss"));
    EXPECT_EQ(button->nameText()->fullText(), QStringLiteral("Press_Gloss"));

    // The new medium is the part after the underscore, so "Press_Silk" gives "Silk".
    renameInline(button.get(), QStringLiteral("Press_Silk"));
    job->getValue(QStringLiteral("VLTMedia"), media);
    EXPECT_EQ(media, QStringLiteral("Silk"));
}

TEST_F(JobButtonTest, QrTextsByPageCount)
{
    struct Case {
        const char* name;
        int pages; // 0: no target record
        const char* text;
    };
    // One page, or no target at all, gives the name alone; three pages give one line each,
    // numbered from 1 and ended by a line break. "=" and "%" are the marks of the format itself,
    // so a name that holds one gives an empty text.
    for (const Case& c : {Case{"A", 1, "JN=A"}, Case{"A", 3, "JN=A%PN=1\nJN=A%PN=2\nJN=A%PN=3\n"}, Case{"A", 0, "JN=A"},
                          Case{"a=b", 1, ""}, Case{"5%", 1, ""}}) {
        Job job(dir.path());
        job.name = QString::fromLatin1(c.name);
        if (c.pages > 0) {
            job.createDefaultTarget();
            job.target->Number_of_Pages = c.pages;
        }
        EXPECT_EQ(JobButton::qrCodeText(job), QString::fromLatin1(c.text)) << c.name << " " << c.pages;
    }
}

TEST_F(JobButtonTest, QrTextWithInvalidCharactersLeavesTheClipboard)
{
    Job job(dir.path());
    job.name = QStringLiteral("a=b");
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job.name, "", "", &job, &owner)));
    // A known text is put on the clipboard first; otherwise an untouched clipboard could not be
    // told from a cleared one.
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QString title;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        title = m.title;
        return QMessageBox::Ok;
    });
    button->copyQrCodeTextToClipboard();
    EXPECT_EQ(title, QStringLiteral("Invalid characters in jobname"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(JobButtonTest, RequestsArePostedToTheOwnerAndTheMenuFollowsTheFolder)
{
    Job job(dir.path());
    std::unique_ptr<JobButton> button(owner.hear(createJobButton("J", "", "", &job, &owner)));
    button->DeleteJob();
    button->CopyJobToNox();
    button->CopyJobToLocal();
    // The requests are posted and not handled at once, so they have to be delivered before the
    // owner has anything to show.
    QCoreApplication::sendPostedEvents(&owner);
    // The subtypes follow the order of the calls: 5 for the delete, 6 for the copy to the unit, 11
    // for the copy to the local folder. Each carries the job itself.
    const QList<QPair<int, void*>> expected = {{5, &job}, {6, &job}, {11, &job}};
    EXPECT_EQ(owner.posted, expected);

    // A local folder with a handheld unit connected: copy to the device, not to local.
    GJobsManager manager;
    manager.folder = dir.path();
    manager.kind = 3;
    owner.manager = &manager;
    // The button was created while the owner had no manager, so it is given the new one directly.
    button->setJobsManager(&manager);
    JobButton::setInstrumentTests({[] { return true; }, [] { return false; }});
    QMenu* menu = button->contextMenu();
    ASSERT_TRUE(menu);
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << a->text();
    // With an instrument connected both copy items are listed, whatever the folder; the folder
    // decides which of them is enabled.
    EXPECT_EQ(texts, QStringList({"Copy job to device", "Copy job to Local", "Delete job", "Rename job", "Edit job",
                                  "Duplicate job", "Copy QR code text to clipboard"}));
    EXPECT_TRUE(button->copyToNoxAction->isEnabled());
    EXPECT_FALSE(button->copyToLocalAction->isEnabled());

    // Without an owner (the New Job button) no menu opens and nothing is posted.
    std::unique_ptr<JobButton> newJob(createJobButton("New Job", "", "", nullptr, nullptr));
    EXPECT_EQ(newJob->contextMenu(), nullptr);
}

TEST_F(JobButtonTest, TheMenuListsItsItemsToAssistiveTechnologyEachTimeItOpens)
{
    Job job(dir.path());
    job.name = QStringLiteral("J");
    std::unique_ptr<JobButton> button(owner.hear(createJobButton("J", "", "", &job, &owner)));
    button->show();
    // Without an instrument the two copy items are missing, not merely disabled.
    const QStringList local = {"Delete job", "Rename job", "Edit job", "Duplicate job", "Copy QR code text to clipboard"};
    // The menu is opened several times because items could pile up or be lost from one opening to
    // the next.
    for (int opening = 1; opening <= 3; ++opening)
        EXPECT_EQ(readContextMenu(button.get()), local) << "opening " << opening;
    // The items follow the instrument between openings.
    JobButton::setInstrumentTests({[] { return true; }, [] { return false; }});
    EXPECT_EQ(readContextMenu(button.get()), QStringList({"Copy job to device", "Copy job to Local"}) + local);
}

TEST_F(JobButtonTest, EditSavesTheCopyAndRefusesATakenName)
{
    auto job = savedJob(QStringLiteral("Press"));
    GJobsManager manager;
    // The folder is set directly, so the manager reads no files and its list starts empty.
    manager.folder = dir.path();
    manager.kind = 3;
    owner.manager = &manager;
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job.get(), &owner)));

    owner.edit = [](Job* copy) { copy->setValue(QStringLiteral("Note"), QStringLiteral("edited")); };
    button->EditJob();
    // The file is read into a second job, so the note is proved to be on disk and not just in
    // memory.
    Job reread(dir.path());
    ASSERT_TRUE(reread.load(job->filePath()));
    QString note;
    EXPECT_TRUE(reread.getValue(QStringLiteral("Note"), note));
    EXPECT_EQ(note, QStringLiteral("edited"));
    ASSERT_EQ(owner.changed.size(), 1);

    auto other = savedJob(QStringLiteral("Taken"));
    // The manager takes the job over, hence the release. From now on its list holds the name
    // "Taken".
    ASSERT_TRUE(manager.addJob(other.release()));
    QString warned;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        warned = m.text;
        return QMessageBox::Ok;
    });
    owner.edit = [](Job* copy) { copy->name = QStringLiteral("Taken"); };
    button->EditJob();
    EXPECT_EQ(warned, QStringLiteral("Modifications were not saved. A job with the same name already exists!"));
    // The edit worked on a copy, so the refused name never reached the job itself.
    EXPECT_EQ(job->name, QStringLiteral("Press"));

    owner.edit = [](Job* copy) { copy->name = QStringLiteral("a:b"); };
    button->EditJob();
    EXPECT_EQ(warned, QStringLiteral("Modifications were not saved. Job name is not valid!"));
}

// The job name a file holds, as an XML reader outside the program reads it.
QString jobNameElement(const QString& file)
{
    QProcess xmllint;
    // Needs xmllint on the search path. If it cannot be run, fails or takes longer than two
    // minutes, the result is a text that no job in these tests has as its name.
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), QStringLiteral("string(/Job/JobName)"), file});
    if (!xmllint.waitForFinished(120000) || xmllint.exitCode() != 0)
        return QStringLiteral("<unreadable>");
    return QString::fromUtf8(xmllint.readAllStandardOutput()).trimmed();
}

// Duplicate, again and again: each copy is a job of its own under the next free name, its file
// naming it, written as every job file is; the source stays as it was.
TEST_F(JobButtonTest, EachDuplicateIsACopyOfItsOwn)
{
    // The returned job is freed at once; its file remains, and the manager below loads a job of
    // its own from it.
    savedJob(QStringLiteral("J"));
    GJobsManager manager;
    manager.setFolder(3, dir.path(), false);
    owner.manager = &manager;
    Job* job = manager.job(QStringLiteral("J"));
    ASSERT_NE(job, nullptr);
    const QString source = job->filePath();
    const QByteArray sourceBytes = readAll(source);
    std::unique_ptr<JobButton> button(owner.hear(createJobButton(job->name, "", "", job, &owner)));
    QStringList asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m.text;
        return QMessageBox::Ok;
    });

    // The source is the same in each round, so the number counts the names already taken: the
    // plain copy, then (2), then (3).
    for (const QString& name : {QStringLiteral("J - Copy"), QStringLiteral("J - Copy (2)"), QStringLiteral("J - Copy (3)")}) {
        SCOPED_TRACE(name.toStdString());
        button->DuplicateJob();
        const Job* copy = manager.job(name);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->selectOnInsert);
        const QString file = dir.filePath(name + QStringLiteral(".xml"));
        EXPECT_EQ(jobNameElement(file), name);
        // The stored hash has to match the bytes just written, or the copy would seem changed from
        // the start.
        EXPECT_EQ(copy->hash, fileMd5Hex(file));
        EXPECT_EQ(QFileInfo(file).permissions(), QFileInfo(source).permissions());
    }
    // Four jobs are the source and its three copies.
    EXPECT_EQ(manager.jobs.size(), 4);
    EXPECT_EQ(readAll(source), sourceBytes);
    EXPECT_EQ(jobNameElement(source), QStringLiteral("J"));
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
}

// A copy that cannot be written (the folder went meanwhile) is told with its cause.
TEST_F(JobButtonTest, ADuplicateThatCannotBeWrittenIsTold)
{
    // A folder of its own below the temporary one, so that it can be removed while the rest of the
    // fixture stays usable.
    const QString folder = dir.filePath(QStringLiteral("Template"));
    ASSERT_TRUE(QDir().mkpath(folder));
    Job saved(folder);
    saved.name = QStringLiteral("J");
    saved.createDefaultTarget();
    ASSERT_TRUE(saved.save());
    GJobsManager manager;
    manager.setFolder(3, folder, false);
    owner.manager = &manager;
    std::unique_ptr<JobButton> button(owner.hear(createJobButton("J", "", "", manager.job(QStringLiteral("J")), &owner)));
    QList<PromptService::Message> asked;
    PromptService::setAnswerer([&](const PromptService::Message& m) {
        asked << m;
        return QMessageBox::Ok;
    });
    // Removed after the manager has loaded the job, so the failure comes from writing the copy and
    // not from a missing source.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    button->DuplicateJob();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, PromptService::Kind::Warning);
    // Only the beginning is compared, since the cause that follows depends on the system.
    EXPECT_TRUE(asked[0].text.startsWith(QLatin1String("The job \"J\" could not be duplicated: "))) << asked[0].text.toStdString();
    EXPECT_EQ(manager.jobs.keys(), QStringList{QStringLiteral("J")});
}

TEST_F(JobButtonTest, ARowOfButtonsIsDrawn)
{
    QImage portrait(60, 100, QImage::Format_RGB32);
    portrait.fill(QColor(40, 120, 200));
    ASSERT_TRUE(portrait.save(dir.filePath("portrait.png")));
    // Declared before the row so that it is destroyed after it: the buttons belong to the row and
    // hold bare pointers to these jobs.
    std::vector<std::unique_ptr<Job>> jobs;
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    const struct {
        const char* name;
        int kind;
        bool onUnit, identical;
        const char* preview;
    } shown[] = {{"Portrait", 3, false, false, "portrait.png"}, {"Spot job", 2, true, true, ""},
                 {"Press_Gloss", 4, true, false, ""}, {"Chart", 3, false, false, ""}};
    JobButton* newJob = createJobButton(QStringLiteral("New Job"), "", ":/Actions/Images/new_job.png", nullptr, nullptr);
    layout->addWidget(newJob);
    for (const auto& s : shown) {
        auto job = std::make_unique<Job>(dir.path());
        job->name = QString::fromLatin1(s.name);
        job->kind = s.kind;
        job->onUnit = s.onUnit;
        job->identicalToUnit = s.identical;
        // An empty preview name gives the path of the folder, which is no picture, so the default
        // of the kind is drawn.
        layout->addWidget(owner.hear(createJobButton(job->name, "", dir.filePath(s.preview), job.get(), &owner)));
        // Moving the pointer into the list leaves the job at its address, so the button's pointer
        // stays valid.
        jobs.push_back(std::move(job));
    }
    newJob->setChecked(true);
    row.show();
    const QImage shot = row.grab().toImage();
    // Nothing but the drawing itself is checked; the picture is saved in the working directory to
    // be looked at.
    EXPECT_FALSE(shot.isNull());
    shot.save(QStringLiteral("job-buttons.png"));
}

TEST_F(JobButtonTest, PrinterNamesAreRenamedThroughTheRenamerOfTheirList)
{
    QWidget page;
    auto* listPage = new QWidget(&page);
    auto* printer = new QToolButton(listPage);
    printer->setProperty("printerName", QStringLiteral("Alpha"));
    // The name lives on the stack although it has a parent. Being declared after the page, it is
    // destroyed first and leaves its parent before the page deletes its children.
    JobButton::JobNameText name(printer);
    name.setDisplayText(QStringLiteral("Alpha"));

    QStringList renamed;
    bool succeeds = false;
    JobButton::setPrinterRenamer([&](QAbstractButton* button, const QString& newName) {
        EXPECT_EQ(button, printer);
        renamed << newName;
        // The answer decides what the name shows: on false it goes back to "Alpha", on true it
        // keeps "Beta".
        return succeeds;
    });
    for (bool success : {false, true}) {
        succeeds = success;
        name.beginRename();
        name.editor()->setPlainText(QStringLiteral("Beta"));
        name.commitName();
        EXPECT_EQ(name.fullText(), success ? QStringLiteral("Beta") : QStringLiteral("Alpha"));
    }
    // TearDown() does not clear this hook, and the lambda refers to local variables of this test,
    // so it has to be removed here.
    JobButton::setPrinterRenamer({});
    EXPECT_EQ(renamed, (QStringList{"Beta", "Beta"}));

    // A button that is neither a job's nor a printer's keeps its name.
    QToolButton plain;
    // This button has neither a job nor the printerName property, so there is nothing to rename
    // and the typed text is dropped.
    JobButton::JobNameText other(&plain);
    other.setDisplayText(QStringLiteral("Same"));
    other.beginRename();
    other.editor()->setPlainText(QStringLiteral("Changed"));
    other.commitName();
    EXPECT_EQ(other.fullText(), QStringLiteral("Same"));
}
